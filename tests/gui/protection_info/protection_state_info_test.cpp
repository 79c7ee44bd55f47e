// The protection state provider against the stand-in service.

#include <gui/protection_info/protection_state_info.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <stand_in_service.h>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zolm_test;
using qmx::gui::ProtectionStateInfoProvider;
using uvo::types::string16_t;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("protection_state_info_test"));

constexpr result_t kServiceFailure = static_cast<result_t>(0x8000006Au);

class ProtectionStateInfoTest : public ::testing::Test {
protected:
    ProtectionStateInfoTest()
    {
        product_service::StandInTask update;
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
        info.appInfo.patchState = 5;
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        EXPECT_EQ(m_provider.GetProtectionStateInfo(remoteSl, info), 0);
        EXPECT_EQ(info.appInfo.patchState, 5u);
        EXPECT_FALSE(info.appInfo.rollbackAvailable);
        EXPECT_EQ(info.updateTaskInfo.taskId, 6u);
    });
}

TEST_F(ProtectionStateInfoTest, InvisibleUpdateTaskKeepsItsPart)
{
    m_service.Core().tasks().Update([](product_service::TasksState& s) { s.tasks[0].visible = false; });
    InEventLoop([&](uvo::IServiceLocator* remoteSl) {
        qmx::gui::TaskInfo task;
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
        EXPECT_LT(m_provider.GetAppInfo(nullptr, info), 0);
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        EXPECT_EQ(m_provider.GetAppInfo(remoteSl, info), kServiceFailure);
        qmx::gui::TaskInfo task;
        m_service.Core().FailNextCall("GetTaskList", kServiceFailure);
        EXPECT_EQ(m_provider.GetTaskState(remoteSl, 6, task), kServiceFailure);
    });
}

TEST_F(ProtectionStateInfoTest, BasesStateThrowsInsteadOfGuessing)
{
    InEventLoop([&](uvo::IServiceLocator*) {
        EXPECT_EQ(qmx::gui::GetBasesState(nullptr), qmx::bases_state::kOutOfDate);
        m_service.Core().FailNextCall("GetAppInfo", kServiceFailure);
        EXPECT_ANY_THROW(qmx::gui::GetBasesState(nullptr));
        m_service.Stop();
        EXPECT_ANY_THROW(qmx::gui::GetBasesState(nullptr));
    });
}

} // namespace
