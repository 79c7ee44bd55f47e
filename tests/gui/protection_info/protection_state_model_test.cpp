// The protection issues model against the stand-in service, under QAbstractItemModelTester,
// with the English translation installed so that the rows read as the page shows them.

#include <gui/protection_info/protection_state_model.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <make_event.h>
#include <stand_in_service.h>
#include <status_fixtures.h>
#include <wait.h>

#include <qt_test_app.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::ProtectionStateModel;
using uvo::types::string16_t;

// Checks which issue rows the model gives for a state of the service, and when it reads that state
// again. A case changes the core, then makes the model or drives it by Tick or Refresh, and
// compares the rows as a view would read them through the roles. Time is a clock the cases move by
// hand, so a refresh by age happens only when asked for, while events mark the model for its next
// tick. The later cases cover broken events, refused calls, a missing subscription, task commands
// and a stopped service.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("protection_state_model_test"));

// The model's clock counts nanoseconds, so 31 * kSecond is 31,000,000,000, just past its refresh
// limit.
constexpr std::int64_t kSecond = 1'000'000'000;

// Nothing to report: protection on, databases up to date, a full scan done, no patch.
qmx::AppInfo Healthy()
{
    // A default AppInfo would give three rows: databases not loaded, protection disabled and full
    // scan never started. Each assignment below takes one of them away, and patchState keeps its
    // default, which gives none.
    qmx::AppInfo info;
    info.components[0].enabled = true;
    info.basesInfo.state = qmx::bases_state::kUpToDate;
    info.lastMyCompScanTime = 1'700'000'000;
    return info;
}

// The parts of a row the cases compare. Rows and the expected tables fill it by position, so a
// change in the order of its fields has to be made in both. The description is left out and read
// by Description where a case needs it.
struct Row {
    int type;
    QString title;
    QString taskName;
    bool available;

    bool operator==(const Row& o) const
    {
        return type == o.type && title == o.title && taskName == o.taskName && available == o.available;
    }
};

// Lets a failed comparison print the rows as text; without it the test library would fall back to
// dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "{" << row.type << ", " << row.title.toStdString() << ", " << row.taskName.toStdString() << ", "
               << row.available << "}";
}

// The cases' own steps reach the fixture, so its members are public.
class ProtectionStateModelTest : public ::testing::Test {
public:
    ProtectionStateModelTest()
    {
        // The order matters as well as the ids: cases hide the protection task as tasks[0] and the
        // full scan as tasks[1]. Id 6 is the one SetUpdateTask changes.
        m_core.tasks().PutTask(MakeTask(1, u"File_Threat_Protection", u"OAS"));
        m_core.tasks().PutTask(MakeTask(2, u"Scan_My_Computer", u"ODS"));
        m_core.tasks().PutTask(MakeTask(6, u"Update", u"Update"));
        m_core.appInfo().Set(Healthy());
    }

    void InEventLoop(const std::function<void()>& body) { InEnglish(m_app, body); }

    // Replaces any earlier model, so it may be called again. It has to run inside InEventLoop,
    // where the session is up.
    ProtectionStateModel& Make()
    {
        // The tester watches the model, so it goes first.
        m_tester.reset();
        m_model.reset();
        // The clock is read through this on each call, so a later change of m_clock is seen by a
        // model that already exists.
        m_model = std::make_unique<ProtectionStateModel>(nullptr, [this] { return m_clock; });
        // Fatal ends the program as soon as the model breaks the rules of item models, for example
        // by signalling rows it does not insert.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *m_model;
    }

    // For a test that runs several loops: the model ends in the loop that made it, and its timer
    // does not live on while the next case resets the core.
    void Drop()
    {
        m_tester.reset();
        m_model.reset();
    }

    // Needs a model made by Make.
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const QModelIndex i = m_model->index(r);
            rows.push_back({i.data(ProtectionStateModel::actionsType).toInt(),
                            i.data(ProtectionStateModel::issueTitle).toString(),
                            i.data(ProtectionStateModel::taskName).toString(),
                            i.data(ProtectionStateModel::available).toBool()});
        }
        return rows;
    }

    // A row that does not exist gives an invalid index and so an empty string, which fails a
    // comparison instead of crashing.
    QString Description(int row) const
    {
        return m_model->index(row).data(ProtectionStateModel::issueDescription).toString();
    }

    // One timer tick of the model.
    void Tick() { ASSERT_TRUE(QMetaObject::invokeMethod(m_model.get(), "UpdateProtectionStateInfo")); }

    // Forces a read without any event. From 1000 s the clock goes to 1031 s, one nanosecond past
    // the limit of 30,999,999,999, and the single tick then finds the rows too old.
    void Refresh()
    {
        m_clock += 31 * kSecond;
        Tick();
    }

    // startTime is wall clock time in seconds, as std::time gives it, and has nothing to do with
    // m_clock.
    void SetUpdateTask(std::uint32_t state, std::int64_t startTime) { SetTaskRun(m_core, 6, state, startTime); }

    // Moves only where Refresh or a case moves it, so ticks of the model's own timer do not age
    // the rows.
    std::int64_t m_clock = 1000 * kSecond;
    // Set by a case of the table and acted on inside the loop, just before the model is made;
    // failing the call any earlier could hit another reader.
    bool failAppInfo = false;
    // m_core and m_app are bound to the service and have to follow it. Destruction runs backwards:
    // tester, model, session, service.
    StandInService m_service;
    product_service::ServiceCore& m_core = m_service.Core();
    AppSession m_app{m_service};
    std::unique_ptr<ProtectionStateModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(ProtectionStateModelTest, SnapshotsGiveTheirIssueRows)
{
    using M = ProtectionStateModel;
    // set edits a healthy AppInfo and, through the fixture, the rest of the core; rows is the full
    // expected list in order.
    struct Case {
        const char* what;
        std::function<void(qmx::AppInfo&, ProtectionStateModelTest&)> set;
        std::vector<Row> rows;
    };
    const auto now = std::time(nullptr);
    // The storage limit lies between two cases: 80 percent gives no row, 81 gives one. The flag at
    // the end of a row tells whether its action may be started, and a row can be shown with it
    // false.
    const Case cases[] = {
        {"nothing to report", [](qmx::AppInfo&, ProtectionStateModelTest&) {}, {}},
        {"storage at 80 percent", [](qmx::AppInfo&, ProtectionStateModelTest& t) { FillStorage(t.m_core, 80); }, {}},
        {"databases not loaded: nothing may start",
         [](qmx::AppInfo& i, ProtectionStateModelTest&) {
             // State 0 leaves the update startable but blocks the other two actions. With state 2,
             // as in the case of every kind at once, the same two issues are available.
             i.basesInfo.state = 0;
             i.components[0].enabled = false;
             i.lastMyCompScanTime = 0;
         },
         {{M::ActionStartUpdate, "Databases are not loaded", "Update", true},
          {M::ActionEnableComponent, "Protection is disabled", "File_Threat_Protection", false},
          {M::ActionStartScan, "Full scan was never started", "Scan_My_Computer", false}}},
        {"databases out of date", [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.basesInfo.state = 2; },
         {{M::ActionStartUpdate, "Databases are out of date", "Update", true}}},
        {"databases totally out of date while the update starts",
         [&](qmx::AppInfo& i, ProtectionStateModelTest& t) {
             // A task that is still starting already counts as running, so the row offers to stop
             // it. The title depends on the databases only.
             i.basesInfo.state = 3;
             t.SetUpdateTask(kTaskStarting, now - 120);
         },
         {{M::ActionStopUpdate, "Databases are totally out of date", "Update", true}}},
        {"protection off, may be started",
         [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.components[0].enabled = false; },
         {{M::ActionEnableComponent, "Protection is disabled", "File_Threat_Protection", true}}},
        {"protection off, its task not visible",
         [](qmx::AppInfo& i, ProtectionStateModelTest& t) {
             // A hidden protection task keeps its row and only loses the action. A hidden scan
             // task, further down, takes its row away altogether.
             i.components[0].enabled = false;
             t.m_core.tasks().Update([](product_service::TasksState& s) { s.tasks[0].visible = false; });
         },
         {{M::ActionEnableComponent, "Protection is disabled", "File_Threat_Protection", false}}},
        {"full scan never run, users may not manage tasks but no policy",
         [](qmx::AppInfo& i, ProtectionStateModelTest& t) {
             // Withdrawn rights alone change nothing: the loop has switched the policy off, and
             // the row stays available.
             i.lastMyCompScanTime = 0;
             t.m_core.policy().SetTaskManagementRights(false, true);
         },
         {{M::ActionStartScan, "Full scan was never started", "Scan_My_Computer", true}}},
        {"full scan never run, users may not manage tasks under a policy",
         [](qmx::AppInfo& i, ProtectionStateModelTest& t) {
             // The same withdrawn rights count once a policy is on, and they block the update as
             // well as the scan.
             i.lastMyCompScanTime = 0;
             i.basesInfo.state = 2;
             t.m_core.policy().SetTaskManagementRights(false, true);
             t.m_core.policy().SetPolicy(true, 1);
         },
         {{M::ActionStartUpdate, "Databases are out of date", "Update", false},
          {M::ActionStartScan, "Full scan was never started", "Scan_My_Computer", false}}},
        {"full scan never run but not visible",
         [](qmx::AppInfo& i, ProtectionStateModelTest& t) {
             i.lastMyCompScanTime = 0;
             t.m_core.tasks().Update([](product_service::TasksState& s) { s.tasks[1].visible = false; });
         },
         {}},
        {"storage almost full", [](qmx::AppInfo&, ProtectionStateModelTest& t) { FillStorage(t.m_core, 81); },
         {{M::ActionStorageLink, "Storage size limit almost reached", "", true}}},
        {"patch ready", [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.patchState = 2; },
         {{M::ActionNone, "Patch is ready to install", "", true}}},
        {"system restart (3)", [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.patchState = 3; },
         {{M::ActionNone, "Restart is required", "", true}}},
        {"system restart (4)", [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.patchState = 4; },
         {{M::ActionNone, "Restart is required", "", true}}},
        {"application restart", [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.patchState = 5; },
         {{M::ActionNone, "Application restart is required", "", true}}},
        {"other patch states", [](qmx::AppInfo& i, ProtectionStateModelTest&) { i.patchState = 1; }, {}},
        {"every kind at once, in the order of their types",
         [](qmx::AppInfo& i, ProtectionStateModelTest& t) {
             // Storage at 150 percent, beyond its limit, gives the same row as 81.
             i.basesInfo.state = 2;
             i.components[0].enabled = false;
             i.lastMyCompScanTime = 0;
             i.patchState = 5;
             FillStorage(t.m_core, 150);
         },
         {{M::ActionStartUpdate, "Databases are out of date", "Update", true},
          {M::ActionEnableComponent, "Protection is disabled", "File_Threat_Protection", true},
          {M::ActionStartScan, "Full scan was never started", "Scan_My_Computer", true},
          {M::ActionStorageLink, "Storage size limit almost reached", "", true},
          {M::ActionNone, "Application restart is required", "", true}}},
        {"the application information unreadable reads as its defaults",
         [](qmx::AppInfo&, ProtectionStateModelTest& t) { t.failAppInfo = true; },
         {{M::ActionStartUpdate, "Databases are not loaded", "Update", true},
          {M::ActionEnableComponent, "Protection is disabled", "File_Threat_Protection", false},
          {M::ActionStartScan, "Full scan was never started", "Scan_My_Computer", false}}},
    };
    // The core lives through all the cases, so each starts by undoing what an earlier one may have
    // set: policy, rights, storage, hidden tasks and the update's run. A new case that touches
    // anything else needs its reset here too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qmx::AppInfo info = Healthy();
        m_core.policy().SetPolicy(false, 0);
        m_core.policy().SetTaskManagementRights(true, true);
        m_core.backup().Update([](product_service::BackupState& s) { s = {}; });
        m_core.tasks().Update([](product_service::TasksState& s) {
            for (auto& task : s.tasks)
                task.visible = true;
        });
        SetUpdateTask(kTaskStopped, 0);
        failAppInfo = false;
        // Has to come before the Set below, because it edits the local copy that is then handed to
        // the core.
        c.set(info, *this);
        m_core.appInfo().Set(info);
        InEventLoop([&] {
            // Only the model's own reading may fail.
            if (failAppInfo)
                m_core.FailNextCall("GetAppInfo", 0x8000006A);
            // The rows are compared with no tick in between: the model reads the service while it
            // is being made, so the core must be complete by now.
            Make();
            EXPECT_EQ(Rows(), c.rows);
            Drop();
        });
    }
}

TEST_F(ProtectionStateModelTest, UpdateStartAndStopSwapTheirRows)
{
    qmx::AppInfo info = Healthy();
    info.basesInfo.state = 2;
    m_core.appInfo().Set(info);
    // 300 seconds back, which the description gives as 5 minutes.
    SetUpdateTask(kTaskStarted, std::time(nullptr) - 300);
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        ASSERT_EQ(Rows(), (std::vector<Row>{{ProtectionStateModel::ActionStopUpdate, "Databases are out of date",
                                             "Update", true}}));
        EXPECT_EQ(Description(0), "Running, started 5 minutes ago");

        // Attached after Make, so the rows of the first read are not counted.
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        SetUpdateTask(kTaskStopped, 0);
        Refresh();
        ASSERT_EQ(Rows(), (std::vector<Row>{{ProtectionStateModel::ActionStartUpdate, "Databases are out of date",
                                             "Update", true}}));
        EXPECT_EQ(Description(0), "Anti-virus databases have not been updated for a long time. Run the databases "
                                  "update task.");
        // Stop and start are different row types, so the change is one row in and one out, not a
        // change of data.
        EXPECT_EQ(inserted.count(), 1);
        EXPECT_EQ(removed.count(), 1);

        // The way back, from start to stop. The row count shows that the old row went and did not
        // stay beside the new one.
        SetUpdateTask(kTaskStarted, std::time(nullptr));
        Refresh();
        EXPECT_EQ(Rows()[0].type, ProtectionStateModel::ActionStopUpdate);
        EXPECT_EQ(m.rowCount(), 1);
    });
}

TEST_F(ProtectionStateModelTest, OneRowChangesItsTextsInPlace)
{
    qmx::AppInfo info = Healthy();
    info.patchState = 2;
    m_core.appInfo().Set(info);
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        // A read that finds the same state must stay silent, or views would redraw at each
        // refresh.
        Refresh();
        EXPECT_EQ(changed.count(), 0) << "the same texts are no change";
        // Patch states 2 and 5 both give a row of type ActionNone, so the row stays in place and
        // only its texts are replaced.
        info.patchState = 5;
        m_core.appInfo().Set(info);
        Refresh();
        EXPECT_EQ(inserted.count(), 0);
        // Fatal on a mismatch, since the first signal is indexed below; its first argument is the
        // top left index.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
        EXPECT_EQ(Rows()[0].title, "Application restart is required");
    });
}

// The rows are read again after 31 s (more than 30,999,999,999 ns) or once an event said
// that something changed.
TEST_F(ProtectionStateModelTest, RefreshesWhenMarkedOrAfterThirtyOneSeconds)
{
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        ASSERT_EQ(m.rowCount(), 0);
        qmx::AppInfo info = Healthy();
        info.patchState = 2;
        m_core.appInfo().Set(info);

        // The age is now exactly the limit, which is not yet more than the limit, so the tick
        // reads nothing although the patch is there. One nanosecond more tips it.
        m_clock += 30'999'999'999;
        Tick();
        EXPECT_EQ(m.rowCount(), 0);
        m_clock += 1;
        Tick();
        EXPECT_EQ(m.rowCount(), 1);

        struct Case {
            const char* what;
            qmx::Event event;
            bool marks;
        };
        // The task's name is the only field added, and it alone decides whether the event concerns
        // the model.
        const auto taskEvent = [](const char16_t* name) {
            qmx::Event event = MakeEvent(qmx::types::EventName::TaskStateChanged);
            AddField(event, qmx::types::AdditionalName::TaskName, uvo::types::variant_t(string16_t(name)));
            return event;
        };
        // Names are compared exactly: "Update" marks the model, "update" does not. An event that
        // leaves it unmarked is still accepted with 0.
        const Case cases[] = {
            {"the update's state", taskEvent(u"Update"), true},
            {"the protection's state", taskEvent(u"File_Threat_Protection"), true},
            {"the full scan's state", taskEvent(u"Scan_My_Computer"), true},
            {"another task's state", taskEvent(u"Weekly_Documents_Scan"), false},
            {"a name differing in case", taskEvent(u"update"), false},
            {"an object saved to the storage", MakeEvent(qmx::types::EventName::ObjectSavedToBackup), true},
            {"databases applied", MakeEvent(qmx::types::EventName::BasesApplied), true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Switches between a state with one row (2) and one with none (0), so a fresh read is
            // bound to change the row count. The first case goes from 1 row to 0.
            info.patchState = info.patchState == 2 ? 0 : 2;
            m_core.appInfo().Set(info);
            const int before = m.rowCount();
            EXPECT_EQ(m.OnEvent(c.event), 0);
            // The clock has not moved since the last read, so only a mark left by the event can
            // make this tick read.
            Tick();
            EXPECT_EQ(m.rowCount() != before, c.marks);
            // Back in step with the service for the next case.
            Refresh();
        }

        // Through the service's delivery: an event of a handled type is seen within a tick.
        info.patchState = info.patchState == 2 ? 0 : 2;
        m_core.appInfo().Set(info);
        const int before = m.rowCount();
        // No OnEvent and no Tick here: the subscription has to bring the event and the model's own
        // timer has to act on it. The clock stands still, so age cannot be the cause.
        m_core.PushEvent(MakeEvent(qmx::types::EventName::PatchDownloaded));
        EXPECT_TRUE(WaitUntil([&] { return m.rowCount() != before; }));
    });
}

TEST_F(ProtectionStateModelTest, BrokenEventsAreRefused)
{
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        // An event of a handled type without its TaskName is an error, while a type with no
        // handler gives 1, which is not a failure code.
        EXPECT_EQ(m.OnEvent(MakeEvent(qmx::types::EventName::TaskStateChanged)), static_cast<result_t>(0x8000004Cu));
        EXPECT_EQ(m.OnEvent(MakeEvent(42)), 1) << "a type without a handler";
        bool traced = false;
        bool named = false;
        // Searches everything the session traced, so the position of the two messages among the
        // others does not matter.
        for (const auto& text : m_app.Tracer().Texts()) {
            traced = traced || text.find("there is no field TaskName") != std::string::npos;
            // The event type by its name, as the handler's entry trace gives it.
            named = named ||
                    text == "result_t qmx::gui::ProtectionStateModel::OnEvent(const qmx::Event&)TaskStateChanged";
        }
        EXPECT_TRUE(traced);
        EXPECT_TRUE(named);
    });
}

TEST_F(ProtectionStateModelTest, RowsAnswerTheirRolesOnly)
{
    qmx::AppInfo info = Healthy();
    info.patchState = 3;
    m_core.appInfo().Set(info);
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        ASSERT_EQ(m.rowCount(), 1);
        // issueId is declared as a role, yet the model has no value for it.
        EXPECT_FALSE(m.index(0).data(ProtectionStateModel::issueId).isValid());
        // Row 1 does not exist, so the index is invalid. It goes to m.data directly because an
        // invalid index has no model to ask, and its own data() would never reach the code under
        // test.
        EXPECT_FALSE(m.data(m.index(0).sibling(1, 0), ProtectionStateModel::issueTitle).isValid());
        EXPECT_FALSE(m.index(0).data(Qt::DisplayRole).isValid());
    });
}

// Without a subscription the rows still follow the service, by the 31-second rule.
TEST_F(ProtectionStateModelTest, WithoutSubscriptionTheTimerStillRuns)
{
    InEventLoop([&] {
        // The program's own pages may have subscribed already.
        const std::size_t subscribers = m_core.SubscriberCount();
        // Armed right before Make, so that the model's own Subscribe is the one refused; the
        // unchanged count below confirms it.
        m_core.FailNextCall("Subscribe", 0x8000006A);
        ProtectionStateModel& m = Make();
        EXPECT_EQ(m_core.SubscriberCount(), subscribers);
        // The timer is a child object of the model, which is how it can be found without an
        // accessor.
        const auto* timer = m.findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        qmx::AppInfo info = Healthy();
        info.patchState = 2;
        m_core.appInfo().Set(info);
        // Only the clock is moved. The tick has to come from the real timer, so Tick is not
        // called.
        m_clock += 31 * kSecond;
        EXPECT_TRUE(WaitUntil([&] { return m.rowCount() == 1; }));
    });
}

TEST_F(ProtectionStateModelTest, AFailedRefreshIsTriedAgain)
{
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        qmx::AppInfo info = Healthy();
        info.components[0].enabled = false;
        m_core.appInfo().Set(info);
        // The lookup of task 1 fails (after the update task's): the refresh ends, the next
        // tick tries again.
        m_core.FailNextCall("GetTaskList", 0x8000006A);
        // Each arming fails one call. The first is spent on the update task's lookup, which does
        // not end the refresh by itself, so a second is needed to reach task 1.
        m_core.FailNextCall("GetTaskList", 0x8000006A);
        Refresh();
        EXPECT_EQ(m.rowCount(), 0);
        // The clock is not moved again: the row appears only because the failed refresh did not
        // count as done. Had it counted, this tick would find the rows fresh and read nothing.
        Tick();
        EXPECT_EQ(m.rowCount(), 1);
    });
}

TEST_F(ProtectionStateModelTest, TaskCommandsReachTheService)
{
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        m.startTask(QStringLiteral("Scan_My_Computer"));
        // Waits for any state but stopped, since the task may be caught while starting or when
        // already running. If task 2 is not in the list, the wait goes on until it times out.
        EXPECT_TRUE(WaitUntil([&] {
            for (const auto& task : m_core.tasks().VisibleTasks())
                if (task.taskId == 2)
                    return task.state != kTaskStopped;
            return false;
        }));
        // The command takes a name, and one that matches no task is only traced; the caller gets
        // no error.
        m.stopTask(QStringLiteral("No_Such_Task"));
        bool traced = false;
        for (const auto& text : m_app.Tracer().Texts())
            traced = traced || text.rfind("cannot stop task: ", 0) == 0;
        EXPECT_TRUE(traced);
    });
}

TEST_F(ProtectionStateModelTest, NoConnectionLeavesTheRowsAndKeepsTrying)
{
    qmx::AppInfo info = Healthy();
    info.patchState = 2;
    m_core.appInfo().Set(info);
    InEventLoop([&] {
        ProtectionStateModel& m = Make();
        ASSERT_EQ(m.rowCount(), 1);
        // Stopped after the first read, so there is a row to lose.
        m_service.Stop();
        Refresh();
        // Without a connection the old row stays. This differs from a refused GetAppInfo, which
        // reads as defaults and would show three rows here.
        EXPECT_EQ(m.rowCount(), 1);
    });
}

} // namespace
