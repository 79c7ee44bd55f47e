// The protection state provider against the stand-in service.

#include <gui/protection_info/protection_state_info.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <stand_in_service.h>

#include <qt_test_app.h>

#include <recording_tracer.h>

#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zolm_test;
using qmx::gui::ProtectionStateInfoProvider;
using uvo::types::string16_t;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("protection_state_info_test"));

// Handed to FailNextCall and expected back unchanged. It differs from the 0x80000046 a null
// locator gives, so a case can tell a refused call from a bad argument.
constexpr result_t kServiceFailure = static_cast<result_t>(0x8000006Au);

// The session is bound to the service, so m_service has to be declared before m_app: it is then
// built first and destroyed last.
class ProtectionStateInfoTest : public ::testing::Test {
protected:
    // The values are chosen to differ from defaults: a fresh AppInfo has rollbackAvailable false,
    // so reading true proves that the service was asked.
    ProtectionStateInfoTest()
    {
        product_service::StandInTask update;
        // Id 6 is the one the combined read looks up for its update part; with another id here
        // that part would stay unfilled.
        update.info.taskId = 6;
        update.info.taskName = string16_t(u"Update");
        update.info.taskType = string16_t(u"Update");
        update.info.state = 1;
        m_service.Core().tasks().PutTask(update);
        qmx::AppInfo info;
        info.basesInfo.state = qmx::bases_state::kOutOfDate;
        info.rollbackAvailable = true;
        m_service.Core().appInfo().Set(info);
    }
    void InEventLoop(const std::function<void(uvo::IServiceLocator*)>& body)
    {
        m_app.InEventLoop([&] {
            // Fetched inside the loop and held by this local for the length of the body. The body
            // gets a bare pointer and must not keep it after returning.
            const auto remoteSl = qmx::gui::VrekGuiApp::GetInstance()->GetRemoteServiceLocator();
            body(remoteSl.get());
        });
    }

    StandInService m_service;
    AppSession m_app{m_service};
    ProtectionStateInfoProvider m_provider{nullptr};
};

TEST_F(ProtectionStateInfoTest, BothPartsComeFromTheService)
{
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        qmx::gui::ProtectionStateInfo info;
        // One call fills both parts: rollbackAvailable comes from the application information, the
        // id and state from the task list.
        EXPECT_EQ(m_provider.GetProtectionStateInfo(remoteSl, info), 0);
        EXPECT_TRUE(info.appInfo.rollbackAvailable);
        EXPECT_EQ(info.updateTaskInfo.taskId, 6u);
        EXPECT_EQ(info.updateTaskInfo.state, 1u);
    });
}

TEST_F(ProtectionStateInfoTest, RefusedApplicationInformationKeepsItsPart)
{
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        qmx::gui::ProtectionStateInfo info;
        // A marker the service never sends in this fixture. If 5 is still there afterwards, the
        // refused read did not overwrite the caller's part.
        info.appInfo.patchState = 5;
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        // The result is still 0 with one part unread, so a caller cannot learn from it that
        // appInfo is old. The update part is filled all the same.
        EXPECT_EQ(m_provider.GetProtectionStateInfo(remoteSl, info), 0);
        EXPECT_EQ(info.appInfo.patchState, 5u);
        EXPECT_FALSE(info.appInfo.rollbackAvailable);
        EXPECT_EQ(info.updateTaskInfo.taskId, 6u);
    });
}

TEST_F(ProtectionStateInfoTest, InvisibleUpdateTaskKeepsItsPart)
{
    // The update task is the only one the constructor puts, hence index 0.
    m_service.Core().tasks().Update([](product_service::TasksState& s) { s.tasks[0].visible = false; });
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        qmx::gui::TaskInfo task;
        // Asked for by id, the hidden task is an error. The combined read below meets the same
        // condition, answers 0 and leaves the caller's task part as it was.
        EXPECT_EQ(m_provider.GetTaskState(remoteSl, 6, task), static_cast<result_t>(0x80000045u));
        qmx::gui::ProtectionStateInfo info;
        info.updateTaskInfo.taskName = string16_t(u"before");
        EXPECT_EQ(m_provider.GetProtectionStateInfo(remoteSl, info), 0);
        EXPECT_EQ(info.updateTaskInfo.taskName, string16_t(u"before"));
        EXPECT_TRUE(info.appInfo.rollbackAvailable);
    });
}

TEST_F(ProtectionStateInfoTest, FailuresAnswerTheirCodes)
{
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        qmx::AppInfo info;
        // Comes before a failure is armed, so the negative code here is due to the null locator
        // alone.
        EXPECT_LT(m_provider.GetAppInfo(nullptr, info), 0);
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        EXPECT_EQ(m_provider.GetAppInfo(remoteSl, info), kServiceFailure);
        qmx::gui::TaskInfo task;
        // GetTaskState finds its task through the task list, so a refused GetTaskList comes out as
        // its own result, code unchanged.
        m_service.Core().FailNextCall("GetTaskList", kServiceFailure);
        EXPECT_EQ(m_provider.GetTaskState(remoteSl, 6, task), kServiceFailure);
    });
}

TEST_F(ProtectionStateInfoTest, BasesStateThrowsInsteadOfGuessing)
{
    InEventLoop([&](uvo::IServiceLocator*) {
        // Null is a valid argument here, unlike for GetAppInfo: the call still reads the state the
        // fixture set.
        EXPECT_EQ(qmx::gui::GetBasesState(nullptr), qmx::bases_state::kOutOfDate);
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        EXPECT_ANY_THROW(qmx::gui::GetBasesState(nullptr));
        // The armed failure was spent by the call before, so the next throw is due to the stopped
        // service. Stopping has to come last, as nothing can be read afterwards.
        m_service.Stop();
        EXPECT_ANY_THROW(qmx::gui::GetBasesState(nullptr));
    });
}

// Each caller reads the application information through the one fetch, with its own
// source, lines and messages: a thrown check for the status panel, the task list and the
// settings page, a traced one for the provider and the product settings actions.
TEST_F(ProtectionStateInfoTest, ReadingTheApplicationInformationQuotesTheCallersPlace)
{
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        // The two numbers are the lines to quote: the first for a failed lookup of the interface,
        // the second for a failed GetAppInfo. A refused call therefore reports 231 and a null
        // locator 228.
        const ProtectionStateInfoProvider::CheckSite site{"gui/task_manager/tasklist_model", 228, 231};
        EXPECT_TRUE(ProtectionStateInfoProvider::ReadAppInfo(remoteSl, site).rollbackAvailable);

        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        // Caught by hand because the exception's own fields are compared. FAIL returns from the
        // body, so a missing exception also skips the checks further down.
        try {
            ProtectionStateInfoProvider::ReadAppInfo(remoteSl, site);
            FAIL() << "no exception";
        } catch (const uvo::CheckResultFailedException& e) {
            EXPECT_STREQ(e.GetFile(), "gui/task_manager/tasklist_model");
            EXPECT_EQ(e.GetLine(), 231);
            EXPECT_EQ(e.GetResult(), kServiceFailure);
            EXPECT_EQ(uvo::text::ToUtf8<std::string>(e.GetMessage()), "Cannot get application info");
        }
        try {
            // Without a locator the interface lookup fails first, so GetAppInfo is never reached
            // and the message names the provider instead.
            ProtectionStateInfoProvider::ReadAppInfo(nullptr, site);
            FAIL() << "no exception";
        } catch (const uvo::CheckResultFailedException& e) {
            EXPECT_EQ(e.GetLine(), 228);
            EXPECT_EQ(uvo::text::ToUtf8<std::string>(e.GetMessage()), "Cannot get IAppInfoProvider");
        }

        uvo_test::RecordingTracer tracer;
        qmx::AppInfo info;
        // The traced variant returns the code and writes a message where ReadAppInfo would throw.
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        using Site = ProtectionStateInfoProvider::CheckSite;
        // Two sites with distinct lines show which number each failure picks: the refused call
        // quotes 62 of the first, the null locator 27 of the second.
        const Site actions{"gui/settings_manager/product_settings_actions.cpp", 57, 62};
        const Site provider{"gui/protection_info/protection_state_info", 27, 29};
        EXPECT_EQ(ProtectionStateInfoProvider::TraceAppInfo(remoteSl, info, actions, &tracer), kServiceFailure);
        EXPECT_EQ(ProtectionStateInfoProvider::TraceAppInfo(nullptr, info, provider, &tracer),
                  uvo::errors::eInvalidArgument);
        const auto messages = tracer.Messages();
        // Fatal on a mismatch, since both messages are indexed below.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].level, 300u);
        // rfind from position 0 tests for a prefix. What stands between the code and the closing
        // text is left open here, and the closing text is searched for separately.
        EXPECT_EQ(messages[0].text.rfind("gui/settings_manager/product_settings_actions.cpp:62("
                                         "appInfoProvider->GetAppInfo(appInfo)),(UVO_SUCCEEDED(_result)) failed: "
                                         "result = 0x8000006a",
                                         0),
                  0u)
            << messages[0].text;
        EXPECT_TRUE(messages[0].text.find(")Cannot get application info") != std::string::npos) << messages[0].text;
        EXPECT_EQ(messages[1].text, "gui/protection_info/protection_state_info:27("
                                    "uvo::GetInterface(remoteSl, appInfoProvider.Ref())),(UVO_SUCCEEDED(_result)) "
                                    "failed: result = 0x80000046 (Invalid argument)Cannot get AppInfoProvider");
    });
}

// The facts both status pages show, told in one place from the application information.
TEST(StatusFacts, AreToldFromTheApplicationInformation)
{
    using Status = ProtectionStateInfoProvider;
    // Values 0 to 3 each have their own meaning. The first value past them, 4, and the largest
    // possible one both read as Unknown, so an unexpected state is not mistaken for a good one.
    const struct {
        std::uint32_t basesState;
        Status::Bases bases;
    } bases[] = {{0, Status::Bases::NotLoaded},
                 {1, Status::Bases::UpToDate},
                 {2, Status::Bases::OutOfDate},
                 {3, Status::Bases::TotallyOutOfDate},
                 {4, Status::Bases::Unknown},
                 {0xFFFFFFFFu, Status::Bases::Unknown}};
    for (const auto& c : bases) {
        qmx::AppInfo info;
        info.basesInfo.state = c.basesState;
        EXPECT_EQ(Status::Interpret(info).bases, c.bases) << c.basesState;
    }
    // States 3 and 4 share one answer. A value past the known ones, such as 6, gives Nothing,
    // since this fact has no Unknown of its own.
    const struct {
        std::uint32_t patchState;
        Status::Pending pending;
    } patches[] = {{0, Status::Pending::Nothing},       {1, Status::Pending::Nothing},
                   {2, Status::Pending::PatchReady},    {3, Status::Pending::SystemRestart},
                   {4, Status::Pending::SystemRestart}, {5, Status::Pending::ApplicationRestart},
                   {6, Status::Pending::Nothing}};
    for (const auto& c : patches) {
        qmx::AppInfo info;
        info.patchState = c.patchState;
        EXPECT_EQ(Status::Interpret(info).pending, c.pending) << c.patchState;
    }
    qmx::AppInfo info;
    EXPECT_FALSE(Status::Interpret(info).fullScanEverRun);
    EXPECT_FALSE(Status::Interpret(info).fileProtectionEnabled);
    // The smallest non-zero time is enough: 0 means the scan never ran, anything set counts as
    // run. The file protection fact follows components[0] alone.
    info.lastMyCompScanTime = 1;
    info.components[0].enabled = true;
    EXPECT_TRUE(Status::Interpret(info).fullScanEverRun);
    EXPECT_TRUE(Status::Interpret(info).fileProtectionEnabled);
}

} // namespace
