#pragma once
// Text forms of the values that come from the service. Narrow results are in the
// multibyte encoding of the process locale (LC_CTYPE); all functions are reentrant.

#include <ctime>
#include <string>

#include <uvo/types/variant.h>

// The display text of an event field value: "Yes"/"No", decimal numbers, local time as
// "%Y-%m-%d %H:%M:%S", strings with "?" for what the locale cannot hold. Any other kind
// throws std::invalid_argument "Unknown type in VariantToString"; a time out of range
// throws the framework's time error.
std::string VariantToString(const uvo::types::variant_t& value);

namespace qmx::utils {

// strftime of `time`. An empty format gives empty text; a format of 2048 characters or
// more, or one that expands to nothing, throws std::out_of_range (the format is too
// long for the buffer); a null format throws std::invalid_argument.
std::string FormatTime(const struct tm& time, const char* format);

} // namespace qmx::utils

namespace qmx::tools {

// Decimal digits, as task ids travel to the service.
std::string ToString(unsigned long value);

} // namespace qmx::tools
