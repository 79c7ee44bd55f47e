// The application object run by the stand-in application loader library, with the trace
// records main builds.

#include "service_manager_probe.h"

#include <gui/loader/application_loader.h>
#include <gui/vrek_gui.h>

#include <qmx_common/startup_data.h>

#include <types/app_settings.h>

#include <loader_objects.h>

#include <uvo/text/cast.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <qt_test_app.h>
#include <temp_dir.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <set>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("loader_run_test"));

// The stand-in library of this build tree: <build>/platform/app_core_legacy/.
std::string StandInLibraryDirectory()
{
    char path[4096] = {};
    if (::readlink("/proc/self/exe", path, sizeof(path) - 1) <= 0)
        return {};
    std::string build(path);
    // Two cuts turn /b/tests/loader_run_test into /b/tests and then /b, so the test binary has to
    // sit exactly one directory below the build root.
    build = build.substr(0, build.rfind('/'));  // tests/
    build = build.substr(0, build.rfind('/'));
    return build + "/platform/app_core_legacy/";
}

using app_core::loader::IApplicationController;
using app_core::loader::IApplicationInfrastructureLoader;
using app_core::loader::IApplicationStateReporter;

using zolm_test::StackObject;
using zolm_test::TempDir;

// The loader's own root locator with some interfaces hidden.
class FilteringLocator : public StackObject<uvo::IServiceLocator> {
public:
    // A hidden interface is refused before the real locator is asked, and the out parameter is
    // left untouched. Other ids pass straight through.
    result_t GetInterface(uvo::iid_t iid, std::uint32_t reserved, void** object) override
    {
        if (hidden.count(iid))
            return uvo::errors::eNotFound;
        return inner->GetInterface(iid, reserved, object);
    }
    // Filled by FilteringInfrastructure when the root locator is requested, and released by the
    // controller once the run is over.
    uvo::objptr_t<uvo::IServiceLocator> inner;
    std::set<uvo::iid_t> hidden;
};

// Stands between the application object and the real loader. Only the root locator is altered; the
// start and stop calls are forwarded, so the real service manager changes state and can be queried
// afterwards.
class FilteringInfrastructure : public StackObject<IApplicationInfrastructureLoader> {
public:
    result_t GetRootServiceLocator(uvo::IServiceLocator** locator) override
    {
        // The injected failure returns before the real loader is asked, so no locator is handed
        // out.
        if (UVO_FAILED(locatorResult))
            return locatorResult;
        // The real locator goes into the filter, and the caller receives the filter in its place.
        const result_t result = inner->GetRootServiceLocator(filter.inner.Ref());
        if (UVO_FAILED(result))
            return result;
        // The out parameter hands a reference to the caller, so the count is raised for it.
        filter.AddRef();
        *locator = &filter;
        return result;
    }
    result_t StartLegacyComponents(const app_core::loader::OstrelStartRecord* r) override
    {
        return inner->StartLegacyComponents(r);
    }
    result_t StopLegacyComponents() override { return inner->StopLegacyComponents(); }
    result_t Reserved6() override { return inner->Reserved6(); }
    result_t Reserved7() override { return inner->Reserved7(); }
    result_t StartServiceManager(const app_core::loader::ServiceManagerSettings* s) override
    {
        return inner->StartServiceManager(s);
    }
    result_t StopServiceManager() override { return inner->StopServiceManager(); }

    // Borrowed from the loader; the controller sets it at the start of a run, before the
    // application object can call in.
    IApplicationInfrastructureLoader* inner = nullptr;
    FilteringLocator filter;
    result_t locatorResult = uvo::sOk;
};

class FailingReporter : public StackObject<IApplicationStateReporter> {
public:
    result_t StateChanged(std::uint32_t state, std::uint32_t timeout, std::uint32_t control, result_t code) override
    {
        // While a failure is set, the real reporter hears nothing and every state report returns
        // that failure.
        return UVO_FAILED(result) ? result : inner->StateChanged(state, timeout, control, code);
    }
    IApplicationStateReporter* inner = nullptr;
    result_t result = uvo::sOk;
};

// Hands the loader's objects to the application object with one failure injected, and
// notes afterwards whether the loader's service manager was left running.
class InjectingController : public StackObject<IApplicationController> {
public:
    result_t Reserved3() override { return uvo::errors::eNotImplemented; }
    result_t Run(IApplicationInfrastructureLoader* loader, IApplicationStateReporter* reporter) override
    {
        infrastructure.inner = loader;
        failingReporter.inner = reporter;
        // Occupies the service manager ahead of the application object, whose own attempt to start
        // it then fails.
        if (startManagerFirst) {
            app_core::loader::ServiceManagerSettings settings;
            loader->StartServiceManager(&settings);
        }
        // The application object sees only the wrappers, so the injected failures reach it as if
        // they came from the loader.
        const result_t result = qmx::gui::VrekGuiApp::GetInstance()->Run(&infrastructure, &failingReporter);
        uvo::objptr_t<uvo::IServiceLocator> root;
        // Asks the real loader and not the wrapper; otherwise a hidden interface or an injected
        // locator failure would also blind this check.
        if (UVO_SUCCEEDED(loader->GetRootServiceLocator(root.Ref()))) {
            auto probe = uvo::GetInterface<app_core::legacy::IServiceManagerProbe>(root.get());
            if (probe)
                probe.object->IsRunning(managerRunning);
        }
        // The controller outlives the run, so the reference to the real locator is dropped here,
        // before control returns to the loader.
        infrastructure.filter.inner.reset();
        return result;
    }
    result_t Shutdown() override { return uvo::sOk; }

    FilteringInfrastructure infrastructure;
    FailingReporter failingReporter;
    bool startManagerFirst = false;
    // Starts as true so that a probe that could not be reached fails the later check instead of
    // passing it unnoticed.
    bool managerRunning = true;
};

// Loads the library anew for each test and runs the application through it. A missing library
// skips the test, while one that is there but cannot be loaded fails it.
class LoaderRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string directory = StandInLibraryDirectory();
        if (::access((directory + "libapp_core_legacy.so").c_str(), R_OK) != 0)
            GTEST_SKIP() << "stand-in loader not built";
        ASSERT_EQ(qmx::loader::CreateApplicationLoader(uvo::text::Cast<uvo::types::string16_t>(directory),
                                                       &m_library, &m_loader),
                  0);
        ASSERT_NE(m_library, nullptr);
        ASSERT_NE(m_loader, nullptr);
    }
    // GoogleTest calls this even after a skip or a failed assertion in SetUp, so both pointers may
    // still be null. The loader is released before dlclose because its code lives in the library.
    void TearDown() override
    {
        if (m_loader)
            m_loader->Release();
        if (m_library)
            ::dlclose(m_library);
        // Signal dispositions belong to the whole process, so the defaults are restored for the
        // tests that follow.
        for (int signum : {SIGINT, SIGTERM, SIGUSR1, SIGPIPE, SIGHUP})
            std::signal(signum, SIG_DFL);
    }

    // Blocks until the run is over, which keeps the local records alive for as long as the loader
    // is inside this call. Without a controller the application object itself is run.
    result_t RunApplication(const app_core::loader::TraceSettings& trace,
                            IApplicationController* controller = nullptr)
    {
        app_core::loader::DumpSettings dump;
        const std::uint32_t flags = 1;
        return m_loader->RunApplication(&trace, &flags, &dump, nullptr,
                                        controller ? controller : qmx::gui::VrekGuiApp::GetInstance().get());
    }

    void* m_library = nullptr;
    app_core::loader::IApplicationLoader* m_loader = nullptr;
};

TEST_F(LoaderRunTest, EventLoopResultBecomesTheLoadersResultAndTracesGoWhereTheSettingsSay)
{
    TempDir traces;
    qmx::settings::AppSettings settings;
    settings.TraceFolder = uvo::text::Cast<uvo::types::string16_t>(traces.Path());
    settings.TraceLevel = 2;
    const auto trace = qmx::loader::MakeTraceSettings(settings, "zolm-gui");

    // quit has no effect before an event loop is running, so it is queued and fires once the run
    // enters its loop.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(RunApplication(trace), 0);

    // The name is the prefix from the trace record followed by "log", for example
    // zolm-gui.1234.log.
    std::ifstream file(traces.Path() + "/zolm-gui." + std::to_string(::getpid()) + ".log");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("RunQtGui"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("service initializer settings:"), std::string::npos);

    // An event loop ended with another code: the run's result is 1.
    QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    // The same loader and application object run a second time here. Exit code 3 is not passed on
    // as such but becomes 1.
    EXPECT_EQ(RunApplication(trace), 1);
}

// The run compiles views into Qt's cache: it must land in the test's own home under the
// build tree, never in the home of whoever runs the suite.
TEST_F(LoaderRunTest, CachesStayInsideTheBuildTree)
{
    std::string build = StandInLibraryDirectory();
    // Cuts the known tail, so /b/platform/app_core_legacy/ becomes /b/ with its slash kept.
    build = build.substr(0, build.size() - std::string("platform/app_core_legacy/").size());
    const auto trace = qmx::loader::MakeTraceSettings(qmx::settings::AppSettings(), "zolm-gui");
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(RunApplication(trace), 0);
    for (const auto location : {QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation,
                                QStandardPaths::HomeLocation}) {
        // The added slash lets a location equal to the build root match, while a sibling such as
        // /b2/ does not match /b/. Searching backwards from position 0 makes rfind a plain prefix
        // test.
        const std::string path = QStandardPaths::writableLocation(location).toStdString() + "/";
        EXPECT_EQ(path.rfind(build, 0), 0u) << path << " is outside " << build;
    }
}

TEST_F(LoaderRunTest, TracingOffWritesNothing)
{
    TempDir traces;
    qmx::settings::AppSettings settings;
    settings.TraceFolder = uvo::text::Cast<uvo::types::string16_t>(traces.Path());
    // TraceLevel keeps its default here, which is what this test means by tracing being off.
    const auto trace = qmx::loader::MakeTraceSettings(settings, "zolm-gui");
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(RunApplication(trace), 0);
    EXPECT_NE(::access((traces.Path() + "/zolm-gui." + std::to_string(::getpid()) + ".log").c_str(), F_OK), 0);
}

TEST_F(LoaderRunTest, EachFailureOfRunComesBackAsTheLoadersResult)
{
    const auto trace = qmx::loader::MakeTraceSettings(qmx::settings::AppSettings(), "zolm-gui");
    struct Case {
        const char* name;
        std::function<void(InjectingController&)> inject;
        result_t expected;
    };
    // The first two cases expect the injected code back unchanged. In the others the run meets an
    // occupied service manager or a hidden interface, and the expected code tells which step gave
    // up.
    const Case cases[] = {
        {"state report fails", [](auto& c) { c.failingReporter.result = static_cast<result_t>(0x80000059u); },
         static_cast<result_t>(0x80000059u)},
        {"no root locator", [](auto& c) { c.infrastructure.locatorResult = static_cast<result_t>(0x8000004Cu); },
         static_cast<result_t>(0x8000004Cu)},
        {"service manager cannot start", [](auto& c) { c.startManagerFirst = true; },
         static_cast<result_t>(0x80000067u)},
        {"transport missing", [](auto& c) { c.infrastructure.filter.hidden = {0xB807F8E2u}; },
         static_cast<result_t>(0x8000004Bu)},
        {"tracer missing", [](auto& c) { c.infrastructure.filter.hidden = {uvo::ITracer::iid}; },
         static_cast<result_t>(0x8000004Cu)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case, so one injected failure cannot leak into the next.
        InjectingController controller;
        c.inject(controller);
        // Should the event loop be reached after all, it does not hold the test up.
        QTimer guard;
        // A local timer, not a static single shot: it dies with the iteration and cannot end the
        // loop of a later case. Its exit code 9 would come back as result 1, which matches none of
        // the expected codes.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(9); });
        guard.start(2000);
        EXPECT_EQ(RunApplication(trace, &controller), c.expected);
        // Where the controller started the manager itself, the application object has none of its
        // own to stop, so nothing is checked.
        if (!controller.startManagerFirst) {
            EXPECT_FALSE(controller.managerRunning) << "the service manager is stopped again";
        }
        // The application object is shared by all cases, so a failed run must not leave it holding
        // a locator from that run.
        EXPECT_EQ(qmx::gui::VrekGuiApp::GetInstance()->GetServiceLocator(), nullptr);
    }
}

} // namespace
