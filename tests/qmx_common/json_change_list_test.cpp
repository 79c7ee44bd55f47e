// The JSON change-list loader: document shapes to changes, number forms, malformed input.

#include <qmx_common/tools/json_change_list.h>

#include <case_name.h>
#include <loader_objects.h>
#include <recording_tracer.h>
#include <temp_dir.h>

#include <qmx_common/tools/settings_file.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The name is copied with its stored size, so a null character inside it would show in a
// comparison, while the value is read up to its first null. List order is kept, because the tests
// compare whole vectors.
Pairs ChangesOf(const qmx::settings::SettingsChangeList& list)
{
    Pairs pairs;
    for (const auto& change : list.changes)
        pairs.emplace_back(std::string(change.name.c_str(), change.name.size()), change.value.c_str());
    return pairs;
}

class JsonFile : public ::testing::Test {
protected:
    // The tracer has to be attached before the first load, or Traced would have no messages to
    // search.
    void SetUp() override { locator.tracer = &tracer; }

    // Each call overwrites the same settings.json in the fixture's directory, so a test can
    // rebuild the path with dir.File to spell out the expected trace message.
    result_t Load(const std::string& text)
    {
        const std::string path = dir.File("settings.json");
        std::ofstream out(path, std::ios::trunc);
        out << text;
        // Closing flushes the buffered text. The loader then sees the whole document, and a failed
        // write shows in the stream state tested next.
        out.close();
        // A full disk would otherwise show as the loader reading what was never written.
        EXPECT_TRUE(out) << "cannot write " << path;
        return LoadPath(path);
    }
    result_t LoadPath(const std::string& path)
    {
        return qmx::tools::json::LoadChangeListJson(&locator, qmx::NativePath(path.c_str()), list);
    }
    // Level and whole text must both match. A message that merely contains the text does not
    // count, so expected strings carry the full path and reason.
    bool Traced(const std::string& text) const
    {
        for (const auto& message : tracer.Messages())
            if (message.level == 300 && message.text == text)
                return true;
        return false;
    }

    zolm_test::TempDir dir;
    uvo_test::RecordingTracer tracer;
    zolm_test::Locator locator;
    // GoogleTest builds a new fixture for each test, so the list starts fresh there. Within one
    // test it gathers the changes of every load.
    qmx::settings::SettingsChangeList list;
};

struct JsonCase {
    const char* what;
    std::string text;
    // Compared as a vector, so the order of the changes is checked along with their names and
    // values.
    Pairs changes;
};

// GoogleTest finds this overload through the argument's namespace and prints the short description
// instead of the raw bytes of the struct.
void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.what; }

class JsonDocuments : public JsonFile, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(JsonDocuments, FlattenToDottedNames)
{
    EXPECT_EQ(Load(GetParam().text), 0) << GetParam().what;
    EXPECT_EQ(ChangesOf(list), GetParam().changes) << GetParam().what;
    // The flag is expected even where the document gives no change at all, as with 42 or null at
    // the root.
    EXPECT_TRUE(list.replaceAll);
}

// Names are joined with dots, and array positions become item_ plus at least four digits: the
// second element of a.c is a.c.item_0001. All-digit member names take the same form by value, so
// "0012" and "12" both end as item_0012, and 12345 keeps its five digits. Null leaves and leaves
// whose own name starts with nodisplay_ are dropped, but a filled container with that prefix still
// yields its children. Doubles are written with up to 17 significant digits, so 0.1 becomes
// 0.10000000000000001, while 1.0 keeps its fraction and the integer 1 has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDocuments,
    ::testing::Values(
        JsonCase{"objects, arrays, null and hidden leaves",
                 R"({"a": {"b": 1, "c": [true, "x"]}, "n": null, "nodisplay_z": 5})",
                 {{"a.b", "1"}, {"a.c.item_0000", "true"}, {"a.c.item_0001", "x"}}},
        JsonCase{"a hidden container is still walked", R"({"nodisplay_s": {"k": 1}})", {{"nodisplay_s.k", "1"}}},
        JsonCase{"all-digit names become items", R"({"12": "a", "x": {"0012": "b", "7": "c"}})",
                 {{"item_0012", "a"}, {"x.item_0012", "b"}, {"x.item_0007", "c"}}},
        JsonCase{"long indexes are written in full", R"({"12345": 1})", {{"item_12345", "1"}}},
        JsonCase{"members in byte order; the later duplicate wins", R"({"b": 1, "a": 2, "ab": 3, "B": 4, "a": 5})",
                 {{"B", "4"}, {"a", "5"}, {"ab", "3"}, {"b", "1"}}},
        JsonCase{"a number at the root", "42", {}},
        JsonCase{"a string at the root", "\"text\"", {}},
        JsonCase{"null at the root", "null", {}},
        JsonCase{"an empty object at the root", "{}", {}},
        JsonCase{"an array at the root", "[1, {\"k\": 2}]", {{"item_0000", "1"}, {"item_0001.k", "2"}}},
        JsonCase{"number forms",
                 R"({"a": 1.0, "b": 1, "c": 0.1, "d": -7, "e": 1e2, "f": 18446744073709551615,
                     "g": -9223372036854775808, "h": 2.5e-3, "i": -0})",
                 {{"a", "1.0"}, {"b", "1"}, {"c", "0.10000000000000001"}, {"d", "-7"}, {"e", "100.0"},
                  {"f", "18446744073709551615"}, {"g", "-9223372036854775808"}, {"h", "0.0025000000000000001"},
                  {"i", "0"}}},
        JsonCase{"booleans and strings as they stand", R"({"t": true, "f": false, "s": "a \"q\" b"})",
                 {{"f", "false"}, {"s", "a \"q\" b"}, {"t", "true"}}},
        JsonCase{"comments are accepted", "// leading\n{\"k\": /* inline */ 1}\n", {{"k", "1"}}},
        JsonCase{"an empty name gives an empty part", R"({"": {"b": 1}})", {{".b", "1"}}},
        JsonCase{"an empty hidden container is skipped", R"({"nodisplay_e": [], "k": 1})", {{"k", "1"}}},
        JsonCase{"each branch sees only its own ancestors", R"({"a": {"x": {"y": 1}, "z": 2}, "b": 3})",
                 {{"a.x.y", "1"}, {"a.z", "2"}, {"b", "3"}}}),
    [](const auto& info) { return zolm_test::CaseName(info.param.what); });

TEST_F(JsonFile, AppendsAfterWhatTheListHeld)
{
    // A change present beforehand must survive in first place: replaceAll is a flag on the list,
    // and loading does not clear what the list held.
    list.AddChange("First", "0");
    EXPECT_EQ(Load(R"({"k": "v"})"), 0);
    EXPECT_EQ(ChangesOf(list), (Pairs{{"First", "0"}, {"k", "v"}}));
}

struct BadJson {
    const char* what;
    std::string text;
    std::string reason;   // after "Cannot read settings from file <path>: "; empty: not JSON
    // Changes expected in the list after the failure, that is, those read before the failing
    // member was reached.
    Pairs before;
};

void PrintTo(const BadJson& c, std::ostream* out) { *out << c.what; }

class MalformedJson : public JsonFile, public ::testing::WithParamInterface<BadJson> {};

TEST_P(MalformedJson, FailsTracedAndKeepsThePartRead)
{
    // Text that does not parse and settings that cannot be converted share one result code, so the
    // trace message is what tells the two apart.
    EXPECT_EQ(Load(GetParam().text), static_cast<result_t>(0x8000004Bu));
    const std::string path = dir.File("settings.json");
    if (GetParam().reason.empty()) {
        EXPECT_TRUE(Traced("Invalid json file " + path));
    } else {
        EXPECT_TRUE(Traced("Cannot read settings from file " + path + ": " + GetParam().reason));
    }
    // With {"a": 1, "b": [], "c": 2}, a is already added when b fails, and c is not reached. A
    // caller must therefore not take an error to mean an untouched list.
    EXPECT_EQ(ChangesOf(list), GetParam().before);
    EXPECT_TRUE(list.replaceAll);
}

// An empty container fails here as a named setting, though an empty object at the root and an
// empty hidden container both load. The name 99999999999 exceeds int, and the reason "stoi" is
// simply the text of the exception thrown by the conversion. The 5000 brackets are balanced, so
// depth alone is what makes that document fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedJson,
    ::testing::Values(
        BadJson{"not JSON", "k = v", "", {}},
        BadJson{"an empty file", "", "", {}},
        BadJson{"cut short", R"({"a": 1, )", "", {}},
        BadJson{"an empty array as a setting", R"({"a": 1, "b": [], "c": 2})", "Type is not convertible to string",
                {{"a", "1"}}},
        BadJson{"an empty object as a setting", R"({"a": {}})", "Type is not convertible to string", {}},
        BadJson{"an all-digit name beyond int", R"({"99999999999": 1})", "stoi", {}},
        BadJson{"nesting beyond the reader's depth", std::string(5000, '[') + std::string(5000, ']'),
                "Exceeded stackLimit in readValue().", {}}),
    [](const auto& info) { return zolm_test::CaseName(info.param.what); });

TEST_F(JsonFile, AMissingFileIsNoJson)
{
    // LoadPath is called directly, since Load would create the file first.
    const std::string missing = dir.File("missing.json");
    EXPECT_EQ(LoadPath(missing), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(Traced("Invalid json file " + missing));
}

// The file is opened once, as it is when read: a FIFO, a link or a folder put at the path
// after the command's status check is refused, never waited on or followed.
TEST_F(JsonFile, WhatIsNoRegularFileIsNoJson)
{
    // The link's target holds valid JSON, so a refusal of the link can only come from its being a
    // link.
    const std::string real = dir.File("real.json");
    std::ofstream(real) << R"({"k": 1})";
    const std::string link = dir.File("link.json");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const std::string fifo = dir.File("fifo.json");
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang
    // the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // /dev/zero has no end, so a loader that read until end of file would not come back from it.
    for (const std::string& path : {link, fifo, folder, std::string("/dev/zero")}) {
        EXPECT_EQ(LoadPath(path), static_cast<result_t>(0x8000004Bu)) << path;
        EXPECT_TRUE(Traced("Invalid json file " + path)) << path;
    }
    // Checked once after all four paths. Had the link been followed, the change k from real.json
    // would be here.
    EXPECT_TRUE(list.changes.empty());
}

TEST_F(JsonFile, AFileOverTheSizeBoundIsRefusedUnread)
{
    const std::string path = dir.File("settings.json");
    std::ofstream(path) << R"({"k": 1})";
    // truncate extends the short valid document with zero bytes to one byte above the limit,
    // without the test having to write 32 MiB.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(qmx::tools::kMaxSettingsFileSize + 1)), 0);
    EXPECT_EQ(LoadPath(path), static_cast<result_t>(0x8000004Bu));
    // The size message, rather than "Invalid json file", shows that the length was the reason and
    // not the zero bytes after the closing brace.
    EXPECT_TRUE(Traced("Cannot read settings from file " + path + ": the file is larger than 32 MiB"));
    EXPECT_TRUE(list.changes.empty());
    EXPECT_TRUE(list.replaceAll);
}

// The bounds are counted on the text, before the tree is built: changes up to 100,000, and
// as many again of what gives none (containers, nulls, hidden leaves). What only looks like
// a value (in a string, a name or a comment) does not count.
struct CountCase {
    const char* what;
    std::size_t changes;   // "c<i>": 1 members
    std::size_t nulls;     // "n<i>": null members
    std::size_t hidden;    // "nodisplay_<i>": 1 members
    bool inArrays;         // each change in an array of its own instead
    std::string refusal;   // after "Cannot read settings from file <path>: "; empty: loads
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.what; }

class JsonBounds : public JsonFile, public ::testing::WithParamInterface<CountCase> {};

TEST_P(JsonBounds, AreCountedBeforeTheTreeIsBuilt)
{
    const CountCase& c = GetParam();
    // The leading comment holds brackets, commas and a null. Counting them would push the cases
    // that sit exactly on a limit over it.
    std::string text = "// {\"a\": [1, 2, 3], \"b\": null}\n{";
    const auto member = [&text](const std::string& name, const std::string& value) {
        // The text ends in an opening brace only before the first member, so that one gets no
        // comma: c0 follows the brace directly, and c1 is preceded by a comma.
        text += (text.back() == '{' ? "\"" : ",\"") + name + "\": " + value;
    };
    // The array form holds one string full of brackets and commas plus an escaped quote, so a
    // counter that ended the string at that quote would miscount the rest. Each such member is one
    // change and two values, the array and its string.
    for (std::size_t i = 0; i < c.changes; ++i)
        member("c" + std::to_string(i), c.inArrays ? "[\"[1, {2}], \\\" :\"]" : "/* [1, 2] */ 1");
    for (std::size_t i = 0; i < c.nulls; ++i)
        member("n" + std::to_string(i), "null");
    for (std::size_t i = 0; i < c.hidden; ++i)
        member("nodisplay_" + std::to_string(i), "1");
    text += "}";
    const result_t result = Load(text);
    if (c.refusal.empty()) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(list.changes.size(), c.changes);
    } else {
        EXPECT_EQ(result, static_cast<result_t>(0x8000004Bu));
        EXPECT_TRUE(Traced("Cannot read settings from file " + dir.File("settings.json") + ": " + c.refusal));
        // Nothing at all is added here, unlike a conversion failure, which leaves the changes read
        // before it.
        EXPECT_TRUE(list.changes.empty());
    }
}

constexpr std::size_t kMax = qmx::tools::kMaxSettingsFileChanges;

// With kMax at 100000, that many arrays of one string make 200000 values and still load, so the
// root object is not counted. One null more makes 200001 and is refused. Hidden leaves count as
// values but not as changes: 100000 of them beside 100000 changes fit both limits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonBounds,
    ::testing::Values(
        CountCase{"the most changes", kMax, 0, 0, false, ""},
        CountCase{"one change too many", kMax + 1, 0, 0, false, "the file holds more than 100000 settings"},
        CountCase{"the most changes, each in an array", kMax, 0, 0, true, ""},
        CountCase{"and a null more", kMax, 1, 0, true, "the file holds more than 200000 values"},
        CountCase{"hidden leaves are no changes", kMax, 0, kMax, false, ""},
        CountCase{"nulls are values", kMax, kMax, 0, false, ""},
        CountCase{"one null too many", kMax, kMax + 1, 0, false, "the file holds more than 200000 values"},
        CountCase{"nulls alone", 0, 2 * kMax + 1, 0, false, "the file holds more than 200000 values"}),
    [](const auto& info) { return zolm_test::CaseName(info.param.what); });

} // namespace
