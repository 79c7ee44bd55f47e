// The support pages' model against the stand-in service: its properties, the trace-level
// switch as a table of transitions (failures included), and live refreshes that reach the
// properties on the model's thread.

#include <gui/support/support_info_model.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <case_name.h>
#include <qt_test_app.h>
#include <stand_in_service.h>
#include <wait.h>

#include <QSignalSpy>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using Model = qmx::gui::SupportInfoModel;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("support_info_model_test"));

constexpr result_t kDenied = static_cast<result_t>(0x80000045u);

// Gives the value of the last recorded change set when it holds exactly one change. With none or
// several the list stays empty, so a comparison with a one-element expectation fails in both
// situations. The text is copied inside the Read callback, so the result does not depend on the
// state after Read returns.
std::vector<std::string> SentLevels(product_service::ServiceCore& core)
{
    return core.appSettings().Read([](const product_service::AppSettingsState& s) {
        std::vector<std::string> sent;
        if (s.lastChanges.changes.size() == 1)
            sent.emplace_back(s.lastChanges.changes[0].value.c_str());
        return sent;
    });
}

class SupportInfoModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The selected level lives for the process: every case starts from the same one.
        m_app.InEventLoop([] {
            // A short-lived model is enough, because the level stays after it is destroyed. The
            // case that switches tracing on without picking a level expects NotDetailed and relies
            // on this reset.
            Model model;
            model.setProductTraceLevel(Model::TraceLevelNotDetailed);
        });
    }
    // Meant for comparison before and after an action: an equal count means that no change was
    // applied, so there is no event to wait for.
    std::uint32_t Changes() { return m_core.appSettings().Read([](const auto& s) { return s.changeCount; }); }

    // The declaration order matters: m_core refers into m_service and m_app is built on it.
    // Destruction runs in reverse, so the session ends while the service still exists.
    StandInService m_service;
    product_service::ServiceCore& m_core = m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(SupportInfoModelTest, ShowsWhatTheServiceTells)
{
    m_core.appInfo().Update([](qmx::AppInfo& a) { a.basesInfo = {qmx::bases_state::kUpToDate, 133490000000000000ull}; });
    // The service's numbers do not follow the order of detail: in these tests 1 shows as
    // NotDetailed, 2 as Detailed and 3 as MediumDetailed, with 0 for tracing off.
    m_core.appSettings().SetTraceLevel(3);
    m_core.policy().SetPolicy(true, 1);
    m_app.InEventLoop([] {
        Model model;
        // The exact date text is left open; it only has to be present and differ from the text for
        // databases that are not loaded.
        EXPECT_FALSE(model.avBasesDate().isEmpty());
        EXPECT_NE(model.avBasesDate(), qtTrId("support-AVBases are not loaded"));
        EXPECT_EQ(model.osInfo(), QSysInfo::prettyProductName() + " (" + QSysInfo::kernelVersion() + ")");
        EXPECT_EQ(model.kbLink(), "knowledge_base");
        EXPECT_EQ(model.supportLink(), "support");
        EXPECT_EQ(model.tracingTraceFolder(), "/var/log/morvantis/zolm/");
        EXPECT_TRUE(model.productTracesTurnedOn());
        EXPECT_EQ(model.productTraceLevel(), Model::TraceLevelMediumDetailed);
        EXPECT_TRUE(model.appSettingsAreAccessible());
        EXPECT_EQ(model.policyType(), Model::MorvantisTarvacon);
        EXPECT_FALSE(model.settingsChanging());
    });
}

TEST_F(SupportInfoModelTest, FallsBackWhenTheServiceCannotTell)
{
    m_core.appInfo().Update([](qmx::AppInfo& a) { a.basesInfo = {qmx::bases_state::kNotLoaded, 0}; });
    // The refusal goes by role, so it is set for the role of the user running this process, the
    // one the model reads as.
    m_core.appSettings().RefuseReadsFor(m_core.roles().RoleOf(::getuid()));
    m_app.InEventLoop([] {
        Model model;
        EXPECT_EQ(model.avBasesDate(), qtTrId("support-AVBases are not loaded"));
        EXPECT_FALSE(model.appSettingsAreAccessible());
        EXPECT_FALSE(model.productTracesTurnedOn());
        EXPECT_EQ(model.policyType(), Model::NoPolicy);
    });
}

// One step of the trace-level switch, from a service at `serviceLevel`.
struct Transition {
    const char* what;
    // 0 means that tracing is off at the start; any other value is both "on" and the level shown.
    std::uint32_t serviceLevel;
    enum { Pick, Toggle } action;
    Model::TraceLevels picked;     // for Pick
    // Other values are queued as the service's result code. The sign alone does not decide the
    // outcome: 0xAD280003 and 0x2D280003 leave the old state shown, while 0x2D280004 lets the
    // picked level through.
    std::uint32_t answer;          // queued for the change; 0: it applies; 1: the call fails
    std::vector<std::string> sent; // the level sent, if any
    bool onAfter;                  // as shown once the service's event arrived
    Model::TraceLevels levelAfter;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Transition& t, std::ostream* out) { *out << t.what; }

class TraceLevelSwitch : public SupportInfoModelTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(TraceLevelSwitch, SendsWhatTheUserChoseAndShowsWhatTheServiceKeeps)
{
    const Transition& t = GetParam();
    m_core.appSettings().SetTraceLevel(t.serviceLevel);
    if (t.answer == 1)
        m_core.FailNextCall("SetAppSettings", static_cast<result_t>(0x8000004Bu));
    else if (t.answer)
        m_core.appSettings().QueueAnswer(static_cast<result_t>(t.answer));
    // Taken after SetTraceLevel above, so that preparing the service is not mistaken for a change
    // made by the model.
    const std::uint32_t before = Changes();
    m_app.InEventLoop([&] {
        Model model;
        // The spy has to exist before the action, because settingsChanging is already false again
        // when the call returns. The two signals are the only trace of its having changed in
        // between.
        QSignalSpy changing(&model, &Model::settingsChangingChanged);
        if (t.action == Transition::Pick)
            model.setSelectedTraceLevel(t.picked);
        else
            model.toggleTraceLevel();
        EXPECT_FALSE(model.settingsChanging());
        // Picking a level while tracing is off sends nothing, so it must not signal a change in
        // progress either. For service level 0, Pick expects 0 signals and Toggle expects 2.
        const bool attempted = !(t.action == Transition::Pick && t.serviceLevel == 0);
        EXPECT_EQ(changing.count(), attempted ? 2 : 0);
        if (Changes() != before) {   // an applied change is announced by event 23
            EXPECT_TRUE(WaitUntil([&] { return model.productTracesTurnedOn() == t.onAfter; }));
        }
        EXPECT_EQ(model.productTracesTurnedOn(), t.onAfter);
        EXPECT_EQ(model.productTraceLevel(), t.levelAfter);
    });
    // When nothing should be sent, the recorded change set is not consulted; the unchanged count
    // below is the proof instead.
    EXPECT_EQ(t.sent.empty() ? std::vector<std::string>{} : SentLevels(m_core), t.sent);
    if (t.sent.empty()) {
        EXPECT_EQ(Changes(), before);
    }
}

// The labels are sentences with spaces and colons, which GoogleTest does not accept in test names,
// so CaseName converts them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLevelSwitch,
    ::testing::Values(
        Transition{"off: picking a level only remembers it", 0, Transition::Pick, Model::TraceLevelDetailed, 0, {},
                   false, Model::TraceLevelDetailed},
        Transition{"off: switching on sends the selected level", 0, Transition::Toggle, {}, 0, {"NotDetailed"}, true,
                   Model::TraceLevelNotDetailed},
        Transition{"on: picking a level sends it", 1, Transition::Pick, Model::TraceLevelMediumDetailed, 0,
                   {"MediumDetailed"}, true, Model::TraceLevelMediumDetailed},
        Transition{"on: switching off sends None and keeps the level", 2, Transition::Toggle, {}, 0, {"None"}, false,
                   Model::TraceLevelDetailed},
        Transition{"on: a refused change shows the service's level again", 1, Transition::Pick,
                   Model::TraceLevelDetailed, 0xAD280003u, {"Detailed"}, true, Model::TraceLevelNotDetailed},
        Transition{"on: a failed call shows the service's level again", 3, Transition::Pick, Model::TraceLevelDetailed,
                   1, {}, true, Model::TraceLevelMediumDetailed},
        Transition{"off: a refused switch-on stays off", 0, Transition::Toggle, {}, 0x2D280003u, {"NotDetailed"},
                   false, Model::TraceLevelNotDetailed},
        Transition{"on: a positive service code is a normal result", 1, Transition::Pick, Model::TraceLevelDetailed,
                   0x2D280004u, {"Detailed"}, true, Model::TraceLevelDetailed}),
    [](const auto& info) { return zolm_test::CaseName(info.param.what); });

TEST_F(SupportInfoModelTest, ServiceChangesArriveOnTheModelsThread)
{
    m_core.appSettings().SetTraceLevel(1);
    m_app.InEventLoop([&] {
        Model model;
        // An event pushed before the model has subscribed would not reach it, and the waits below
        // would run out.
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        QThread* seenOn = nullptr;
        // Without a context object the lambda runs directly in the thread that emits the signal,
        // so seenOn records the emitting thread rather than one chosen by a queued connection.
        QObject::connect(&model, &Model::productTraceLevelChanged, [&] { seenOn = QThread::currentThread(); });
        m_core.appSettings().SetTraceLevel(3);
        m_core.policy().SetPolicy(true, 1);
        qmx::Event changed;
        changed.type = 23;
        m_core.PushEvent(changed);
        // The policy serves as the sign that the refresh has run; the level, changed before the
        // same event, is then checked without a wait of its own.
        EXPECT_TRUE(WaitUntil([&] { return model.policyType() == Model::MorvantisTarvacon; }));
        EXPECT_EQ(model.productTraceLevel(), Model::TraceLevelMediumDetailed);
        EXPECT_EQ(seenOn, model.thread());

        // The service reports tracing off: the selected level stays.
        m_core.appSettings().SetTraceLevel(0);
        m_core.PushEvent(changed);
        EXPECT_TRUE(WaitUntil([&] { return !model.productTracesTurnedOn(); }));
        EXPECT_EQ(model.productTraceLevel(), Model::TraceLevelMediumDetailed);

        // A read that gives nothing (a non-failure without settings) keeps what is shown.
        m_core.appSettings().SetTraceLevel(2);
        m_core.PushEvent(changed);
        EXPECT_TRUE(WaitUntil([&] { return model.productTracesTurnedOn(); }));
        m_core.appSettings().AnswerReadsWith(1);
        // The policy changes along with the unusable read so that there is something to wait for.
        // Unchanged trace properties alone could not tell a kept value from a refresh that had not
        // happened yet.
        m_core.policy().SetPolicy(false, 0);
        m_core.PushEvent(changed);
        EXPECT_TRUE(WaitUntil([&] { return model.policyType() == Model::NoPolicy; }));
        EXPECT_TRUE(model.productTracesTurnedOn());
        EXPECT_EQ(model.productTraceLevel(), Model::TraceLevelDetailed);
        EXPECT_TRUE(model.appSettingsAreAccessible());
    });
}

TEST_F(SupportInfoModelTest, BasesAppliedRefreshesTheDate)
{
    m_core.appInfo().Update([](qmx::AppInfo& a) { a.basesInfo = {qmx::bases_state::kNotLoaded, 0}; });
    m_app.InEventLoop([&] {
        Model model;
        ASSERT_TRUE(m_service.WaitForSubscribers(1));
        // The model was built while the databases were not loaded, so the new date can only appear
        // through a refresh. The state is updated before the event so that the refresh finds it.
        m_core.appInfo().Update([](qmx::AppInfo& a) { a.basesInfo = {qmx::bases_state::kUpToDate, 133490000000000000ull}; });
        qmx::Event applied;
        applied.type = 28;
        m_core.PushEvent(applied);
        EXPECT_TRUE(WaitUntil([&] { return model.avBasesDate() != qtTrId("support-AVBases are not loaded"); }));
    });
}

TEST_F(SupportInfoModelTest, TheSelectedLevelIsSharedByEveryInstance)
{
    m_app.InEventLoop([] {
        Model first;
        Model second;
        first.setSelectedTraceLevel(Model::TraceLevelDetailed);
        EXPECT_EQ(second.productTraceLevel(), Model::TraceLevelDetailed);
    });
    // Both earlier models are gone by now, so the level cannot have been passed on by a living
    // instance.
    m_app.InEventLoop([] {
        Model later;
        EXPECT_EQ(later.productTraceLevel(), Model::TraceLevelDetailed);
    });
}

TEST_F(SupportInfoModelTest, WithoutTheServiceNothingReachesQt)
{
    m_app.InEventLoop([&] {
        Model model;
        // Stopped only after the model is built, so that the loss happens during its life. Both
        // calls must still return normally and leave no change marked as in progress.
        m_service.Stop();
        model.toggleTraceLevel();
        model.setSelectedTraceLevel(Model::TraceLevelDetailed);
        EXPECT_FALSE(model.settingsChanging());
    });
}

} // namespace
