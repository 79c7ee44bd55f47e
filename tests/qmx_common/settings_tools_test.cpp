// Settings trees as INI text: item keys, the writer's line layout, filters, merging, and
// the change pairs taken from the tree against the INI reader's reading of the text.

#include <qmx_common/tools/ini_change_list.h>
#include <qmx_common/tools/settings_tools.h>

#include <host_locator.h>
#include <memory_storage.h>

#include <uvo/rtl/exceptions.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qmx::tools::IsItemKey;
using qmx::tools::NextItemName;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Attach hands the raw pointer from CreateMemoryStorage to the smart pointer, which then holds the
// tree for the test.
uvo::objptr_t<uvo::IStorage> NewTree()
{
    uvo::objptr_t<uvo::IStorage> root;
    root.Attach(uvo::host::CreateMemoryStorage("root"));
    return root;
}

// Gives at least one part and keeps empty ones: "a..b" becomes "a", "" and "b", and an empty path
// becomes one empty part. Node therefore checks for an empty path first, or it would ask for a
// child without a name.
std::vector<std::string> Split(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = path.find('.', begin);
        // For the last part dot is npos, and npos - begin is still larger than what is left, so
        // substr takes the rest of the path.
        parts.push_back(path.substr(begin, dot - begin));
        if (dot == std::string::npos)
            return parts;
        begin = dot + 1;
    }
}

// The node at a dotted path, made on the way.
uvo::objptr_t<uvo::IStorage> Node(uvo::IStorage* root, const std::string& path)
{
    uvo::objptr_t<uvo::IStorage> node(root);
    if (path.empty())
        return node;
    for (const std::string& part : Split(path)) {
        uvo::objptr_t<uvo::IStorage> child;
        // Called for nodes that exist as well: after S.A, the path S.Paths.item_0000 passes
        // through S again. The tests rely on getting the same node back with result 0.
        EXPECT_EQ(node->CreateChild(part.c_str(), child.Ref()), 0);
        node = child;
    }
    return node;
}

// "a.b.c" sets value c of node a.b.
void Put(uvo::IStorage* root, const std::string& path, const std::string& text)
{
    // The last dot divides node and value: S.Paths.item_0000 sets item_0000 in node S.Paths. A
    // path without a dot sets a value of the root itself.
    const std::size_t dot = path.rfind('.');
    const auto node = Node(root, dot == std::string::npos ? std::string() : path.substr(0, dot));
    const std::string name = dot == std::string::npos ? path : path.substr(dot + 1);
    // Numbers are stored as text too. A failed ASSERT_EQ leaves only this function, not the test
    // that called it, and it compiles here because Put returns void; Node returns a value and has
    // to use EXPECT_EQ.
    ASSERT_EQ(node->SetValue(name.c_str(), uvo::types::variant_t(uvo::types::string8_t(text.c_str())), 0), 0);
}

// The empty string is the section name of the root, whose values are written without a section
// line.
std::string Ini(uvo::IStorage* root)
{
    std::ostringstream out;
    qmx::tools::WriteIniNode(root, std::string(), out);
    return out.str();
}

Pairs ChangesOf(const qmx::settings::SettingsChangeList& list)
{
    Pairs pairs;
    for (const auto& change : list.changes)
        pairs.emplace_back(std::string(change.name.data(), change.name.size()),
                           std::string(change.value.data(), change.value.size()));
    return pairs;
}

// Pairs taken straight from the tree. The tests hold them against ReaderChanges, which gets its
// pairs from the written text.
Pairs TreeChanges(uvo::IStorage* root)
{
    qmx::settings::SettingsChangeList list;
    qmx::tools::AppendIniChanges(root, list);
    return ChangesOf(list);
}

// The reader puts the section in front of each name, so X=1 below [G.H] comes back as G.H.X, the
// same dotted form that Put takes.
Pairs ReaderChanges(const std::string& text)
{
    std::istringstream in(text);
    qmx::settings::SettingsChangeList list;
    qmx::tools::ReadIniImpl(nullptr, in, std::string(), list);
    return ChangesOf(list);
}

// All that follows "item_" must be one signed 32-bit number: 2147483647 counts, 2147483648 does
// not. A sign or a leading blank is accepted, a trailing letter is not, and the prefix is
// case-sensitive.
TEST(SettingsItemKeys, WhatCountsAsAnItem)
{
    const std::pair<const char*, bool> cases[] = {
        {"item_0000", true},    {"item_12", true},       {"item_-1", true},        {"item_ 7", true},
        {"item_+3", true},      {"item_2147483647", true}, {"item_", false},       {"item_12a", false},
        {"item_99999999999", false}, {"item_2147483648", false}, {"item", false},   {"Item_1", false},
        {"xitem_1", false},     {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsItemKey(name), expected) << name;
}

// A name without a readable number counts as "no item yet" and gives item_0000. Four digits are a
// minimum width, so item_9999 is followed by item_10000. The successor of 2147483647 has to be
// computed in a type wider than 32 bits.
TEST(SettingsItemKeys, NextName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "item_0000"},          {"item", "item_0000"},        {"item_", "item_0000"},
        {"item_x", "item_0000"},    {"item_0000", "item_0001"},   {"item_0002", "item_0003"},
        {"item_9999", "item_10000"}, {"item_-1", "item_0000"},
        // The highest 32-bit item still has a successor.
        {"item_2147483647", "item_2147483648"},
    };
    for (const auto& [highest, expected] : cases)
        EXPECT_EQ(NextItemName(highest), expected) << highest;
}

// The names come out sorted, so a message does not depend on the order in which they were given.
TEST(SettingsItemKeys, QuotedList)
{
    EXPECT_EQ(qmx::tools::QuotedList({}), "");
    EXPECT_EQ(qmx::tools::QuotedList({"b", "a"}), "'a', 'b'");
}

struct LayoutCase {
    const char* title;
    Pairs values;                      // dotted paths in creation order; "" makes just the node
    const char* expected;
};

class SettingsIniLayout : public testing::TestWithParam<LayoutCase> {};

// Checks each tree twice: the exact text, and then that reading the text gives the pairs taken
// from the tree. Hidden names do not disturb the second check, because both sides leave them out.
TEST_P(SettingsIniLayout, WritesLines)
{
    const auto root = NewTree();
    for (const auto& [path, text] : GetParam().values) {
        if (text == "<node>")
            Node(root.get(), path);
        else
            Put(root.get(), path, text);
    }
    const std::string text = Ini(root.get());
    EXPECT_EQ(text, GetParam().expected);
    // Whatever the layout, the reader files every line where the tree holds it.
    EXPECT_EQ(ReaderChanges(text), TreeChanges(root.get()));
}

// A line belongs to the section line above it, so a node's values and inline lists must come
// before its sub-sections. That is why S.Paths is written ahead of [S.Sub] even where Sub was
// created first. A hidden name also hides what lies below it, as with nodisplay_n.C.D. unique_id
// is never written as a line, but its presence makes G, which otherwise has only sub-nodes, write
// [G]. Entries with fields of their own cannot be inline and become sections.
INSTANTIATE_TEST_SUITE_P(
    Trees, SettingsIniLayout,
    testing::Values(
        LayoutCase{"flat", {{"A", "1"}, {"B", "x y"}}, "A=1\nB=x y\n"},
        LayoutCase{"hidden names are never written",
                   {{"unique_id", "5"}, {"nodisplay_x", "1"}, {"A", "1"}, {"nodisplay_n.B", "2"},
                    {"nodisplay_n.C.D", "3"}, {"unique_id.E", "4"}},
                   "A=1\n"},
        LayoutCase{"a node with only unique_id and sub-nodes keeps its section line",
                   {{"G.unique_id", "7"}, {"G.H.X", "1"}},
                   "[G]\n[G.H]\nX=1\n"},
        LayoutCase{"a node without values writes no section line",
                   {{"G.H.X", "1"}},
                   "[G.H]\nX=1\n"},
        LayoutCase{"inline lists come before the sub-sections",
                   {{"S.A", "1"}, {"S.Sub.B", "2"}, {"S.Paths.item_0000", "/tmp"}, {"S.Paths.item_0001", "/var"}},
                   "[S]\nA=1\nPaths.item_0000=/tmp\nPaths.item_0001=/var\n[S.Sub]\nB=2\n"},
        LayoutCase{"a node with only inline lists gets a section line",
                   {{"S.Sub.B", "2"}, {"S.Paths.item_0000", "/tmp"}},
                   "[S]\nPaths.item_0000=/tmp\n[S.Sub]\nB=2\n"},
        LayoutCase{"root lists come before every section",
                   {{"S.A", "1"}, {"Paths.item_0000", "/tmp"}},
                   "Paths.item_0000=/tmp\n[S]\nA=1\n"},
        LayoutCase{"structure entries of a list are sections",
                   {{"Scope.item_0000.Path", "/a"}, {"Scope.item_0001.Path", "/b"}},
                   "[Scope.item_0000]\nPath=/a\n[Scope.item_0001]\nPath=/b\n"},
        LayoutCase{"an empty list writes nothing", {{"L.unique_id", ""}, {"A", "1"}}, "A=1\n"},
        LayoutCase{"an enumeration number is written by name", {{"G.TraceLevel", "2"}}, "[G]\nTraceLevel=Detailed\n"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return "Case" + std::to_string(info.index); });

// The reader trims, drops '"' and splits at line breaks; pairs taken from the tree keep the
// value exactly and can forge neither a change nor a section.
TEST(SettingsIniChanges, KeepValuesTheTextCannotCarry)
{
    const auto root = NewTree();
    // Written as text, this single value turns into three lines, and the reader would take the
    // last one for a change named Other.Injected.
    const std::string forged = "x\n[Other]\nInjected=1";
    Put(root.get(), "S.Quoted", "say \"hi\"");
    Put(root.get(), "S.Blank", "  padded  ");
    Put(root.get(), "S.Forged", forged);
    EXPECT_EQ(TreeChanges(root.get()),
              (Pairs{{"S.Quoted", "say \"hi\""}, {"S.Blank", "  padded  "}, {"S.Forged", forged}}));
    // The difference is intended. It shows that these values really are lost or altered on the way
    // through the text, so the first check is not passing on harmless ones.
    EXPECT_NE(ReaderChanges(Ini(root.get())), TreeChanges(root.get()));
}

// AppendIniChanges adds behind the changes already held, so a caller that wants only the tree's
// pairs must pass an empty list.
TEST(SettingsIniChanges, AppendsToWhatTheListHolds)
{
    const auto root = NewTree();
    Put(root.get(), "A", "1");
    qmx::settings::SettingsChangeList list;
    list.AddChange("Old", "0");
    qmx::tools::AppendIniChanges(root.get(), list);
    EXPECT_EQ(ChangesOf(list), (Pairs{{"Old", "0"}, {"A", "1"}}));
}

// Walks the raw tree and includes the names the writer hides, so the merge table can check
// unique_id as well. The values of a node come before those of its children, whatever order they
// were created in: T is put last in the final merge row and still stands first in the result.
Pairs AllValues(uvo::IStorage* node, const std::string& prefix = std::string())
{
    Pairs pairs;
    std::uint32_t count = 0;
    EXPECT_EQ(node->GetValueCount(&count), 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The flag chooses what the index counts: false for the values of the node, true for its
        // children.
        const std::string name = qmx::tools::detail::ReadName(node, false, i);
        uvo::types::variant_t value;
        EXPECT_EQ(node->GetValue(name.c_str(), &value, 0), 0);
        pairs.emplace_back(prefix + name, qmx::tools::StorageValueText(value));
    }
    // From here on count is the number of children and no longer the number of values.
    EXPECT_EQ(node->GetChildCount(&count), 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        uvo::objptr_t<uvo::IStorage> child;
        EXPECT_EQ(node->GetChild(i, child.Ref()), 0);
        // The prefix grows by the child's name and a dot, which turns P in node S.item_0000 into
        // S.item_0000.P.
        const Pairs below = AllValues(child.get(), prefix + qmx::tools::detail::ReadName(node, true, i) + ".");
        pairs.insert(pairs.end(), below.begin(), below.end());
    }
    return pairs;
}

// Both trees are written in the dotted form of Put; expected lists the merged destination in the
// order of AllValues.
struct MergeCase {
    const char* title;
    Pairs destination;
    Pairs source;
    Pairs expected;
};

class SettingsMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(SettingsMerge, GivesTree)
{
    const auto destination = NewTree();
    const auto source = NewTree();
    for (const auto& [path, text] : GetParam().destination)
        Put(destination.get(), path, text);
    for (const auto& [path, text] : GetParam().source)
        Put(source.get(), path, text);
    // The source is the first argument. The destination is changed in place and is the tree
    // checked below.
    qmx::tools::MergeStorage(source.get(), destination.get());
    EXPECT_EQ(AllValues(destination.get()), GetParam().expected);
}

// An item whose key the destination already has replaces it, or joins it if it is a node; other
// items get new numbers after the highest one. With a, b and c held, item_0007 and item_0005
// become item_0003 and item_0004, in source order and not by number. unique_id is no item, so a
// list holding only that starts at item_0000. In the structure row, Q joins the existing
// item_0000, while item_0004 becomes item_0001.
INSTANTIATE_TEST_SUITE_P(
    Trees, SettingsMerge,
    testing::Values(
        MergeCase{"same items replace",
                  {{"L.item_0000", "a"}, {"L.item_0001", "b"}, {"L.item_0002", "c"}},
                  {{"L.item_0000", "x"}, {"L.item_0001", "y"}},
                  {{"L.item_0000", "x"}, {"L.item_0001", "y"}, {"L.item_0002", "c"}}},
        MergeCase{"new items follow the highest, in source order",
                  {{"L.item_0000", "a"}, {"L.item_0001", "b"}, {"L.item_0002", "c"}},
                  {{"L.item_0007", "q"}, {"L.item_0005", "p"}},
                  {{"L.item_0000", "a"}, {"L.item_0001", "b"}, {"L.item_0002", "c"}, {"L.item_0003", "q"},
                   {"L.item_0004", "p"}}},
        MergeCase{"an empty list starts at item_0000",
                  {{"L.unique_id", ""}},
                  {{"L.item_0005", "p"}, {"L.item_0007", "q"}},
                  {{"L.unique_id", ""}, {"L.item_0000", "p"}, {"L.item_0001", "q"}}},
        MergeCase{"structure entries are renumbered as nodes",
                  {{"S.item_0000.P", "a"}},
                  {{"S.item_0004.P", "b"}, {"S.item_0000.Q", "c"}},
                  {{"S.item_0000.P", "a"}, {"S.item_0000.Q", "c"}, {"S.item_0001.P", "b"}}},
        MergeCase{"plain values replace and join",
                  {{"G.A", "1"}, {"G.B", "2"}},
                  {{"G.B", "3"}, {"G.C", "4"}, {"T", "5"}},
                  {{"T", "5"}, {"G.A", "1"}, {"G.B", "3"}, {"G.C", "4"}}}),
    [](const testing::TestParamInfo<MergeCase>& info) { return "Case" + std::to_string(info.index); });

// One tree with the places a filter can name: a value of the root, a section, a list of plain
// items and a list whose entries have fields.
class SettingsFilters : public testing::Test {
protected:
    void SetUp() override
    {
        Put(m_tree.get(), "Top", "t");
        Put(m_tree.get(), "General.TraceLevel", "1");
        Put(m_tree.get(), "General.Name", "n");
        Put(m_tree.get(), "Paths.item_0000", "/a");
        Put(m_tree.get(), "Paths.item_0001", "/b");
        Put(m_tree.get(), "Scope.item_0000.Path", "/s");
        Put(m_tree.get(), "Scope.item_0000.Depth", "3");
    }

    std::string Write(const std::vector<std::string>& filters)
    {
        std::ostringstream out;
        qmx::tools::WriteSettingsTree(m_locator.get(), m_tree.get(), filters, out);
        return out.str();
    }

    uvo::objptr_t<uvo::host::HostLocator> m_locator = uvo::host::HostLocator::Create();
    uvo::objptr_t<uvo::IStorage> m_tree = NewTree();
};

// A filter that names a value writes just its line, without a section line. An item of a plain
// list keeps the list name and its own number, so item_0001 stays item_0001 even when written
// alone. General brings its section line along, while the list entry Scope.item_0000 gives only
// its fields. A repeated filter writes its line once, and no filters at all mean the whole tree.
TEST_F(SettingsFilters, ChooseWhatTheyName)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "Top=t\nPaths.item_0000=/a\nPaths.item_0001=/b\n[General]\nTraceLevel=NotDetailed\nName=n\n"
             "[Scope.item_0000]\nPath=/s\nDepth=3\n"},
        {{"General.TraceLevel"}, "TraceLevel=NotDetailed\n"},
        {{"General.TraceLevel", "General.TraceLevel"}, "TraceLevel=NotDetailed\n"},
        {{"General"}, "[General]\nTraceLevel=NotDetailed\nName=n\n"},
        {{"Paths.item_0001"}, "Paths.item_0001=/b\n"},
        {{"Paths.item_0000", "Paths.item_0001"}, "Paths.item_0000=/a\nPaths.item_0001=/b\n"},
        {{"Scope.item_0000"}, "Path=/s\nDepth=3\n"},
        {{"Top", "Scope.item_0000.Depth"}, "Top=t\nDepth=3\n"},
    };
    for (const auto& [filters, expected] : cases)
        EXPECT_EQ(Write(filters), expected) << testing::PrintToString(filters);
}

// A filter that matches nothing fails the whole call, and General.Name is not written either,
// although it exists. The stream already holds "kept" to show that it is neither added to nor
// cleared.
TEST_F(SettingsFilters, UnusedFilterWritesNothing)
{
    std::ostringstream out;
    out << "kept";
    try {
        qmx::tools::WriteSettingsTree(m_locator.get(), m_tree.get(), {"General.Name", "Nope", "General.Missing"}, out);
        FAIL() << "no exception";
    } catch (const qmx::tools::WriteSettingsUnusedFiltersException& unused) {
        // The exception carries every filter that found nothing, not just the first one.
        EXPECT_EQ(qmx::tools::QuotedList(unused), "'General.Missing', 'Nope'");
    }
    EXPECT_EQ(out.str(), "kept");
}

TEST_F(SettingsFilters, MissingStorageFactoryIsACheckFailure)
{
    m_locator->FailInterface(uvo::IStorageFactory::iid, uvo::errors::eNoInterface);
    std::ostringstream out;
    try {
        qmx::tools::WriteSettingsTree(m_locator.get(), m_tree.get(), {"Top"}, out);
        FAIL() << "no exception";
    } catch (const uvo::CheckResultFailedException& e) {
        // The exception keeps the result code of the failed request, so a caller can see why the
        // factory was missing.
        EXPECT_EQ(e.GetResult(), uvo::errors::eNoInterface);
    }
    EXPECT_EQ(out.str(), "");
    // Without filters the factory is not needed.
    EXPECT_NE(Write({}), "");
}

// Random trees in the writer's domain: the reader gives back exactly the tree's pairs.
TEST(SettingsIniChanges, ReaderAgreesWithTreeOnRandomTrees)
{
    // The fixed seed makes each run build the same trees, so a failing round can be repeated.
    std::mt19937 random(2112);
    // The two hidden names stand last on purpose. Nodes pick from the first five and are always
    // visible, while values pick from all seven. A new visible name belongs before them, and both
    // divisors below must be adjusted.
    const char* names[] = {"A", "Bb", "Path", "Level", "X1", "nodisplay_h", "unique_id"};
    // Only values the text can carry: no outer blanks, quotes or line breaks. The empty text, the
    // "=" inside a value and the non-ASCII bytes are the cases the reader could most easily get
    // wrong.
    const char* values[] = {"", "1", "x y", "a=b", "/tmp/file", "-4", "\xd0\xb6"};
    for (int round = 0; round < 300; ++round) {
        const auto root = NewTree();
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            std::string path;
            // Between 0 and 3 nodes lie above the value, so some values land directly in the root.
            const int depth = static_cast<int>(random() % 4);
            for (int d = 0; d < depth; ++d) {
                // About one part in three is an item key, from item_0000 to item_0002. The small
                // range makes paths meet often, so items, plain names and sub-nodes get mixed
                // under one node.
                path += random() % 3 == 0 ? "item_000" + std::to_string(random() % 3) : names[random() % 5];
                path += '.';
            }
            path += random() % 3 == 0 ? "item_000" + std::to_string(random() % 3) : names[random() % 7];
            Put(root.get(), path, values[random() % 7]);
        }
        const std::string text = Ini(root.get());
        // Stops at the first round that differs and prints its text, which is enough to see the
        // layout that was misread.
        ASSERT_EQ(ReaderChanges(text), TreeChanges(root.get())) << text;
    }
}

} // namespace
