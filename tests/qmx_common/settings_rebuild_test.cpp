// Settings rebuilt from change lists through the host's serializer, and structures turned
// into change lists: the failure table with its messages, list renumbering, replaceAll,
// and the round trip structure -> change list -> structure with values INI cannot carry.

#include <qmx_common/tools/ini_change_list.h>
#include <qmx_common/tools/settings_rebuild.h>
#include <qmx_common/tools/settings_structures.h>

#include <types/app_settings.h>

#include <host_locator.h>
#include <recording_tracer.h>

#include <uvo/serialization/serializer.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_settings {

// One field for each kind of value the tests convert from text: a number with enumeration names, a
// signed 16-bit and a signed 32-bit number, a plain unsigned number, a boolean and a string. Small
// and Wide exist as a pair: the same text, 40000, must fail in Small, whose top is 32767, and pass
// in Wide.
struct GeneralPart {
    static constexpr uvo::types::serid_t kSerId = 0x7E570001u;
    std::uint32_t TraceLevel = 0;
    std::int16_t Small = 0;
    std::int32_t Wide = 0;
    std::uint32_t Count = 0;
    bool Flag = false;
    uvo::types::string8_t Name;
};

// Element of the Scope list. A change reaches its fields through the item key of the entry, as in
// Scope.item_0000.Depth.
struct Entry {
    static constexpr uvo::types::serid_t kSerId = 0x7E570002u;
    uvo::types::string8_t Path;
    std::uint32_t Depth = 0;
};

// Root structure with a plain value, a nested structure, a list of strings and a list of
// structures. Top defaults to 7 while the fixture sets 9, so a rebuild that lost the current value
// would show.
struct TestSettings {
    static constexpr uvo::types::serid_t kSerId = 0x7E570003u;
    std::uint32_t Top = 7;
    GeneralPart General;
    uvo::types::vector_t<uvo::types::string8_t> Paths;
    uvo::types::vector_t<Entry> Scope;
};

using uvo::SerObjFieldEntry;
namespace ft = uvo::field_type;
// The key of a field is the member's own name turned into text, so renaming a member also changes
// the name a change list has to use. The extra argument carries the list operations and is null
// for fields that are not lists.
#define FIELD(T, name, type, flags, extra) \
    SerObjFieldEntry { type, #name, flags, static_cast<std::uint32_t>(offsetof(T, name)), sizeof(T::name), 0, extra, 0 }
// Ends a field table. The records below hold a table as a bare pointer without a length, so this
// marker is what tells where it stops.
#define CLOSE SerObjFieldEntry { 0, nullptr, SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0 }

// A signed number is the unsigned type of the same width with the Signed flag added. TraceLevel is
// declared just like Count, yet it also takes enumeration names as text: "Detailed" is read back
// as 2.
const SerObjFieldEntry kGeneralFields[] = {
    FIELD(GeneralPart, TraceLevel, ft::UInt32, 0, nullptr),
    FIELD(GeneralPart, Small, ft::UInt16 | ft::Signed, 0, nullptr),
    FIELD(GeneralPart, Wide, ft::UInt32 | ft::Signed, 0, nullptr),
    FIELD(GeneralPart, Count, ft::UInt32, 0, nullptr),
    FIELD(GeneralPart, Flag, ft::Bool, 0, nullptr),
    FIELD(GeneralPart, Name, ft::String8, 0, nullptr),
    CLOSE,
};
const SerObjFieldEntry kEntryFields[] = {
    FIELD(Entry, Path, ft::String8, 0, nullptr),
    FIELD(Entry, Depth, ft::UInt32, 0, nullptr),
    CLOSE,
};
// General and Scope give the kSerId of another structure as their type, so this table refers to
// the other two records by id only. The List flag goes together with list operations made for the
// exact vector type of the member.
const SerObjFieldEntry kSettingsFields[] = {
    FIELD(TestSettings, Top, ft::UInt32, 0, nullptr),
    FIELD(TestSettings, General, GeneralPart::kSerId, 0, nullptr),
    FIELD(TestSettings, Paths, ft::String8, uvo::field_flags::List,
          uvo::ListOpsOf<uvo::types::vector_t<uvo::types::string8_t>>()),
    FIELD(TestSettings, Scope, Entry::kSerId, uvo::field_flags::List, uvo::ListOpsOf<uvo::types::vector_t<Entry>>()),
    CLOSE,
};
#undef FIELD
#undef CLOSE

// The records below keep the addresses of these helpers, so the helpers live at namespace scope
// and outlast the locators the fixtures create.
uvo::SerObjDescriptorImpl<GeneralPart> g_generalHelper;
uvo::SerObjDescriptorImpl<Entry> g_entryHelper;
uvo::SerObjDescriptorImpl<TestSettings> g_settingsHelper;
const uvo::SerObjDescriptorRecord kGeneralRecord = {GeneralPart::kSerId, "GeneralPart", sizeof(GeneralPart),
                                                    kGeneralFields, &g_generalHelper};
const uvo::SerObjDescriptorRecord kEntryRecord = {Entry::kSerId, "Entry", sizeof(Entry), kEntryFields, &g_entryHelper};
const uvo::SerObjDescriptorRecord kSettingsRecord = {TestSettings::kSerId, "TestSettings", sizeof(TestSettings),
                                                     kSettingsFields, &g_settingsHelper};

} // namespace test_settings

namespace {

using test_settings::TestSettings;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies by length and not up to a terminator, so a text holding a zero byte would still be
// compared in full.
std::string Text(const uvo::types::string8_t& text) { return std::string(text.data(), text.size()); }

// Keeps the order of the changes and any repeated names, so comparing two results checks order as
// well as content.
Pairs ChangesOf(const qmx::settings::SettingsChangeList& list)
{
    Pairs pairs;
    for (const auto& change : list.changes)
        pairs.emplace_back(Text(change.name), Text(change.value));
    return pairs;
}

std::vector<std::string> Strings(const uvo::types::vector_t<uvo::types::string8_t>& list)
{
    std::vector<std::string> texts;
    for (const auto& text : list)
        texts.push_back(Text(text));
    return texts;
}

// Adds the pairs in the order given, which matters: of two changes to the same name the later one
// wins. The id defaults to that of TestSettings, because UpdateSettings refuses a list made for
// another type.
qmx::settings::SettingsChangeList ListOf(const Pairs& pairs, uvo::types::serid_t id = TestSettings::kSerId,
                                         bool replaceAll = false)
{
    qmx::settings::SettingsChangeList list;
    list.settingsId = id;
    list.replaceAll = replaceAll;
    for (const auto& [name, value] : pairs)
        list.AddChange(uvo::types::string8_t(name.data(), name.size()), uvo::types::string8_t(value.data(), value.size()));
    return list;
}

// Gives each test a locator that knows the three test structures, and current settings that differ
// from the defaults, so that a kept value can be told from a reset one.
class SettingsRebuild : public testing::Test {
protected:
    SettingsRebuild()
    {
        m_locator->RegisterStruct(&test_settings::kGeneralRecord);
        m_locator->RegisterStruct(&test_settings::kEntryRecord);
        m_locator->RegisterStruct(&test_settings::kSettingsRecord);
        m_current.Top = 9;
        m_current.General.Name = "current";
        m_current.General.Count = 4;
        m_current.Paths = {"a", "b", "c"};
        // Path is set and Depth stays 0, so a change to Depth alone shows whether the rest of the
        // entry survives.
        m_current.Scope.emplace_back();
        m_current.Scope.back().Path = "/s";
    }

    uvo::any_struct_t Wrap(const TestSettings& settings)
    {
        return qmx::tools::detail::WrapStructure(m_locator.get(), settings);
    }

    // The result code; the rebuilt settings in `rebuilt` on success.
    result_t Update(const qmx::settings::SettingsChangeList& list, TestSettings& rebuilt)
    {
        const uvo::any_struct_t current = Wrap(m_current);
        uvo::any_struct_t out;
        // Cleared for each call, so a test that updates twice sees the messages of its latest call
        // only.
        m_messages.clear();
        const result_t r = qmx::tools::UpdateSettings(m_locator.get(), current, list, out, m_messages);
        if (r == 0) {
            // The cast gives a pointer into out, which ends with this function, so the settings
            // are copied here.
            rebuilt = *uvo::anydescrptr_cast<TestSettings>(out);
        } else {
            // out starts empty and a failed update must leave it so. In that case rebuilt keeps
            // whatever the caller had in it.
            EXPECT_EQ(out.object, nullptr);
        }
        return r;
    }

    std::vector<std::pair<unsigned, std::vector<std::string>>> Messages() const
    {
        std::vector<std::pair<unsigned, std::vector<std::string>>> result;
        for (const auto& message : m_messages) {
            std::vector<std::string> args;
            for (const auto& arg : message.args)
                args.push_back(arg.text ? Text(*arg.text) : "<none>");
            result.emplace_back(static_cast<unsigned>(message.msg), args);
        }
        return result;
    }

    // Declared before m_locator, which is created with its address. Members are destroyed in
    // reverse order, so the tracer is still there while the locator pointer is released.
    uvo_test::RecordingTracer m_tracer;
    uvo::objptr_t<uvo::host::HostLocator> m_locator = uvo::host::HostLocator::Create(&m_tracer);
    TestSettings m_current;
    qmx::ValidationMessages m_messages;
};

// A wrong type has its own code, 0x80000046, apart from the 0x8000004B of a bad change. The reason
// goes to the trace and not into the messages.
TEST_F(SettingsRebuild, OtherSettingsTypeIsRefusedWithoutMessages)
{
    TestSettings rebuilt;
    EXPECT_EQ(Update(ListOf({{"Top", "1"}}, 0x1234), rebuilt), static_cast<result_t>(0x80000046u));
    EXPECT_TRUE(m_messages.empty());
    // Id 0 does not mean "fits every type"; it is refused like any other wrong id.
    EXPECT_EQ(Update(ListOf({{"Top", "1"}}, 0), rebuilt), static_cast<result_t>(0x80000046u));
    bool traced = false;
    // Searches all trace texts, since the position of this one does not matter here.
    for (const std::string& text : m_tracer.Texts())
        traced = traced || text.find("Expected settings type 0x7e570003 but current type is 0") != std::string::npos;
    EXPECT_TRUE(traced);
}

// One row of the failure table: the changes to apply, then the message number and the argument
// texts in the order the message holds them.
struct FailureCase {
    const char* title;
    Pairs changes;
    unsigned message;
    std::vector<std::string> args;
};

class SettingsRebuildFailures : public SettingsRebuild, public testing::WithParamInterface<FailureCase> {};

TEST_P(SettingsRebuildFailures, GiveMessage)
{
    TestSettings rebuilt;
    EXPECT_EQ(Update(ListOf(GetParam().changes), rebuilt), static_cast<result_t>(0x8000004Bu));
    // Asserted and not just expected, because the next line reads element 0.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(Messages()[0], std::make_pair(GetParam().message, GetParam().args));
}

// Message 596 gives the full name and the limit, 249 the refused value and the full name, and 26
// only the last part of the name: General.Nope is reported as "Nope". 4097 characters are one more
// than the limit allows. Names the writer hides are refused with the same message as unknown ones.
// The test names come from the row index, so a row inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRebuildFailures,
    testing::Values(
        FailureCase{"too long", {{"General.Name", std::string(4097, 'x')}}, 596, {"General.Name", "4096"}},
        FailureCase{"item at the top", {{"item_0000", "1"}}, 26, {"item_0000"}},
        FailureCase{"unknown field", {{"General.Nope", "1"}}, 26, {"Nope"}},
        FailureCase{"hidden name", {{"General.unique_id", "1"}}, 26, {"unique_id"}},
        FailureCase{"hidden prefix", {{"nodisplay_x", "1"}}, 26, {"nodisplay_x"}},
        FailureCase{"value for a list", {{"Paths", "1"}}, 26, {"Paths"}},
        FailureCase{"item outside a list", {{"General.item_0000", "1"}}, 26, {"item_0000"}},
        FailureCase{"plain name inside a list", {{"Paths.Foo", "1"}}, 26, {"Foo"}},
        FailureCase{"16-bit overflow", {{"General.Small", "40000"}}, 249, {"40000", "General.Small"}},
        FailureCase{"negative unsigned", {{"General.Count", "-1"}}, 249, {"-1", "General.Count"}},
        FailureCase{"negative unsigned in a list entry", {{"Scope.item_0000.Depth", "-3"}}, 249,
                    {"-3", "Scope.item_0000.Depth"}},
        FailureCase{"enumeration name unknown", {{"General.TraceLevel", "Loud"}}, 249, {"Loud", "General.TraceLevel"}},
        // The text test passes; the serializer refuses it and names the value.
        FailureCase{"not a boolean", {{"General.Flag", "maybe"}}, 249, {"maybe", "General.Flag"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return "Case" + std::to_string(info.index); });

// The limit includes its end: 4096 characters pass.
TEST_F(SettingsRebuild, LongValuesAreCountedOneByOne)
{
    TestSettings rebuilt;
    EXPECT_EQ(Update(ListOf({{"General.Name", std::string(4096, 'x')}}), rebuilt), 0);
    EXPECT_EQ(Text(rebuilt.General.Name).size(), 4096u);
    // Both values are over the limit and both are reported, so checking goes on after the first
    // failure.
    EXPECT_EQ(Update(ListOf({{"General.Name", std::string(5000, 'x')}, {"Paths.item_0000", std::string(4097, 'y')}}),
                     rebuilt),
              static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(m_messages.size(), 2u);
}

// Several rules in one list: the later of two changes to General.Name wins, an enumeration name
// becomes its number, fields without a change keep the current value, and an entry that exists is
// changed in place.
TEST_F(SettingsRebuild, AppliesChanges)
{
    TestSettings rebuilt;
    ASSERT_EQ(Update(ListOf({{"General.Name", "first"},
                             {"General.TraceLevel", "Detailed"},
                             {"General.Wide", "40000"},
                             {"General.Name", "second"},
                             {"General.Flag", "true"},
                             {"Paths.item_0007", "q"},
                             {"Paths.item_0005", "p"},
                             {"Scope.item_0000.Depth", "2"}}),
                     rebuilt),
              0)
        << testing::PrintToString(m_tracer.Texts());
    EXPECT_EQ(rebuilt.Top, 9u);
    EXPECT_EQ(Text(rebuilt.General.Name), "second");
    EXPECT_EQ(rebuilt.General.TraceLevel, 2u);
    // This is the text that the 16-bit field Small refuses.
    EXPECT_EQ(rebuilt.General.Wide, 40000);
    EXPECT_EQ(rebuilt.General.Count, 4u);
    EXPECT_TRUE(rebuilt.General.Flag);
    // New items follow the current ones, in name order.
    EXPECT_EQ(Strings(rebuilt.Paths), (std::vector<std::string>{"a", "b", "c", "p", "q"}));
    // item_0000 names the entry that is already there, so its Depth goes from 0 to 2, its Path
    // stays and no second entry appears.
    ASSERT_EQ(rebuilt.Scope.size(), 1u);
    EXPECT_EQ(Text(rebuilt.Scope[0].Path), "/s");
    EXPECT_EQ(rebuilt.Scope[0].Depth, 2u);
}

// With replaceAll, nested structures and lists begin at their defaults and only the direct values
// of the root are carried over. Top stays 9, while the name "current", the three paths and the
// scope entry are gone; Count is 5 because the list sets it.
TEST_F(SettingsRebuild, ReplaceAllKeepsOnlyTopLevelValues)
{
    TestSettings rebuilt;
    ASSERT_EQ(Update(ListOf({{"General.Count", "5"}}, TestSettings::kSerId, true), rebuilt), 0);
    EXPECT_EQ(rebuilt.Top, 9u);
    EXPECT_EQ(rebuilt.General.Count, 5u);
    EXPECT_EQ(Text(rebuilt.General.Name), "");
    EXPECT_TRUE(rebuilt.Paths.empty());
    EXPECT_TRUE(rebuilt.Scope.empty());
}

// Calls UpdateSettings directly, because the Update helper starts with an empty out and could not
// show that a structure already held there is left in place.
TEST_F(SettingsRebuild, FailureLeavesInputAlone)
{
    const uvo::any_struct_t current = Wrap(m_current);
    uvo::any_struct_t out = Wrap(m_current);
    void* before = out.object;
    EXPECT_EQ(qmx::tools::UpdateSettings(m_locator.get(), current, ListOf({{"Nope", "1"}}), out, m_messages),
              static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(out.object, before);
    EXPECT_EQ(Text(uvo::anydescrptr_cast<TestSettings>(current)->General.Name), "current");
}

// The code is the same as for a bad change, but there is no message. A caller can tell the two
// apart by the empty message list, not by the code.
TEST_F(SettingsRebuild, MissingSerializerIsUnexpected)
{
    m_locator->FailInterface(uvo::ISerializer::iid, uvo::errors::eNoInterface);
    TestSettings rebuilt;
    EXPECT_EQ(Update(ListOf({{"Top", "1"}}), rebuilt), static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(m_messages.empty());
}

// Reaches the same pairs by two routes: straight from the structure, and through the INI text and
// its reader. This holds only for values the text can carry, so the current settings have no outer
// blanks, quotes or line breaks.
TEST_F(SettingsRebuild, ChangeListMatchesTheIniText)
{
    const uvo::any_struct_t current = Wrap(m_current);
    // Filled beforehand to show that nothing of it survives: the id 5 becomes 0, replaceAll
    // becomes true, and the last comparison fails if "Old" is still in the list.
    qmx::settings::SettingsChangeList list = ListOf({{"Old", "x"}}, 5, false);
    qmx::tools::SettingsToChangeList(m_locator.get(), current, list);
    EXPECT_EQ(list.settingsId, 0u);
    EXPECT_TRUE(list.replaceAll);
    std::ostringstream text;
    qmx::tools::WriteSettings(m_locator.get(), current, {}, text);
    // The values and string items of the root stand before the first section line, because a line
    // after [General] would belong to General.
    EXPECT_EQ(text.str(),
              "Top=9\nPaths.item_0000=a\nPaths.item_0001=b\nPaths.item_0002=c\n[General]\nTraceLevel=None\nSmall=0\n"
              "Wide=0\nCount=4\nFlag=false\nName=current\n[Scope]\n[Scope.item_0000]\nPath=/s\nDepth=0\n");
    std::istringstream in(text.str());
    qmx::settings::SettingsChangeList read;
    qmx::tools::ReadIniImpl(nullptr, in, std::string(), read);
    EXPECT_EQ(ChangesOf(list), ChangesOf(read));
}

// Structure -> change list -> structure gives the structure back, also for values that
// INI text would trim, unquote or split.
TEST_F(SettingsRebuild, RoundTripKeepsEveryValue)
{
    // As INI text this value would lose its outer blanks and its quotes, and its line breaks would
    // begin a General section with Count=99. Count is still 4 after the rebuild, so the text
    // stayed a single value.
    m_current.General.Name = " say \"hi\"\n[General]\nCount=99 ";
    m_current.Paths = {"  x", "\"", "a\nb"};
    m_current.General.TraceLevel = 3;
    qmx::settings::SettingsChangeList list;
    qmx::tools::SettingsToChangeList(m_locator.get(), Wrap(m_current), list);
    // SettingsToChangeList leaves the id at 0, which UpdateSettings refuses, so a caller must set
    // the type before applying the list.
    list.settingsId = TestSettings::kSerId;
    TestSettings rebuilt;
    ASSERT_EQ(Update(list, rebuilt), 0) << testing::PrintToString(Messages());
    EXPECT_EQ(Text(rebuilt.General.Name), Text(m_current.General.Name));
    EXPECT_EQ(rebuilt.General.Count, 4u);
    EXPECT_EQ(rebuilt.General.TraceLevel, 3u);
    EXPECT_EQ(Strings(rebuilt.Paths), Strings(m_current.Paths));
    EXPECT_EQ(rebuilt.Top, 9u);
}

// The digits are lower case after 0x, and zero is a bare "0" without the prefix. The trace about a
// wrong settings type shows ids in this form.
TEST(SettingsSeridText, Hexadecimal)
{
    EXPECT_EQ(qmx::tools::SeridText(0x6009A125u), "0x6009a125");
    EXPECT_EQ(qmx::tools::SeridText(0), "0");
}

// Unlike SettingsRebuild, this fixture registers no structures itself; its tests work on the
// structures of qmx::settings.
class SettingsStructures : public testing::Test {
protected:
    uvo_test::RecordingTracer m_tracer;
    uvo::objptr_t<uvo::host::HostLocator> m_locator = uvo::host::HostLocator::Create(&m_tracer);
};

// The fields start away from their defaults to show that the output is reset and not merged:
// Field1 goes from 77 to 0, Field5 from false to true, and "old" disappears. An empty list is
// valid input and gives 0.
TEST_F(SettingsStructures, EmptyListGivesDefaults)
{
    qmx::settings::ChangeListSettingsA a;
    a.Field1 = 77;
    a.Field5 = false;
    a.Field2 = {"old"};
    ASSERT_EQ(qmx::tools::SettingsFromChangeList(m_locator.get(), qmx::settings::SettingsChangeList(), a), 0);
    EXPECT_EQ(a.Field1, 0u);
    EXPECT_TRUE(a.Field5);
    EXPECT_EQ(a.Field6, 3u);
    EXPECT_TRUE(a.Field2.empty());
    EXPECT_FALSE(a.Field3 || a.Field7 || a.Field8);
}

// The id 0x42 does not stop the call, whereas UpdateSettings compares the id first. A lone
// item_0003 gives a list of one element, with no empty places before it.
TEST_F(SettingsStructures, AppliesByNameWhateverTheListsType)
{
    qmx::settings::ChangeListSettingsB b;
    ASSERT_EQ(qmx::tools::SettingsFromChangeList(
                  m_locator.get(), ListOf({{"Field5", "12"}, {"Field2.item_0003", "x"}, {"Field4", "1"}}, 0x42), b),
              0);
    EXPECT_EQ(b.Field5, 12u);
    EXPECT_TRUE(b.Field4);
    EXPECT_EQ(Strings(b.Field2), (std::vector<std::string>{"x"}));
}

// The structure is changed only if the whole list can be applied. In the first row Field1=1 is
// valid by itself, but the unknown name after it means Field1 must still be 5.
TEST_F(SettingsStructures, FailuresGiveTheGeneralCode)
{
    const std::pair<Pairs, const char*> cases[] = {
        {{{"Field1", "1"}, {"Nope", "1"}}, "SettingsFromChangeList: Nope"},
        // Not a std::exception, and still no escape.
        {{{"Field1", "-1"}}, "SettingsFromChangeList: cannot parse value '-1' for setting 'Field1'"},
    };
    for (const auto& [changes, trace] : cases) {
        qmx::settings::ChangeListSettingsA a;
        a.Field1 = 5;
        EXPECT_EQ(qmx::tools::SettingsFromChangeList(m_locator.get(), ListOf(changes), a),
                  static_cast<result_t>(0x8000004Bu));
        EXPECT_EQ(a.Field1, 5u);
        // The tracer is shared by both rows, so the last text is the one that belongs to the
        // current row.
        EXPECT_EQ(m_tracer.Texts().back(), trace);
    }
}

// Fields left alone, such as ScanArchives, are listed with their default values too. The direct
// values come first, then the list entries under their full dotted names.
TEST_F(SettingsStructures, ScanTaskSettingsToChangeList)
{
    qmx::settings::ScanTaskSettings settings;
    settings.ScanScopes.emplace_back();
    settings.ScanScopes.back().Path = "/home";
    settings.MaxFileSize = 8;
    qmx::settings::SettingsChangeList list;
    // Set to a value other than 0 to show that the call resets it.
    list.settingsId = 99;
    ASSERT_EQ(qmx::tools::ChangeListFromSettings(m_locator.get(), settings, list), 0);
    EXPECT_EQ(list.settingsId, 0u);
    EXPECT_TRUE(list.replaceAll);
    EXPECT_EQ(ChangesOf(list), (Pairs{{"MaxFileSize", "8"},
                                      {"ScanArchives", "false"},
                                      {"ScanScopes.item_0000.Path", "/home"},
                                      {"ScanScopes.item_0000.Recursive", "true"}}));
}

// The sensitive text travels through a rebuild but never into text.
TEST_F(SettingsStructures, ApplicationSettingsKeepTheirHiddenText)
{
    qmx::settings::AppSettings current;
    current.SensitiveText = uvo::types::string16_t(u"s3cret");
    current.MaxEventsNumber = 1234;
    current.Field17 = {"x"};
    uvo::any_struct_t wrapped;
    qmx::settings::CopyToDescribed(current, wrapped);

    std::ostringstream text;
    qmx::tools::WriteSettings(m_locator.get(), wrapped, {}, text);
    EXPECT_EQ(text.str().find("s3cret"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("TraceFolder=/var/log/morvantis/zolm/\n"), std::string::npos) << text.str();

    qmx::ValidationMessages messages;
    uvo::any_struct_t out;
    // The changes do not mention the hidden text, yet the result must still hold it. If the
    // rebuild dropped what the writer hides, any update of another field would erase it.
    ASSERT_EQ(qmx::tools::UpdateSettings(m_locator.get(), wrapped,
                                         ListOf({{"TraceLevel", "Detailed"}, {"Field17.item_0009", "y"}},
                                                qmx::settings::AppSettings::kSerId),
                                         out, messages),
              0);
    const auto& rebuilt = *uvo::anydescrptr_cast<qmx::settings::AppSettings>(out);
    EXPECT_EQ(rebuilt.TraceLevel, 2u);
    EXPECT_EQ(rebuilt.MaxEventsNumber, 1234u);
    EXPECT_TRUE(rebuilt.SensitiveText == uvo::types::string16_t(u"s3cret"));
    EXPECT_EQ(Strings(rebuilt.Field17), (std::vector<std::string>{"x", "y"}));
    // The hidden text cannot be set through a change list either. rebuilt refers into out, so the
    // checks on it come before out is passed again.
    EXPECT_EQ(qmx::tools::UpdateSettings(m_locator.get(), wrapped,
                                         ListOf({{"nodisplay_SensitiveText", "x"}}, qmx::settings::AppSettings::kSerId),
                                         out, messages),
              static_cast<result_t>(0x8000004Bu));
}

// The failed allocator request surfaces as an exception inside the call and must not leave it: the
// caller gets the general code, and the trace names the function and the exception type.
TEST_F(SettingsStructures, NoAllocatorGivesTheGeneralCode)
{
    m_locator->FailInterface(uvo::IAllocator::iid, uvo::errors::eNoInterface);
    qmx::settings::SettingsChangeList list;
    EXPECT_EQ(qmx::tools::ChangeListFromSettings(m_locator.get(), qmx::settings::ScanTaskSettings(), list),
              static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(m_tracer.Texts().back(), "ChangeListFromSettings: CheckResultFailedException");
}

} // namespace
