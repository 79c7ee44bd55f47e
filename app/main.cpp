// Process start-up: configuration, locale, the single-instance lock, and the application
// loader that runs the application object.

#include <gui/loader/application_loader.h>
#include <gui/restart_checker.h>
#include <gui/vrek_gui.h>

#include <qmx_common/lock_file.h>
#include <qmx_common/process_tools.h>
#include <qmx_common/product_configuration.h>
#include <qmx_common/startup_data.h>

#include <types/app_settings.h>
#include <types/product_constants.h>

#include <uvo/optional.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>
#include <uvo/types/string.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Brings the process up in a fixed order and turns the outcome into an exit code. main ignores
// SIGUSR1 and narrows the umask before Main loads the settings and start-up data, applies the
// locale and tries for a per-user pid lock. When another process holds the lock, this one signals
// it and ends; otherwise RunApplication creates the loader and hands it the application object.
// Settings, start-up data and the lock are locals of Main, so they outlive the loader's run.
// Exceptions that reach main are printed and give exit code 1.
constexpr char kProgramName[] = "zolm-gui";
constexpr char kAllComponentsLogging[] = "QMX_ENABLE_ALL_COMPONENTS_LOGGING";
constexpr std::uint32_t kAllComponentsTraceLevel = 2;

// The loader and its library, let go in that order whatever way main leaves.
class LoaderHolder {
public:
    LoaderHolder() = default;
    LoaderHolder(const LoaderHolder&) = delete;
    LoaderHolder& operator=(const LoaderHolder&) = delete;
    ~LoaderHolder()
    {
        // The loader's code lives in the library, so closing the library first would leave this
        // call pointing at unmapped code.
        if (loader)
            loader->Release();
        if (library)
            ::dlclose(library);
    }

    void* library = nullptr;
    app_core::loader::IApplicationLoader* loader = nullptr;
};

// Destroys the process-wide application object (and with it the QApplication) on the way
// out, also when an exception leaves main.
class InstanceReset {
public:
    InstanceReset() = default;
    InstanceReset(const InstanceReset&) = delete;
    InstanceReset& operator=(const InstanceReset&) = delete;
    ~InstanceReset() { qmx::gui::VrekGuiApp::GetInstance(nullptr, true); }
};

// Returns 0 when the signal could be sent, so a second start counts as a success, and 1 when the
// pid is unreadable or kill fails.
int NotifyRunningInstance(const qmx::PidFile& pidFile, const std::string& path)
{
    int pid = 0;
    try {
        pid = pidFile.ReadPid();
    } catch (const std::exception& e) {
        // Met between the holder's truncate and write, or a file someone else filled.
        std::cerr << "Another instance is already running, but its pid cannot be read from " << path << ": "
                  << e.what() << std::endl;
        return 1;
    }
    if (::kill(pid, SIGUSR1) == 0) {
        std::cout << "Already running instance with pid " << pid << " has been notified" << std::endl;
        return 0;
    }
    // Saved at once, because the stream output below may overwrite errno.
    const int error = errno;
    std::cerr << "Another instance with pid " << pid << " is already running but not responding: "
              << qmx::GetErrorText(error) << std::endl;
    return 1;
}

int RunApplication(qmx::settings::AppSettings& settings, qmx::loader::StartupData& startupData, int& argc,
                   char** argv)
{
    LoaderHolder holder;
    const result_t created = qmx::loader::CreateApplicationLoader(&holder.library, &holder.loader);
    // A success code with a null loader is treated as a failure too.
    if (UVO_FAILED(created) || !holder.loader) {
        std::cerr << "Cannot create application loader. Code: " << std::hex << static_cast<std::uint32_t>(created)
                  << std::dec << std::endl;
        return 1;
    }

    app_core::loader::DumpSettings dumpSettings;
    qmx::loader::MakeDumpSettings(dumpSettings);
    const std::uint32_t loaderFlags = 1;
    ::setenv("QT_XKB_CONFIG_ROOT", "/usr/share/X11/xkb/", 0);
    ::unsetenv("QML_FORCE_DISK_CACHE");
    ::setenv("QML_DISABLE_DISK_CACHE", "1", 1);
    const app_core::loader::TraceSettings traceSettings = qmx::loader::MakeTraceSettings(settings, kProgramName);
    // Always empty, so the loader is handed none.
    const uvo::optional_t<uvo::types::string16_t> optionalText;

    auto* app = new qmx::gui::VrekGuiApp(&startupData, argc, argv);
    // Declared after holder, so it is destroyed first: the application object goes while the
    // loader and its library are still there.
    InstanceReset instanceReset;
    qmx::gui::VrekGuiApp::GetInstance(app, true);

    return holder.loader->RunApplication(&traceSettings, &loaderFlags, &dumpSettings,
                                         optionalText.has_value() ? &optionalText : nullptr, app);
}

// argc is passed by reference all the way from main, since QApplication needs its argc and argv to
// stay valid for its whole life.
int Main(int& argc, char** argv)
{
    qmx::settings::AppSettings settings;
    qmx::loader::StartupData startupData;
    qmx::loader::LoadProductConfiguration(settings, &startupData);

    qmx::loader::ApplyProcessLocale(startupData, std::getenv("LANG"));

    // The variable's presence is enough, even with the value 0. It is read after the configuration
    // is loaded, so it overrides that trace level, and before RunApplication derives the trace
    // settings.
    if (std::getenv(kAllComponentsLogging))
        settings.TraceLevel = kAllComponentsTraceLevel;

    qmx::gui::RestartChecker restartChecker(argc, argv);

    // The user id in the name gives each user a separate lock: uid 1000 puts "1000" between prefix
    // and suffix.
    const std::string pidPath = std::string(qmx::paths::kPidFilePrefix) +
                                std::to_string(static_cast<unsigned>(::getuid())) + qmx::paths::kPidFileSuffix;
    qmx::PidFile pidFile(pidPath, true);
    if (!pidFile.IsLocked())
        return NotifyRunningInstance(pidFile, pidPath);
    return RunApplication(settings, startupData, argc, argv);
}

// Prefers the framework's own text and falls back to what() when that text is empty.
std::string FrameworkMessage(const uvo::Exception& e)
{
    const std::string message = uvo::text::ToUtf8Lenient(e.GetMessage());
    return message.empty() ? std::string(e.what()) : message;
}

} // namespace

int main(int argc, char** argv)
{
    // Until the running program has its own handler, a second start's notification must
    // not end it (the default action of SIGUSR1).
    std::signal(SIGUSR1, SIG_IGN);
    ::umask(077);
    try {
        return Main(argc, argv);
    } catch (const uvo::Exception& e) {
        std::cerr << FrameworkMessage(e) << std::endl;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    } catch (...) {
        std::cerr << "unknown exception" << std::endl;
    }
    return 1;
}
