#pragma once
// Clock and time conversions.
//
// UTC time: signed 64-bit count of 100-ns ticks since 1601-01-01 00:00:00 UTC.
// Posix time (uvo::LocalDateTime): the same unit counted from 1970-01-01 00:00:00 UTC.
// Broken-down time is libc's struct tm in the process's local time zone.
//
// Every failure raises uvo::datetime::TimeSystemError whose message names the offending
// value, written as an unsigned 64-bit decimal number.

#include <uvo/system/datetime/posix/time_system_error.h>
#include <uvo/types/string.h>

#include <cstdint>
#include <ctime>

namespace uvo {

using LocalDateTime = std::int64_t;

namespace datetime {

constexpr std::int64_t kTicksPerMicrosecond = 10;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kTicksPerDay = 864'000'000'000;
// Ticks from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kPosixEpochInUtcTicks = 116444736000000000;

// The real-time clock as posix time.
LocalDateTime Now();

// -1 is the lowest UTC value accepted.
LocalDateTime UtcToPosix(std::int64_t utc);

// Seconds and microseconds since 1970; the microseconds may be negative or exceed a
// second and are simply added. Nothing earlier than 1601-01-01 is accepted.
LocalDateTime FromPosix(std::int64_t seconds, std::int64_t microseconds);

// The fraction of a second is dropped toward 1970.
void ToLocalBrokenDownTime(LocalDateTime posix, std::tm& local);

// libc may normalise `local` in place.
LocalDateTime FromBrokenDownTime(std::tm& local);

// `prefix` followed by "YYYY-MM-DD hh:mm:ss.000".
types::string16_t FormatUtc(const char16_t* prefix, const std::tm& time);

} // namespace datetime

namespace detail {

// `text` followed by `number` in decimal.
types::string16_t TextWithNumber(const char16_t* text, std::uint64_t number);

} // namespace detail
} // namespace uvo
