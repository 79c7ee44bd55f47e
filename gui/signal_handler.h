#pragma once
// POSIX signals of the running program. The handler only writes the signal number into a
// pipe; a notifier on the GUI thread reads it and acts there (SIGUSR1 shows the windows,
// anything else quits the event loop).

#include <uvo/result.h>
#include <uvo/trace.h>

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace qmx {
namespace gui {

using SignalDisposition = void (*)(int);

class SignalPipe : public QObject {
    Q_OBJECT

public:
    // Makes the pipe the process's signal pipe; the GUI thread must own the object.
    explicit SignalPipe(QObject* parent = nullptr);
    ~SignalPipe() override;

    bool IsValid() const noexcept { return m_readFd >= 0; }

    // Async-signal-safe: one byte into the pipe, errno preserved.
    static void Post(int signum) noexcept;

private slots:
    void onReadable();

private:
    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

// The handler for SIGINT, SIGTERM and SIGUSR1.
void SignalHandler(int signum);
// Ends the process at once with status 1.
void AbortHandler(int signum);

// Installs `handler` for `signum`. 0 when the signal had the default or "ignore" before;
// otherwise traces and returns 0x8000004B (a handler of someone else is replaced all the same).
result_t SetSignalHandler(uvo::ITracer* tracer, int signum, SignalDisposition handler);

// SIGINT, SIGTERM and SIGUSR1 to SignalHandler, SIGPIPE and SIGHUP ignored; stops at the
// first failure, tracing "Cannot set signal handlers".
void InstallSignalHandlers(uvo::ITracer* tracer);

// What SIGUSR1 does: shows every top-level window that is neither modal nor a popup.
void ShowTopLevelWindows();

// Installs AbortHandler for SIGABRT for its lifetime and puts the previous disposition back.
class ScopedAbortHandler {
public:
    ScopedAbortHandler() noexcept;
    ~ScopedAbortHandler();
    ScopedAbortHandler(const ScopedAbortHandler&) = delete;
    ScopedAbortHandler& operator=(const ScopedAbortHandler&) = delete;

private:
    struct sigaction m_previous {};
    bool m_installed = false;
};

} // namespace gui
} // namespace qmx
