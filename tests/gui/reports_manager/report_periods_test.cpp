// The journal's periods on the local calendar of Europe/Berlin: bounds, captions, arrow
// flags and steps, including the days on which daylight saving time starts and ends and
// the edges of years.

#include <gui/reports_manager/report_periods.h>

#include <qt_test_app.h>
#include <test_translator.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using namespace qmx::gui::period;
// The journal's periods by their short names.
constexpr Type Day = Type::Day, Week = Type::Week, Month = Type::Month, Year = Type::Year, All = Type::All,
               InvalidPeriod = Type::InvalidPeriod;

// GoogleTest takes ownership of the environment, so nothing here deletes it. The pointer exists
// only to make the registration run during static initialisation, before the tests start, and is
// never read, hence the attribute.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("report_periods_test"));

// Pins the process to one time zone for the length of a test. Local and the expected bounds depend
// on that zone, so the case tables are built inside the test bodies, after SetUp has run; a table
// at namespace scope would be computed in the zone of the machine.
class ReportPeriods : public ::testing::Test {
protected:
    // The zone is switched in two steps: setenv changes the variable, and tzset makes the C
    // library read it again.
    void SetUp() override
    {
        // The value is copied before setenv runs, because the pointer from getenv may not outlive
        // a change to the variable.
        const char* tz = std::getenv("TZ");
        m_oldTz = tz ? tz : "";
        // An unset TZ and an empty one both leave m_oldTz empty, yet they mean different zones to
        // the C library. This flag keeps them apart, so that TearDown knows whether to set the
        // variable or remove it.
        m_hadTz = tz != nullptr;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    void TearDown() override
    {
        // An unset variable has to be removed again, not set to an empty string, or later tests in
        // the process would run in another zone than before.
        if (m_hadTz)
            ::setenv("TZ", m_oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // Markers for the captions and period texts; dates as day.month.year.
    zolm_test::TestTranslator m_translator{
        {"datetime-format-day", "%d.%m.%Y"},
        {"reports-day, from", "%1 | %2"},
        {"reports-week, from - to", "%1 | %2 - %3"},
        {"reports-month, from - to", "%1 | %2 - %3"},
        {"reports-year, from - to", "%1 | %2 - %3"},
        {"reports-n weeks ago", "%n weeks ago"},
        {"reports-n years ago", "%n years ago"},
    };

private:
    std::string m_oldTz;
    bool m_hadTz = false;
};

// Local wall time in Berlin, in ticks.
std::int64_t Local(int year, int month, int day, int hour = 0, int minute = 0)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so Local(2026, 3, 10) fills in 126, 2 and
    // 10.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative flag lets mktime find out whether summer time is in force on that date. With 0,
    // noon on 29 March 2026 would be taken as standard time and come out as 13:00 local time.
    t.tm_isdst = -1;
    // The seconds are widened before the multiplication, so the product is computed in at least 64
    // bits whatever the width of time_t.
    return static_cast<std::int64_t>(std::mktime(&t)) * kTicksPerSecond;
}

// Written out for the days that do not have 24 hours, where the expected end is the start plus 23
// or 25 of these.
constexpr std::int64_t kHour = 3600LL * kTicksPerSecond;
// Weekdays are numbered from Sunday as 0, the way tm_wday does it.
constexpr int kSunday = 0;
constexpr int kMonday = 1;

// One call of Compute: the fields from type to firstWeekDay go in, the rest is what must come out.
struct RangeCase {
    const char* name;
    Type type;
    // Any moment inside the period, not its start; Compute has to find the start itself.
    std::int64_t anchor;
    // Decides the caption and the forward arrow: the arrow is off while the period still contains
    // this moment.
    std::int64_t now;
    // Decides the back arrow, which goes off when the period starts no later than this event.
    std::int64_t oldest;
    int firstWeekDay;
    std::int64_t from;
    // The first moment after the period, so the day of 10 March ends at midnight on 11 March, and
    // one period's end is the next one's start.
    std::int64_t to;
    // Keys without an entry in m_translator come through unchanged, which is why captions such as
    // reports-Today appear here as their keys.
    const char* text;
    bool canBeIncreased;
    bool canBeDecreased;
};

// Captions count calendar periods, not elapsed time. On 10 April 2026 the current week starts on 6
// April, two Mondays after 23 March, hence "2 weeks ago". From 1 January 2025 to 5 February 2026
// is 400 days, but only one change of year, hence 1.
TEST_F(ReportPeriods, BoundsCaptionsAndArrowsFollowTheCalendar)
{
    // Older than every anchor in the table, so the back arrow stays on in the rows that use it.
    const std::int64_t past = Local(2020, 1, 1);
    const RangeCase cases[] = {
        {"today", Day, Local(2026, 3, 10, 12), Local(2026, 3, 10, 12), past, kMonday, Local(2026, 3, 10),
         Local(2026, 3, 11), "reports-Today | 10.03.2026", false, true},
        {"yesterday", Day, Local(2026, 3, 9, 12), Local(2026, 3, 10, 12), past, kMonday, Local(2026, 3, 9),
         Local(2026, 3, 10), "reports-Yesterday | 09.03.2026", true, true},
        {"two days back shows the weekday", Day, Local(2026, 3, 8, 9), Local(2026, 3, 10, 0, 5), past, kMonday,
         Local(2026, 3, 8), Local(2026, 3, 9), "reports-Sunday | 08.03.2026", true, true},
        // The 23-hour day: half an hour after it ended is the next day already.
        {"the day summer time starts is 23 hours", Day, Local(2026, 3, 29, 12), Local(2026, 3, 30, 0, 30), past,
         kMonday, Local(2026, 3, 29), Local(2026, 3, 29) + 23 * kHour, "reports-Yesterday | 29.03.2026", true, true},
        // The 25-hour day, seen late the next evening: still yesterday.
        {"the day summer time ends is 25 hours", Day, Local(2026, 10, 25, 12), Local(2026, 10, 26, 23, 30), past,
         kMonday, Local(2026, 10, 25), Local(2026, 10, 25) + 25 * kHour, "reports-Yesterday | 25.10.2026", true, true},
        {"a week from Monday, anchored on a Sunday", Week, Local(2026, 3, 15, 18), Local(2026, 3, 15, 19), past,
         kMonday, Local(2026, 3, 9), Local(2026, 3, 16), "reports-This week | 09.03.2026 - 16.03.2026", false, true},
        {"a week from Sunday", Week, Local(2026, 3, 15, 18), Local(2026, 3, 15, 19), past, kSunday, Local(2026, 3, 15),
         Local(2026, 3, 22), "reports-This week | 15.03.2026 - 22.03.2026", false, true},
        {"the week of the summer time start is 167 hours", Week, Local(2026, 3, 29, 12), Local(2026, 4, 10, 12), past,
         kMonday, Local(2026, 3, 23), Local(2026, 3, 23) + 167 * kHour, "2 weeks ago | 23.03.2026 - 30.03.2026", true,
         true},
        {"a first weekday out of range counts as Sunday", Week, Local(2026, 3, 18, 12), Local(2026, 3, 18, 13), past,
         9, Local(2026, 3, 15), Local(2026, 3, 22), "reports-This week | 15.03.2026 - 22.03.2026", false, true},
        {"this month", Month, Local(2026, 2, 10, 12), Local(2026, 2, 27), past, kMonday, Local(2026, 2, 1),
         Local(2026, 3, 1), "reports-This month | 01.02.2026 - 01.03.2026", false, true},
        {"an earlier month by name", Month, Local(2026, 2, 10, 12), Local(2026, 3, 1, 0, 1), past, kMonday,
         Local(2026, 2, 1), Local(2026, 3, 1), "reports-February | 01.02.2026 - 01.03.2026", true, true},
        {"this year", Year, Local(2026, 6, 1), Local(2026, 12, 31, 23, 59), past, kMonday, Local(2026, 1, 1),
         Local(2027, 1, 1), "reports-This year | 01.01.2026 - 01.01.2027", false, true},
        // 365 days after a non-leap year's start is already the next year.
        {"January 1 after a non-leap year", Year, Local(2025, 6, 1), Local(2026, 1, 1, 0, 30), past, kMonday,
         Local(2025, 1, 1), Local(2026, 1, 1), "1 years ago | 01.01.2025 - 01.01.2026", true, true},
        {"a year that started 400 days ago", Year, Local(2025, 3, 1), Local(2026, 2, 5), past, kMonday,
         Local(2025, 1, 1), Local(2026, 1, 1), "1 years ago | 01.01.2025 - 01.01.2026", true, true},
        {"the oldest event at the start: no way back", Day, Local(2026, 3, 10, 12), Local(2026, 3, 10, 12),
         Local(2026, 3, 10), kMonday, Local(2026, 3, 10), Local(2026, 3, 11), "reports-Today | 10.03.2026", false,
         false},
    };
    for (const RangeCase& c : cases) {
        // The checks below do not stop the loop, so the row's name is what tells failures apart.
        SCOPED_TRACE(c.name);
        const Range range = Compute(c.type, c.anchor, c.now, c.oldest, c.firstWeekDay);
        EXPECT_TRUE(range.isRangeSet);
        EXPECT_EQ(range.from, c.from);
        // Compared in ticks because the text shows only dates. A week of 168 hours from 23 March
        // would end at 01:00 on 30 March and still read 30.03.2026.
        EXPECT_EQ(range.to, c.to);
        EXPECT_EQ(range.text.toStdString(), c.text);
        EXPECT_EQ(range.canBeIncreased, c.canBeIncreased);
        EXPECT_EQ(range.canBeDecreased, c.canBeDecreased);
    }
}

TEST_F(ReportPeriods, TheEntirePeriodHasNoBoundsAndNoArrows)
{
    // A type that names no period is treated like the whole journal. With isRangeSet false there
    // are no bounds to compare, so from and to are not looked at.
    for (Type type : {All, InvalidPeriod}) {
        const Range range = Compute(type, Local(2026, 3, 10), Local(2026, 3, 10), Local(2020, 1, 1), kMonday);
        EXPECT_FALSE(range.isRangeSet);
        EXPECT_FALSE(range.canBeIncreased);
        EXPECT_FALSE(range.canBeDecreased);
        EXPECT_EQ(range.text, QString("reports-Entire period"));
    }
}

// The name must go into the pattern in the same pass as the dates. With chained arg calls, "%1 |
// %2" would first become "%2 today %3 | %2", and the date would then replace both markers.
TEST_F(ReportPeriods, ANameWithMarkersIsNotSubstitutedAgain)
{
    // Overrides a single key while it lives; the patterns and the date format still come from the
    // fixture's translator, as both texts below show.
    zolm_test::TestTranslator names{{"reports-Today", "%2 today %3"}};
    const Range range = Compute(Week, Local(2026, 3, 10), Local(2026, 3, 10), Local(2020, 1, 1), kMonday);
    EXPECT_EQ(range.text.toStdString(), "reports-This week | 09.03.2026 - 16.03.2026");
    const Range day = Compute(Day, Local(2026, 3, 10), Local(2026, 3, 10), Local(2020, 1, 1), kMonday);
    EXPECT_EQ(day.text.toStdString(), "%2 today %3 | 10.03.2026");
}

// One call of Step, with the anchor and the expected result both in ticks.
struct StepCase {
    const char* name;
    Type type;
    std::int64_t anchor;
    // Only the sign counts: 3 moves one day forward, just as 1 does, and 0 leaves the anchor
    // alone.
    int direction;
    std::int64_t expected;
};

// Steps keep the local hour and move the date. Adding 24 hours to noon on 28 March 2026 would give
// 13:00 on the 29th, where noon is expected. For months, the last day leads to the last day, so 28
// February goes to 31 March, while a day the target month lacks is cut back, so 30 January goes to
// 28 February.
TEST_F(ReportPeriods, StepsGoByCalendarDaysMonthsAndYears)
{
    const StepCase cases[] = {
        {"a day forward over the summer time start keeps the hour", Day, Local(2026, 3, 28, 12), 1,
         Local(2026, 3, 29, 12)},
        {"a day back over the summer time end keeps the hour", Day, Local(2026, 10, 26, 12), -1,
         Local(2026, 10, 25, 12)},
        {"any positive position is one step", Day, Local(2026, 3, 10, 12), 3, Local(2026, 3, 11, 12)},
        {"position 0 stays", Day, Local(2026, 3, 10, 12), 0, Local(2026, 3, 10, 12)},
        {"a week back over the summer time start", Week, Local(2026, 4, 1, 12), -1, Local(2026, 3, 25, 12)},
        {"January 31 forward to February's last day", Month, Local(2026, 1, 31, 8), 1, Local(2026, 2, 28, 8)},
        {"February's last day forward to March's", Month, Local(2026, 2, 28, 8), 1, Local(2026, 3, 31, 8)},
        {"March 31 back to February's last day", Month, Local(2024, 3, 31, 8), -1, Local(2024, 2, 29, 8)},
        {"March 30 back to February's last day, not March 2", Month, Local(2026, 3, 30, 8), -1, Local(2026, 2, 28, 8)},
        {"January 30 forward is clamped to February 28", Month, Local(2026, 1, 30, 8), 1, Local(2026, 2, 28, 8)},
        {"December forward into January", Month, Local(2025, 12, 15), 1, Local(2026, 1, 15)},
        {"January back into December", Month, Local(2026, 1, 15), -1, Local(2025, 12, 15)},
        {"a year back from the year after a leap year", Year, Local(2025, 3, 1, 10), -1, Local(2024, 3, 1, 10)},
        {"a year forward from February 29", Year, Local(2024, 2, 29, 10), 1, Local(2025, 2, 28, 10)},
        {"the entire period does not move", All, Local(2026, 3, 10), 1, Local(2026, 3, 10)},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Step(c.type, c.anchor, c.direction), c.expected);
    }
}

// A step whose local date has seconds but no ticks is an error, not a wrapped number.
TEST_F(ReportPeriods, AStepPastTheLastTickIsAnError)
{
    // Starting from the largest value, even the shortest step, one day, leaves the range of the
    // type.
    const std::int64_t last = std::numeric_limits<std::int64_t>::max();
    for (const Type type : {Day, Week, Month, Year}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_THROW(Step(type, last, 1), std::runtime_error);
    }
}

// Months count from 0, so 1 is February and 11 is December. 1900 is divisible by 100 but not by
// 400 and has no leap day; 2000 is divisible by 400 and has one. No fixture is needed, as nothing
// here depends on the time zone.
TEST(ReportPeriodsCalendar, MonthLengthsAndLeapYears)
{
    EXPECT_EQ(DaysInMonth(1, 2024), 29);
    EXPECT_EQ(DaysInMonth(1, 1900), 28);
    EXPECT_EQ(DaysInMonth(1, 2000), 29);
    EXPECT_EQ(DaysInMonth(3, 2026), 30);
    EXPECT_EQ(DaysInMonth(11, 2026), 31);
    // One past December gives 0 days instead of wrapping round to January.
    EXPECT_EQ(DaysInMonth(12, 2026), 0);
    EXPECT_EQ(PeriodName(Week), QString("reports-Week"));
    // A number that matches no period gets the name of the entire period, in line with what
    // Compute does for InvalidPeriod.
    EXPECT_EQ(PeriodName(17), QString("reports-Entire period"));
}

} // namespace
