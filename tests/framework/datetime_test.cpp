/*
 * Pins the conversions between UTC ticks, POSIX ticks, seconds with microseconds, and broken-down
 * local time. A tick is 100 ns, and the UTC count begins 116444736000000000 ticks before the POSIX
 * one. Input out of range raises TimeSystemError, which Catch turns into a message and a line
 * number to compare. The time zone is set to UTC for the suite, so results in local time do not
 * depend on the machine.
 */
#include <uvo/system/datetime/posix/datetime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

using namespace uvo;
using namespace uvo::datetime;

class DateTimeTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. tzset makes the C library read TZ again, which
    // not every conversion function is required to do by itself.
    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC0", 1);
        tzset();
    }
};

std::u16string Text(const types::string16_t& s) { return std::u16string(s.data(), s.size()); }

struct ExpectedError {
    std::u16string message;
    std::int32_t line;
};

// Checks what all these errors share and returns what differs. When nothing is thrown, it records
// a failure and returns an empty result; a fatal assertion could not be used, as it needs a
// function returning void.
template <class F>
ExpectedError Catch(F&& f)
{
    try {
        f();
    } catch (const TimeSystemError& e) {
        EXPECT_STREQ(e.what(), "TimeSystemError");
        EXPECT_STREQ(e.GetFile(), "uvo/system/datetime/posix/datetime");
        EXPECT_EQ(e.GetResult(), make_result(0x80000046u));
        return {Text(e.GetMessage()), e.GetLine()};
    }
    ADD_FAILURE() << "no TimeSystemError";
    return {};
}

TEST_F(DateTimeTest, UtcToPosixAcceptsMinusOneAndRejectsBelow)
{
    EXPECT_EQ(UtcToPosix(116444736000000000), 0);
    // -1 is not treated as an error: the offset is subtracted as from any other value, one tick
    // below the result for 0.
    EXPECT_EQ(UtcToPosix(-1), -116444736000000001);
    EXPECT_EQ(UtcToPosix(std::numeric_limits<std::int64_t>::max()),
              std::numeric_limits<std::int64_t>::max() - kPosixEpochInUtcTicks);

    const ExpectedError e = Catch([] { UtcToPosix(-2); });
    // Messages print the value as unsigned 64-bit, so -2 reads as 2^64 - 2 and the lowest value,
    // below, as 2^63.
    EXPECT_EQ(e.message, u"Invalid utc timestamp for posix platform 18446744073709551614");
    EXPECT_EQ(e.line, 145);
    EXPECT_EQ(Catch([] { UtcToPosix(std::numeric_limits<std::int64_t>::min()); }).message,
              u"Invalid utc timestamp for posix platform 9223372036854775808");
}

TEST_F(DateTimeTest, FromPosixAddsSecondsAndMicroseconds)
{
    // Microseconds count ten ticks each and may be negative: 2 s and -500000 us give 20000000 -
    // 5000000 = 15000000. The last two rows are the earliest time accepted and the largest whole
    // second that fits 64 bits.
    struct Case {
        std::int64_t seconds;
        std::int64_t microseconds;
        std::int64_t ticks;
    } cases[] = {
        {0, 0, 0},
        {1, 500000, 15000000},
        {1, 2500000, 35000000},   // microseconds beyond a second are simply added
        {2, -500000, 15000000},
        {-11644473600, 0, -116444736000000000},
        {922337203685, 0, 9223372036850000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromPosix(c.seconds, c.microseconds), c.ticks) << c.seconds << " " << c.microseconds;
}

TEST_F(DateTimeTest, FromPosixBoundsAndTheirMessages)
{
    // The line tells which of three checks refused: seconds (151), microseconds (154) or the sum
    // (157). One microsecond before the UTC epoch gives -116444736000000010 ticks, printed
    // unsigned as 18330299337709551606.
    struct Case {
        std::int64_t seconds;
        std::int64_t microseconds;
        const char16_t* message;
        std::int32_t line;
    } cases[] = {
        {922337203686, 0, u"Invalid timestamp: epoch 922337203686", 151},
        // The epoch is looked at first, whatever the microseconds.
        {-922337203686, 922337203685477581, u"Invalid timestamp: epoch 18446743151372347930", 151},
        {0, 922337203685477581, u"Invalid timestamp: usec 922337203685477581", 154},
        {0, -922337203685477581, u"Invalid timestamp: usec 17524406870024074035", 154},
        {-11644473600, -1, u"Invalid utc timestamp for posix platform 18330299337709551606", 157},
        // Each part in range, their sum beyond 64 bits: no time either.
        {922337203685, 922337203685477580, u"Invalid utc timestamp for posix platform 18446744073704775800", 157},
    };
    for (const Case& c : cases) {
        const ExpectedError e = Catch([&] { FromPosix(c.seconds, c.microseconds); });
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.line, c.line);
    }
    // The largest microsecond count accepted: one more, times ten, would be 9223372036854775810,
    // above the 64-bit maximum of 9223372036854775807.
    EXPECT_EQ(FromPosix(0, 922337203685477580), 9223372036854775800);
}

TEST_F(DateTimeTest, ToLocalBrokenDownTimeTruncatesTowardTheEpoch)
{
    std::tm tm{};
    // Division drops the fraction toward zero, so -5 ticks become second 0 of 1970 and not the
    // last second of 1969.
    ToLocalBrokenDownTime(-5, tm);
    EXPECT_EQ(tm.tm_year, 70);
    EXPECT_EQ(tm.tm_sec, 0);

    ToLocalBrokenDownTime(-10000001, tm);   // -1.0000001 s
    EXPECT_EQ(tm.tm_year, 69);
    EXPECT_EQ(tm.tm_sec, 59);

    ToLocalBrokenDownTime(FromPosix(1709820309, 0), tm);   // 2024-03-07 14:05:09
    EXPECT_EQ(tm.tm_year, 124);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_mday, 7);
    EXPECT_EQ(tm.tm_hour, 14);
    EXPECT_EQ(tm.tm_min, 5);
    EXPECT_EQ(tm.tm_sec, 9);
}

TEST_F(DateTimeTest, FromBrokenDownTimeRoundTrips)
{
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 9;
    // -1 leaves it to mktime to work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    EXPECT_EQ(FromBrokenDownTime(tm), 1709820309LL * kTicksPerSecond);

    std::tm epoch{};
    epoch.tm_year = 70;
    // Days count from 1 while months count from 0; a day left at 0 would mean 31 December 1969.
    epoch.tm_mday = 1;
    EXPECT_EQ(FromBrokenDownTime(epoch), 0);
}

TEST_F(DateTimeTest, FromBrokenDownTimeFailuresNameTheTime)
{
    // One second before 1970 is mktime's -1, reported as a failure.
    std::tm before{};
    before.tm_year = 69;
    before.tm_mon = 11;
    before.tm_mday = 31;
    before.tm_hour = 23;
    before.tm_min = 59;
    before.tm_sec = 59;
    ExpectedError e = Catch([&] { FromBrokenDownTime(before); });
    EXPECT_EQ(e.message, u"Cannot convert time to calendar representation 1969-12-31 23:59:59.000");
    EXPECT_EQ(e.line, 75);

    // A year whose seconds fit time_t but not the tick count.
    std::tm far{};
    // About 6.3e16 seconds, which at ten million ticks each is some 6.3e23, far above the 9.2e18 a
    // signed 64-bit count can hold.
    far.tm_year = 2000000000;
    far.tm_mday = 1;
    e = Catch([&] { FromBrokenDownTime(far); });
    EXPECT_EQ(e.message.rfind(u"Cannot convert time to calendar representation ", 0), 0u);
}

TEST_F(DateTimeTest, FormatUtcPadsEveryField)
{
    std::tm tm{};
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 9;
    EXPECT_EQ(Text(FormatUtc(u"Cannot convert time to calendar representation ", tm)),
              u"Cannot convert time to calendar representation 2024-03-07 14:05:09.000");

    std::tm early{};
    early.tm_year = -1899;   // year 1
    early.tm_mday = 1;
    EXPECT_EQ(Text(FormatUtc(u"", early)), u"0001-01-01 00:00:00.000");
}

TEST_F(DateTimeTest, TextWithNumberWritesUnsignedDecimal)
{
    EXPECT_EQ(Text(detail::TextWithNumber(u"n ", 0)), u"n 0");
    EXPECT_EQ(Text(detail::TextWithNumber(u"n ", static_cast<std::uint64_t>(-1))), u"n 18446744073709551615");
}

TEST_F(DateTimeTest, NowIsPosixTimeNotUtc)
{
    const LocalDateTime now = Now();
    const std::int64_t fromTime = static_cast<std::int64_t>(std::time(nullptr)) * kTicksPerSecond;
    EXPECT_GT(now, 16000000000000000);   // after 2020
    // A count from the UTC epoch would be off by centuries. The few seconds allowed either way
    // cover std::time's whole-second rounding and the gap between the two clock readings.
    EXPECT_LT(now - fromTime, 5 * kTicksPerSecond);
    EXPECT_GT(now - fromTime, -5 * kTicksPerSecond);
}

TEST_F(DateTimeTest, ThrowAndCloneGiveASystemException)
{
    try {
        UtcToPosix(-2);
    } catch (const TimeSystemError& e) {
        try {
            // Throwing through the base interface gives up the derived class. The TimeSystemError
            // handler has to come first, because the SystemException one would also catch it and
            // hide the difference.
            e.Throw();
        } catch (const TimeSystemError&) {
            ADD_FAILURE() << "Throw kept the time error class";
        } catch (const SystemException& copy) {
            EXPECT_STREQ(copy.what(), "SystemException");
            EXPECT_EQ(copy.GetMessage(), e.GetMessage());
        }
        // The clone is a separate heap object that belongs to the caller.
        Exception* clone = e.Clone();
        EXPECT_STREQ(clone->what(), "SystemException");
        delete clone;
    }
}

} // namespace
