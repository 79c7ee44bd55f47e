// The policy queries against the stand-in service, reached the way the program reaches
// it: the application object's product connection during its event loop.

#include <gui/common/policy_queries.h>
#include <gui/vrek_gui.h>

#include <qmx_common/startup_data.h>

#include <app_session.h>
#include <stand_in_service.h>

#include <uvo/rtl/exceptions.h>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace zolm_test;

constexpr result_t kUnspecified = static_cast<result_t>(0x8000004Bu);
constexpr result_t kServiceFailure = static_cast<result_t>(0x80000045u);

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("policy_queries_test"));

class PolicyQueriesTest : public ::testing::Test {
protected:
    // The queries are asked inside the application's event loop, because they reach the service
    // through the application object's connection, which exists during that loop.
    void InEventLoop(const std::function<void()>& body) { m_app.InEventLoop(body); }

    // The order of the members matters: each of the later ones is initialised from one before it,
    // and in reverse the application session ends before the service it talks to.
    StandInService m_service;
    product_service::ServiceCore* m_core = &m_service.Core();
    AppSession m_app{m_service};
    uvo_test::RecordingTracer& m_tracer = m_app.Tracer();
};

TEST_F(PolicyQueriesTest, PolicyInForceTellsItsKind)
{
    m_core->policy().SetPolicy(true, 1);
    InEventLoop([] {
        EXPECT_TRUE(qmx::gui::policy::IsUnderPolicy());
        EXPECT_TRUE(qmx::gui::policy::IsWUNUnderPolicy());
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 1u);
    });
    // The trace names the instantiation for IPolicyManager, which shows that the queries went
    // through the application object. The whole text must match.
    bool traced = false;
    for (const auto& text : m_tracer.Texts())
        if (text == "Type* qmx::gui::VrekGuiApp::GetRemoteInterfaceImpl(Type*) [with Type = qmx::IPolicyManager](...)")
            traced = true;
    EXPECT_TRUE(traced);
}

TEST_F(PolicyQueriesTest, AnswerOtherThanZeroMeansNoPolicy)
{
    // A kind of 7 is set but the policy is not in force, so the answer must be 0 and not 7.
    m_core->policy().SetPolicy(false, 7);
    InEventLoop([this] {
        EXPECT_FALSE(qmx::gui::policy::IsUnderPolicy());
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 0u);
        m_core->policy().SetPolicy(true, 7);
        m_core->FailNextCall("GetPolicy", kServiceFailure);
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 0u) << "a failed call gives no kind";
        // A prepared failure is used up by one call, so it is set again here. The query after it
        // succeeds and gives 7.
        m_core->FailNextCall("GetPolicy", kServiceFailure);
        EXPECT_FALSE(qmx::gui::policy::IsWUNUnderPolicy());
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 7u);
    });
}

TEST_F(PolicyQueriesTest, TaskManagementRightsComeFromTheService)
{
    m_core->policy().SetTaskManagementRights(false, true);
    InEventLoop([this] {
        // Both start as the opposite of the service's answer, so the checks fail if either is left
        // unwritten.
        bool local = true, group = false;
        EXPECT_EQ(qmx::gui::policy::IsUserManageTasksAllowed(local, group), 0);
        EXPECT_FALSE(local);
        EXPECT_TRUE(group);

        m_core->FailNextCall("GetTaskManagementRights", kServiceFailure);
        // Set against the service's answer again: a failed call must leave both as the caller had
        // them.
        local = true;
        group = false;
        EXPECT_EQ(qmx::gui::policy::IsUserManageTasksAllowed(local, group), kServiceFailure);
        EXPECT_TRUE(local);
        EXPECT_FALSE(group);
    });
}

TEST_F(PolicyQueriesTest, ServiceGoneMeansNoConnection)
{
    InEventLoop([this] {
        m_core->Stop();
        bool local = true, group = true;
        // This query has a result code to report the lost connection with, and leaves its
        // arguments alone. The two below return their answer directly, so they throw instead.
        EXPECT_EQ(qmx::gui::policy::IsUserManageTasksAllowed(local, group), kUnspecified);
        EXPECT_TRUE(local);
        EXPECT_TRUE(group);
        EXPECT_THROW(qmx::gui::policy::IsUnderPolicy(), uvo::Exception);
        EXPECT_THROW(qmx::gui::policy::GetPolicyType(), uvo::Exception);
    });
}

} // namespace
