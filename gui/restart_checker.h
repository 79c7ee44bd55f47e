#pragma once
// Notices a product update that replaces the installed executable (or makes it
// unexecutable for the user), ends the event loop, and for a replacement starts the new
// executable in this process's place as main leaves, after the lock file is gone.

#include <uvo/event.h>
#include <uvo/thread.h>

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qmx {
namespace gui {

class RestartChecker {
public:
    struct Options {
        std::string installedExecutable;
        // The running executable, resolved by the system.
        std::string runningExecutable = "/proc/self/exe";
        std::uint32_t intervalMs = 5000;
        // Off in tests, which must not replace their own process.
        bool restartOnDestruction = true;
    };

    RestartChecker(int argc, char** argv);
    RestartChecker(int argc, char** argv, Options options);
    ~RestartChecker();

    RestartChecker(const RestartChecker&) = delete;
    RestartChecker& operator=(const RestartChecker&) = delete;

    int CheckLoop();
    void CheckExecutable();

    bool IsWatching() const noexcept { return m_thread.IsCreated(); }
    // Whether the watcher has ended within `timeoutMs` (it ends after a finding).
    bool WaitForWatcherEnd(std::uint32_t timeoutMs) noexcept { return m_thread.Wait(timeoutMs) == 0; }
    // Read after the watcher has stopped.
    bool IsRestartRequested() const noexcept { return m_restart; }

    // The Qt application exists (or is gone). A quit asked for while none exists is
    // remembered and posted as soon as one does.
    static void OnApplicationCreated();
    static void OnApplicationDestroyed();

private:
    void Stop();

    Options m_options;
    std::vector<char*> m_argv;
    struct stat m_exeStat {};
    uvo::Thread m_thread;
    uvo::SyncEvent m_stopEvent;
    bool m_restart = false;
};

} // namespace gui
} // namespace qmx
