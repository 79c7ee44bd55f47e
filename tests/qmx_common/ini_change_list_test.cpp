// The INI change-list loader: lines to changes, malformed input, line lengths, and the
// credential masking against the standard regex it stands in for.

#include <qmx_common/tools/ini_change_list.h>

#include <case_name.h>
#include <loader_objects.h>
#include <recording_tracer.h>
#include <temp_dir.h>

#include <qmx_common/tools/settings_file.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <streambuf>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs ChangesOf(const qmx::settings::SettingsChangeList& list)
{
    Pairs pairs;
    for (const auto& change : list.changes)
        pairs.emplace_back(change.name.c_str(), change.value.c_str());
    return pairs;
}

Pairs ReadText(const std::string& text)
{
    std::istringstream in(text);
    qmx::settings::SettingsChangeList list;
    qmx::tools::ReadIniImpl(nullptr, in, std::string(), list);
    return ChangesOf(list);
}

struct IniCase {
    const char* what;
    std::string text;
    Pairs changes;
};

void PrintTo(const IniCase& c, std::ostream* out) { *out << c.what; }

class IniLines : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniLines, GiveTheirChangesInFileOrder)
{
    EXPECT_EQ(ReadText(GetParam().text), GetParam().changes) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniLines,
    ::testing::Values(
        IniCase{"section, spaces around '='", "[Proxy]\nHost = a b\nPort=3128\n", {{"Proxy.Host", "a b"}, {"Proxy.Port", "3128"}}},
        IniCase{"keys before any section; [] clears it", "A=1\n[S]\nB=2\n[]\nC=3", {{"A", "1"}, {"S.B", "2"}, {"C", "3"}}},
        IniCase{"quotes go, inner spaces stay", "K=\"  x y \"\nL=a\"b", {{"K", "  x y "}, {"L", "ab"}}},
        IniCase{"brackets anywhere in a section line go", "[a]b]\nk=v", {{"ab.k", "v"}}},
        IniCase{"spaces inside brackets stay", "[ my sec ]\nk=v", {{" my sec .k", "v"}}},
        IniCase{"a '[' line with '=' is a section", "[x=y]\nk=v", {{"x=y.k", "v"}}},
        IniCase{"brackets inside a key stay", "a[0]=1\nb]=2", {{"a[0]", "1"}, {"b]", "2"}}},
        IniCase{"the same key twice", "k=1\nk=2", {{"k", "1"}, {"k", "2"}}},
        IniCase{"comment-looking lines with '=' are keys", ";c=1\n#d=2", {{";c", "1"}, {"#d", "2"}}},
        IniCase{"blank lines skipped, CRLF read as LF", "\r\n  \t \r\n[S]\r\nk = v\r\n", {{"S.k", "v"}}},
        IniCase{"an empty value", "k=\nm =  ", {{"k", ""}, {"m", ""}}},
        IniCase{"later '=' stay in the value", "url=a=b=c", {{"url", "a=b=c"}}},
        IniCase{"no final line end", "k=v", {{"k", "v"}}},
        IniCase{"passwords are kept in the change", "Proxy=user:secret@host:3128", {{"Proxy", "user:secret@host:3128"}}}),
    [](const auto& info) { return zolm_test::CaseName(info.param.what); });

struct BadLine {
    std::string text;
    Pairs before;   // what was read before the failure
};

void PrintTo(const BadLine& c, std::ostream* out) { *out << ::testing::PrintToString(c.text); }

class MalformedIni : public ::testing::TestWithParam<BadLine> {};

TEST_P(MalformedIni, ThrowsTheLineAndKeepsWhatWasRead)
{
    std::istringstream in(GetParam().text);
    qmx::settings::SettingsChangeList list;
    try {
        qmx::tools::ReadIniImpl(nullptr, in, std::string(), list);
        FAIL() << "no exception for " << GetParam().text;
    } catch (const qmx::tools::InvalidKeyValueException& e) {
        EXPECT_NE(GetParam().text.find(e.what()), std::string::npos) << e.what();
    }
    EXPECT_EQ(ChangesOf(list), GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedIni,
                         ::testing::Values(BadLine{"a=1\njust words\nb=2", {{"a", "1"}}},
                                           BadLine{"=value", {}},
                                           BadLine{"; a comment", {}},
                                           BadLine{"# a comment", {}},
                                           BadLine{"[S]\nk=v\n  = x", {{"S.k", "v"}}}),
                         [](const auto& info) { return zolm_test::SpelledName(info.param.text); });

TEST(IniLineLength, CountsBytesAfterTrimming)
{
    const std::string exact = "k=" + std::string(qmx::tools::kMaxSettingsLineLength - 2, 'v');
    EXPECT_EQ(ReadText("  \t" + exact + "   \r\n").size(), 1u);
    EXPECT_THROW(ReadText(exact + "v"), std::out_of_range);
}

// Lines at the limit, with white space inside that counts and around it that does not.
struct LengthCase {
    const char* what;
    std::string text;
    bool accepted;
    Pairs changes;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.what; }

class IniLineLimit : public ::testing::TestWithParam<LengthCase> {};

TEST_P(IniLineLimit, CountsOnlyTheTrimmedLine)
{
    if (GetParam().accepted) {
        EXPECT_EQ(ReadText(GetParam().text), GetParam().changes);
    } else {
        EXPECT_THROW(ReadText(GetParam().text), std::out_of_range);
    }
}

const std::string kVs = std::string(qmx::tools::kMaxSettingsLineLength - 4, 'v');   // "k=" kVs " x": 4096

INSTANTIATE_TEST_SUITE_P(
    Cases, IniLineLimit,
    ::testing::Values(
        LengthCase{"inner white space counts: 4096", "k=" + kVs + " x\n", true, {{"k", kVs + " x"}}},
        LengthCase{"inner white space counts: 4097", "k=" + kVs + "v x\n", false, {}},
        LengthCase{"a run of inner white space past the limit", "k=" + kVs + std::string(100, '\t') + "x", false, {}},
        LengthCase{"white space after a full line", "k=" + kVs + "vv" + std::string(10000, ' ') + "\nn=1", true,
                   {{"k", kVs + "vv"}, {"n", "1"}}},
        LengthCase{"white space before a full line", std::string(10000, ' ') + "k=" + kVs + "vv\r\n", true,
                   {{"k", kVs + "vv"}}},
        LengthCase{"a long blank line", std::string(100000, ' ') + "\nk=v", true, {{"k", "v"}}},
        LengthCase{"a short line with white space up to the limit and past it",
                   "k=v" + std::string(2 * qmx::tools::kMaxSettingsLineLength, ' ') + "\n", true, {{"k", "v"}}}),
    [](const auto& info) { return zolm_test::CaseName(info.param.what); });

// A text made on demand and never held whole: a head, `count` copies of `fill`, a tail.
class GeneratedText : public std::streambuf {
public:
    GeneratedText(std::string head, char fill, std::uint64_t count, std::string tail)
        : m_head(std::move(head)), m_tail(std::move(tail)), m_fill(fill), m_count(count)
    {
    }
    // What the reader took from the text.
    std::uint64_t Taken() const { return m_made - static_cast<std::uint64_t>(egptr() - gptr()); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        m_chunk.clear();
        if (!m_headDone) {
            m_chunk = m_head;
            m_headDone = true;
        }
        const std::uint64_t room = 65536 - m_chunk.size();
        const std::uint64_t fills = std::min<std::uint64_t>(room, m_count);
        m_chunk.append(static_cast<std::size_t>(fills), m_fill);
        m_count -= fills;
        if (m_count == 0 && !m_tailDone && m_chunk.size() + m_tail.size() <= 65536) {
            m_chunk += m_tail;
            m_tailDone = true;
        }
        if (m_chunk.empty())
            return traits_type::eof();
        m_made += m_chunk.size();
        setg(&m_chunk[0], &m_chunk[0], &m_chunk[0] + m_chunk.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_head;
    std::string m_tail;
    char m_fill;
    std::uint64_t m_count;
    bool m_headDone = false;
    bool m_tailDone = false;
    std::uint64_t m_made = 0;
    std::string m_chunk;
};

// Memory follows the length limit, not the line: a line of 64 MiB is refused after the
// first byte past the limit, and one long only by its white space is read to its end.
TEST(IniLineLength, AHugeLineIsNeverHeld)
{
    constexpr std::uint64_t kHuge = std::uint64_t{64} << 20;
    {
        GeneratedText text("k=", 'v', kHuge, "\n");
        std::istream in(&text);
        qmx::settings::SettingsChangeList list;
        EXPECT_THROW(qmx::tools::ReadIniImpl(nullptr, in, std::string(), list), std::out_of_range);
        EXPECT_EQ(text.Taken(), qmx::tools::kMaxSettingsLineLength + 1);
    }
    {
        GeneratedText text("k=v", ' ', kHuge, "\nn=1\n");
        std::istream in(&text);
        qmx::settings::SettingsChangeList list;
        qmx::tools::ReadIniImpl(nullptr, in, std::string(), list);
        EXPECT_EQ(ChangesOf(list), (Pairs{{"k", "v"}, {"n", "1"}}));
        EXPECT_TRUE(in.eof());
    }
}

// A line far over the limit fails on its length before it is masked or traced; the masking
// itself copes with such a text too.
TEST(IniLineLength, AMegabyteLineFailsWithoutMaskingIt)
{
    const std::string huge = "k=u:" + std::string(1 << 20, 'p') + "@h:1";
    uvo_test::RecordingTracer tracer;
    std::istringstream in("a=1\n" + huge + "\n");
    qmx::settings::SettingsChangeList list;
    try {
        qmx::tools::ReadIniImpl(&tracer, in, std::string(), list);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "settings string is too long");
    }
    for (const auto& text : tracer.Texts())
        EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(qmx::tools::MaskCredentials(huge), "k=u:***@h:1");
}

// ---- credential masking --------------------------------------------------------------

std::string RegexMask(const std::string& text)
{
    static const std::regex rule("([^:]+):([^@]+)@([^:]+):(\\d+)", std::regex::ECMAScript);
    return std::regex_replace(text, rule, "$1:***@$3:$4");
}

struct MaskCase {
    std::string text;
    std::string masked;
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << ::testing::PrintToString(c.text); }

class Masking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masking, GivesTheRegexResult)
{
    EXPECT_EQ(qmx::tools::MaskCredentials(GetParam().text), GetParam().masked);
    EXPECT_EQ(RegexMask(GetParam().text), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Masking,
    ::testing::Values(MaskCase{"user:pass@host:8080", "user:***@host:8080"},
                      MaskCase{"http://user:pass@host:8080/x", "http:***@host:8080/x"},
                      MaskCase{"no credentials here", "no credentials here"},
                      MaskCase{"a:b@c:", "a:b@c:"},
                      MaskCase{"a:@c:1", "a:@c:1"},
                      MaskCase{"a:b@:1", "a:b@:1"},
                      MaskCase{":b@c:1", ":b@c:1"},
                      MaskCase{"x::b@c:1", "x:***@c:1"},
                      MaskCase{"a:b@c:12x:y@z:3", "a:***@c:12x:***@z:3"},
                      MaskCase{"a:b\nc@d\ne:9", "a:***@d\ne:9"},
                      MaskCase{"a:b@c@d:7", "a:***@c@d:7"},
                      MaskCase{"a:b:c@d:5", "a:***@d:5"},
                      MaskCase{"", ""}),
    [](const auto& info) { return zolm_test::SpelledName(info.param.text); });

// Short texts over the characters that steer the expression, against std::regex.
TEST(Masking, AgreesWithTheRegexOnRandomTexts)
{
    std::mt19937 random(20261219);
    const char alphabet[] = {'a', 'b', ':', ':', '@', '@', '1', '2', '\n', ' '};
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& c : text)
            c = alphabet[pick(random)];
        ASSERT_EQ(qmx::tools::MaskCredentials(text), RegexMask(text)) << '"' << text << '"';
    }
}

TEST(Masking, TracedLinesHideThePassword)
{
    uvo_test::RecordingTracer tracer;
    std::istringstream in("[Proxy]\nServer = admin:hunter2@proxy.local:3128\n");
    qmx::settings::SettingsChangeList list;
    qmx::tools::ReadIniImpl(&tracer, in, std::string(), list);
    bool seen = false;
    for (const auto& text : tracer.Texts()) {
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        seen = seen || text == "Server = admin:***@proxy.local:3128";
    }
    EXPECT_TRUE(seen);
}

// ---- files ---------------------------------------------------------------------------

class IniFile : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        std::ofstream out(path, std::ios::trunc);
        out << text;
        out.close();
        // A full disk would otherwise show as the loader reading what was never written.
        EXPECT_TRUE(out) << "cannot write " << path;
        return path;
    }
    result_t Load(const std::string& path)
    {
        return qmx::tools::LoadChangeList(&locator, qmx::NativePath(path.c_str()), list);
    }
    bool Traced(const std::string& part) const
    {
        for (const auto& text : tracer.Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    zolm_test::TempDir dir;
    uvo_test::RecordingTracer tracer;
    zolm_test::Locator locator;
    void SetUp() override { locator.tracer = &tracer; }
    qmx::settings::SettingsChangeList list;
};

TEST_F(IniFile, AppendsAfterWhatTheListHeldAndMarksItWhole)
{
    list.AddChange("First", "0");
    EXPECT_EQ(Load(Write("s.ini", "[S]\nk=v\n")), 0);
    EXPECT_EQ(ChangesOf(list), (Pairs{{"First", "0"}, {"S.k", "v"}}));
    EXPECT_TRUE(list.replaceAll);
}

TEST_F(IniFile, OnlyBlankLinesGiveAnEmptyWholeList)
{
    EXPECT_EQ(Load(Write("s.ini", "\n  \n")), 0);
    EXPECT_TRUE(list.changes.empty());
    EXPECT_TRUE(list.replaceAll);
}

TEST_F(IniFile, FailuresAreTracedAndKeepThePartRead)
{
    const std::string bad = Write("bad.ini", "a=1\nnot a setting\n");
    EXPECT_EQ(Load(bad), static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(ChangesOf(list), (Pairs{{"a", "1"}}));
    EXPECT_TRUE(list.replaceAll);
    EXPECT_TRUE(Traced("Cannot read settings from file " + bad + ": not a setting"));

    const std::string missing = dir.File("missing.ini");
    EXPECT_EQ(Load(missing), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(Traced("Cannot read settings from file " + missing + ": No such file or directory"));

    EXPECT_EQ(Load(Write("long.ini", std::string(5000, 'x') + "=1")), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(Traced("settings string is too long"));
}

// The file is opened once, as it is when read: a FIFO, a link or a folder put at the path
// after the command's status check is refused, never waited on or followed.
TEST_F(IniFile, WhatIsNoRegularFileCannotBeRead)
{
    const std::string real = Write("real.ini", "k=v\n");
    const std::string link = dir.File("link.ini");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const auto& [path, reason] : {std::pair{link, "Too many levels of symbolic links"},
                                       std::pair{fifo, "not a regular file"}, std::pair{folder, "not a regular file"},
                                       std::pair{std::string("/dev/zero"), "not a regular file"}}) {
        EXPECT_EQ(Load(path), static_cast<result_t>(0x8000004Bu)) << path;
        EXPECT_TRUE(Traced("Cannot read settings from file " + path + ": " + reason)) << path;
    }
    EXPECT_TRUE(list.changes.empty());
}

TEST_F(IniFile, AFileOverTheSizeBoundIsRefusedUnread)
{
    const std::string path = Write("big.ini", "k=v\n");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(qmx::tools::kMaxSettingsFileSize + 1)), 0);
    EXPECT_EQ(Load(path), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(Traced("Cannot read settings from file " + path + ": the file is larger than 32 MiB"));
    EXPECT_TRUE(list.changes.empty());
    EXPECT_TRUE(list.replaceAll);

    // White space up to the bound costs nothing but the reading.
    Write("big.ini", "k=v\n" + std::string(qmx::tools::kMaxSettingsFileSize - 4, ' '));
    EXPECT_EQ(Load(path), 0);
    EXPECT_EQ(ChangesOf(list), (Pairs{{"k", "v"}}));
}

TEST_F(IniFile, AFileOverTheChangeBoundFailsAfterTheChangesItMayHold)
{
    zolm_test::Locator bare;   // a hundred thousand traced lines say nothing more
    for (const std::size_t count : {qmx::tools::kMaxSettingsFileChanges, qmx::tools::kMaxSettingsFileChanges + 1}) {
        std::string text = "[S]\n";
        for (std::size_t i = 0; i < count; ++i)
            text += "k" + std::to_string(i) + "=v\n";
        qmx::settings::SettingsChangeList read;
        read.AddChange("First", "0");
        EXPECT_EQ(qmx::tools::LoadChangeList(&bare, qmx::NativePath(Write("many.ini", text).c_str()), read),
                  count > qmx::tools::kMaxSettingsFileChanges ? static_cast<result_t>(0x8000004Bu) : 0)
            << count;
        EXPECT_EQ(read.changes.size(), qmx::tools::kMaxSettingsFileChanges + 1) << count;
    }
    // In-memory texts, such as the settings tools read back, have no such bound.
    std::string text;
    for (std::size_t i = 0; i <= qmx::tools::kMaxSettingsFileChanges; ++i)
        text += "k=v\n";
    EXPECT_EQ(ReadText(text).size(), qmx::tools::kMaxSettingsFileChanges + 1);

    EXPECT_EQ(Load(Write("many.ini", text)), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(Traced(": the file holds more than 100000 settings"));
}

TEST_F(IniFile, WorksWithoutATracer)
{
    zolm_test::Locator bare;
    EXPECT_EQ(qmx::tools::LoadChangeList(&bare, qmx::NativePath(Write("s.ini", "k=v").c_str()), list), 0);
    EXPECT_EQ(qmx::tools::LoadChangeList(nullptr, qmx::NativePath(dir.File("none").c_str()), list),
              static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(ChangesOf(list), (Pairs{{"k", "v"}}));
}

} // namespace
