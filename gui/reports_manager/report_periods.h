#pragma once
// The journal's periods: a day, a week, a month or a year of the local calendar, or the
// entire journal. Every boundary and step is a local calendar date at 00:00 (mktime with
// daylight saving time left to the system), so a 23- or 25-hour day loses or repeats no
// hour. Times are ticks: 100 ns since 1970-01-01 UTC.

#include <gui/reports_manager/events_list_model.h>

#include <uvo/system/datetime/posix/datetime.h>

#include <QString>

#include <cstdint>

namespace qmx {
namespace gui {

namespace period {

// The journal's own enumeration of periods, the one QML reads.
using Type = EventsListModel::EventPeriod;

using uvo::datetime::kTicksPerSecond;
// "Unset" on the journal's time scale: the framework's lowest UTC time (-1), since 1970.
constexpr std::int64_t kUnsetTime = -uvo::datetime::kPosixEpochInUtcTicks - 1;

// 0 to 11; 0 for a month above 11.
int DaysInMonth(int month, int year);
bool IsLeapYear(int year);

// Calendar steps of a local time: the day of the month is kept, or clamped to the target
// month's length; a time on its month's last day stays on the last day. Throw
// std::runtime_error when the local time cannot be converted.
std::int64_t AddYears(std::int64_t ticks, int count);
std::int64_t AddMonths(std::int64_t ticks, int count);
std::int64_t SubtractMonths(std::int64_t ticks, int count);
std::int64_t AddDays(std::int64_t ticks, int count);

// The anchor one period forward (direction > 0) or back (< 0); All and InvalidPeriod do
// not move.
std::int64_t Step(Type type, std::int64_t anchor, int direction);

struct Range {
    bool isRangeSet = false;
    std::int64_t from = kUnsetTime;   // inclusive
    std::int64_t to = kUnsetTime;     // exclusive
    bool canBeIncreased = false;
    bool canBeDecreased = false;
    QString text;
    // Date texts could not be made: `text` is built with empty dates.
    bool textFailed = false;
};

// Bounds, arrow flags and period text of the period holding `anchor`. A week starts on
// `firstWeekDay` (0 Sunday; anything outside 0-6 counts as Sunday). The bounds and flags
// are set even when the date texts fail; a failing conversion of the bounds throws.
Range Compute(Type type, std::int64_t anchor, std::int64_t now, std::int64_t oldestEvent, int firstWeekDay);

// The translated name of a period type for the selector.
QString PeriodName(int type);

} // namespace period

} // namespace gui
} // namespace qmx
