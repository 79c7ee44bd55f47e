/*
 * Watches, on a thread of its own, whether the file at the installed path is still the one this
 * process runs, comparing device and inode. The constructor starts the watcher only if both are
 * the same file at that moment. A finding sets the stop event and requests a quit, which is held
 * back under a mutex until the application exists. The destructor stops the watcher first and then
 * calls execv if a replacement was seen.
 */
#include <gui/restart_checker.h>

#include <types/product_constants.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <mutex>
#include <utility>

#include <unistd.h>

namespace qmx {
namespace gui {

namespace {

// Quit requests from the watcher reach the GUI thread only through the application's
// event queue; before the application exists they wait here.
struct QuitRequests {
    std::mutex mutex;
    bool applicationExists = false;
    bool pending = false;
};

QuitRequests& Requests()
{
    static QuitRequests requests;
    return requests;
}

void PostQuit()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, "quit", Qt::QueuedConnection);
}

void RequestQuit()
{
    QuitRequests& requests = Requests();
    std::lock_guard<std::mutex> lock(requests.mutex);
    if (requests.applicationExists)
        PostQuit();
    else
        requests.pending = true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

RestartChecker::RestartChecker(int argc, char** argv)
    : RestartChecker(argc, argv, Options{paths::kInstalledExecutable})
{
}

RestartChecker::RestartChecker(int argc, char** argv, Options options) : m_options(std::move(options))
{
    // A count of 0 or less gives an empty range. Only pointers are copied, so the strings must
    // live until the destructor; the null added next is the end mark execv requires.
    m_argv.assign(argv, argv + (argc > 0 ? argc : 0));
    m_argv.push_back(nullptr);

    struct stat installed {};
    if (::stat(m_options.runningExecutable.c_str(), &m_exeStat) != 0 ||
        ::stat(m_options.installedExecutable.c_str(), &installed) != 0 || !SameFile(m_exeStat, installed))
        return;
    if (m_stopEvent.Create(false) != 0)
        return;
    m_thread.Create(&RestartChecker::CheckLoop, this);
}

RestartChecker::~RestartChecker()
{
    Stop();
    // Read after Stop, because the watcher writes m_restart without a lock. execv returns only
    // when it fails, and the destructor then simply ends.
    if (m_restart && m_options.restartOnDestruction)
        ::execv(m_options.installedExecutable.c_str(), m_argv.data());
}

void RestartChecker::Stop()
{
    if (!m_thread.IsCreated())
        return;
    m_stopEvent.Set();
    m_thread.Release();
}

int RestartChecker::CheckLoop()
{
    try {
        for (;;) {
            const int r = m_stopEvent.Wait(m_options.intervalMs);
            if (r == 0)
                return 0;
            if (r == ETIMEDOUT)
                CheckExecutable();
        }
    } catch (...) {
        return -1;
    }
}

void RestartChecker::CheckExecutable()
{
    const char* path = m_options.installedExecutable.c_str();
    // Only a refused permission ends the program without a restart. A path that is missing for a
    // moment gives ENOENT, fails in stat below and is looked at again after the next interval.
    if (::access(path, X_OK) != 0 && errno == EACCES) {
        m_stopEvent.Set();
        RequestQuit();
        return;
    }
    struct stat current {};
    if (::stat(path, &current) != 0 || SameFile(current, m_exeStat))
        return;
    m_stopEvent.Set();
    m_restart = true;
    RequestQuit();
}

void RestartChecker::OnApplicationCreated()
{
    QuitRequests& requests = Requests();
    std::lock_guard<std::mutex> lock(requests.mutex);
    requests.applicationExists = true;
    // The exchange clears the mark while reading it, so one early request is posted once.
    if (std::exchange(requests.pending, false))
        PostQuit();
}

void RestartChecker::OnApplicationDestroyed()
{
    QuitRequests& requests = Requests();
    std::lock_guard<std::mutex> lock(requests.mutex);
    requests.applicationExists = false;
}

} // namespace gui
} // namespace qmx
