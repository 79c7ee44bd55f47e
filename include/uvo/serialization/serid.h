#pragma once
// The 32-bit id by which components name a described structure type at run time.

#include <cstdint>

namespace uvo {
namespace types {

using serid_t = std::uint32_t;

} // namespace types
} // namespace uvo
