/*
 * Checks a settings change list as a value: its default state, the order of its changes, what a
 * move takes and what it leaves, and where its storage goes. Text and Changes turn the list into
 * standard strings and pairs, so one expectation can compare it whole. The last test hands a
 * counting allocator to the containers and texts it fills and reads the counters once the lists
 * are gone.
 */
#include <types/settings_change_list.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qmx::settings::SettingsChangeList;
using uvo::abi_v1_allocator;
using uvo::types::string8_t;
using uvo_test::CountingAllocator;

std::string Text(const string8_t& s)
{
    return {s.data(), s.size()};
}

// Keeps list order and duplicates, so comparing the result also checks order and repeated names.
std::vector<std::pair<std::string, std::string>> Changes(const SettingsChangeList& list)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& change : list.changes)
        result.emplace_back(Text(change.name), Text(change.value));
    return result;
}

TEST(SettingsChangeList, NewListIsEmpty)
{
    const SettingsChangeList list;
    EXPECT_EQ(list.settingsId, 0u);
    EXPECT_TRUE(list.changes.empty());
    EXPECT_FALSE(list.extraValues.has_value());
    EXPECT_FALSE(list.replaceAll);
    EXPECT_FALSE(list.extraFlag);
}

TEST(SettingsChangeList, ChangesKeepTheirOrderAndRepeatedNames)
{
    SettingsChangeList list;
    list.AddChange("TraceLevel", "Detailed");
    list.AddChange("UseWUN", "Basic");
    // The repeated name must be appended, not replace the first entry: three changes are expected,
    // with "Detailed" still ahead of "None".
    list.AddChange("TraceLevel", "None");
    EXPECT_EQ(Changes(list), (std::vector<std::pair<std::string, std::string>>{
                                 {"TraceLevel", "Detailed"}, {"UseWUN", "Basic"}, {"TraceLevel", "None"}}));
}

TEST(SettingsChangeList, MovedFromListKeepsIdAndFlagsOnly)
{
    SettingsChangeList source;
    source.settingsId = 0x6009A125u;
    source.AddChange("Scan.item_0000.Path", "/home");
    source.extraValues.emplace();
    source.extraValues->push_back({string8_t("extra"), 3});
    source.replaceAll = true;
    source.extraFlag = true;

    SettingsChangeList target(std::move(source));
    EXPECT_EQ(target.settingsId, 0x6009A125u);
    EXPECT_EQ(Changes(target).size(), 1u);
    ASSERT_TRUE(target.extraValues.has_value());
    EXPECT_EQ(Text((*target.extraValues)[0].text), "extra");
    EXPECT_EQ((*target.extraValues)[0].number, 3u);
    EXPECT_TRUE(target.replaceAll);
    EXPECT_TRUE(target.extraFlag);

    // The source is read after the move on purpose. Its id and flags stay as they were, while the
    // changes and the extra values have been given up.
    EXPECT_EQ(source.settingsId, 0x6009A125u);
    EXPECT_TRUE(source.changes.empty());
    EXPECT_FALSE(source.extraValues.has_value());
    EXPECT_TRUE(source.replaceAll);
    EXPECT_TRUE(source.extraFlag);

    SettingsChangeList assigned;
    // The assigned list starts with a change of its own, so a count of 1 proves replacement;
    // appending would give 2.
    assigned.AddChange("TraceLevel", "None");
    assigned = std::move(target);
    EXPECT_EQ(Changes(assigned).size(), 1u);
    EXPECT_TRUE(target.changes.empty());
    EXPECT_FALSE(target.extraValues.has_value());
}

// An engaged optional around an empty list is a different state from no optional, and a move must
// not turn one into the other.
TEST(SettingsChangeList, EmptyButPresentExtraValuesAreKept)
{
    SettingsChangeList list;
    list.extraValues.emplace();
    SettingsChangeList moved(std::move(list));
    EXPECT_TRUE(moved.extraValues.has_value());
    EXPECT_TRUE(moved.extraValues->empty());
}

TEST(SettingsChangeList, DestructionFreesEverythingThroughItsAllocators)
{
    // Declared outside the inner block so that it outlives both lists, which hold references to it
    // until they are destroyed.
    CountingAllocator allocator;
    {
        SettingsChangeList list;
        list.changes = decltype(list.changes)(abi_v1_allocator(&allocator));
        for (int i = 0; i < 6; ++i)
            list.AddChange(string8_t("Settings.Some.Long.Dotted.Name", abi_v1_allocator(&allocator)),
                           string8_t("a value text that needs a block", abi_v1_allocator(&allocator)));
        list.extraValues.emplace(abi_v1_allocator(&allocator));
        list.extraValues->push_back({string8_t("an extra text that needs a block", abi_v1_allocator(&allocator)), 1});
        SettingsChangeList copy(list);
        EXPECT_EQ(copy.changes.size(), 6u);
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    EXPECT_EQ(allocator.refs(), 0u);
}

} // namespace
