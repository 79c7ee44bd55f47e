// The support pages' service actions against the stand-in service, reached as the program
// reaches it.

#include <gui/settings_manager/product_settings_actions.h>
#include <gui/vrek_gui.h>

#include <types/value_text.h>

#include <app_session.h>
#include <case_name.h>
#include <qt_test_app.h>
#include <stand_in_service.h>

#include <uvo/system/datetime/posix/datetime.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace zolm_test;

// Registered during static initialisation, before main runs the tests. GoogleTest takes ownership
// of the environment, so nothing here deletes it; the variable exists to make the call happen.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("product_settings_actions_test"));

// Expected both from a failure queued with FailNextCall and from a settings read refused by role.
constexpr result_t kDenied = static_cast<result_t>(0x80000045u);

class ProductSettingsActionsTest : public ::testing::Test {
protected:
    // `body` gets the actions and the remote locator inside the application's event loop.
    void Run(const std::function<void(qmx::gui::ProductSettingsActions&, uvo::IServiceLocator*)>& body)
    {
        // The actions object and the remote locator are locals of this lambda, so the references
        // passed to the body must not be kept beyond it.
        m_app.InEventLoop([&] {
            auto* app = qmx::gui::VrekGuiApp::GetInstance().get();
            qmx::gui::ProductSettingsActions actions(app->GetServiceLocator());
            const auto remote = app->GetRemoteServiceLocator();
            body(actions, remote.get());
        });
    }
    bool Traced(const std::string& part)
    {
        // Matches a part of the text, and looks through everything recorded since the fixture was
        // built, not just the latest call.
        for (const auto& text : m_app.Tracer().Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    StandInService m_service;
    product_service::ServiceCore& m_core = m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(ProductSettingsActionsTest, ReadsTheApplicationInformationAndItsFailures)
{
    Run([&](auto& actions, auto* remote) {
        qmx::AppInfo info;
        // Starts at a value other than the service's 2, so the check below proves that the call
        // filled the structure.
        info.basesInfo.state = 7;
        m_core.appInfo().Update([](qmx::AppInfo& a) { a.basesInfo.state = 2; });
        EXPECT_EQ(actions.GetAppInfo(remote, info), 0);
        EXPECT_EQ(info.basesInfo.state, 2u);
        // Applies to a single call, which is why the successful read comes first and the failure
        // is queued right before the second one.
        m_core.FailNextCall("GetAppInfo", kDenied);
        EXPECT_EQ(actions.GetAppInfo(remote, info), kDenied);
    });
    EXPECT_TRUE(Traced("Cannot get application info"));
}

TEST_F(ProductSettingsActionsTest, TheBasesDateIsLocalTimeInTheTranslatedFormat)
{
    const std::uint64_t ticks = 133490000000000000ull;
    Run([&](auto& actions, auto* remote) {
        // A marker value: the two unsuccessful outcomes, bases not loaded (result 1) and a failed
        // call (kDenied), must leave the caller's string as it was.
        std::string text = "kept";
        m_core.appInfo().Update([](qmx::AppInfo& a) { a.basesInfo = {qmx::bases_state::kNotLoaded, 0}; });
        EXPECT_EQ(actions.GetAvBasesReleaseDate(remote, text), 1);
        EXPECT_EQ(text, "kept");

        m_core.appInfo().Update([&](qmx::AppInfo& a) { a.basesInfo = {qmx::bases_state::kUpToDate, ticks}; });
        EXPECT_EQ(actions.GetAvBasesReleaseDate(remote, text), 0);
        // The expected text is computed from the same ticks with the time zone of the machine and
        // the format of the loaded translation, so the test doesn't depend on either.
        std::tm local{};
        uvo::datetime::ToLocalBrokenDownTime(uvo::datetime::UtcToPosix(static_cast<std::int64_t>(ticks)), local);
        EXPECT_EQ(text, qmx::utils::FormatTime(local, qtTrId("datetime-format-min").toUtf8().constData()));

        m_core.FailNextCall("GetAppInfo", kDenied);
        text = "kept";
        EXPECT_EQ(actions.GetAvBasesReleaseDate(remote, text), kDenied);
        EXPECT_EQ(text, "kept");
    });
    EXPECT_TRUE(Traced("AV bases is not loaded"));
}

TEST_F(ProductSettingsActionsTest, ReadsTheSettingsOrTellsTheRefusal)
{
    m_core.appSettings().SetTraceLevel(2);
    Run([&](auto& actions, auto* remote) {
        qmx::settings::AppSettings settings;
        EXPECT_EQ(actions.GetAppSettings(remote, settings), 0);
        EXPECT_EQ(settings.TraceLevel, 2u);
        // Refuses the role that the service assigns to this process's own user, so the next read
        // is denied while the connection itself stays usable.
        m_core.appSettings().RefuseReadsFor(m_core.roles().RoleOf(::getuid()));
        // Differs from the 2 read before, so an overwrite on the refused read would show.
        settings.TraceLevel = 9;
        EXPECT_EQ(actions.GetAppSettings(remote, settings), kDenied);
        EXPECT_EQ(settings.TraceLevel, 9u);
    });
    EXPECT_TRUE(Traced("Cannot get application settings"));
}

// One trace level change: the level passed in, the name expected on the wire, the service's answer
// and the result the caller should see.
struct TraceLevelCase {
    qmx::types::TraceLevel::Type level;
    const char* sent;
    std::uint32_t answer;   // queued for the change; 0: the change applies
    result_t result;
};

class TraceLevelChanges : public ProductSettingsActionsTest, public ::testing::WithParamInterface<TraceLevelCase> {};

TEST_P(TraceLevelChanges, SendTheLevelsNameAndReportTheOutcome)
{
    const TraceLevelCase& c = GetParam();
    if (c.answer)
        m_core.appSettings().QueueAnswer(static_cast<result_t>(c.answer));
    Run([&](auto& actions, auto* remote) { EXPECT_EQ(actions.ChangeTraceLevel(remote, c.level), c.result); });
    const auto sent = m_core.appSettings().Read([](const product_service::AppSettingsState& s) { return s.lastChanges; });
    // An assertion that ends the test, because the lines below index the first change.
    ASSERT_EQ(sent.changes.size(), 1u);
    EXPECT_STREQ(sent.changes[0].name.c_str(), "TraceLevel");
    EXPECT_STREQ(sent.changes[0].value.c_str(), c.sent);
    EXPECT_EQ(sent.settingsId, 0x6009A125u);
    // The trace is expected just where a failure was turned into 1. For example, answer 0x2D280003
    // gives result 1 and a trace, while 0x2D280004 is handed back unchanged and leaves none.
    EXPECT_EQ(Traced("cannot set app settings"), c.result == 1 && c.answer != 1);
}

// Two groups of answers are told apart: 0x2D280004 and 0x8000004B reach the caller as they are,
// while 0x2D280003, 0xAD280003 and 0x80000045 are reported as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLevelChanges,
    ::testing::Values(TraceLevelCase{qmx::types::TraceLevel::MediumDetailed, "MediumDetailed", 0, 0},
                      TraceLevelCase{qmx::types::TraceLevel::None, "None", 0, 0},
                      TraceLevelCase{qmx::types::TraceLevel::Detailed, "Detailed", 0x2D280004u, 0x2D280004},
                      TraceLevelCase{qmx::types::TraceLevel::Detailed, "Detailed", 0x8000004Bu,
                                     static_cast<result_t>(0x8000004Bu)},
                      // The command's exceptions become 1.
                      TraceLevelCase{qmx::types::TraceLevel::NotDetailed, "NotDetailed", 0x2D280003u, 1},
                      TraceLevelCase{qmx::types::TraceLevel::NotDetailed, "NotDetailed", 0xAD280003u, 1},
                      TraceLevelCase{qmx::types::TraceLevel::NotDetailed, "NotDetailed", 0x80000045u, 1}),
    [](const auto& info) {
        // Parameterised test names must be unique, and the same level occurs with several answers,
        // so the answer is part of the name.
        return std::string(info.param.sent) + (info.param.answer ? "_Answer" + zolm_test::HexName(info.param.answer)
                                                                 : std::string("_Applied"));
    });

} // namespace
