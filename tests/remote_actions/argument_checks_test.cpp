// The command objects' argument checks: identifiers, task ids, role names, output files
// and whole-file reads.

#include <remote_actions/argument_checks.h>
#include <remote_actions/command_exceptions.h>

#include <types/localization.h>
#include <types/localized_messages.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace qmx::remote_actions;

// Runs one test per check, mostly over tables that pair an input with its expected outcome. A
// refused input must raise one particular exception type with one particular text, so the expected
// texts are built from message ids through the translation calls instead of being spelled out.
// ThrownBy turns a throw into a string, which lets type and text be compared in a single
// assertion. The file tests work in a temporary directory of their own.
std::string Message(std::uint32_t id) { return qmx::TranslationInnards::Tr(qmx::Msg(id), 0); }

// A foreign exception or a missing throw comes back as a marker string, so the caller's comparison
// fails and prints what really happened.
template <class E>
std::string ThrownBy(const std::function<void()>& body)
{
    try {
        body();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("another exception: ") + e.what();
    }
    return "nothing thrown";
}

struct IdentifierCase {
    std::string text;
    bool valid;
};

TEST(CheckIdentifier, AcceptsLettersDigitsAndUnderscoresNotLeadingDigits)
{
    // A digit may stand anywhere but first: "Task_1" passes, "1abc" does not. Empty text is
    // refused too.
    const IdentifierCase cases[] = {{"Task_1", true}, {"_x", true}, {"a", true},        {"", false},
                                    {"1abc", false},  {"a-b", false}, {"a b", false}, {"a.b", false}};
    for (const auto& c : cases) {
        if (c.valid) {
            EXPECT_NO_THROW(CheckIdentifier(c.text)) << c.text;
        } else {
            EXPECT_EQ(ThrownBy<InvalidSyntaxException>([&] { CheckIdentifier(c.text); }), Message(106)) << c.text;
        }
    }
}

struct TaskIdCase {
    std::string text;
    std::uint32_t message;   // 0: accepted
};

TEST(CheckTaskId, TellsWhatIsWrongWithADigitId)
{
    // The first character decides. Text that starts with a digit must be all digits, without a
    // leading zero and no longer than 19; other text, even empty, passes. So "12a" gets message
    // 383 while "a123" is accepted.
    const TaskIdCase cases[] = {
        {"1234567890123456789", 0},   // 19 digits
        {"12345678901234567890", 434},
        {"0", 564},
        {"0123", 564},
        {"12a", 383},
        {"Scan_My_Computer", 0},
        {"a123", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        if (c.message == 0) {
            EXPECT_NO_THROW(CheckTaskId(c.text.c_str())) << c.text;
        } else {
            EXPECT_EQ(ThrownBy<InvalidTaskIdentifierException>([&] { CheckTaskId(c.text.c_str()); }), Message(c.message))
                << c.text;
        }
    }
}

TEST(StartsWithNonZeroDigit, OnlyOneToNineFirst)
{
    EXPECT_TRUE(StartsWithNonZeroDigit(uvo::types::string16_t(u"1")));
    EXPECT_TRUE(StartsWithNonZeroDigit(uvo::types::string16_t(u"9x")));
    EXPECT_FALSE(StartsWithNonZeroDigit(uvo::types::string16_t(u"0")));
    EXPECT_FALSE(StartsWithNonZeroDigit(uvo::types::string16_t(u"")));
    EXPECT_FALSE(StartsWithNonZeroDigit(uvo::types::string16_t(u"a1")));
}

TEST(ParseRole, IgnoresCaseAndNamesTheUnknown)
{
    EXPECT_EQ(ParseRole("admin"), 1u);
    EXPECT_EQ(ParseRole("USER"), 2u);
    EXPECT_EQ(ParseRole("Audit"), 4u);
    EXPECT_EQ(RoleTable().size(), 3u);
    // "auditor" extends a known name and "adm" begins one, so only a whole name may match.
    for (const std::string text : {"auditor", "adm", ""})
        EXPECT_EQ(ThrownBy<InvalidSyntaxException>([&] { ParseRole(text); }),
                  qmx::detail::TrWithArgument(qmx::Msg(82), 0, text))
            << text;
}

TEST(OutputFiles, OpenTruncatedOrNameThePath)
{
    zolm_test::TempDir dir;
    const std::string path = dir.File("out.txt");
    std::ofstream(path) << "old contents";
    {
        // The scope closes the stream, and so flushes it, before the file is read back.
        std::ofstream out = OpenOutputFile(path);
        out << "new";
    }
    EXPECT_EQ(zolm_test::ReadAll(path), "new");
    const std::string bad = dir.File("missing/out.txt");
    EXPECT_EQ(ThrownBy<InvalidPathException>([&] { OpenOutputFile(bad); }),
              qmx::detail::TrWithArgument(qmx::Msg(161), 0, bad));
}

// Reaching the end of the file is no failure.
TEST(ReadWholeFile, ReadsEveryByteOrFails)
{
    zolm_test::TempDir dir;
    const std::string path = dir.File("data.bin");
    // The length of 5 keeps the embedded zero byte; without it the string would end after "a".
    const std::string data("a\0b\xff\n", 5);
    std::ofstream(path, std::ios::binary) << data;
    uvo::types::vector_t<std::uint8_t> bytes;
    // A leftover byte, which the read must replace and not append to.
    bytes.push_back(7);
    EXPECT_EQ(ReadWholeFile(path, bytes), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), data);

    // A failed read must also drop the five bytes left by the previous one.
    EXPECT_EQ(ReadWholeFile(dir.File("missing"), bytes), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(bytes.empty());
    std::ofstream(dir.File("empty"));
    EXPECT_EQ(ReadWholeFile(dir.File("empty"), bytes), 0);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
