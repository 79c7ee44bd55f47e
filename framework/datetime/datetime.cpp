/*
 * Converts between POSIX seconds, UTC ticks and broken-down local time, and writes times and
 * numbers as UTF-16 text. The common currency is a signed count of 100-nanosecond ticks from the
 * POSIX epoch, which Now, UtcToPosix, FromPosix and FromBrokenDownTime return and
 * ToLocalBrokenDownTime takes. Input outside the range is not clamped: it ends in a
 * TimeSystemError that carries a fixed file name and line, mostly thrown through Raise.
 */
#include <uvo/system/datetime/posix/datetime.h>

#include <uvo/posix/result.h>

#include <cerrno>
#include <ctime>
#include <limits>

namespace uvo {
namespace datetime {
namespace {

constexpr const char kDatetimeFile[] = "uvo/system/datetime/posix/datetime";
// These numbers are reported in errors as they stand; they do not follow the lines of this file.
constexpr std::int32_t kFromBrokenDownTimeLine = 75;
constexpr std::int32_t kToLocalBrokenDownTimeLine = 88;
constexpr std::int32_t kNowLine = 128;
constexpr std::int32_t kUtcToPosixLine = 145;
constexpr std::int32_t kEpochLine = 151;
constexpr std::int32_t kUsecLine = 154;
constexpr std::int32_t kResultLine = 157;

// The largest values whose tick counts fit 64 signed bits: 922337203685 s * 10,000,000 is
// 9,223,372,036,850,000,000, and one second more would overflow. Microseconds are multiplied by 10
// only.
constexpr std::int64_t kMaxSeconds = 922337203685;
constexpr std::int64_t kMaxMicroseconds = 922337203685477580;

constexpr const char16_t kInvalidUtc[] = u"Invalid utc timestamp for posix platform ";

// The value is printed as unsigned, so a negative one shows as its 64-bit pattern: -2 appears as
// 18446744073709551614.
[[noreturn]] void Raise(std::int32_t line, const char16_t* text, std::int64_t value)
{
    throw TimeSystemError(kDatetimeFile, line, detail::TextWithNumber(text, static_cast<std::uint64_t>(value)),
                          errors::eInvalidArgument);
}

// Decimal digits zero-filled on the left to `width`; a minus sign comes first and counts.
void AppendPadded(types::string16_t& text, long long value, std::size_t width)
{
    char16_t digits[24];
    std::size_t count = 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Runs at least once, so 0 yields one digit. Digits come out lowest first and are written back
    // in reverse.
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        text.push_back(u'-');
    // The sign takes one place of the width: -5 at width 4 gives "-005". A longer number is not
    // cut.
    const std::size_t used = count + (value < 0 ? 1 : 0);
    for (std::size_t i = used; i < width; ++i)
        text.push_back(u'0');
    while (count)
        text.push_back(digits[--count]);
}

} // namespace

LocalDateTime Now()
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        // Saved at once, because building the exception's text may change errno.
        const int error = errno;
        throw TimeSystemError(kDatetimeFile, kNowLine, types::string16_t(u"Cannot get system time"),
                              posix::ResultCodeFromSystemError(static_cast<unsigned>(error)));
    }
    // Nanoseconds are cut to whole ticks: 1 s and 250 ns gives 10,000,002.
    return static_cast<std::int64_t>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
}

LocalDateTime UtcToPosix(std::int64_t utc)
{
    // Tested on the input, so that the subtraction cannot overflow.
    if (utc < -1)
        Raise(kUtcToPosixLine, kInvalidUtc, utc);
    return utc - kPosixEpochInUtcTicks;
}

LocalDateTime FromPosix(std::int64_t seconds, std::int64_t microseconds)
{
    // Each part is checked alone first, so that neither multiplication below can overflow.
    if (seconds < -kMaxSeconds || seconds > kMaxSeconds)
        Raise(kEpochLine, u"Invalid timestamp: epoch ", seconds);
    if (microseconds < -kMaxMicroseconds || microseconds > kMaxMicroseconds)
        Raise(kUsecLine, u"Invalid timestamp: usec ", microseconds);
    std::int64_t result = 0;
    // Both parts fit on their own, their sum need not: such a sum is no time either.
    if (__builtin_add_overflow(seconds * kTicksPerSecond, microseconds * kTicksPerMicrosecond, &result)) {
        // The sum is repeated in unsigned arithmetic, where wrapping is defined, to have a number
        // for the message.
        const auto wrapped = static_cast<std::uint64_t>(seconds * kTicksPerSecond) +
                             static_cast<std::uint64_t>(microseconds * kTicksPerMicrosecond);
        Raise(kResultLine, kInvalidUtc, static_cast<std::int64_t>(wrapped));
    }
    // The earliest time accepted is UTC tick 0, which is -kPosixEpochInUtcTicks on the POSIX
    // scale.
    if (result < -kPosixEpochInUtcTicks)
        Raise(kResultLine, kInvalidUtc, result);
    return result;
}

void ToLocalBrokenDownTime(LocalDateTime posix, std::tm& local)
{
    const std::time_t seconds = static_cast<std::time_t>(posix / kTicksPerSecond);
    if (!localtime_r(&seconds, &local))
        Raise(kToLocalBrokenDownTimeLine, u"Cannot represent time in broken down format ", posix);
}

// Reads the fields as local time. mktime also normalizes the caller's structure, so 32 January
// comes back as 1 February.
LocalDateTime FromBrokenDownTime(std::tm& local)
{
    const std::time_t seconds = std::mktime(&local);
    // A calendar time beyond the tick range would overflow the multiplication.
    constexpr std::time_t limit = std::numeric_limits<std::int64_t>::max() / kTicksPerSecond;
    if (seconds == static_cast<std::time_t>(-1) || seconds > limit || seconds < -limit)
        throw TimeSystemError(kDatetimeFile, kFromBrokenDownTimeLine,
                              FormatUtc(u"Cannot convert time to calendar representation ", local),
                              errors::eInvalidArgument);
    return static_cast<std::int64_t>(seconds) * kTicksPerSecond;
}

// Prints the fields as they are, with no time zone conversion. The 23 reserved units are the
// length of "2024-01-31 12:00:00.000".
types::string16_t FormatUtc(const char16_t* prefix, const std::tm& time)
{
    types::string16_t text(prefix);
    text.reserve(text.size() + 23);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give 2024-01. Widening first keeps
    // the additions from overflowing int.
    AppendPadded(text, static_cast<long long>(time.tm_year) + 1900, 4);
    text.push_back(u'-');
    AppendPadded(text, static_cast<long long>(time.tm_mon) + 1, 2);
    text.push_back(u'-');
    AppendPadded(text, time.tm_mday, 2);
    text.push_back(u' ');
    AppendPadded(text, time.tm_hour, 2);
    text.push_back(u':');
    AppendPadded(text, time.tm_min, 2);
    text.push_back(u':');
    AppendPadded(text, time.tm_sec, 2);
    // std::tm has no fraction of a second, so the milliseconds are constant.
    text.append(u".000");
    return text;
}

} // namespace datetime

namespace detail {

types::string16_t TextWithNumber(const char16_t* text, std::uint64_t number)
{
    // 20 places hold the largest 64-bit value, 18446744073709551615.
    char16_t digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    types::string16_t result(text);
    result.reserve(result.size() + count);
    while (count)
        result.push_back(digits[--count]);
    return result;
}

} // namespace detail
} // namespace uvo
