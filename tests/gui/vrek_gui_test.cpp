/*
 * Drives the GUI application object with test doubles for the loader, the state reporter, the
 * service locator, the transport and the tracer, and checks how far Run gets and what it undoes.
 * Run reports its state, fetches the root locator, starts the service manager, opens the
 * transport, gets the tracer and then enters the event loop. The failure tests break one of these
 * steps by setting a field of a double, then count the calls made before and after it. They share
 * one application object per process, so a run must let go of everything it took. The remaining
 * tests query that object or free helper functions directly.
 */
#include <gui/vrek_gui.h>

#include <gui/common/policy_queries.h>

#include <qmx_common/startup_data.h>

#include <recording_tracer.h>

#include <loader_objects.h>

#include <uvo/remoting/transport.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>

#include <QApplication>
#include <QTimer>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>

namespace {

using namespace zolm_test;

qmx::loader::StartupData RussianStartup()
{
    qmx::loader::StartupData data;
    data.Locale = uvo::types::string8_t("ru_RU.UTF-8");
    return data;
}

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment("vrek_gui_test", RussianStartup()));

// The doubles come from LoaderObjects and are fresh for each test, while the application object is
// the same one throughout.
class RunTest : public ::testing::Test, protected LoaderObjects {
protected:
    // Signal handlers belong to the whole process. Without this reset a handler installed by an
    // earlier run would make SigintHandled true in a test that expects none.
    void SetUp() override { std::signal(SIGINT, SIG_DFL); }
    void TearDown() override
    {
        // Checked after failed runs as well, so every early exit from Run has to release the
        // references taken up to that point.
        EXPECT_EQ(m_locator.Refs(), 0) << "the root locator is let go";
        EXPECT_EQ(m_transport.Refs(), 0);
        EXPECT_EQ(m_provider.Refs(), 0);
        EXPECT_EQ(m_tracer.Refs(), 0u);
    }

    result_t Run() { return App().Run(&m_loader, &m_reporter); }
    static qmx::gui::VrekGuiApp& App() { return *qmx::gui::VrekGuiApp::GetInstance(); }
    static bool SigintHandled()
    {
        // A null new action makes sigaction only read the current one.
        struct sigaction current {};
        ::sigaction(SIGINT, nullptr, &current);
        return current.sa_handler != SIG_DFL;
    }
};

TEST_F(RunTest, FailedStateReportEndsRunWithItsCode)
{
    m_reporter.result = kReporterFailure;
    EXPECT_EQ(Run(), kReporterFailure);
    EXPECT_EQ(m_reporter.calls, 1);
    EXPECT_EQ(m_reporter.lastState, 0u);
    EXPECT_EQ(m_reporter.lastTimeout, 1000u);
    EXPECT_EQ(m_reporter.lastControl, 0u);
    EXPECT_EQ(m_reporter.lastCode, 0);
    // The report comes first, so when it fails the loader is not even asked for a locator.
    EXPECT_EQ(m_loader.locatorCalls, 0);
}

TEST_F(RunTest, MissingRootLocatorEndsRunWithTheLoadersCode)
{
    m_loader.locatorResult = kLocatorFailure;
    EXPECT_EQ(Run(), kLocatorFailure);
    EXPECT_EQ(m_loader.starts, 0);
}

TEST_F(RunTest, ServiceManagerFailureEndsRunBeforeAnySignalHandler)
{
    m_loader.startResult = kStartFailure;
    EXPECT_EQ(Run(), kStartFailure);
    EXPECT_EQ(m_loader.starts, 1);
    EXPECT_FALSE(SigintHandled());
    EXPECT_EQ(App().GetServiceLocator(), nullptr);
}

TEST_F(RunTest, MissingTransportStopsTheServiceManagerAgain)
{
    // Two ways to have no transport: a provider that has none, and further down no provider at
    // all. Both give the same code, and since the loader double is reused, its stop count reaches
    // 2.
    m_provider.transport = nullptr;
    EXPECT_EQ(Run(), static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(m_loader.starts, 1);
    EXPECT_EQ(m_loader.stops, 1);
    EXPECT_FALSE(SigintHandled());

    m_locator.provider = nullptr;
    EXPECT_EQ(Run(), static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(m_loader.stops, 2);
}

TEST_F(RunTest, MissingTracerEndsRunWithTheLocatorsCodeAndClosesTheTransport)
{
    // The transport is already open and the service manager running at this step, so both must be
    // undone, once each.
    m_locator.tracer = nullptr;
    EXPECT_EQ(Run(), kLocatorFailure);
    EXPECT_EQ(m_transport.closes, 1);
    EXPECT_EQ(m_loader.stops, 1);
    EXPECT_FALSE(SigintHandled());
}

TEST_F(RunTest, EventLoopRunsUntilQuitAndEverythingIsLetGo)
{
    // The starting values are the opposite of what is expected, such as -1 for shutdown and true
    // for trayOnly, so a callback that never ran cannot pass. The two allowed flags are the
    // exception: they must come back unchanged.
    bool remoteThrew = false;
    std::string remoteMessage;
    result_t tasksAllowed = 0;
    bool localAllowed = true, groupAllowed = false;
    bool policyThrew = false;
    result_t shutdown = -1;
    bool trayOnly = true;
    // Run blocks in the event loop, so the checks that need a running application sit in a timer
    // callback, which must end with quit for Run to return. The exceptions are caught inside it
    // because they must not pass through Qt's event loop.
    QTimer::singleShot(200, [&] {
        try {
            App().GetRemoteServiceLocator();
        } catch (const uvo::RuntimeError& e) {
            remoteThrew = true;
            remoteMessage = uvo::text::ToUtf8(e.GetMessage());
        }
        tasksAllowed = qmx::gui::policy::IsUserManageTasksAllowed(localAllowed, groupAllowed);
        try {
            qmx::gui::policy::IsUnderPolicy();
        } catch (const uvo::RuntimeError&) {
            policyThrew = true;
        }
        shutdown = App().Shutdown();
        trayOnly = App().IsTrayOnly();
        QCoreApplication::quit();
    });
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(remoteThrew);
    EXPECT_EQ(remoteMessage, "No connection to product");
    EXPECT_EQ(tasksAllowed, static_cast<result_t>(0x8000004Bu));
    EXPECT_TRUE(localAllowed) << "outputs are left as the caller preset them";
    EXPECT_FALSE(groupAllowed);
    EXPECT_TRUE(policyThrew);
    EXPECT_EQ(shutdown, 0);
    EXPECT_FALSE(trayOnly);
    EXPECT_EQ(App().GetUiLanguage(), "en") << "no translation file for ru here: the language falls back";
    EXPECT_EQ(m_transport.closes, 1);
    EXPECT_EQ(m_loader.stops, 1);
    EXPECT_EQ(m_loader.settingsDb, "/var/opt/morvantis/zolm/private/storage/kvdb-user/zolm-gui_settings.kvdb");
    EXPECT_FALSE(m_loader.saveSettings);
    EXPECT_FALSE(m_loader.saveData);
    EXPECT_TRUE(SigintHandled());
    EXPECT_EQ(App().GetTracer(), nullptr);

    bool settingsTraced = false, shutdownTraced = false;
    for (const auto& record : m_tracer.Messages()) {
        // The settings are expected as one message, one value per line, so a changed path or order
        // fails the comparison.
        if (record.level == 800 && record.text ==
                                       "service initializer settings:\n/opt/morvantis/zolm/lib64/\n"
                                       "/var/opt/morvantis/zolm/private/storage/kvdb-user/\nzolm-gui_settings.kvdb\n"
                                       "zolm-gui_storage.kvdb\nzolm_gui.esm\n")
            settingsTraced = true;
        if (record.level == 700 && record.text == "Shutdown")
            shutdownTraced = true;
    }
    EXPECT_TRUE(settingsTraced);
    EXPECT_TRUE(shutdownTraced);
    // The handlers stay installed after Run returns. SetUp resets only SIGINT, so the other two
    // are put back here.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGUSR1, SIG_DFL);
}

TEST(VrekGuiApp, ObjectContract)
{
    auto& app = *qmx::gui::VrekGuiApp::GetInstance();
    void* object = nullptr;
    // Id 0 and the interface's own id both succeed, and each success adds a reference that has to
    // be released here. A forgotten Release would upset the exact counts in the next test.
    EXPECT_EQ(app.QueryInterface(0, &object), 0);
    // The void pointer must hold the address of the interface part, because the caller casts it
    // straight back to that interface.
    EXPECT_EQ(object, static_cast<app_core::loader::IApplicationController*>(&app));
    static_cast<app_core::loader::IApplicationController*>(object)->Release();
    object = nullptr;
    EXPECT_EQ(app.QueryInterface(app_core::loader::IApplicationController::iid, &object), 0);
    static_cast<app_core::loader::IApplicationController*>(object)->Release();
    EXPECT_EQ(app.QueryInterface(0x12345678u, &object), static_cast<result_t>(0x80000001u));
    EXPECT_EQ(app.Reserved3(), static_cast<result_t>(0x80000043u));
}

TEST(VrekGuiApp, LoaderAddRefReleasePairLeavesTheObjectAlive)
{
    auto* app = qmx::gui::VrekGuiApp::GetInstance().get();
    // The result is exactly 2 only if earlier runs and queries have given back all their
    // references.
    EXPECT_EQ(app->AddRef(), 2u) << "the holder owns one reference";
    EXPECT_EQ(app->Release(), 1u);
    EXPECT_EQ(qmx::gui::VrekGuiApp::GetInstance().get(), app);
    EXPECT_NE(QCoreApplication::instance(), nullptr);
}

TEST(VrekGuiApp, MetaTypesExistBeforeAnyModel)
{
    // QMetaType::type answers 0 for an unknown name. The lookup is by exact spelling, so
    // "core::TaskId" must be registered without the outer namespace.
    EXPECT_NE(QMetaType::type("qmx::Event"), 0);
    EXPECT_NE(QMetaType::type("core::TaskId"), 0);
}

TEST(VrekGuiApp, InterfaceNameComesFromTheSignature)
{
    // The expected name is what stands between "Type = " and the closing bracket, with its
    // namespace kept.
    EXPECT_EQ(qmx::gui::detail::InterfaceNameFromSignature(
                  "uvo::objptr_t<T> qmx::gui::VrekGuiApp::GetRemoteInterfaceImpl(Type*) [with Type = "
                  "qmx::IPolicyProvider]"),
              "qmx::IPolicyProvider");
}

TEST(TrayOnly, OnlyAnExactArgumentAfterTheProgramName)
{
    // The program name equals the switch on purpose: with argc 1 it must not count. The longer
    // argument must neither match by its beginning nor stop the search before the exact one behind
    // it.
    char program[] = "--tray-only";
    char exact[] = "--tray-only";
    char longer[] = "--tray-only-x";
    char* onlyProgram[] = {program, nullptr};
    char* withExact[] = {program, longer, exact, nullptr};
    char* withLonger[] = {program, longer, nullptr};
    EXPECT_FALSE(qmx::gui::HasTrayOnlyArgument(1, onlyProgram));
    EXPECT_TRUE(qmx::gui::HasTrayOnlyArgument(3, withExact));
    EXPECT_FALSE(qmx::gui::HasTrayOnlyArgument(2, withLonger));
}

} // namespace
