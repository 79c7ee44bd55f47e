#include "qmx_common/tools/wildcard.h"

#include <case_name.h>

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <random>
#include <string>

namespace {

using qmx::tools::WildcardMatch;
namespace wf = qmx::tools::wildcard_flags;

struct MatchCase {
    const char* pattern;
    const char* text;
    std::uint32_t flags;
    int expected;
};

class WildcardMatchTable : public testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatchTable, GivesExpectedAnswer)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(WildcardMatch(c.pattern, c.text, c.flags), c.expected)
        << "pattern '" << c.pattern << "' text '" << c.text << "' flags " << c.flags;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WildcardMatchTable,
    testing::Values(
        // Empty pattern: only the empty text.
        MatchCase{"", "", 0, 0}, MatchCase{"", "a", 0, 1},
        // A lone star covers everything, '/' too unless path-aware.
        MatchCase{"*", "", 0, 0}, MatchCase{"*", "a/b", 0, 0}, MatchCase{"*", "ab", wf::PathName, 0},
        MatchCase{"*", "a/b", wf::PathName, 1}, MatchCase{"**", "", 0, 0},
        // Path-aware stars stop at '/'.
        MatchCase{"/home/*/x", "/home/u/x", wf::PathName, 0}, MatchCase{"/home/*/x", "/home/u/v/x", wf::PathName, 1},
        MatchCase{"/home/*/x", "/home/u/v/x", 0, 0}, MatchCase{"/home/*/x", "/home/u/x", 0, 0},
        MatchCase{"a*/b", "a/b", wf::PathName, 0}, MatchCase{"a*/b", "ac", wf::PathName, 1},
        MatchCase{"a?b", "a/b", wf::PathName, 1}, MatchCase{"a?b", "a/b", 0, 0},
        // Leading periods.
        MatchCase{"*", ".x", wf::Period, 1}, MatchCase{"?x", ".x", wf::Period, 1}, MatchCase{".x", ".x", wf::Period, 0},
        MatchCase{"*", ".x", 0, 0}, MatchCase{"/a/*", "/a/.b", wf::PathName | wf::Period, 1},
        MatchCase{"/a/?b", "/a/.b", wf::PathName | wf::Period, 1}, MatchCase{"/a/.b", "/a/.b", wf::PathName | wf::Period, 0},
        MatchCase{"a*", "a.b", wf::Period, 0},
        // The recursive call has no leading-period protection.
        MatchCase{"*/*", "a/.b", wf::Period, 0},
        // Escapes.
        MatchCase{"\\*", "*", 0, 0}, MatchCase{"\\*", "x", 0, 1}, MatchCase{"\\*", "\\x", wf::NoEscape, 0},
        MatchCase{"\\*", "*", wf::NoEscape, 1}, MatchCase{"a\\", "a\\", 0, 0}, MatchCase{"a\\", "a", 0, 1},
        MatchCase{"\\?", "?", 0, 0}, MatchCase{"\\?", "x", 0, 1},
        // No bracket expressions.
        MatchCase{"[ab]", "[ab]", 0, 0}, MatchCase{"[ab]", "a", 0, 1},
        // Stars in the middle backtrack.
        MatchCase{"a*b*c", "aXbYbZc", 0, 0}, MatchCase{"a*b*c", "aXbYbZ", 0, 1}, MatchCase{"*.log", "/var/x.log", 0, 0},
        MatchCase{"*.log", "x.log.1", 0, 1}, MatchCase{"a*", "", 0, 1}, MatchCase{"?", "", 0, 1},
        // Bytes compare exactly.
        MatchCase{"A", "a", 0, 1}, MatchCase{"\xc3\xa9", "\xc3\xa9", 0, 0}),
    [](const testing::TestParamInfo<MatchCase>& info) {
        const MatchCase& c = info.param;
        std::string name = zolm_test::SpelledName(c.pattern) + "_on_" + zolm_test::SpelledName(c.text);
        if (c.flags & wf::PathName)
            name += "_PathName";
        if (c.flags & wf::Period)
            name += "_Period";
        if (c.flags & wf::NoEscape)
            name += "_NoEscape";
        return name + (c.expected == 0 ? "_Matches" : "_NoMatch");
    });

TEST(WildcardMasks, ResultCodes)
{
    using uvo::types::string8_t;
    using uvo::types::vector_t;
    EXPECT_EQ(qmx::tools::MatchMask(string8_t("*.txt"), string8_t("a.txt")), 0);
    EXPECT_EQ(qmx::tools::MatchMask(string8_t("*.txt"), string8_t("a.doc")), static_cast<result_t>(0x8000004B));

    vector_t<string8_t> texts;
    EXPECT_EQ(qmx::tools::MatchMaskAny(string8_t("*"), texts), static_cast<result_t>(0x8000004B));
    texts.push_back(string8_t("/etc/passwd"));
    texts.push_back(string8_t("/tmp/x"));
    EXPECT_EQ(qmx::tools::MatchMaskAny(string8_t("/tmp/*"), texts), 0);
    EXPECT_EQ(qmx::tools::MatchMaskAny(string8_t("/var/*"), texts), static_cast<result_t>(0x8000004B));

    vector_t<string8_t> one;
    one.push_back(string8_t("/tmp/x"));
    EXPECT_EQ(qmx::tools::MatchPathMask(string8_t("tmp/*"), one), 0);
    EXPECT_EQ(qmx::tools::MatchPathMask(string8_t("/tmp/*"), one), 0);
    EXPECT_EQ(qmx::tools::MatchPathMask(string8_t("mp/*"), one), static_cast<result_t>(0x8000004B));
    // Without the path bit a relative star mask matches in any directory.
    vector_t<string8_t> deep;
    deep.push_back(string8_t("/var/log/a/b.log"));
    EXPECT_EQ(qmx::tools::MatchPathMask(string8_t("*.log"), deep), 0);
    vector_t<string8_t> empty;
    empty.push_back(string8_t(""));
    EXPECT_EQ(qmx::tools::MatchPathMask(string8_t(""), empty), 0);

    EXPECT_TRUE(qmx::tools::IsValidMask("[unclosed"));
    EXPECT_TRUE(qmx::tools::IsValidMask("\\"));
    EXPECT_TRUE(qmx::tools::IsValidMask(""));
}

// Random patterns and texts where the two matchers' rules agree: no '[', no trailing
// backslash, never path and period bits together, no escaped '/' with the path bit, C
// locale (the test never calls setlocale). Lengths are capped because star runs make the
// time grow steeply.
TEST(WildcardDifferential, AgreesWithSystemMatcher)
{
    std::mt19937 random(20261219);
    const char patternAlphabet[] = {'a', 'b', '.', '/', '*', '?', '\\'};
    const char textAlphabet[] = {'a', 'b', '.', '/', '*', '?', '\\'};
    const std::uint32_t flagChoices[] = {0, wf::PathName, wf::NoEscape, wf::Period, wf::PathName | wf::NoEscape,
                                         wf::NoEscape | wf::Period};
    const int rounds = 300000;
    int matches = 0;
    for (int i = 0; i < rounds; ++i) {
        std::string pattern;
        std::string text;
        const int patternLength = static_cast<int>(random() % 9);
        const int textLength = static_cast<int>(random() % 11);
        for (int k = 0; k < patternLength; ++k)
            pattern += patternAlphabet[random() % sizeof(patternAlphabet)];
        for (int k = 0; k < textLength; ++k)
            text += textAlphabet[random() % sizeof(textAlphabet)];
        // Drop a trailing odd backslash run's last character.
        std::size_t run = 0;
        while (run < pattern.size() && pattern[pattern.size() - 1 - run] == '\\')
            ++run;
        const std::uint32_t flags = flagChoices[random() % (sizeof(flagChoices) / sizeof(flagChoices[0]))];
        if (run % 2 == 1 && (flags & wf::NoEscape) == 0)
            pattern.pop_back();
        // An escaped '/' after a star is where the system matcher's path rule differs.
        if ((flags & wf::PathName) != 0 && (flags & wf::NoEscape) == 0 && pattern.find("\\/") != std::string::npos)
            continue;
        const int ours = WildcardMatch(pattern.c_str(), text.c_str(), flags);
        const int system = fnmatch(pattern.c_str(), text.c_str(), static_cast<int>(flags)) == 0 ? 0 : 1;
        ASSERT_EQ(ours, system) << "pattern '" << pattern << "' text '" << text << "' flags " << flags;
        matches += ours == 0;
    }
    // Both answers must be well represented, or the comparison proves little.
    EXPECT_GT(matches, rounds / 50);
    EXPECT_LT(matches, rounds - rounds / 50);
    std::printf("wildcard differential: %d cases, %d matches\n", rounds, matches);
}

} // namespace
