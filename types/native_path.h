#pragma once
// A file path as the framework's narrow string (the system's bytes, no conversion).

#include <uvo/types/string.h>

namespace qmx {

using NativePath = uvo::types::string8_t;

} // namespace qmx
