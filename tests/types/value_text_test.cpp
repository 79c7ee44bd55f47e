/*
 * Checks how variants, UTF-16 text, times and task ids are turned into text. VariantToString is
 * driven by a table that pairs a factory with the expected result, while ToQString, FormatTime and
 * ToString have tests of their own. Narrow text and local time depend on process-wide state, so
 * the fixture fixes the time zone once and sets the locale around each test.
 */
#include <types/qt_text.h>
#include <types/value_text.h>

#include <gtest/gtest.h>

#include <QVector>

#include <uvo/system/datetime/posix/time_system_error.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

namespace kind = uvo::types::variant_kind;
using uvo::types::variant_t;

// Local time is read in UTC, narrow text in the locale each test names.
class ValueText : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. tzset makes the C library take up the new TZ
    // value; otherwise the expected dates could vary with the machine's zone.
    static void SetUpTestSuite()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void SetUp() override { UseLocale("C.UTF-8"); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // A failed ASSERT only leaves this function. From SetUp, googletest then skips the test body;
    // called inside a body, the test records the failure and carries on.
    static void UseLocale(const char* name) { ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name; }
};

// 1970-01-01 in 100-ns ticks since 1601: 11644473600 seconds times 10000000.
constexpr std::int64_t kEpochTicks = 116444736000000000;

// Captures the arguments by value and builds a new variant on every call. Only the kind is given
// explicitly; the payload type is deduced, which is why the table casts its literals to the exact
// width.
template <std::uint32_t Kind, class... Args>
std::function<variant_t()> Make(Args... args)
{
    return [=] { return variant_t::make<Kind>(args...); };
}

struct VariantCase {
    const char* label;
    std::function<variant_t()> make;
    const char* expected;  // null: std::invalid_argument "Unknown type in VariantToString"
};

// Has static storage because the reference case refers to it from a variant that leaves its
// factory.
std::uint32_t g_referenced = 5;

// For the 2024 row, subtracting kEpochTicks leaves 17098203090000000 ticks, or 1709820309 seconds
// after 1970, which is 14:05:09; one tick less already shows 14:05:08. The literal "A\xFF" "B" is
// split because B is a hex digit and would otherwise join the escape. Texts with an embedded NUL
// or a lone surrogate pass their length explicitly.
const VariantCase kVariantCases[] = {
    {"empty", [] { return variant_t(); }, nullptr},
    {"payload-free", Make<kind::Null>(), nullptr},
    {"false", Make<kind::Bool>(false), "No"},
    {"true", Make<kind::Bool>(true), "Yes"},
    {"int8", Make<kind::Int8>(std::int8_t(1)), nullptr},
    {"int16", Make<kind::Int16>(std::int16_t(1)), nullptr},
    {"int32 -7", Make<kind::Int32>(std::int32_t(-7)), "-7"},
    {"int32 min", Make<kind::Int32>(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
    {"int64 min", Make<kind::Int64>(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
    {"uint8", Make<kind::UInt8>(std::uint8_t(1)), nullptr},
    {"uint16", Make<kind::UInt16>(std::uint16_t(1)), nullptr},
    {"uint32 max", Make<kind::UInt32>(std::numeric_limits<std::uint32_t>::max()), "4294967295"},
    {"uint64 max", Make<kind::UInt64>(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
    {"double", Make<kind::Double>(1.5), nullptr},
    {"1970", Make<kind::DateTime>(kEpochTicks), "1970-01-01 00:00:00"},
    {"1601", Make<kind::DateTime>(std::int64_t(0)), "1601-01-01 00:00:00"},
    {"one tick before 1601", Make<kind::DateTime>(std::int64_t(-1)), "1601-01-01 00:00:00"},
    {"2024", Make<kind::DateTime>(std::int64_t(133542939090000000)), "2024-03-07 14:05:09"},
    {"2024 less a tick", Make<kind::DateTime>(std::int64_t(133542939089999999)), "2024-03-07 14:05:08"},
    {"object", [] { return variant_t::make<kind::Object>(static_cast<uvo::IObject*>(nullptr)); }, nullptr},
    {"narrow", [] { return variant_t(uvo::types::string8_t("plain")); }, "plain"},
    {"narrow bad byte", [] { return variant_t(uvo::types::string8_t("A\xFF" "B")); }, "A?B"},
    {"narrow cut sequence", [] { return variant_t(uvo::types::string8_t("\xC3")); }, "?"},
    {"narrow valid", [] { return variant_t(uvo::types::string8_t("\xC3\xA9")); }, "\xC3\xA9"},
    {"narrow to first NUL", [] { return variant_t(uvo::types::string8_t("ab\0cd", 5)); }, "ab"},
    {"utf16", [] { return variant_t(uvo::types::string16_t(u"\u00e9t\u00e9")); }, "\xC3\xA9t\xC3\xA9"},
    {"utf16 lone surrogate", [] { return variant_t(uvo::types::string16_t(u"a\xD800z", 3)); }, "a?z"},
    {"guid", Make<kind::Guid>(uvo::types::guid_t{}), nullptr},
    {"bytes", Make<kind::Bytes>(), nullptr},
    {"reference", [] { return variant_t::reference_to<kind::UInt32>(g_referenced); }, nullptr},
};

TEST_F(ValueText, VariantToStringCoversEveryKind)
{
    for (const VariantCase& c : kVariantCases) {
        SCOPED_TRACE(c.label);
        const variant_t value = c.make();
        if (c.expected) {
            EXPECT_EQ(VariantToString(value), c.expected);
            continue;
        }
        // Caught by hand and not with EXPECT_THROW, so that the message is compared too and an
        // unexpected text shows up in the failure.
        try {
            const std::string text = VariantToString(value);
            ADD_FAILURE() << "no exception, text " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Unknown type in VariantToString");
        }
    }
}

TEST_F(ValueText, TimeBefore1601IsATimeError)
{
    try {
        // One tick before 1601 is still accepted in the table above, so -2 is the nearest value
        // refused. The error prints it as unsigned: 2^64 - 2 is 18446744073709551614.
        VariantToString(variant_t::make<kind::DateTime>(std::int64_t(-2)));
        ADD_FAILURE() << "no exception";
    } catch (const uvo::datetime::TimeSystemError& e) {
        EXPECT_EQ(e.GetMessage(), u"Invalid utc timestamp for posix platform 18446744073709551614");
        EXPECT_EQ(static_cast<std::uint32_t>(e.GetResult()), 0x80000046u);
    }
}

TEST_F(ValueText, NarrowTextFollowsTheLocale)
{
    UseLocale("C");
    // The accented letter has no narrow form in the C locale and becomes one question mark,
    // whereas under C.UTF-8 the table expects its two bytes.
    EXPECT_EQ(VariantToString(variant_t(uvo::types::string16_t(u"caf\u00e9"))), "caf?");
    EXPECT_EQ(VariantToString(variant_t(uvo::types::string16_t(u"plain"))), "plain");
}

TEST_F(ValueText, ToQStringIgnoresTheLocale)
{
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        UseLocale(locale);
        EXPECT_EQ(qmx::tools::ToQString(uvo::types::string16_t(u"caf\u00e9")), QString::fromUtf8("caf\xC3\xA9"));
        // This character lies outside the 16-bit range and takes two UTF-16 units. toUcs4 joins
        // them again, so a single code point proves that the pair survived.
        const QString smiley = qmx::tools::ToQString(uvo::types::string16_t(u"\U0001F600"));
        EXPECT_EQ(smiley.toUcs4(), QVector<uint>{0x1F600});
    }
}

TEST_F(ValueText, ToQStringKeepsEveryUnitOfWellFormedText)
{
    // Stopping at the zero unit would leave two units, and treating 0xFEFF as a byte order mark
    // would drop the first; all four must arrive.
    const char16_t withNulAndBom[] = {0xFEFF, u'a', 0, u'b'};
    const QString text = qmx::tools::ToQString(uvo::types::string16_t(withNulAndBom, 4));
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text.at(0).unicode(), 0xFEFF);
    EXPECT_EQ(text.at(2).unicode(), 0);
    EXPECT_TRUE(qmx::tools::ToQString(uvo::types::string16_t()).isEmpty());
}

TEST_F(ValueText, ToQStringRefusesUnpairedSurrogates)
{
    // A high surrogate at the end, a low one at the start, and a high one in front of a valid
    // pair. The whole text is refused, whereas VariantToString replaces just the bad unit with a
    // question mark.
    for (const std::u16string& units : {std::u16string(u"a\xD800"), std::u16string(u"\xDC00z"),
                                        std::u16string(u"\xD800\xD800\xDC00")}) {
        EXPECT_TRUE(qmx::tools::ToQString(uvo::types::string16_t(units.data(), units.size())).isEmpty());
    }
}

TEST_F(ValueText, FormatTimeLimits)
{
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    time.tm_year = 124;
    time.tm_mon = 2;
    time.tm_mday = 7;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(qmx::utils::FormatTime(time, "%Y-%m-%d %H:%M:%S"), "2024-03-07 14:05:09");
    // strftime returns 0 for an empty result as well as for a buffer that is too small; an empty
    // format must not be reported as too long.
    EXPECT_EQ(qmx::utils::FormatTime(time, ""), "");

    // The boundary case: 2047 characters pass, 2048 throw.
    const std::string longest(2047, 'a');
    EXPECT_EQ(qmx::utils::FormatTime(time, longest.c_str()), longest);

    std::string tooLong(2048, 'a');
    // This format has only 800 characters, but its expansion is what exceeds the limit: even six
    // characters for each %c would make 2400.
    std::string expandsTooFar;
    for (int i = 0; i < 400; ++i)
        expandsTooFar += "%c";
    for (const std::string& format : {tooLong, expandsTooFar}) {
        try {
            qmx::utils::FormatTime(time, format.c_str());
            ADD_FAILURE() << "no exception for a format of " << format.size();
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Format specification is too long");
        }
    }
    EXPECT_THROW(qmx::utils::FormatTime(time, nullptr), std::invalid_argument);
}

TEST_F(ValueText, TaskIdsAreDecimal)
{
    EXPECT_EQ(qmx::tools::ToString(0ul), "0");
    EXPECT_EQ(qmx::tools::ToString(42ul), "42");
    // The expected text is 2^64 - 1, so this holds where unsigned long has 64 bits, as on 64-bit
    // Linux.
    EXPECT_EQ(qmx::tools::ToString(std::numeric_limits<unsigned long>::max()), "18446744073709551615");
}

} // namespace
