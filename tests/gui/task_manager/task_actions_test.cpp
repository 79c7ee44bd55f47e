// The task actions against the stand-in service, reached the way the program reaches it:
// the application object's remote locator during its event loop.

#include <gui/task_manager/on_demand_task_list_actions.h>
#include <gui/vrek_gui.h>

#include <types/task_descriptors.h>

#include <app_session.h>
#include <stand_in_service.h>
#include <status_fixtures.h>

#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/text/cast.h>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::OnDemandTaskListActions;
using qmx::gui::TaskInfo;
using TaskInfos = uvo::types::vector_t<TaskInfo>;
using uvo::types::string16_t;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("task_actions_test"));

// Negative, and different from the 1 that the list calls return when they fall back, so a test can
// tell a code that is passed through from a fallback.
constexpr result_t kServiceFailure = static_cast<result_t>(0x8000006Au);

// With a schedule of its own, which the lists carry along.
product_service::StandInTask Task(qmx::core::TaskId id, const char16_t* name, const char16_t* type)
{
    product_service::StandInTask task = MakeTask(id, name, type);
    // Differs from kind 6, the preset used when a schedule cannot be read, so a 2 in a list shows
    // that the schedule came from the service.
    task.schedule.kind = 2;
    return task;
}

// The timestamp is in the service's ticks, not POSIX seconds. The value -1 is accepted and shown
// as the current time, while another negative value such as -5 makes the lists drop the entry.
qmx::OxsStatistic Statistic(qmx::core::TaskId id, const char16_t* name, const char16_t* type, std::int64_t timestamp)
{
    qmx::OxsStatistic statistic;
    statistic.taskId = id;
    statistic.taskName = string16_t(name);
    statistic.taskType = string16_t(type);
    statistic.timestamp = timestamp;
    return statistic;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
std::vector<qmx::core::TaskId> Ids(const TaskInfos& tasks)
{
    std::vector<qmx::core::TaskId> ids;
    for (const auto& task : tasks)
        ids.push_back(task.taskId);
    return ids;
}

// The pointer leads into the vector passed in and is valid only as long as that vector is
// unchanged. It is null when the id is absent.
const TaskInfo* Find(const TaskInfos& tasks, qmx::core::TaskId id)
{
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const TaskInfo& t) { return t.taskId == id; });
    return it == tasks.end() ? nullptr : &*it;
}

class TaskActionsTest : public ::testing::Test {
protected:
    void InEventLoop(const std::function<void(uvo::IServiceLocator*)>& body)
    {
        m_app.InEventLoop([&] {
            // The locator is held here until the body returns; the body gets a bare pointer and
            // must not keep it beyond its own run.
            const auto remoteSl = qmx::gui::VrekGuiApp::GetInstance()->GetRemoteServiceLocator();
            body(remoteSl.get());
        });
    }
    void Put(const product_service::StandInTask& task) { m_core->tasks().PutTask(task); }

    // The session is built on the service, so the service must be declared first and is destroyed
    // last.
    StandInService m_service;
    product_service::ServiceCore* m_core = &m_service.Core();
    AppSession m_app{m_service};
    // Each test gets a fresh object, so no list remembered in one test can hide a failure in
    // another.
    OnDemandTaskListActions m_actions{nullptr};
};

TEST_F(TaskActionsTest, ScanAndUpdateListsSplitByTypeSortedById)
{
    // The ids are put in mixed order so that the sorted results mean something. Rollback, id 7, is
    // expected in none of the three lists, and the update list holds only the Update task.
    for (const auto& task : {Task(11, u"Integrity", u"ODFIM"), Task(6, u"Update", u"Update"),
                             Task(2, u"Scan_My_Computer", u"ODS"), Task(1, u"File_Threat_Protection", u"OAS"),
                             Task(4, u"Memory", u"MemoryScan"), Task(7, u"Rollback", u"Rollback")})
        Put(task);
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfos scan, update;
        uvo::types::vector_t<qmx::core::TaskId> monitoring;
        EXPECT_EQ(m_actions.GetScanTaskList(remoteSl, scan), 0);
        EXPECT_EQ(m_actions.GetUpdateTaskList(remoteSl, update), 0);
        EXPECT_EQ(m_actions.GetMonitoringTaskList(remoteSl, monitoring), 0);
        EXPECT_EQ(Ids(scan), (std::vector<qmx::core::TaskId>{2, 4, 11}));
        EXPECT_EQ(Ids(update), (std::vector<qmx::core::TaskId>{6}));
        EXPECT_EQ(std::vector<qmx::core::TaskId>(monitoring.begin(), monitoring.end()),
                  (std::vector<qmx::core::TaskId>{1}));
        for (const auto& task : scan) {
            EXPECT_TRUE(task.hasRemoteTask);
            EXPECT_FALSE(task.hasRemoteStatistics);
            // The flag is optional, so its presence is asserted before it is dereferenced.
            ASSERT_TRUE(task.cannotBeDeleted);
            EXPECT_TRUE(*task.cannotBeDeleted);
            EXPECT_EQ(task.schedule.kind, 2);
        }
        // A second call neither piles up ids nor keeps stale ones.
        EXPECT_EQ(m_actions.GetMonitoringTaskList(remoteSl, monitoring), 0);
        EXPECT_EQ(monitoring.size(), 1u);
    });
}

struct PermissionCase {
    const char* name;
    bool local;
    bool group;
    // Decides which right counts: the group right for a group task, the local right otherwise.
    bool groupTask;
    bool temporary;
    // Has an effect only together with temporary, since only then does the test set a starter.
    bool startedByOtherUser;
    bool canBeStarted;
    bool canBeStopped;
};

class TaskPermissions : public TaskActionsTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(TaskPermissions, FollowLocalOrGroupRightsAndTheStarter)
{
    const PermissionCase& c = GetParam();
    auto task = Task(2, u"Scan", u"ODS");
    // The group name alone marks the task as a group task; nothing else in the record differs.
    if (c.groupTask)
        task.info.groupTaskName = string16_t(u"Group scan");
    task.info.isTemporary = c.temporary;
    // Adding 1 gives an id that cannot be the current user's: with uid 1000 the starter is 1000
    // for an own scan and 1001 for another user's.
    if (c.temporary)
        task.info.starter = qmx::core::TaskStarter{static_cast<std::uint32_t>(::getuid()) + (c.startedByOtherUser ? 1 : 0),
                                                   string16_t(u"user")};
    Put(task);
    m_core->policy().SetTaskManagementRights(c.local, c.group);
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfos scan;
        ASSERT_EQ(m_actions.GetScanTaskList(remoteSl, scan), 0);
        ASSERT_EQ(scan.size(), 1u);
        EXPECT_EQ(scan[0].canBeStarted, c.canBeStarted);
        EXPECT_EQ(scan[0].canBeStopped, c.canBeStopped);
        // Only temporary tasks may be deleted, whatever the rights to start and stop them.
        EXPECT_EQ(*scan[0].cannotBeDeleted, !c.temporary);
    });
}

// In both group cases the two rights are opposite, so reading the wrong one would flip the result.
// The last case grants both rights and still expects canBeStopped to be false: another user's
// temporary scan may be started but not stopped.
const PermissionCase kPermissionCases[] = {
    {"LocalAllowed", true, false, false, false, false, true, true},
    {"LocalRefused", false, true, false, false, false, false, false},
    {"GroupTaskUsesGroupRight", false, true, true, false, false, true, true},
    {"GroupTaskRefused", true, false, true, false, false, false, false},
    {"OwnTemporaryScan", true, true, false, true, false, true, true},
    {"TemporaryScanOfAnotherUser", true, true, false, true, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TaskPermissions, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskActionsTest, MonitoringTasksAskThePolicyPerTask)
{
    Put(Task(1, u"File_Threat_Protection", u"OAS"));
    Put(Task(12, u"Firewall", u"Firewall"));
    m_core->policy().Update([](product_service::PolicyState& s) {
        // The first value is the right to start and the second the right to stop; they differ, so
        // swapping them would show.
        s.taskRights[u"Firewall"] = product_service::TaskRights{false, true};
    });
    // The single failure is used up by the first task asked about, id 1. The answer for the
    // firewall task, id 12, still comes through, so one failed question does not spoil the rest of
    // the list.
    m_core->FailNextCall("CanBeStopped", kServiceFailure);
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfos tasks;
        ASSERT_EQ(m_actions.GetTaskList(
                      remoteSl, [](const auto& t) { return qmx::gui::IsMonitoringTaskType(t.taskType); }, tasks),
                  0);
        ASSERT_EQ(Ids(tasks), (std::vector<qmx::core::TaskId>{1, 12}));
        EXPECT_TRUE(tasks[0].canBeStarted);
        EXPECT_FALSE(tasks[0].canBeStopped) << "a failed answer counts as no";
        EXPECT_FALSE(tasks[1].canBeStarted);
        EXPECT_TRUE(tasks[1].canBeStopped);
    });
}

TEST_F(TaskActionsTest, ScheduleFailureKeepsThePreset)
{
    auto task = Task(2, u"Scan", u"ODS");
    task.scheduleFails = true;
    Put(task);
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfos scan;
        ASSERT_EQ(m_actions.GetScanTaskList(remoteSl, scan), 0);
        ASSERT_EQ(scan.size(), 1u);
        // These four values are the preset. The service's kind 2 from Task() must not appear, and
        // the failed schedule read must not fail the whole list.
        EXPECT_EQ(scan[0].schedule.kind, 6);
        EXPECT_TRUE(scan[0].schedule.text.empty());
        EXPECT_EQ(scan[0].schedule.number, 99u);
        EXPECT_EQ(scan[0].schedule.flag, 1u);
    });
}

TEST_F(TaskActionsTest, StatisticsOfGoneTasksBecomeEntriesAndBadOnesAreSkipped)
{
    // The stamp counts 10,000,000 ticks per second from an earlier epoch. Shifting by the POSIX
    // epoch makes it come back below as exactly 1'700'000'000 seconds.
    const std::int64_t stamp = uvo::datetime::kPosixEpochInUtcTicks + 1'700'000'000ll * 10'000'000;
    Put(Task(2, u"Scan_My_Computer", u"ODS"));
    Put(Task(6, u"Update", u"Update"));
    auto gone = Statistic(101, u"ODS_Custom_101", u"ODS", stamp);
    gone.isTemporary = true;
    gone.counters.scannedObjects = 12;
    m_core->tasks().PutStatistic(gone);
    // Task 2 exists, so its statistics must not add a second entry with id 2.
    m_core->tasks().PutStatistic(Statistic(2, u"Scan_My_Computer", u"ODS", stamp));
    m_core->tasks().PutStatistic(Statistic(102, u"ODS_Now", u"ODS", -1));
    m_core->tasks().PutStatistic(Statistic(103, u"ODS_Bad_Time", u"ODS", -5));
    // One stray entry is empty and the other describes scan settings instead of statistics. Both
    // must be passed over without failing the list.
    m_core->tasks().Update([](product_service::TasksState& s) {
        s.strayStatisticEntries.emplace_back();
        s.strayStatisticEntries.push_back(qmx::MakeDescribed(qmx::OdsScanSettings{}));
    });
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfos scan, update;
        ASSERT_EQ(m_actions.GetScanTaskList(remoteSl, scan), 0);
        EXPECT_EQ(Ids(scan), (std::vector<qmx::core::TaskId>{2, 101, 102}));
        const TaskInfo* entry = Find(scan, 101);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->state, 6u);
        EXPECT_FALSE(entry->hasRemoteTask);
        EXPECT_TRUE(entry->hasRemoteStatistics);
        EXPECT_FALSE(entry->canBeStarted);
        EXPECT_FALSE(entry->canBeStopped);
        EXPECT_TRUE(entry->isTemporary);
        ASSERT_TRUE(entry->cannotBeDeleted);
        EXPECT_FALSE(*entry->cannotBeDeleted);
        EXPECT_EQ(entry->statisticsTime, 1'700'000'000);
        // The start time is derived, not reported: 259,200 seconds, or three days, before the
        // statistics, here 1'699'740'800.
        EXPECT_EQ(entry->startTime, 1'700'000'000 - 259'200);
        ASSERT_TRUE(entry->statistics);
        EXPECT_EQ(entry->statistics->counters.scannedObjects, 12u);
        const std::int64_t now = std::time(nullptr);
        // Statistics stamped -1 take the time of the list call, a moment before now is read, hence
        // the tolerance of five seconds.
        EXPECT_NEAR(static_cast<double>(Find(scan, 102)->statisticsTime), static_cast<double>(now), 5.0);

        // The statistics of a task that exists never come as an entry of their own, even
        // when the list leaves the task out.
        ASSERT_EQ(m_actions.GetUpdateTaskList(remoteSl, update), 0);
        EXPECT_EQ(Ids(update), (std::vector<qmx::core::TaskId>{6}));
    });
}

TEST_F(TaskActionsTest, FailedListHandsOutTheLastGoodOne)
{
    Put(Task(2, u"Scan", u"ODS"));
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfos scan;
        m_core->FailNextCall("GetTaskList", kServiceFailure);
        // The result is 1, not the service's code: a failed list is reported as a positive value
        // whether or not there is an older list to hand out.
        EXPECT_EQ(m_actions.GetScanTaskList(remoteSl, scan), 1);
        EXPECT_TRUE(scan.empty()) << "a new object has nothing to fall back on";

        ASSERT_EQ(m_actions.GetScanTaskList(remoteSl, scan), 0);
        // Added after the good list was taken. If id 3 turned up below, the result would have come
        // from the service and not from the remembered list.
        Put(Task(3, u"Other", u"ODS"));
        // A list needs both the tasks and the statistics, so a failure of either one must bring
        // back the old list.
        for (const char* operation : {"GetTaskList", "GetStatistics"}) {
            SCOPED_TRACE(operation);
            m_core->FailNextCall(operation, kServiceFailure);
            TaskInfos again;
            EXPECT_EQ(m_actions.GetScanTaskList(remoteSl, again), 1);
            EXPECT_EQ(Ids(again), (std::vector<qmx::core::TaskId>{2}));
        }
        uvo::types::vector_t<qmx::core::TaskId> ids;
        m_core->FailNextCall("GetTaskList", kServiceFailure);
        EXPECT_EQ(m_actions.GetMonitoringTaskList(remoteSl, ids), 1);
    });
}

struct TaskInfoCase {
    const char* name;
    const char* query;
    result_t result;
    qmx::core::TaskId id;   // of the record handed back; 0: untouched
};

class TaskInfoLookup : public TaskActionsTest, public ::testing::WithParamInterface<TaskInfoCase> {};

TEST_P(TaskInfoLookup, FindsExactlyOneTask)
{
    const TaskInfoCase& c = GetParam();
    // The names are chosen to collide with ids. "12" is the id of one task and the name of task
    // 40, and the id wins; "0" is not taken as an id, so it finds task 30 by its name.
    Put(Task(30, u"0", u"ODS"));
    Put(Task(12, u"Twelve", u"ODS"));
    Put(Task(40, u"12", u"ODS"));
    Put(Task(50, u"Dup", u"ODS"));
    Put(Task(51, u"Dup", u"Update"));
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfo record;
        // A marker that shows whether a lookup that finds no single task has written to the
        // caller's record.
        record.taskName = string16_t(u"untouched");
        EXPECT_EQ(m_actions.GetTaskInfo(remoteSl, c.query, record), c.result);
        if (c.id) {
            EXPECT_EQ(record.taskId, c.id);
        } else {
            EXPECT_EQ(record.taskName, string16_t(u"untouched"));
        }
    });
}

// No match gives a negative code, but two matches give 1. A caller that tests only for negative
// results would take the ambiguous name for a success and go on with an unfilled record.
const TaskInfoCase kTaskInfoCases[] = {
    {"ZeroIsAName", "0", 0, 30},
    {"NumberIsAnId", "12", 0, 12},
    {"ByName", "Twelve", 0, 12},
    {"NoMatchIsAccessDenied", "99", static_cast<result_t>(0x80000045u), 0},
    {"TwoMatchesLeaveTheRecord", "Dup", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TaskInfoLookup, ::testing::ValuesIn(kTaskInfoCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeleteCase {
    const char* name;
    bool hasRemoteTask;
    bool hasRemoteStatistics;
    // Whether the record carries the statistics themselves; deleting them at the service needs
    // that copy.
    bool withCopy;
    result_t result;
    bool taskLeft;
    bool statisticsLeft;
};

class DeleteFlags : public TaskActionsTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteFlags, DeleteWhatTheRecordSays)
{
    const DeleteCase& c = GetParam();
    // The task and its statistics exist at the service in every case, so only the flags in the
    // record decide what is deleted.
    Put(Task(2, u"Scan", u"ODS"));
    m_core->tasks().PutStatistic(Statistic(2, u"Scan", u"ODS", -1));
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        TaskInfo record;
        record.taskId = 2;
        record.taskName = string16_t(u"Scan");
        record.hasRemoteTask = c.hasRemoteTask;
        record.hasRemoteStatistics = c.hasRemoteStatistics;
        if (c.withCopy)
            record.statistics = Statistic(2, u"Scan", u"ODS", -1);
        EXPECT_EQ(m_actions.DeleteTask(remoteSl, record), c.result);
    });
    EXPECT_EQ(m_core->tasks().VisibleTasks().size() == 1, c.taskLeft);
    qmx::OxsStatistic left;
    EXPECT_EQ(m_core->tasks().Statistic(string16_t(u"Scan"), left) == 0, c.statisticsLeft);
}

// Deletion is not all or nothing. With both flags set and no copy, the task is deleted first and
// the statistics step then fails, so the call returns 0x8000004B although the task is already
// gone.
const DeleteCase kDeleteCases[] = {
    {"Neither", false, false, false, 0, true, true},
    {"TaskOnly", true, false, false, 0, false, true},
    {"StatisticsWithCopy", false, true, true, 0, true, false},
    {"StatisticsWithoutCopy", false, true, false, static_cast<result_t>(0x8000004Bu), true, true},
    {"BothWithoutCopyDeletesTheTaskFirst", true, true, false, static_cast<result_t>(0x8000004Bu), false, true},
    {"Both", true, true, true, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeleteFlags, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskActionsTest, FailuresAreNeverReportedAsSuccess)
{
    Put(Task(2, u"Scan", u"ODS"));
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        using Operation = std::function<result_t(uvo::IServiceLocator*)>;
        TaskInfo deletable;
        // Only the task flag is set, so DeleteTask is the only service operation this record leads
        // to and the injected failure is the one returned.
        deletable.hasRemoteTask = true;
        deletable.taskName = string16_t(u"Scan");
        // The labels are passed to FailNextCall, so they must be the service's operation names,
        // which can differ from the method called, as with GetOdsStatistics.
        const std::vector<std::pair<const char*, Operation>> operations = {
            {"StartTask", [&](uvo::IServiceLocator* sl) { return m_actions.StartTask(sl, "2"); }},
            {"StopTask", [&](uvo::IServiceLocator* sl) { return m_actions.StopTask(sl, "2"); }},
            {"PauseTask", [&](uvo::IServiceLocator* sl) { return m_actions.PauseTask(sl, "2"); }},
            {"ResumeTask", [&](uvo::IServiceLocator* sl) { return m_actions.ResumeTask(sl, "2"); }},
            {"DeleteTask", [&](uvo::IServiceLocator* sl) { return m_actions.DeleteTask(sl, deletable); }},
            {"GetStatistic",
             [&](uvo::IServiceLocator* sl) {
                 qmx::OxsStatistic s;
                 return m_actions.GetTaskStatistics(sl, string16_t(u"Scan"), s);
             }},
            {"GetOdsStatistics",
             [&](uvo::IServiceLocator* sl) {
                 qmx::ScanStatistic s;
                 return m_actions.GetOnDemandTasksStatistic(sl, s);
             }},
        };
        for (const auto& [operation, call] : operations) {
            SCOPED_TRACE(operation);
            // Made before the failure is queued, so that a call without a locator cannot use it
            // up.
            EXPECT_LT(call(nullptr), 0) << "no task manager";
            m_core->FailNextCall(operation, kServiceFailure);
            // The service's code must arrive unchanged, unlike in the list calls, which turn a
            // failure into 1.
            EXPECT_EQ(call(remoteSl), kServiceFailure);
        }
        qmx::OxsStatistic none;
        EXPECT_LT(m_actions.GetTaskStatistics(remoteSl, string16_t(u"NoSuchTask"), none), 0);
    });
}

TEST_F(TaskActionsTest, CommandsReachTheServiceByIdOrName)
{
    Put(Task(2, u"Scan", u"ODS"));
    Put(Task(7, u"Rollback", u"Rollback"));
    // A long step keeps the started rollback in its first state until it is looked up below.
    m_core->tasks().SetRunStep(std::chrono::seconds(30));
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        EXPECT_EQ(m_actions.StartTask(remoteSl, "2"), 0);
        // The task was started by id and is stopped by name; both forms must reach task 2.
        EXPECT_EQ(m_actions.StopTask(remoteSl, "Scan"), 0);
        EXPECT_EQ(m_actions.StartRollback(remoteSl), 0);
        TaskInfo rollback;
        ASSERT_EQ(m_actions.GetTaskInfo(remoteSl, "Rollback", rollback), 0);
        EXPECT_EQ(rollback.state, 0u) << "the rollback is starting";
        qmx::OxsStatistic statistic;
        m_core->tasks().PutStatistic(Statistic(2, u"Scan", u"ODS", -1));
        EXPECT_EQ(m_actions.GetTaskStatistics(remoteSl, string16_t(u"Scan"), statistic), 0);
        EXPECT_EQ(statistic.taskId, 2u);
    });
}

} // namespace
