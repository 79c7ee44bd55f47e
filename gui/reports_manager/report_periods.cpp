/*
 * Turns an anchor time and a period type into the bounds, arrow flags and caption of the calendar
 * period around it, and moves the anchor from one period to the next. Each calculation takes the
 * same path: ticks become local calendar fields, the fields are edited, and mktime turns them back
 * into ticks. Steps add the fraction of a second back afterwards, because calendar fields cannot
 * hold it. A failed conversion throws, except while the date texts are made, where Compute catches
 * it.
 */
#include <gui/reports_manager/report_periods.h>

#include <gui/common/tr_once.h>
#include <gui/reports_manager/event_texts.h>

#include <types/value_text.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>

namespace qmx {
namespace gui {
namespace period {

namespace {

// Rounds down, also before 1970, where C++ division rounds towards zero: -1 tick divides to 0 with
// remainder -1, so the result is corrected to second -1.
std::time_t ToSeconds(std::int64_t ticks)
{
    std::int64_t seconds = ticks / kTicksPerSecond;
    if (ticks % kTicksPerSecond < 0)
        --seconds;
    return static_cast<std::time_t>(seconds);
}

std::tm LocalOf(std::int64_t ticks)
{
    const std::time_t seconds = ToSeconds(ticks);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        throw std::runtime_error("Cannot convert time to local time");
    return local;
}

// mktime normalises the fields (day 0, month 12, ...).
std::int64_t FromLocal(std::tm local)
{
    // The fields may carry the daylight saving flag of the date they were edited from; -1 makes
    // mktime work it out for the new date, otherwise a step across a clock change could be an hour
    // off.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        throw std::runtime_error("Cannot convert local time");
    // A date far enough out has seconds but no ticks.
    if (seconds > std::numeric_limits<std::int64_t>::max() / kTicksPerSecond ||
        seconds < std::numeric_limits<std::int64_t>::min() / kTicksPerSecond)
        throw std::runtime_error("Cannot convert local time");
    return static_cast<std::int64_t>(seconds) * kTicksPerSecond;
}

// Never negative, because ToSeconds rounds down: for -1 tick it is -1 + 10,000,000 = 9,999,999.
std::int64_t SubSecond(std::int64_t ticks)
{
    return ticks - static_cast<std::int64_t>(ToSeconds(ticks)) * kTicksPerSecond;
}

// Same time of day, `months` calendar months away.
std::int64_t ShiftMonths(std::int64_t ticks, int months)
{
    std::tm local = LocalOf(ticks);
    // Read before the fields change, as it describes the starting month.
    const bool onLastDay = local.tm_mday == DaysInMonth(local.tm_mon, local.tm_year + 1900);
    // Months counted from January 1900. One month back from January 2024 is 124 * 12 + 0 - 1 =
    // 1487, which gives year 123 and month 11, December 2023. The division rounds down for
    // negative totals too, so the month stays within 0 to 11.
    const int total = local.tm_year * 12 + local.tm_mon + months;
    local.tm_year = total >= 0 ? total / 12 : (total - 11) / 12;
    local.tm_mon = total - local.tm_year * 12;
    const int length = DaysInMonth(local.tm_mon, local.tm_year + 1900);
    // In 2023, 30 January plus one month becomes 28 February, while 28 February plus one month
    // becomes 31 March because it was a last day.
    local.tm_mday = onLastDay ? length : std::min(local.tm_mday, length);
    return FromLocal(local) + SubSecond(ticks);
}

// Returns fields, not ticks, so that Compute can still move the day, month or year before
// converting.
std::tm MidnightOf(std::int64_t ticks)
{
    std::tm local = LocalOf(ticks);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    return local;
}

// Whole calendar days from the local date of `from` to that of `to`.
long CalendarDaysBetween(std::int64_t from, std::int64_t to)
{
    // Counts dates instead of dividing elapsed time by 24 hours, so a 23-hour day still counts as
    // one.
    auto dayNumber = [](const std::tm& t) {
        // Days since 1970-01-01 of a civil date.
        int y = t.tm_year + 1900;
        const int m = t.tm_mon + 1;
        // The year is taken to begin in March, which puts the leap day at its end; January and
        // February belong to the year before.
        y -= m <= 2;
        // Calendars repeat every 400 years, or 146097 days. For 1 January 1970: y = 1969, era = 4,
        // yoe = 369, doy = 306, doe = 135080, and 584388 + 135080 - 719468 = 0.
        const long era = (y >= 0 ? y : y - 399) / 400;
        const long yoe = y - era * 400;
        const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.tm_mday - 1;
        const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    return dayNumber(LocalOf(to)) - dayNumber(LocalOf(from));
}

const std::string& DateFormat()
{
    return TrOnceUtf8("datetime-format-day");
}

QString DateText(std::int64_t ticks)
{
    const std::tm local = LocalOf(ticks);
    return QString::fromUtf8(qmx::utils::FormatTime(local, DateFormat().c_str()).c_str());
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, int year)
{
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Covers negative months as well, and keeps the index inside the table.
    if (month < 0 || month > 11)
        return 0;
    return month == 1 && IsLeapYear(year) ? 29 : kLengths[month];
}

std::int64_t AddYears(std::int64_t ticks, int count)
{
    // Going through months applies the last-day rule: 29 February 2024 plus a year is 28 February
    // 2025, and 28 February 2023 plus a year is 29 February 2024.
    return ShiftMonths(ticks, 12 * count);
}

std::int64_t AddMonths(std::int64_t ticks, int count)
{
    return ShiftMonths(ticks, count);
}

std::int64_t SubtractMonths(std::int64_t ticks, int count)
{
    return ShiftMonths(ticks, -count);
}

std::int64_t AddDays(std::int64_t ticks, int count)
{
    std::tm local = LocalOf(ticks);
    // The day may leave the month; 30 January plus 3 is day 33, which mktime turns into 2
    // February. The local time of day is kept across a clock change, which adding 24-hour blocks
    // would not do.
    local.tm_mday += count;
    return FromLocal(local) + SubSecond(ticks);
}

std::int64_t Step(Type type, std::int64_t anchor, int direction)
{
    if (direction == 0)
        return anchor;
    // Only the sign counts: a direction of 5 still moves one period.
    const int sign = direction > 0 ? 1 : -1;
    switch (type) {
    case Type::Day: return AddDays(anchor, sign);
    case Type::Week: return AddDays(anchor, 7 * sign);
    case Type::Month: return sign > 0 ? AddMonths(anchor, 1) : SubtractMonths(anchor, 1);
    case Type::Year: return AddYears(anchor, sign);
    default: return anchor;
    }
}

Range Compute(Type type, std::int64_t anchor, std::int64_t now, std::int64_t oldestEvent, int firstWeekDay)
{
    Range range;
    // The entire journal has no bounds: isRangeSet and both arrow flags stay false.
    if (type != Type::Day && type != Type::Week && type != Type::Month && type != Type::Year) {
        range.text = qtTrId("reports-Entire period");
        return range;
    }
    range.isRangeSet = true;
    QString caption;
    std::tm start = MidnightOf(anchor);
    switch (type) {
    case Type::Day: {
        // FromLocal works on a copy, so `start` is still the first midnight and can be advanced to
        // the end.
        range.from = FromLocal(start);
        start.tm_mday += 1;
        range.to = FromLocal(start);
        // Zero or less also covers a day after today.
        const long days = CalendarDaysBetween(range.from, now);
        if (days <= 0) {
            caption = qtTrId("reports-Today");
        } else if (days == 1) {
            caption = qtTrId("reports-Yesterday");
        } else {
            GetLocalizedWeekDayName(static_cast<unsigned int>(LocalOf(range.from).tm_wday), caption);
        }
        break;
    }
    case Type::Week: {
        const int first = firstWeekDay >= 0 && firstWeekDay <= 6 ? firstWeekDay : 0;
        // Normalise first, so that tm_wday is the weekday of the date.
        std::int64_t from = FromLocal(start);
        // Steps back by calendar days to the week's first day: from a Wednesday (3) with Monday
        // (1) first, two steps. At most six are needed.
        for (int steps = 0; steps < 7 && LocalOf(from).tm_wday != first; ++steps)
            from = AddDays(from, -1);
        range.from = from;
        range.to = AddDays(from, 7);
        // Days 0 to 6 after the week's start give 0, this week; days 7 to 13 give 1.
        const long weeks = CalendarDaysBetween(range.from, now) / 7;
        if (weeks >= 1)
            caption = qtTrId("reports-n weeks ago", static_cast<int>(weeks));
        else
            caption = qtTrId("reports-This week");
        break;
    }
    case Type::Month: {
        // Set before the month moves on; day 31 of January moved to February would normalise into
        // March.
        start.tm_mday = 1;
        range.from = FromLocal(start);
        start.tm_mon += 1;
        range.to = FromLocal(start);
        const std::tm current = LocalOf(now);
        const std::tm anchorLocal = LocalOf(anchor);
        // The year is compared too, so the same month of another year gets its name.
        if (anchorLocal.tm_mon == current.tm_mon && anchorLocal.tm_year == current.tm_year)
            caption = qtTrId("reports-This month");
        else
            GetLocalizedMonthName(static_cast<unsigned int>(anchorLocal.tm_mon), caption);
        break;
    }
    // Only Year gets here, since the other types returned above.
    default: {
        start.tm_mday = 1;
        start.tm_mon = 0;
        range.from = FromLocal(start);
        start.tm_year += 1;
        range.to = FromLocal(start);
        const int years = LocalOf(now).tm_year - LocalOf(range.from).tm_year;
        if (years > 0)
            caption = qtTrId("reports-n years ago", years);
        else
            caption = qtTrId("reports-This year");
        break;
    }
    }
    // Strict against the inclusive start and not against the exclusive end: an event exactly at
    // `from` is already in this period, and a `now` equal to `to` is already in the next.
    range.canBeDecreased = oldestEvent < range.from;
    range.canBeIncreased = now >= range.to;

    QString fromText, toText;
    // Bounds and flags are complete by now, so a failure costs only the dates. Both are cleared,
    // so the text never shows just one of them.
    try {
        fromText = DateText(range.from);
        toText = DateText(range.to);
    } catch (...) {
        range.textFailed = true;
        fromText.clear();
        toText.clear();
    }
    switch (type) {
    case Type::Day: range.text = qtTrId("reports-day, from").arg(caption, fromText); break;
    case Type::Week: range.text = qtTrId("reports-week, from - to").arg(caption, fromText, toText); break;
    case Type::Month: range.text = qtTrId("reports-month, from - to").arg(caption, fromText, toText); break;
    default: range.text = qtTrId("reports-year, from - to").arg(caption, fromText, toText); break;
    }
    return range;
}

// Takes a plain int, so a value outside the enumeration is also named as the entire period.
QString PeriodName(int type)
{
    switch (type) {
    case Type::Day: return qtTrId("reports-Day");
    case Type::Week: return qtTrId("reports-Week");
    case Type::Month: return qtTrId("reports-Month");
    case Type::Year: return qtTrId("reports-Year");
    default: return qtTrId("reports-Entire period");
    }
}

} // namespace period
} // namespace gui
} // namespace qmx
