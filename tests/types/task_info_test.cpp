/*
 * Pins down the task record used by the GUI: its defaults, its construction from the core record,
 * copying, sorting by id, and the counters of a scan statistic. Expected defaults are written as
 * literals, so a changed default in the types fails here. The conversion test fills a core record
 * first and then checks both what arrives and what stays at the GUI record's own defaults.
 */
#include <types/task_info.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qmx::OxsStatistic;
using qmx::ScanStatistic;
using uvo::types::string16_t;
namespace core = qmx::core;
namespace gui = qmx::gui;

std::u16string Text(const string16_t& s)
{
    return {s.data(), s.size()};
}

TEST(TaskInfo, DefaultRecordsHoldTheServiceDefaults)
{
    const gui::TaskInfo task;
    EXPECT_EQ(task.taskId, 0u);
    EXPECT_TRUE(task.taskName.empty());
    EXPECT_TRUE(task.taskType.empty());
    // The defaults are not all zero: 7 here, 3 and 2 below, and 6 and 99 in the schedule. A record
    // that was merely zeroed would fail.
    EXPECT_EQ(task.state, 7u);
    EXPECT_EQ(task.settings.object, nullptr);
    EXPECT_FALSE(task.isTemporary);
    EXPECT_TRUE(task.carried8);
    EXPECT_FALSE(task.carried9.has_value());
    EXPECT_EQ(task.startTime, 0);
    EXPECT_EQ(task.statisticsTime, 0);
    EXPECT_EQ(task.carried14, 3u);
    EXPECT_EQ(task.carried15, 2u);
    EXPECT_EQ(task.carried16, 2u);
    EXPECT_FALSE(task.starter.has_value());
    EXPECT_TRUE(task.groupTaskName.empty());
    EXPECT_FALSE(task.cannotBeDeleted.has_value());
    EXPECT_FALSE(task.carried24.has_value());

    EXPECT_EQ(task.schedule.kind, 6);
    EXPECT_TRUE(task.schedule.text.empty());
    EXPECT_EQ(task.schedule.number, 99u);
    EXPECT_EQ(task.schedule.flag, 1u);
    EXPECT_FALSE(task.canBeStarted);
    EXPECT_FALSE(task.canBeStopped);
    EXPECT_FALSE(task.hasRemoteTask);
    EXPECT_FALSE(task.hasRemoteStatistics);
    EXPECT_FALSE(task.statistics.has_value());

    const OxsStatistic statistic;
    EXPECT_EQ(OxsStatistic::kSerId, 0xD68120EDu);
    EXPECT_EQ(statistic.timestamp, -1);
    EXPECT_EQ(statistic.carried6, 2u);
    EXPECT_FALSE(statistic.carried7.has_value());
    for (std::size_t i = 0; i < ScanStatistic::kCounterCount; ++i)
        EXPECT_EQ(statistic.counters.Counter(i), 0u);
}

TEST(TaskInfo, ConversionTakesTheServiceMembersOnly)
{
    core::TaskInfo remote;
    remote.taskId = 2;
    remote.taskName = u"Scan_My_Computer";
    remote.taskType = u"ODS";
    remote.state = 1;
    remote.startTime = 1700000000;
    // The optional has to be engaged before its members can be set through the arrow.
    remote.starter.emplace();
    remote.starter->userId = 1000;
    remote.starter->userName = u"a user with a long name";
    remote.cannotBeDeleted = true;
    remote.carried24 = string16_t(u"carried");

    const gui::TaskInfo task(remote);
    EXPECT_EQ(task.taskId, 2u);
    EXPECT_EQ(Text(task.taskName), u"Scan_My_Computer");
    EXPECT_EQ(Text(task.taskType), u"ODS");
    EXPECT_EQ(task.state, 1u);
    EXPECT_EQ(task.startTime, 1700000000);
    ASSERT_TRUE(task.starter.has_value());
    EXPECT_EQ(Text(task.starter->userName), u"a user with a long name");
    EXPECT_EQ(task.cannotBeDeleted.value(), true);
    EXPECT_EQ(Text(*task.carried24), u"carried");
    // 6 is the default schedule kind from the test above, so the conversion has left the schedule
    // alone.
    EXPECT_EQ(task.schedule.kind, 6);
    EXPECT_FALSE(task.canBeStarted);
    EXPECT_FALSE(task.statistics.has_value());
}

TEST(TaskInfo, CopyFollowsTheSourcesOptionalMembers)
{
    gui::TaskInfo withStatistics;
    withStatistics.statistics.emplace();
    withStatistics.statistics->taskName = u"Scan_My_Computer";
    withStatistics.statistics->counters.threatsFound = 3;
    // An engaged optional holding false is not the same as an empty one; the assignment below must
    // bring the copy back to empty.
    withStatistics.cannotBeDeleted = false;

    gui::TaskInfo copy(withStatistics);
    ASSERT_TRUE(copy.statistics.has_value());
    EXPECT_EQ(copy.statistics->counters.threatsFound, 3u);
    EXPECT_EQ(Text(copy.statistics->taskName), u"Scan_My_Computer");

    const gui::TaskInfo plain;
    // Assigning from a record with empty optionals must clear the engaged ones in the target.
    // Skipping empty members would leave the old statistics with 3 threats behind.
    copy = plain;
    EXPECT_FALSE(copy.statistics.has_value());
    EXPECT_FALSE(copy.cannotBeDeleted.has_value());
}

TEST(TaskInfo, SortsByTaskIdAsUnsigned)
{
    gui::TaskInfos tasks;
    // Two ids have the top bit set. A signed comparison would read them as negative and give
    // 0x8000000000000000, 0xFFFFFFFFFFFFFFFF, 1, 2, 6 instead of the expected order.
    for (std::uint64_t id : {6ull, 0xFFFFFFFFFFFFFFFFull, 1ull, 2ull, 0x8000000000000000ull}) {
        gui::TaskInfo task;
        task.taskId = id;
        // A name that needs its own block makes sorting move owned storage. The names are all
        // equal, so the later check shows that none was lost, not which task it belongs to.
        task.taskName = string16_t(u"a task name long enough for a block");
        tasks.push_back(std::move(task));
    }
    gui::SortByTaskId(tasks);
    std::vector<std::uint64_t> ids;
    for (const auto& task : tasks) {
        ids.push_back(task.taskId);
        EXPECT_EQ(Text(task.taskName), u"a task name long enough for a block");
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 6, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull}));
}

TEST(ScanStatistic, CountersInTheOrderOfTheStatisticsView)
{
    ScanStatistic s;
    // The position in this array is the index Counter must use for the field.
    std::uint64_t* fields[] = {&s.scannedObjects, &s.threatsFound, &s.infectedObjects, &s.suspiciousObjects,
                               &s.curedObjects, &s.backedUpObjects, &s.deletedObjects, &s.notCuredObjects,
                               &s.scanErrors, &s.passwordProtectedObjects, &s.skippedObjects};
    // Distinct values expose swapped counters: threatsFound is at position 1, so it gets 101 and
    // Counter(1) has to return 101.
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = 100 + i;
    for (std::size_t i = 0; i < ScanStatistic::kCounterCount; ++i)
        EXPECT_EQ(s.Counter(i), 100 + i);
    // Valid indexes end one below the count, so the count itself is the first one refused.
    EXPECT_THROW(s.Counter(ScanStatistic::kCounterCount), std::out_of_range);
    // A counter added to the struct changes its size and stops the build here, a reminder to
    // extend the list above.
    static_assert(sizeof(ScanStatistic) == 11 * sizeof(std::uint64_t), "eleven counters, nothing else");
}

} // namespace
