// The policy queries against the stand-in service, reached the way the program reaches
// it: the application object's product connection during its event loop.

#include <gui/common/policy_queries.h>
#include <gui/vrek_gui.h>

#include <qmx_common/startup_data.h>

#include <in_process_connection.h>
#include <service_core.h>

#include "../gui/fake_loader_objects.h"

#include <uvo/rtl/exceptions.h>

#include <QCoreApplication>
#include <QTimer>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using namespace zolm_test;

constexpr result_t kUnspecified = static_cast<result_t>(0x8000004Bu);
constexpr result_t kServiceFailure = static_cast<result_t>(0x80000045u);

// Registering during static initialisation puts the environment in place before googletest starts
// any test. The framework takes ownership of the object, so nothing here deletes it; the variable
// exists only to give the call somewhere to run.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("policy_queries_test"));

// Each test gets its own service core and its own chain of fakes: the loader points to the
// locator, which points to the provider, tracer and connection factory, and the provider points to
// the transport. The links are raw pointers to members, so they hold only while the fixture lives.
class PolicyQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_core = product_service::ServiceCore::Create();
        ASSERT_EQ(product_service::CreateInProcessConnectionFactory(m_core, &m_factory), 0);
        m_provider.transport = &m_transport;
        m_locator.provider = &m_provider;
        m_locator.tracer = &m_tracer;
        m_locator.connectionFactory = m_factory;
        m_loader.locator = &m_locator;
    }
    void TearDown() override
    {
        // googletest runs TearDown even when an assertion in SetUp has failed, so the factory may
        // still be null here.
        if (m_factory)
            m_factory->Release();
        // Signal dispositions belong to the whole process, so anything installed during one run
        // would otherwise carry over into the next test.
        for (int signum : {SIGINT, SIGTERM, SIGUSR1, SIGPIPE, SIGHUP})
            std::signal(signum, SIG_DFL);
    }

    // Runs `body` inside the application's event loop, as the models do.
    void InEventLoop(const std::function<void()>& body)
    {
        // A zero timer fires once the loop is running. Capturing by reference works because Run
        // returns only after the lambda has called quit, while `body` is still alive.
        QTimer::singleShot(0, [&] {
            body();
            QCoreApplication::quit();
        });
        ASSERT_EQ(qmx::gui::VrekGuiApp::GetInstance()->Run(&m_loader, &m_reporter), 0);
    }

    std::shared_ptr<product_service::ServiceCore> m_core;
    uvo::IRemoteConnectionFactory* m_factory = nullptr;
    uvo_test::RecordingTracer m_tracer;
    Transport m_transport;
    TransportProvider m_provider;
    Locator m_locator;
    Reporter m_reporter;
    InfrastructureLoader m_loader;
};

TEST_F(PolicyQueriesTest, PolicyInForceTellsItsKind)
{
    m_core->policy().SetPolicy(true, 1);
    InEventLoop([] {
        EXPECT_TRUE(qmx::gui::policy::IsUnderPolicy());
        EXPECT_TRUE(qmx::gui::policy::IsWUNUnderPolicy());
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 1u);
    });
    bool traced = false;
    // The text is compared whole, signature included, so renaming the method, its namespace or its
    // parameter type means changing this string too.
    for (const auto& text : m_tracer.Texts())
        if (text == "Type* qmx::gui::VrekGuiApp::GetRemoteInterfaceImpl(Type*) [with Type = qmx::IPolicyManager](...)")
            traced = true;
    EXPECT_TRUE(traced);
}

TEST_F(PolicyQueriesTest, AnswerOtherThanZeroMeansNoPolicy)
{
    // The kind 7 is stored although no policy is in force, so the 0 expected below shows that the
    // query does not pass a leftover kind on.
    m_core->policy().SetPolicy(false, 7);
    InEventLoop([this] {
        EXPECT_FALSE(qmx::gui::policy::IsUnderPolicy());
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 0u);
        m_core->policy().SetPolicy(true, 7);
        m_core->FailNextCall("GetPolicy", kServiceFailure);
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 0u) << "a failed call gives no kind";
        // An injected failure is used up by one call, so it is armed again here, and the last
        // query gets the real 7.
        m_core->FailNextCall("GetPolicy", kServiceFailure);
        EXPECT_FALSE(qmx::gui::policy::IsWUNUnderPolicy());
        EXPECT_EQ(qmx::gui::policy::GetPolicyType(), 7u);
    });
}

TEST_F(PolicyQueriesTest, TaskManagementRightsComeFromTheService)
{
    m_core->policy().SetTaskManagementRights(false, true);
    InEventLoop([this] {
        bool local = true, group = false;
        EXPECT_EQ(qmx::gui::policy::IsUserManageTasksAllowed(local, group), 0);
        EXPECT_FALSE(local);
        EXPECT_TRUE(group);

        m_core->FailNextCall("GetTaskManagementRights", kServiceFailure);
        // Both flags start opposite to what the service would answer (false, true), so finding
        // them unchanged proves that a failed call writes neither.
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
        EXPECT_EQ(qmx::gui::policy::IsUserManageTasksAllowed(local, group), kUnspecified);
        EXPECT_TRUE(local);
        EXPECT_TRUE(group);
        // These two queries have no result code to return, so a lost connection surfaces as an
        // exception, whereas the rights query above returns kUnspecified.
        EXPECT_THROW(qmx::gui::policy::IsUnderPolicy(), uvo::Exception);
        EXPECT_THROW(qmx::gui::policy::GetPolicyType(), uvo::Exception);
    });
}

} // namespace
