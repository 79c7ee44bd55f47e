#pragma once
// Operating-system error numbers as framework result codes.

#include <uvo/result.h>

namespace uvo {
namespace posix {

// Total over all inputs: 0 is success, numbers without a code of their own keep their
// value in the low 16 bits of a facility-6 code, anything beyond 16 bits is a generic
// platform error.
result_t ResultCodeFromSystemError(unsigned int error) noexcept;

} // namespace posix
} // namespace uvo
