// The task list model against the stand-in service under QAbstractItemModelTester, with
// its clock in the test's hand: reloads, the queued changes of each tick, the commands.

#include <gui/task_manager/tasklist_model.h>
#include <gui/vrek_gui.h>

#include <types/task_descriptors.h>

#include <app_session.h>
#include <make_event.h>
#include <stand_in_service.h>
#include <status_fixtures.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTimer>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::TaskListModel;
using uvo::types::string16_t;
using Ids = std::vector<qmx::core::TaskId>;

// GoogleTest takes ownership of the environment. The pointer exists only so that the registration
// runs during static initialisation, before main.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("tasklist_model_test"));

// A task as the rows show it: run once, at a known time.
product_service::StandInTask Task(qmx::core::TaskId id, const char16_t* type, bool temporary = false,
                                  std::uint32_t state = kTaskStopped)
{
    product_service::StandInTask task = MakeNumberedTask(id, type, state);
    if (temporary)
        task = Temporary(std::move(task));
    task.info.startTime = 1'700'000'000;
    return task;
}

// A null taskType leaves field 12 out altogether, which is how a test gets an event that both
// modes accept. Field 8 carries the id as a 64-bit value, so the 32-bit case has to build its
// event by hand.
qmx::Event TaskEvent(std::uint32_t type, qmx::core::TaskId id, const char16_t* taskType)
{
    qmx::Event event = MakeEvent(type);
    AddField(event, 8, uvo::types::variant_t(std::uint64_t{id}));
    if (taskType)
        AddField(event, 12, uvo::types::variant_t(string16_t(taskType)));
    return event;
}

// Each test fills the service's task store first and then hands WithModel a body that pushes
// events, ticks and compares rows. PutTask only changes the store and announces nothing. A model
// therefore sees a new task through a reload or through an event that the test pushes itself.
class TaskListModelTest : public ::testing::Test {
protected:
    TaskListModelTest()
    {
        // The seed covers both modes. A scan model shows 105, 101, 2 and 4, an update model shows
        // only 6, and 3 and 19 are there to be left out.
        for (const auto& task : {Task(2, u"ODS"), Task(3, u"ODS"), Task(4, u"ODS"), Task(19, u"ODS"),
                                 Task(101, u"ODS", true), Task(105, u"ODS", true), Task(6, u"Update")})
            m_core->tasks().PutTask(task);
        m_core->tasks().SetRunStep(std::chrono::seconds(60));
    }

    // The body runs in the application's event loop with a model in `mode`; `beforeModel`
    // runs there first (the program's start-up has called the service by then).
    void WithModel(bool scanMode, const std::function<void(TaskListModel&)>& body,
                   const std::function<void()>& beforeModel = {})
    {
        // An ASSERT inside this lambda returns from the lambda only, so the body is skipped but
        // the test goes on after WithModel.
        m_app.InEventLoop([&] {
            if (beforeModel)
                beforeModel();
            auto model = std::make_unique<TaskListModel>([this] { return m_now.load(); }, nullptr);
            // Attached before the mode is set, so that the first load is checked too. In Fatal
            // mode a row signal that does not fit the rows aborts the whole program rather than
            // failing one test.
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            // Events pushed before the model has subscribed would not reach it, so the body must
            // not start earlier.
            ASSERT_TRUE(m_service.WaitForSubscribers(1));
            model->setScanTasksMode(scanMode);
            body(*model);
            // Destroying the model here, still in the event loop, runs its clean-up calls to the
            // service before WithModel returns. The tests of the destructor look at the store
            // right after that.
            model.reset();
        });
    }
    static void Tick(TaskListModel& model)
    {
        // The direct connection runs the slot before returning, so the next line of a test sees
        // its result. The slot is looked up by name at run time, so renaming it means changing
        // this string as well.
        QMetaObject::invokeMethod(&model, "updateTaskListInfo", Qt::DirectConnection);
    }
    static Ids RowIds(const TaskListModel& model)
    {
        Ids ids;
        for (int i = 0; i < model.rowCount(); ++i)
            ids.push_back(model.data(model.index(i), TaskListModel::taskId).toULongLong());
        return ids;
    }
    // An id without a row gives an invalid QVariant, which reads as 0 or false. A wait for a
    // nonzero value therefore also waits for the row to be there.
    static QVariant Role(const TaskListModel& model, qmx::core::TaskId id, int role)
    {
        for (int i = 0; i < model.rowCount(); ++i)
            if (model.data(model.index(i), TaskListModel::taskId).toULongLong() == id)
                return model.data(model.index(i), role);
        return {};
    }
    // Waits until the handlers have queued `count` changes.
    static bool WaitForPending(TaskListModel& model, int count)
    {
        return WaitUntil([&] { return model.PendingChangeCount() >= count; });
    }

    // Seconds, standing still until a test adds to them, so a reload that depends on elapsed time
    // happens only where a test asks for it.
    std::atomic<std::time_t> m_now{1'800'000'000};
    // The order of these members matters: m_core points into m_service and m_app is built on it,
    // so the service must be made first and destroyed last.
    StandInService m_service;
    product_service::ServiceCore* m_core = &m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(TaskListModelTest, RefreshPutsTemporaryTasksFirstAndLeavesOutThreeAndNineteen)
{
    WithModel(true, [&](TaskListModel& model) {
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4}));
        Tick(model);   // the first tick reloads once more
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4}));
        // Changing the mode replaces the rows at once, without a tick.
        model.setScanTasksMode(false);
        EXPECT_EQ(RowIds(model), (Ids{6}));
        EXPECT_FALSE(model.data(model.index(0), 256).isValid());
        EXPECT_FALSE(model.data(model.index(5), TaskListModel::taskId).isValid());
    });
}

TEST_F(TaskListModelTest, SettingTheModeAgainReloadsAndAnnouncesIt)
{
    WithModel(true, [&](TaskListModel& model) {
        // WithModel has already set the mode once before the spies exist, so the two counts cover
        // only the two calls below, both with an unchanged value.
        QSignalSpy announced(&model, &TaskListModel::scanTasksModeChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setScanTasksMode(true);
        model.setScanTasksMode(true);
        EXPECT_EQ(announced.count(), 2);
        EXPECT_EQ(reset.count(), 2);
        // The old timer must be gone at once: one merely given to deleteLater would still be a
        // child here and make the count 2.
        EXPECT_EQ(model.findChildren<QTimer*>().size(), 1) << "the old timer is replaced";
    });
}

TEST_F(TaskListModelTest, RoleOutsideTheTableIsTracedAndAnswersNothing)
{
    WithModel(true, [&](TaskListModel& model) {
        EXPECT_FALSE(model.data(model.index(0), 256).isValid());
    });
    bool traced = false;
    // "map::at" is the text of the exception that libstdc++ throws from std::map::at, so the trace
    // is expected to carry the exception's own message after the name of the method.
    for (const auto& text : m_app.Tracer().Texts())
        traced = traced || (text.rfind("GetInfoByRole", 0) == 0 && text.find("map::at") != std::string::npos);
    EXPECT_TRUE(traced);
}

TEST_F(TaskListModelTest, CommandsOfUnlistedIdsStillReachTheService)
{
    // The first stored task is 2, the first one the constructor puts in. Hiding it gives startTask
    // an id that the service does not show.
    m_core->tasks().Update([](product_service::TasksState& s) { s.tasks[0].visible = false; });
    m_core->tasks().PutTask(Task(40, u"OAS"));
    WithModel(true, [&](TaskListModel& model) {
        model.startTask(40);
        // Task 40 was stored last, so back() is its entry. The check follows without a wait, so
        // the start must have reached the store when startTask returns.
        EXPECT_EQ(m_core->tasks().VisibleTasks().back().state, 0u) << "the start family sends any id";
        model.stopTask(40);
        model.startTask(2);   // not visible: traced, nothing else
        model.rollbackUpdate();
    });
}

TEST_F(TaskListModelTest, CreatedTasksGoInOrderAndAListedOneKeepsOneRow)
{
    WithModel(true, [&](TaskListModel& model) {
        // This uses up the first tick, which reloads the list and would otherwise list the new
        // tasks itself, leaving the queued events untested.
        Tick(model);
        m_core->tasks().PutTask(Task(110, u"ODS", true));
        m_core->tasks().PutTask(Task(5, u"ODS"));
        m_core->tasks().PutTask(Task(103, u"ODS", true));
        // The events come in mixed order and 2 has a row already. It is queued like the rest,
        // hence four pending changes, but must not get a second row.
        for (qmx::core::TaskId id : {110u, 5u, 103u, 2u})
            m_core->PushEvent(TaskEvent(4, id, u"ODS"));
        ASSERT_TRUE(WaitForPending(model, 4));
        Tick(model);
        // One tick applies all four changes. Temporary tasks run from the highest id down, so 103
        // lands between 105 and 101, and the others run upwards, so 5 follows 4.
        EXPECT_EQ(RowIds(model), (Ids{110, 105, 103, 101, 2, 4, 5}));
    });
}

TEST_F(TaskListModelTest, EventsOfTheOtherModeAreIgnoredAndOnesWithoutATypeCountForEither)
{
    m_core->tasks().PutTask(Task(7, u"ODS"));
    m_core->tasks().PutTask(Task(8, u"Update"));
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        m_core->PushEvent(TaskEvent(4, 8, u"Update"));
        m_core->PushEvent(TaskEvent(42, 2, u"Update"));
        // Pushed after the two events of the other mode and without a type. Had the event for 8
        // been accepted, its row would show up in the comparison below.
        m_core->PushEvent(TaskEvent(4, 7, nullptr));
        ASSERT_TRUE(WaitForPending(model, 1));
        Tick(model);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4, 7}));
    });
    // The store outlives the first model, so this one loads 6 and 8 by itself. Task 7 is of type
    // ODS and gets in only because its event names no type.
    WithModel(false, [&](TaskListModel& model) {
        Tick(model);
        m_core->PushEvent(TaskEvent(4, 7, nullptr));
        ASSERT_TRUE(WaitForPending(model, 1));
        Tick(model);
        EXPECT_EQ(RowIds(model), (Ids{6, 7, 8}));
    });
}

TEST_F(TaskListModelTest, TaskIdAsThirtyTwoBitValueIsRead)
{
    m_core->tasks().PutTask(Task(9, u"ODS"));
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        qmx::Event event = MakeEvent(4);
        AddField(event, 8, uvo::types::variant_t(std::uint32_t{9}));
        AddField(event, 12, uvo::types::variant_t(string16_t(u"ODS")));
        m_core->PushEvent(event);
        ASSERT_TRUE(WaitForPending(model, 1));
        Tick(model);
        EXPECT_EQ(RowIds(model).back(), 9u);
    });
}

TEST_F(TaskListModelTest, ThreeStateChangesShowOnThreeTicks)
{
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        int pending = 0;
        for (std::uint32_t state : {0u, 1u, 5u}) {
            // Waiting after each change makes sure that all three are queued separately before the
            // first tick.
            m_core->tasks().SetState(2, state);
            ASSERT_TRUE(WaitForPending(model, ++pending));
        }
        std::vector<int> shown;
        for (int i = 0; i < 3; ++i) {
            Tick(model);
            shown.push_back(Role(model, 2, TaskListModel::currentState).toInt());
        }
        // A tick applies only one state change of a task, so the short-lived states 0 and 1 are
        // shown too instead of the row jumping straight to 5.
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 5}));
        EXPECT_EQ(Role(model, 2, TaskListModel::progressValue).toInt(), 100) << "Stopping";
        m_core->tasks().SetState(2, 6);
        ASSERT_TRUE(WaitForPending(model, 1));
        Tick(model);
        EXPECT_EQ(Role(model, 2, TaskListModel::progressValue).toInt(), 100) << "Stopped";
        EXPECT_TRUE(Role(model, 2, TaskListModel::showFullInfo).toBool());
    });
}

TEST_F(TaskListModelTest, ProgressChangesOnlyItsRowAndIsHeldToHundred)
{
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // No row has the id 77. Its event goes first, so by the time 2 shows 55 a wrong signal for
        // 77 would have raised the count above 1.
        for (auto [id, percent] : {std::pair<qmx::core::TaskId, std::uint32_t>{77, 30}, {2, 55}}) {
            qmx::Event event = TaskEvent(47, id, u"ODS");
            AddField(event, 34, uvo::types::variant_t(percent));
            m_core->PushEvent(event);
        }
        ASSERT_TRUE(WaitUntil([&] { return Role(model, 2, TaskListModel::progressValue).toInt() == 55; }));
        ASSERT_EQ(changed.count(), 1);
        // Argument 2 of dataChanged is the list of roles. The vectors are compared in order, so
        // reordering the roles in the model breaks this check.
        EXPECT_EQ(changed[0][2].value<QVector<int>>(),
                  (QVector<int>{TaskListModel::progressValue, TaskListModel::summary, TaskListModel::resultInfo,
                                TaskListModel::resultIsError}));
        qmx::Event over = TaskEvent(47, 4, u"ODS");
        AddField(over, 34, uvo::types::variant_t(std::uint32_t{300}));
        m_core->PushEvent(over);
        // Waits for any nonzero value rather than for 100, so a percentage passed on as 300 fails
        // the comparison below instead of running into the time limit.
        ASSERT_TRUE(WaitUntil([&] { return Role(model, 4, TaskListModel::progressValue).toInt() != 0; }));
        EXPECT_EQ(Role(model, 4, TaskListModel::progressValue).toInt(), 100);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4}));
    });
}

TEST_F(TaskListModelTest, DeletionReloadsACustomScanAndRemovesOtherTasks)
{
    const auto custom = Task(105, u"ODS", true);
    // Only 105 gets statistics. After both deletions they are enough to keep its row, while 4,
    // which has none, disappears.
    m_core->tasks().PutStatistic(StatisticOf(custom, 1));
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        ASSERT_EQ(m_core->tasks().Delete(custom.info.taskName), 0);
        ASSERT_EQ(m_core->tasks().Delete(string16_t(u"Task_4")), 0);
        ASSERT_TRUE(WaitForPending(model, 2));
        Tick(model);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2}));
        EXPECT_EQ(Role(model, 105, TaskListModel::resultIsError).toBool(), true) << "its statistics stay";
        EXPECT_FALSE(Role(model, 105, TaskListModel::cannotBeDeleted).toBool());
    });
}

TEST_F(TaskListModelTest, DeleteTaskRemovesStatisticsOnlyEntriesAtOnce)
{
    // Task 120 is never put into the store. Its row comes from the statistics alone and sorts
    // first as the highest temporary id.
    m_core->tasks().PutStatistic(StatisticOf(Task(120, u"ODS", true)));
    WithModel(true, [&](TaskListModel& model) {
        EXPECT_EQ(RowIds(model), (Ids{120, 105, 101, 2, 4}));
        model.deleteTask(120);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4}));
        // Task 101 does exist in the service, so deleteTask leaves its row alone, and no tick
        // follows here that could apply the deletion event.
        model.deleteTask(101);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4})) << "the service's event removes it";
        model.deleteTask(999);
    });
    qmx::OxsStatistic left;
    EXPECT_NE(m_core->tasks().Statistic(string16_t(u"Task_120"), left), 0);
}

TEST_F(TaskListModelTest, RollbackFlagIsEmittedOnlyWhenItChanges)
{
    WithModel(false, [&](TaskListModel& model) {
        QSignalSpy spy(&model, &TaskListModel::isRollbackAvailableChanged);
        // The first query answers false, which is also the model's starting value, so there is
        // nothing to announce.
        Tick(model);
        EXPECT_EQ(spy.count(), 0);
        m_core->appInfo().Update([](qmx::AppInfo& info) { info.rollbackAvailable = true; });
        // Each step of 61 seconds passes the sixty-second interval, so that the next tick asks the
        // service again.
        m_now += 61;
        Tick(model);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_TRUE(model.isRollbackAvailable());
        m_now += 61;
        Tick(model);
        EXPECT_EQ(spy.count(), 1);
        m_core->FailNextCall("GetAppInfo", static_cast<result_t>(0x8000006Au));
        m_now += 61;
        Tick(model);
        EXPECT_TRUE(model.isRollbackAvailable()) << "a failed query keeps the last value";
    });
}

TEST_F(TaskListModelTest, ListIsReloadedWholeOnlyAfterSixtySeconds)
{
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        m_core->tasks().PutTask(Task(9, u"ODS"));
        m_now += 30;
        Tick(model);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4}));
        // 30 + 31 = 61 seconds since the reload of the first tick. No event was pushed for 9, so
        // only a full reload can bring it in.
        m_now += 31;
        Tick(model);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4, 9}));
    });
}

TEST_F(TaskListModelTest, ModeLoadsAtOnceAndAgainOnTheFirstTick)
{
    m_app.InEventLoop([&] {
        // The real clock and the real timer.
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The first load happens inside this call. Task 9 is stored afterwards without an event,
        // so the fifth row can come only from a reload started by the model's own timer.
        model.setScanTasksMode(true);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4}));
        m_core->tasks().PutTask(Task(9, u"ODS"));
        EXPECT_TRUE(WaitUntil([&] { return model.rowCount() == 5; }, std::chrono::seconds(20)));
    });
}

TEST_F(TaskListModelTest, ReloadDropsChangesQueuedBeforeIt)
{
    WithModel(true, [&](TaskListModel& model) {
        Tick(model);
        m_core->tasks().PutTask(Task(9, u"ODS"));
        m_core->PushEvent(TaskEvent(4, 9, u"ODS"));
        ASSERT_TRUE(WaitForPending(model, 1));
        // The next tick reloads, and that already lists 9. If the queued creation survived the
        // reload, the second tick would apply it to a row that exists.
        m_now += 61;
        Tick(model);
        Tick(model);
        EXPECT_EQ(RowIds(model), (Ids{105, 101, 2, 4, 9}));
    });
}

TEST_F(TaskListModelTest, DestroyingAScanModelDeletesStatisticsOfGoneCustomScans)
{
    // 120 has statistics but no task, 2 has both. Only the first may be cleaned up when a scan
    // model goes.
    m_core->tasks().PutStatistic(StatisticOf(Task(120, u"ODS", true)));
    m_core->tasks().PutStatistic(StatisticOf(Task(2, u"ODS")));
    WithModel(false, [](TaskListModel&) {});
    qmx::OxsStatistic left;
    EXPECT_EQ(m_core->tasks().Statistic(string16_t(u"Task_120"), left), 0) << "an update model deletes nothing";
    WithModel(true, [](TaskListModel&) {});
    EXPECT_NE(m_core->tasks().Statistic(string16_t(u"Task_120"), left), 0);
    EXPECT_EQ(m_core->tasks().Statistic(string16_t(u"Task_2"), left), 0);
}

// The failed checks of the rollback query and of the clean-up at destruction trace the
// messages their Part gives them.
TEST_F(TaskListModelTest, FailedChecksTraceTheirMessages)
{
    const auto traced = [&](const std::string& context, const std::string& message) {
        for (const auto& text : m_app.Tracer().Texts())
            if (text.rfind(context, 0) == 0 && text.find(message) != std::string::npos)
                return true;
        return false;
    };
    m_core->tasks().PutStatistic(StatisticOf(Task(120, u"ODS", true)));
    WithModel(true, [&](TaskListModel& model) {
        m_core->FailNextCall("GetAppInfo", static_cast<result_t>(0x8000006Au));
        m_now += 61;
        Tick(model);
        // Armed as the last step of the body, so that it hits the deletion made by the destructor,
        // which runs as soon as the body returns.
        m_core->FailNextCall("DeleteStatistic", static_cast<result_t>(0x8000006Au));
    });
    EXPECT_TRUE(traced("UpdateRollbackInfo", "Cannot get application info: 0x8000006a"));
    EXPECT_TRUE(traced("~TaskListModel", "Cannot delete task statistics of task Task_120 (120): 0x8000006a"));
    qmx::OxsStatistic left;
    EXPECT_EQ(m_core->tasks().Statistic(string16_t(u"Task_120"), left), 0) << "the failed deletion keeps it";
}

TEST_F(TaskListModelTest, FailedFirstLoadStillStartsTheTimer)
{
    // The failure is armed before the model exists and meets the load that setting the mode makes,
    // so the body starts with an empty list.
    WithModel(
        true,
        [&](TaskListModel& model) {
            EXPECT_EQ(model.rowCount(), 0);
            ASSERT_TRUE(WaitUntil([&] { return model.rowCount() == 4; }, std::chrono::seconds(20)))
                << "the timer's first tick reloads";
        },
        [&] { m_core->FailNextCall("GetTaskList", static_cast<result_t>(0x8000006Au)); });
}

TEST_F(TaskListModelTest, ConcurrentRunsAndTicksKeepTheRowsWhole)
{
    m_core->tasks().SetRunStep(std::chrono::milliseconds(2));
    WithModel(true, [&](TaskListModel& model) {
        for (int round = 0; round < 5; ++round) {
            m_core->tasks().Start(string16_t(u"2"));
            m_core->tasks().Start(string16_t(u"4"));
            m_core->tasks().StartCustomScan({u"/tmp"}, true, 0);
            for (int i = 0; i < 20; ++i) {
                Tick(model);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                // The clock jumps 61 seconds at i = 0, 7 and 14 and moves by 1 otherwise, so full
                // reloads alternate with ticks that apply queued changes while the tasks are
                // running.
                m_now += (i % 7 == 0) ? 61 : 1;
            }
        }
        // Ticks belong inside the wait, because queued states of one task are shown one per tick
        // and 6 may be several ticks away.
        ASSERT_TRUE(WaitUntil([&] {
            Tick(model);
            m_now += 1;
            return Role(model, 2, TaskListModel::currentState).toInt() == 6 &&
                   Role(model, 4, TaskListModel::currentState).toInt() == 6;
        }));
        const Ids ids = RowIds(model);
        EXPECT_EQ(std::set<qmx::core::TaskId>(ids.begin(), ids.end()).size(), ids.size()) << "one row per task";
    });
}

} // namespace
