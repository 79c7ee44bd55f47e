/*
 * Turns variant values, broken-down times and task numbers into narrow text. VariantToString picks
 * the conversion by the value's kind; dates pass through LocalTimeText to FormatTime, and narrow
 * strings through CheckedNarrow, which depends on the current locale.
 */
#include <types/value_text.h>

#include <cstring>
#include <cwchar>
#include <stdexcept>

#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/text/cast.h>

namespace {

using uvo::types::variant_kind::Bool;
using uvo::types::variant_kind::DateTime;
using uvo::types::variant_kind::Int32;
using uvo::types::variant_kind::Int64;
using uvo::types::variant_kind::String16;
using uvo::types::variant_kind::String8;
using uvo::types::variant_kind::UInt32;
using uvo::types::variant_kind::UInt64;

// Bytes up to the first NUL, each byte that does not begin a valid character of the
// locale's encoding replaced by "?"; valid characters are left as they are.
std::string CheckedNarrow(const uvo::types::string8_t& text)
{
    // The length bound matters because the text may hold no NUL within its size.
    std::string result(text.data(), ::strnlen(text.data(), text.size()));
    std::size_t i = 0;
    while (i < result.size()) {
        // A fresh state for each character, so that a failed or incomplete one cannot affect the
        // next call.
        std::mbstate_t state{};
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, result.data() + i, result.size() - i, &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n == 0) {
            result[i] = '?';
            // Moves on by one byte only, so decoding resumes at the very next byte. In UTF-8 the
            // bytes C3 41 become "?A": the "A" is not lost with the broken lead byte.
            ++i;
        } else {
            i += n;
        }
    }
    return result;
}

std::string LocalTimeText(std::int64_t utcTicks)
{
    std::tm local{};
    uvo::datetime::ToLocalBrokenDownTime(uvo::datetime::UtcToPosix(utcTicks), local);
    return qmx::utils::FormatTime(local, "%Y-%m-%d %H:%M:%S");
}

} // namespace

std::string VariantToString(const uvo::types::variant_t& value)
{
    switch (value.kind()) {
    case Bool:
        return value.get<Bool>() ? "Yes" : "No";
    case Int32:
        return std::to_string(value.get<Int32>());
    case Int64:
        return std::to_string(value.get<Int64>());
    case UInt32:
        return std::to_string(value.get<UInt32>());
    case UInt64:
        return std::to_string(value.get<UInt64>());
    case DateTime:
        return LocalTimeText(value.get<DateTime>());
    case String8:
        return CheckedNarrow(value.get<String8>());
    case String16: {
        const uvo::types::string16_t& text = value.get<String16>();
        return uvo::text::Cast<std::string>(text.data(), text.size());
    }
    default:
        throw std::invalid_argument("Unknown type in VariantToString");
    }
}

namespace qmx::utils {

std::string FormatTime(const struct tm& time, const char* format)
{
    constexpr std::size_t kMaxFormat = 2048;
    constexpr std::size_t kBufferSize = 4096;
    // The text callers and traces know this failure by, word for word.
    constexpr const char* kFormatTooLong = "Format specification is too long";
    if (!format)
        throw std::invalid_argument("FormatTime: no format");
    const std::size_t length = ::strnlen(format, kMaxFormat);
    if (length == 0)
        return {};
    // strnlen stops at the limit, so this means 2048 or more; 2047 is the longest accepted length.
    if (length == kMaxFormat)
        throw std::out_of_range(kFormatTooLong);
    char buffer[kBufferSize];
    const std::size_t written = std::strftime(buffer, sizeof buffer, format, &time);
    // strftime returns 0 both when the result does not fit and when it is empty, and the buffer
    // contents are then not usable, so both cases throw.
    if (written == 0)
        throw std::out_of_range(kFormatTooLong);
    return std::string(buffer, written);
}

} // namespace qmx::utils

namespace qmx::tools {

std::string ToString(unsigned long value)
{
    return std::to_string(value);
}

} // namespace qmx::tools
