// The status panel model against the stand-in service, reached the way the program reaches
// it: the application object's product connection during its event loop, with the English
// translation installed so that the texts read as the panel shows them.

#include <gui/app_info/app_info_model.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <make_event.h>
#include <stand_in_service.h>
#include <status_fixtures.h>
#include <wait.h>

#include <qt_test_app.h>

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
using qmx::gui::AppInfoModel;
using uvo::types::string16_t;

// GoogleTest takes ownership of the environment passed to it, so nothing here deletes it. The
// variable exists only so that the registration runs during static initialization, before the
// tests start.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("app_info_model_test"));

// The distance between the two epochs in 100-nanosecond ticks: 11'644'473'600 seconds times
// 10'000'000.
constexpr std::int64_t kTicks1601To1970 = 116'444'736'000'000'000;
constexpr std::int64_t kDay = 86'400;


// A healthy product: protection on, databases up to date and updated, a full scan done.
qmx::AppInfo Healthy(std::time_t now)
{
    // The cases start from this value and change single fields, so anything that would raise an
    // issue by itself must stay out of it.
    qmx::AppInfo info;
    info.components[0].enabled = true;
    info.basesInfo.state = qmx::bases_state::kUpToDate;
    // The update time is in 100-nanosecond ticks since 1601, while the scan time below is in plain
    // Unix seconds. For now = 1'700'000'000, one day earlier is 1'699'913'600 s, which gives
    // 16'999'136'000'000'000 ticks and, with the epoch offset, 133'443'872'000'000'000.
    info.lastUpdateTime = static_cast<std::uint64_t>((now - kDay) * 10'000'000 + kTicks1601To1970);
    info.lastMyCompScanTime = static_cast<std::uint64_t>(now - 2 * kDay);
    return info;
}

// The cases' own steps reach the fixture, so its members are public.
class AppInfoModelTest : public ::testing::Test {
public:
    // Ids 2 and 6 are the full scan and the update task that the cases hide, start and stop by
    // number, so they must not change here alone.
    AppInfoModelTest()
    {
        m_core.tasks().PutTask(MakeTask(1, u"File_Threat_Protection", u"OAS", kTaskStarted));
        m_core.tasks().PutTask(MakeTask(2, u"Scan_My_Computer", u"ODS"));
        m_core.tasks().PutTask(MakeTask(6, u"Update", u"Update"));
        PutFullScanStatistics(0);
        m_core.appInfo().Set(Healthy(m_now));
    }

    // Files a result for task 2 with the given number of threats. The cases call it again to go
    // back to zero threats, so a later call has to take the place of an earlier one.
    void PutFullScanStatistics(std::uint64_t threats)
    {
        qmx::OxsStatistic statistics;
        statistics.taskId = 2;
        statistics.taskName = string16_t(u"Scan_My_Computer");
        statistics.taskType = string16_t(u"ODS");
        statistics.timestamp = 0;
        statistics.counters.threatsFound = threats;
        m_core.tasks().PutStatistic(statistics);
    }

    void InEventLoop(const std::function<void()>& body) { InEnglish(m_app, body); }

    std::unique_ptr<AppInfoModel> MakeModel()
    {
        // The clock is a lambda that reads m_now at each call, so a test moves the model's time by
        // changing the field and never has to sleep. It captures the fixture, which therefore must
        // outlive the model.
        return std::make_unique<AppInfoModel>(nullptr, [this] { return m_now; });
    }

    // The declaration order matters: m_core is a reference obtained from m_service, and m_app is
    // built on m_service. Members are destroyed in reverse, so the session goes before the service
    // it uses.
    std::time_t m_now = std::time(nullptr);
    StandInService m_service;
    product_service::ServiceCore& m_core = m_service.Core();
    AppSession m_app{m_service};
};

// What the panel shows for a state of the service: its level and summary line.
TEST_F(AppInfoModelTest, ServiceStatesGiveTheirDangerLevelAndCount)
{
    // The info function edits the product data before it is handed to the service; the service
    // function then changes the service itself, such as its policy, storage or task visibility.
    struct Case {
        const char* what;
        std::function<void(qmx::AppInfo&)> info;
        std::function<void(AppInfoModelTest&)> service;
        AppInfoModel::DangerLevel level;
        QString summary;
    };
    const auto none = [](AppInfoModelTest&) {};
    // The summary's second line counts issues and is missing when there are none. A missing full
    // scan gives a recommendation but leaves the level at OK. Storage filled to 81 gives a warning
    // and 80 does not, so the limit itself still passes.
    const Case cases[] = {
        {"all well", [](qmx::AppInfo&) {}, none, AppInfoModel::OK, "Your device is protected well"},
        {"no full scan yet", [](qmx::AppInfo& i) { i.lastMyCompScanTime = 0; }, none, AppInfoModel::OK,
         "Your device is protected well\n1 recommendation"},
        {"protection off", [](qmx::AppInfo& i) { i.components[0].enabled = false; }, none, AppInfoModel::Critical,
         "Your device is in danger\n1 threat"},
        {"databases not loaded", [](qmx::AppInfo& i) { i.basesInfo.state = 0; }, none, AppInfoModel::Critical,
         "Your device is in danger\n1 threat"},
        {"databases out of date", [](qmx::AppInfo& i) { i.basesInfo.state = 2; }, none, AppInfoModel::Warning,
         "Protection reduced\n1 warning"},
        {"databases totally out of date and protection off",
         [](qmx::AppInfo& i) {
             // Both problems are critical, so they add up to two threats, unlike the mixed case
             // further down, where issues of lower levels are left out of the count.
             i.basesInfo.state = 3;
             i.components[0].enabled = false;
         },
         none, AppInfoModel::Critical, "Your device is in danger\n2 threats"},
        {"an unknown databases state is no problem", [](qmx::AppInfo& i) { i.basesInfo.state = 9; }, none,
         AppInfoModel::OK, "Your device is protected well"},
        {"storage almost full and a patch pending: the patch counts at OK",
         [](qmx::AppInfo& i) { i.patchState = 2; }, [](AppInfoModelTest& t) { FillStorage(t.m_core, 81); },
         AppInfoModel::Warning, "Protection reduced\n1 warning"},
        {"storage at 80 percent is not full", [](qmx::AppInfo&) {},
         [](AppInfoModelTest& t) { FillStorage(t.m_core, 80); }, AppInfoModel::OK, "Your device is protected well"},
        {"a warning and a critical issue: the count is of the level shown",
         [](qmx::AppInfo& i) {
             // Three issues of three levels: the databases a warning, the protection critical, the
             // missing scan a recommendation. The panel takes the highest level and counts that
             // one alone, hence one threat and not three.
             i.basesInfo.state = 2;
             i.components[0].enabled = false;
             i.lastMyCompScanTime = 0;
         },
         none, AppInfoModel::Critical, "Your device is in danger\n1 threat"},
        {"under a policy every issue is hidden",
         [](qmx::AppInfo& i) {
             // Without the policy these two settings give two threats, as the case above shows, so
             // an OK level here can come only from the policy.
             i.components[0].enabled = false;
             i.basesInfo.state = 3;
         },
         [](AppInfoModelTest& t) { t.m_core.policy().SetPolicy(true, 1); }, AppInfoModel::OK,
         "Your device is protected well"},
        {"no access to the update task: the databases do not count",
         [](qmx::AppInfo& i) {
             // State 2 gives a warning while the update task is visible, so the OK level expected
             // here shows that the task's visibility decides.
             i.basesInfo.state = 2;
             i.patchState = 3;
         },
         [](AppInfoModelTest& t) {
             // Hides task 6 and leaves the others visible, by flag and not by removal, so the
             // reset in the loop can bring it back for the next case.
             t.m_core.tasks().Update([](product_service::TasksState& s) {
                 for (auto& task : s.tasks)
                     task.visible = task.info.taskId != 6;
             });
         },
         AppInfoModel::OK, "Your device is protected well"},
        {"no access to the full scan: no recommendation", [](qmx::AppInfo& i) { i.lastMyCompScanTime = 0; },
         [](AppInfoModelTest& t) {
             // Statistics of their own would come back as a task of theirs.
             t.m_core.tasks().Update([](product_service::TasksState& s) {
                 for (auto& task : s.tasks)
                     task.visible = task.info.taskId != 2;
                 s.statistics.clear();
             });
         },
         AppInfoModel::OK, "Your device is protected well"},
    };
    // The cases share one fixture and service, so each pass first undoes what an earlier case may
    // have left behind. The resets must come before c.service, or they would wipe out the state
    // the case sets up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppInfoModelTest& t = *this;
        qmx::AppInfo info = Healthy(m_now);
        c.info(info);
        m_core.appInfo().Set(info);
        m_core.policy().SetPolicy(false, 0);
        // Emptying the backup state keeps the storage filled by one case from adding to the next:
        // the case with 80 follows the one with 81.
        m_core.backup().Update([](product_service::BackupState& s) { s = {}; });
        m_core.tasks().Update([](product_service::TasksState& s) {
            for (auto& task : s.tasks)
                task.visible = true;
        });
        // Puts the full scan's result back for whatever case follows one that cleared the
        // statistics.
        PutFullScanStatistics(0);
        c.service(t);
        InEventLoop([&] {
            // A new model for each case reads the service while it is constructed, so the
            // expectations hold without a call to UpdateAppInfo.
            const auto model = MakeModel();
            EXPECT_TRUE(model->infoIsReady());
            EXPECT_EQ(model->dangerLevel(), c.level);
            EXPECT_EQ(model->issuesInfo(), c.summary);
            // The policy case is recognised by its text, compared as a string and not by pointer.
            // Renaming that case means changing the text here as well.
            EXPECT_EQ(model->isUnderPolicy(), c.what == std::string("under a policy every issue is hidden"));
        });
    }
}

// Checks the texts for the last scan, its result, the last update and the databases, together with
// the two error flags.
TEST_F(AppInfoModelTest, ScanAndUpdateLinesFollowTheService)
{
    // One function does both kinds of change here; it gets the fixture too, because some cases
    // need its clock, its tasks or its statistics.
    struct Case {
        const char* what;
        std::function<void(qmx::AppInfo&, AppInfoModelTest&)> set;
        QString scanTime, scanResult;
        bool scanError;
        QString updateTime, databases;
        bool databasesError;
    };
    const Case cases[] = {
        {"times in their own units", [](qmx::AppInfo&, AppInfoModelTest&) {}, "Last scan: 2 days ago",
         "Nothing detected", false, "Last update: 1 day ago", "Databases are up to date", false},
        {"databases time stands for the update time",
         [](qmx::AppInfo& i, AppInfoModelTest& t) {
             i.lastUpdateTime = 0;
             // The databases time is in the same 1601 ticks as the update time, so it needs the
             // same conversion. It is set three days back, not one, so that the text shows which
             // of the two was used.
             i.basesInfo.time = static_cast<std::uint64_t>((t.m_now - 3 * kDay) * 10'000'000 + kTicks1601To1970);
         },
         "Last scan: 2 days ago", "Nothing detected", false, "Last update: 3 days ago", "Databases are up to date",
         false},
        {"no time known but databases loaded", [](qmx::AppInfo& i, AppInfoModelTest&) { i.lastUpdateTime = 0; },
         "Last scan: 2 days ago", "Nothing detected", false, "Last update: unknown", "Databases are up to date", false},
        {"never scanned, never updated",
         [](qmx::AppInfo& i, AppInfoModelTest&) {
             // With no update time the state of the databases decides the text: not loaded reads
             // as never run, while loaded ones in the case above read as unknown.
             i.lastUpdateTime = 0;
             i.lastMyCompScanTime = 0;
             i.basesInfo.state = 0;
         },
         "Never run", "Nothing detected", false, "Never run", "Databases are not loaded", true},
        {"threats in the last full scan",
         [](qmx::AppInfo&, AppInfoModelTest& t) { t.PutFullScanStatistics(2); },
         "Last scan: 2 days ago", "Threat detected", true, "Last update: 1 day ago", "Databases are up to date", false},
        {"full scan and update running",
         [](qmx::AppInfo& i, AppInfoModelTest& t) {
             // The scan time is cleared, yet the line does not say that the scan never ran: a
             // running task takes precedence over the last finished one.
             i.lastMyCompScanTime = 0;
             i.basesInfo.state = 2;
             // Start times are in Unix seconds: 600 s before m_now reads as 10 minutes, and the 2
             // * 3600 = 7200 s of the update below as 2 hours.
             SetTaskRun(t.m_core, 2, kTaskStarted, t.m_now - 600);
             t.m_core.tasks().SetState(6, kTaskStarted);
             // The start time is written after the state change, so the value the case expects is
             // the last one set.
             t.m_core.tasks().Update([&](product_service::TasksState& s) {
                 for (auto& task : s.tasks)
                     if (task.info.taskId == 6)
                         task.info.startTime = t.m_now - 2 * 3600;
             });
         },
         "Running, started 10 minutes ago", "Nothing detected", false, "Running, started 2 hours ago",
         "Databases are out of date", true},
        {"statistics unreadable leave the result as it was",
         [](qmx::AppInfo&, AppInfoModelTest& t) {
             t.m_core.tasks().Update([](product_service::TasksState& s) { s.statistics.clear(); });
         },
         "Last scan: 2 days ago", "Nothing detected", false, "Last update: 1 day ago", "Databases are up to date", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qmx::AppInfo info = Healthy(m_now);
        // Must run before c.set, because two of the cases replace or clear these statistics.
        PutFullScanStatistics(0);
        // Edits the local info as well as the service, so it has to come before the info is handed
        // over in the next line.
        c.set(info, *this);
        m_core.appInfo().Set(info);
        InEventLoop([&] {
            const auto model = MakeModel();
            EXPECT_EQ(model->infoLastScanTime(), c.scanTime);
            EXPECT_EQ(model->infoLastScanResult(), c.scanResult);
            EXPECT_EQ(model->infoScanResultIsError(), c.scanError);
            EXPECT_EQ(model->infoLastUpdateTime(), c.updateTime);
            EXPECT_EQ(model->infoDatabasesState(), c.databases);
            EXPECT_EQ(model->infoDatabasesIsError(), c.databasesError);
        });
        // Stops both tasks again; otherwise a case placed after the running one would show start
        // times in place of the last scan and update.
        m_core.tasks().SetState(2, kTaskStopped);
        m_core.tasks().SetState(6, kTaskStopped);
    }
}

TEST_F(AppInfoModelTest, TaskListsDecideWhereTheTabsLead)
{
    // The scan and update members are the expected flags; the two hide members leave a task out of
    // the service altogether, where the first test made it invisible.
    struct Case {
        const char* what;
        std::vector<product_service::StandInTask> extra;
        bool hideFullScan;
        bool hideUpdate;
        bool scan, update;
    };
    // Two temporary scans that differ in their state: the stopped one must not make the scan tab
    // available, the running one must.
    product_service::StandInTask temporaryStopped = MakeTask(100, u"Custom", u"ODS", kTaskStopped);
    temporaryStopped.info.isTemporary = true;
    product_service::StandInTask temporaryRunning = MakeTask(101, u"Custom2", u"ODS", kTaskStarted);
    temporaryRunning.info.isTemporary = true;
    const Case cases[] = {
        {"the full scan is a scan task", {}, false, false, true, true},
        {"only tasks 3, 19 and stopped custom scans",
         {MakeTask(3, u"Custom_Scan", u"ODS"), MakeTask(19, u"Scan_Removable_Drive", u"ODS"), temporaryStopped},
         true, false, false, true},
        {"a running custom scan counts", {temporaryRunning}, true, false, true, true},
        {"no update task", {}, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a service of its own, because the fixture's already holds tasks 2 and 6.
        // It is declared before the session, which is therefore destroyed first.
        StandInService service;
        for (const auto& task : c.extra)
            service.Core().tasks().PutTask(task);
        if (!c.hideFullScan)
            service.Core().tasks().PutTask(MakeTask(2, u"Scan_My_Computer", u"ODS"));
        if (!c.hideUpdate)
            service.Core().tasks().PutTask(MakeTask(6, u"Update", u"Update"));
        service.Core().appInfo().Set(Healthy(m_now));
        AppSession app(service);
        // MakeModel passes no service, so the session whose loop is running decides which one the
        // model reads; the clock still comes from the fixture. Only flags are compared, so no
        // translation is needed.
        app.InEventLoop([&] {
            const auto model = MakeModel();
            EXPECT_EQ(model->scanInfoAvailable(), c.scan);
            EXPECT_EQ(model->updateInfoAvailable(), c.update);
        });
    }
}

// Without changes the panel is read again once the last reload is more than 60 s old; a
// product event marks it for the next tick, and a burst of them gives one reload.
TEST_F(AppInfoModelTest, ReloadsWhenMarkedOrAfterAMinute)
{
    InEventLoop([&] {
        const auto model = MakeModel();
        ASSERT_EQ(model->dangerLevel(), AppInfoModel::OK);
        // The test gives the ticks itself: the model's own one-second timer, firing while the
        // test waits for the events on a loaded machine, would add a reload of its own.
        for (auto* timer : model->findChildren<QTimer*>())
            timer->stop();
        // Reloads are counted by the trace line of SetAppInfo, matched as a whole. Changing that
        // method's signature changes the text, and the counts below would then stop moving.
        const auto reloads = [&] {
            std::size_t count = 0;
            for (const auto& text : m_app.Tracer().Texts())
                if (text == "void qmx::gui::AppInfoModel::SetAppInfo()")
                    ++count;
            return count;
        };
        // The first tick reloads: the construction's reading does not count as one.
        model->UpdateAppInfo();
        // The baseline for the counts below, so it does not matter how many reloads were traced
        // before this point.
        const std::size_t afterFirst = reloads();

        qmx::AppInfo info = Healthy(m_now);
        // The service turns critical now, but the model may notice only when it reloads, so the
        // level tells along with the count whether a reload took place.
        info.components[0].enabled = false;
        m_core.appInfo().Set(info);
        m_now += 60;
        model->UpdateAppInfo();
        EXPECT_EQ(reloads(), afterFirst) << "60 s are not more than 60 s";
        EXPECT_EQ(model->dangerLevel(), AppInfoModel::OK);
        // 61 s since the last reload is past the limit, so this tick reads the info set above.
        m_now += 1;
        model->UpdateAppInfo();
        EXPECT_EQ(reloads(), afterFirst + 1);
        EXPECT_EQ(model->dangerLevel(), AppInfoModel::Critical);

        // Wait for the whole burst: a reload between two of its events would rightly mark the
        // panel again.
        const auto eventsSeen = [&] {
            // A prefix is enough here, as the traced signature goes on with the parameters; rfind
            // with position 0 tests only the start of the text.
            std::size_t count = 0;
            for (const auto& text : m_app.Tracer().Texts())
                if (text.rfind("result_t qmx::gui::AppInfoModel::OnEvent(", 0) == 0)
                    ++count;
            return count;
        };
        const std::size_t eventsBefore = eventsSeen();
        // The healthy info is in place before the first event, so whichever reload follows the
        // burst finds it.
        m_core.appInfo().Set(Healthy(m_now));
        for (std::uint64_t id = 1; id <= 5; ++id)
            m_core.PushEvent(MakeEvent(qmx::types::EventName::BasesApplied, EventId{0}));
        // At least five, not exactly five, so a further event from the service cannot make the
        // wait miss its goal.
        ASSERT_TRUE(WaitUntil([&] { return eventsSeen() >= eventsBefore + 5; }));
        // LastUpdateTime is the pending mark: it holds the clock's time when an event asks for a
        // reload and 0 when nothing is waiting.
        EXPECT_EQ(model->LastUpdateTime(), m_now);
        model->UpdateAppInfo();
        // The second tick must do nothing: the first one took the mark away and the clock has not
        // moved, so five events add one reload to the count, from afterFirst + 1 to afterFirst +
        // 2.
        model->UpdateAppInfo();
        EXPECT_EQ(reloads(), afterFirst + 2);
        EXPECT_EQ(model->dangerLevel(), AppInfoModel::OK);
        EXPECT_EQ(model->LastUpdateTime(), 0);
    });
}

TEST_F(AppInfoModelTest, CustomScanStartsBringThePageUp)
{
    // Task 100 is temporary and so counts as a custom scan, task 30 is an ordinary scan, and task
    // 77, used below, is never put into the service.
    product_service::StandInTask custom = MakeTask(100, u"Custom", u"ODS", kTaskStopped);
    custom.info.isTemporary = true;
    m_core.tasks().PutTask(custom);
    m_core.tasks().PutTask(MakeTask(30, u"Weekly", u"ODS"));
    struct Case {
        const char* what;
        std::uint64_t task;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> fields;   // name, value
        bool started;
        bool marked;
    };
    namespace n = qmx::types;
    // A start is announced on the change to starting, or to started when starting was not the
    // state before, so a scan that passes through both is announced once. The started flag is the
    // expected signal, the marked flag the expected request for a reload.
    const Case cases[] = {
        {"starting", 100, {{n::AdditionalName::TaskState, kTaskStarting}, {n::AdditionalName::PrevTaskState, 6}}, true,
         false},
        {"started after stopped", 100,
         {{n::AdditionalName::TaskState, kTaskStarted}, {n::AdditionalName::PrevTaskState, kTaskStopped}}, true, false},
        {"started after starting", 100,
         {{n::AdditionalName::TaskState, kTaskStarted}, {n::AdditionalName::PrevTaskState, kTaskStarting}}, false,
         false},
        {"stopped", 100, {{n::AdditionalName::TaskState, kTaskStopped}, {n::AdditionalName::PrevTaskState, 1}}, false,
         false},
        {"no previous state", 100, {{n::AdditionalName::TaskState, kTaskStarting}}, false, false},
        {"a task of its own is no custom scan", 30,
         {{n::AdditionalName::TaskState, kTaskStarting}, {n::AdditionalName::PrevTaskState, 6}}, false, true},
        {"a task the user may not see changes nothing", 77,
         {{n::AdditionalName::TaskState, kTaskStarting}, {n::AdditionalName::PrevTaskState, 6}}, false, false},
    };
    InEventLoop([&] {
        const auto model = MakeModel();
        QSignalSpy spy(model.get(), &AppInfoModel::customScanStarted);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            spy.clear();
            model->UpdateAppInfo();
            // Moving the clock 61 s on makes the second tick reload for certain, so each case
            // begins with no mark and a later mark can come only from its own event.
            m_now += 61;
            model->UpdateAppInfo();
            ASSERT_EQ(model->LastUpdateTime(), 0);
            qmx::Event event = MakeEvent(n::EventName::TaskStateChanged);
            AddField(event, n::AdditionalName::TaskId, uvo::types::variant_t(std::uint64_t{c.task}));
            for (const auto& field : c.fields)
                AddField(event, field.first, uvo::types::variant_t(field.second));
            // The handler is called directly, so the signal and the mark can be checked at once,
            // without waiting.
            const result_t result = model->OnEvent(event);
            EXPECT_EQ(spy.count(), c.started ? 1 : 0);
            EXPECT_EQ(model->LastUpdateTime() != 0, c.marked);
            // The single case with one field is the one without a previous state; its handler must
            // report this exact error, while all the others return 0, even for the task that is
            // not there.
            if (c.fields.size() == 1) {
                EXPECT_EQ(result, static_cast<result_t>(0x8000004Cu));
            } else {
                EXPECT_EQ(result, 0);
            }
        }

        // Through the service: the start of a custom scan reaches the model's thread.
        spy.clear();
        // The task is addressed by its id as text, not by its name. It was put in as stopped, so
        // starting it is a real change of state.
        ASSERT_GE(m_core.tasks().Start(string16_t(u"100")), 0);
        ASSERT_TRUE(WaitUntil([&] { return spy.count() == 1; }));
    });
}

TEST_F(AppInfoModelTest, EventsOutsideTheTableAndBrokenOnesAreRefused)
{
    InEventLoop([&] {
        const auto model = MakeModel();
        // An event id the model has no handler for gives a negative result.
        EXPECT_LT(model->OnEvent(MakeEvent(42)), 0);
        // The event is of a known kind but carries no task id. It is accepted with 0, yet leaves
        // no mark, so it causes no reload.
        qmx::Event withoutId = MakeEvent(qmx::types::EventName::TaskStateChanged);
        EXPECT_EQ(model->OnEvent(withoutId), 0) << "the handler traces and ends";
        EXPECT_EQ(model->LastUpdateTime(), 0);
        // A known event that needs no fields sets the mark to the current time, in contrast to the
        // one before it.
        EXPECT_EQ(model->OnEvent(MakeEvent(qmx::types::EventName::ApplicationSettingsChanged)), 0);
        EXPECT_EQ(model->LastUpdateTime(), m_now);
    });
}

TEST_F(AppInfoModelTest, NoConnectionIsCritical)
{
    InEventLoop([&] {
        {
            const auto model = MakeModel();
            ASSERT_EQ(model->dangerLevel(), AppInfoModel::OK);
            m_service.Stop();
            // Without moving the clock past 60 s the tick would skip the reload, and the model
            // would go on showing the state it read before the service stopped.
            m_now += 61;
            model->UpdateAppInfo();
            EXPECT_EQ(model->dangerLevel(), AppInfoModel::Critical);
        }
        // The application may notice the lost connection some time after the stop. Waiting until
        // the locator throws makes sure that the next model is built with no connection at all.
        ASSERT_TRUE(WaitUntil([] {
            try {
                qmx::gui::VrekGuiApp::GetInstance()->GetRemoteServiceLocator();
                return false;
            } catch (...) {
                return true;
            }
        }));
        // The first model had good data before the loss; this one never gets any, so it is
        // critical from the start and also reports that its info is not ready.
        const auto model = MakeModel();
        EXPECT_EQ(model->dangerLevel(), AppInfoModel::Critical);
        EXPECT_FALSE(model->infoIsReady());
    });
}

} // namespace
