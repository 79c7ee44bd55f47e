// The components and cloud network model against the stand-in service, under
// QAbstractItemModelTester: rows from the protection tasks, their state and lock from the
// task records and the availability list, live updates on the model's thread, and the
// cloud network mode.

#include <gui/settings_manager/settings_model.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <case_name.h>
#include <qt_test_app.h>
#include <stand_in_service.h>
#include <status_fixtures.h>
#include <temp_dir.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using Model = qmx::gui::SettingsModel;
using uvo::types::string16_t;

// The returned pointer is kept just to run the registration before main; GoogleTest owns and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("settings_model_test"));

// Availability list entries of the components: 1st file threat protection, 4th firewall,
// 5th anti-encryption, 6th web threats, 11th application control.
void SetAvailability(product_service::ServiceCore& core, std::size_t entry, std::uint32_t value)
{
    // The index counts from 0, so the 4th entry, the firewall, is 3 and the 11th, application
    // control, is 10.
    core.appInfo().Update([&](qmx::AppInfo& info) { info.components[entry].availability = value; });
}

// What a view would see of one component, gathered into a plain value so that whole tables can be
// compared at once.
struct Row {
    qulonglong id;
    int status;
    int availability;
    bool locked;
    bool operator==(const Row& o) const
    {
        return id == o.id && status == o.status && availability == o.availability && locked == o.locked;
    }
};

// GoogleTest finds this operator when a comparison fails and prints the fields instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << "{" << r.id << ", status " << r.status << ", availability " << r.availability << ", locked "
               << r.locked << "}";
}

// Reads through the public roles on each call, so tests that wait for an update can call it
// repeatedly and get the model's present state.
std::vector<Row> Rows(const Model& model)
{
    std::vector<Row> rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        rows.push_back({model.data(index, Model::settingId).toULongLong(), model.data(index, Model::settingStatus).toInt(),
                        model.data(index, Model::availabilityStatus).toInt(), model.data(index, Model::settingLock).toBool()});
    }
    return rows;
}

class SettingsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Five tasks are stored, but four of them get a row: the tests expect no row for ODS. The
        // last argument is the task state, 1 being shown as enabled and 6 as disabled.
        for (const auto& task :
             {MakeNumberedTask(1, u"OAS", 1), MakeNumberedTask(2, u"ODS", 6), MakeNumberedTask(12, u"Firewall", 6),
              MakeNumberedTask(13, u"Tressalock", 6), MakeNumberedTask(21, u"AppControl", 1)})
            m_core.tasks().PutTask(task);
        // Marks as available the four components that have rows: tasks 1, 12, 13 and 21 match
        // entries 0, 3, 4 and 10 in that order.
        for (std::size_t entry : {0u, 3u, 4u, 10u})
            SetAvailability(m_core, entry, 1);
        // A prefix rather than a whole file name: the interface language is appended to it. No
        // such file exists until a test writes one.
        statement = dir.File("wun_license.");
    }
    void SetRights(const char16_t* name, bool start, bool stop)
    {
        // Rights are stored under a task name such as "Task_1", not under the number, and replace
        // what was there for that name.
        m_core.policy().Update([&](product_service::PolicyState& s) { s.taskRights[name] = {start, stop}; });
    }
    // Tests compare this counter before and after a call, to see that a request was sent even if
    // the value stayed the same.
    std::uint32_t Changes() { return m_core.appSettings().Read([](const auto& s) { return s.changeCount; }); }

    TempDir dir;
    std::string statement;
    StandInService m_service;
    product_service::ServiceCore& m_core = m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(SettingsModelTest, ShowsOneRowPerProtectionTaskOfTheTable)
{
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        // Checks the model's structure and its signals as they happen; in Fatal mode a broken
        // model contract aborts the test at once.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(Rows(model), (std::vector<Row>{{1, Model::ComponentStateEnabled, Model::Available, false},
                                                 {12, Model::ComponentStateDisabled, Model::Available, false},
                                                 {13, Model::ComponentStateDisabled, Model::Available, false},
                                                 {21, Model::ComponentStateEnabled, Model::Available, false}}));
        EXPECT_EQ(model.data(model.index(0), Model::settingName).toString(), qtTrId("reports-File Threat Protection"));
        EXPECT_EQ(model.data(model.index(0), Model::settingDescription).toString(), qtTrId("settings-OAS description"));
        EXPECT_EQ(model.moreInfoLink(), "wun_marketing");
        // Neither an unknown role nor a row past the end may yield data; both must give an invalid
        // QVariant.
        EXPECT_FALSE(model.data(model.index(0), 300).isValid());
        EXPECT_FALSE(model.data(model.index(9), Model::settingId).isValid());
    });
}

// A task state with the user's start and stop rights, and the status and lock that the row should
// show for them.
struct StateCase {
    std::uint32_t taskState;
    bool canStart;
    bool canStop;
    int status;
    bool locked;
};

class StatesAndRights : public SettingsModelTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StatesAndRights, GiveTheStateAndTheLock)
{
    const StateCase& c = GetParam();
    // Rights and state are set before the model is built, so this covers its first read and not
    // the later updates by events.
    SetRights(u"Task_1", c.canStart, c.canStop);
    m_core.tasks().SetState(1, c.taskState);
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        // Guards the [0] below. Inside a lambda a failed assertion leaves just the lambda, which
        // is enough here as nothing follows it.
        ASSERT_GE(model.rowCount(), 1);
        EXPECT_EQ(Rows(model)[0], (Row{1, c.status, Model::Available, c.locked}));
    });
}

// The lock depends on the right needed for the next switch. A component that is enabled or
// starting is locked when it may not be stopped; one that is disabled or stopping is locked when
// it may not be started. So state 4 with start only is starting and locked, while state 2 with the
// same rights is stopping and unlocked. States 0 and 4 both show as starting, 2 and 5 as stopping,
// 3 and 6 as disabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatesAndRights,
    ::testing::Values(StateCase{1, true, true, Model::ComponentStateEnabled, false},
                      StateCase{1, true, false, Model::ComponentStateEnabled, true},
                      StateCase{0, false, true, Model::ComponentStateStarting, false},
                      StateCase{4, true, false, Model::ComponentStateStarting, true},
                      StateCase{2, true, false, Model::ComponentStateStopping, false},
                      StateCase{5, false, true, Model::ComponentStateStopping, true},
                      StateCase{3, true, false, Model::ComponentStateDisabled, false},
                      StateCase{6, false, true, Model::ComponentStateDisabled, true}),
    [](const auto& info) {
        // State 1 occurs twice, so the rights are needed to keep the test names unique.
        const StateCase& c = info.param;
        return "TaskState" + std::to_string(c.taskState) +
               (c.canStart && c.canStop ? "_StartAndStop" : c.canStart ? "_StartOnly" : c.canStop ? "_StopOnly" : "_Neither");
    });

// A raw availability value from the service and the model's value expected for it.
struct AvailabilityCase {
    std::uint32_t value;
    int shown;
};

class Availabilities : public SettingsModelTest, public ::testing::WithParamInterface<AvailabilityCase> {};

// Anything but 1 is shown disabled and locked without asking for the task; 10 (a container)
// is shown as not certified.
TEST_P(Availabilities, OtherThanAvailableLockTheComponent)
{
    // Task 1 remains in state 1, which would show as enabled, so the disabled status expected
    // below can come from the availability alone.
    SetAvailability(m_core, 0, GetParam().value);
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        ASSERT_GE(model.rowCount(), 1);
        EXPECT_EQ(Rows(model)[0], (Row{1, Model::ComponentStateDisabled, GetParam().shown, true}));
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, Availabilities,
                         ::testing::Values(AvailabilityCase{10, Model::NotCertified}, AvailabilityCase{0, Model::UnknownIssue},
                                           AvailabilityCase{4, Model::BasesNotLoaded},
                                           AvailabilityCase{8, Model::NetworkInterceptorError}),
                         [](const auto& info) { return "Availability" + std::to_string(info.param.value); });

TEST_F(SettingsModelTest, TaskEventsUpdateTheirRowOnTheModelsThread)
{
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The event must not be sent before the model has subscribed, or the row would have no
        // cause to change.
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        QThread* changedOn = nullptr;
        // Connected without a receiver object, so the lambda runs directly on whichever thread
        // emits the signal. That makes the recorded thread the emitting one, which has to be the
        // model's own.
        QObject::connect(&model, &Model::dataChanged, [&] { changedOn = QThread::currentThread(); });
        m_core.tasks().SetState(12, 1);
        // The update arrives asynchronously, so the test polls. Row 1 is task 12, the second in
        // the table, which began as disabled.
        EXPECT_TRUE(WaitUntil([&] { return Rows(model)[1].status == Model::ComponentStateEnabled; }));
        EXPECT_EQ(changedOn, model.thread());

        // No TaskId field: nothing changes, the failure is traced.
        qmx::Event bare;
        bare.type = 1;
        m_core.PushEvent(bare);
        EXPECT_TRUE(WaitUntil([&] {
            for (const auto& text : m_app.Tracer().Texts())
                if (text.find("there is no field TaskId") != std::string::npos)
                    return true;
            return false;
        }));
    });
}

TEST_F(SettingsModelTest, TheCloudNetworkModeIsSentEvenWhenUnchanged)
{
    // Usage 2 in the service's settings appears as the basic mode; the policy test below shows 1
    // as the extended one.
    m_core.appSettings().SetWunUsage(2);
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        EXPECT_EQ(model.currentWunMode(), Model::WunModeBasic);
        QSignalSpy changed(&model, &Model::currentWunModeChanged);
        const std::uint32_t before = Changes();
        model.changeWUNState(Model::WunModeBasic);
        // The counter rises by one although the mode is already basic, while the change signal
        // stays silent because the property kept its value.
        EXPECT_EQ(Changes(), before + 1);
        EXPECT_EQ(changed.count(), 0);
        model.changeWUNState(Model::WunModeExtended);
        EXPECT_EQ(model.currentWunMode(), Model::WunModeExtended);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(m_core.appSettings().Read([](const auto& s) { return s.lastOptions.acceptWun; }));

        // A refusal keeps the mode in force.
        m_core.appSettings().QueueAnswer(static_cast<result_t>(0xAD280003u));
        model.changeWUNState(Model::WunModeNone);
        EXPECT_EQ(model.currentWunMode(), Model::WunModeExtended);
    });
}

TEST_F(SettingsModelTest, PolicyAndModeFollowTheSettingsEvent)
{
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        EXPECT_FALSE(model.isWUNUnderPolicy());
        // Both the policy and the mode are changed in the service before the event goes out, so
        // that single event has to refresh the two together.
        m_core.policy().SetPolicy(true, 1);
        m_core.appSettings().SetWunUsage(1);
        qmx::Event changed;
        changed.type = 23;
        m_core.PushEvent(changed);
        EXPECT_TRUE(WaitUntil([&] { return model.isWUNUnderPolicy() && model.currentWunMode() == Model::WunModeExtended; }));
    });
}

TEST_F(SettingsModelTest, TheStatementIsReadOnceAndMayBeMissing)
{
    m_app.InEventLoop([&] {
        Model missing(statement, nullptr);
        EXPECT_TRUE(missing.wunEulaText().isEmpty());
        // Written between the two models, so the first is built without the file and the second
        // with it. The unnamed stream closes at the end of the statement, which puts the text on
        // disk before the second model reads it.
        std::ofstream(statement + qmx::gui::VrekGuiApp::GetInstance()->GetUiLanguage()) << "Our statement.\n";
        Model present(statement, nullptr);
        EXPECT_EQ(present.wunEulaText(), "Our statement.\n");
    });
}

TEST_F(SettingsModelTest, AvailabilityEventsRebuildTheRows)
{
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        // Entry 3 belongs to the firewall, task 12, which is row 1. Changing the list alone sends
        // no type 28 event; the one pushed below asks for the rebuild.
        SetAvailability(m_core, 3, 7);
        qmx::Event applied;
        applied.type = 28;
        m_core.PushEvent(applied);
        EXPECT_TRUE(WaitUntil([&] { return Rows(model)[1].availability == Model::NetworkServicesError; }));
        EXPECT_TRUE(Rows(model)[1].locked);
    });
}

TEST_F(SettingsModelTest, WithoutTheServiceTheModelStaysUsable)
{
    // The session was already created against a running service, so this covers a service that
    // goes away later, before the model is built.
    m_service.Stop();
    m_app.InEventLoop([&] {
        Model model(statement, nullptr);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // These calls have no service to reach and must return normally; the mode expected at the
        // end is still none, so the request left no trace in the model.
        model.changeWUNState(Model::WunModeBasic);
        model.startTask(1);
        model.stopTask(1);
        // The timer keeps trying without anything reaching Qt.
        QTest::qWait(1200);
        EXPECT_EQ(model.currentWunMode(), Model::WunModeNone);
    });
}

} // namespace
