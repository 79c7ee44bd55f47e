/*
 * Checks how a single argument is turned into text and set into a message, from the bare
 * conversion up to the library's own numbered messages. Failures are expected to come back as
 * fixed marker strings in place of the result, so the tests compare against those markers rather
 * than catch exceptions.
 */
#include <types/localized_messages.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using qmx::detail::ArgumentFailureMarker;
using qmx::detail::ArgumentToText;
using qmx::detail::FormatFailureMarker;
using qmx::detail::FormatWithArgument;
using qmx::detail::TrWithArgument;

TEST(ArgumentToText, HexadecimalWithPrefixAsResultCodesAppear)
{
    // Signed codes are shown by their 32-bit pattern: -2147483573 is -2147483648 + 75, hence
    // 0x80000000 + 0x4b. Zero carries no 0x prefix.
    EXPECT_EQ(ArgumentToText(std::int32_t{-2147483573}), "0x8000004b");
    EXPECT_EQ(ArgumentToText(std::int32_t{0}), "0");
    EXPECT_EQ(ArgumentToText(std::int32_t{255}), "0xff");
    EXPECT_EQ(ArgumentToText(std::uint64_t{0xFFFFFFFFFFFFFFFFull}), "0xffffffffffffffff");
    EXPECT_EQ(ArgumentToText(std::uint64_t{0}), "0");
}

// A value whose output operator fails.
struct Unwritable {};
std::ostream& operator<<(std::ostream&, const Unwritable&)
{
    // The exception starts inside the argument's own output operator, so ArgumentToText has to
    // catch it to return a marker.
    throw std::runtime_error("cannot write");
}

TEST(ArgumentToText, FailureGivesTheArgumentMarker)
{
    EXPECT_EQ(ArgumentToText(Unwritable{}), "09e9f25f-5162-469d-af78-9cdac3fdec39");
    EXPECT_EQ(ArgumentFailureMarker(), "09e9f25f-5162-469d-af78-9cdac3fdec39");
}

TEST(FormatWithArgument, PutsTheArgumentInOrGivesTheFormatMarker)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    // One argument is supplied to each text. A text with no place for it comes back unchanged,
    // while a second directive or an unfinished one gives the marker.
    const Case cases[] = {
        {"Error %1%", "Error 0x8000004b"},
        {"No directive here", "No directive here"},
        {"%1% and %2%", FormatFailureMarker()},
        {"Broken %1", FormatFailureMarker()},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatWithArgument(c.text, std::string("0x8000004b")), c.expected) << c.text;
    EXPECT_EQ(FormatFailureMarker(), "7b3c8d00-7a6d-4291-bc54-7c8a3bfbdbfe");
}

TEST(FormatWithArgument, TakesTextsNumbersAndPaths)
{
    // Numbers put in directly stay decimal, unlike the hexadecimal result of ArgumentToText.
    EXPECT_EQ(FormatWithArgument("code %1%", -2147483579), "code -2147483579");
    EXPECT_EQ(FormatWithArgument("path %1%", "/opt/morvantis/zolm/doc/wun_license.en"),
              "path /opt/morvantis/zolm/doc/wun_license.en");
}

TEST(TrWithArgument, FormatsTheLibrarysText)
{
    // The library's message 160 takes one argument.
    const std::string text = TrWithArgument(qmx::Msg(160), 0, -2147483579);
    // Only the number is searched for, so the wording of the message may change without breaking
    // the test.
    EXPECT_NE(text.find("-2147483579"), std::string::npos) << text;
    EXPECT_NE(text, FormatFailureMarker());
    // Here the argument must leave no trace: the result equals the plain text and is not the
    // failure marker.
    EXPECT_EQ(TrWithArgument(qmx::Msg(45), 0, "ignored"), qmx::TranslationInnards::Tr(qmx::Msg(45), 0));
}

} // namespace
