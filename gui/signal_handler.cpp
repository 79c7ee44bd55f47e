/*
 * Carries Unix signals into the Qt event loop through a pipe. The handler writes the signal number
 * as one byte, and a socket notifier wakes the SignalPipe object, which reads it back in ordinary
 * code where Qt calls are allowed. SIGUSR1 then shows the windows, while SIGINT and SIGTERM quit
 * the application. The two sides meet only in a global write descriptor, so a signal handled while
 * no pipe is published has no effect. SIGABRT bypasses the pipe and ends the process at once.
 */
#include <gui/signal_handler.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace qmx {
namespace gui {

namespace {

// The check lines quote this source and these lines whatever the build layout.
constexpr char kSourceFile[] = "gui/vrek_gui.cpp";
constexpr int kSetHandlerLine = 121;
constexpr int kHandlerAlreadySetLine = 130;
constexpr int kSigintLine = 142;
constexpr int kSigtermLine = 143;
constexpr int kSigusr1Line = 144;
constexpr int kSigpipeLine = 145;
constexpr int kSighupLine = 146;

// -1 means no pipe is published. Atomic because a signal can interrupt any thread at any point.
std::atomic<int> g_signalWriteFd{-1};

const void* PreviousHandler(const struct sigaction& action)
{
    // The flag tells which of the two handler members is valid.
    if (action.sa_flags & SA_SIGINFO)
        return reinterpret_cast<const void*>(action.sa_sigaction);
    return reinterpret_cast<const void*>(action.sa_handler);
}

} // namespace

SignalPipe::SignalPipe(QObject* parent) : QObject(parent)
{
    int fds[2];
    // Non-blocking on both ends: a full pipe cannot stall the handler, and the read loop stops
    // once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readFd = fds[0];
    m_writeFd = fds[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalPipe::onReadable);
    g_signalWriteFd.store(m_writeFd);
}

SignalPipe::~SignalPipe()
{
    int expected = m_writeFd;
    // Withdraws the descriptor before it is closed, and only if it is still this object's, so
    // another pipe's descriptor stays published.
    g_signalWriteFd.compare_exchange_strong(expected, -1);
    delete m_notifier;
    if (m_readFd >= 0)
        ::close(m_readFd);
    if (m_writeFd >= 0)
        ::close(m_writeFd);
}

void SignalPipe::Post(int signum) noexcept
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = g_signalWriteFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signum);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void SignalPipe::onReadable()
{
    try {
        unsigned char received[64];
        for (;;) {
            const ssize_t n = ::read(m_readFd, received, sizeof(received));
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i) {
                if (received[i] == SIGUSR1)
                    ShowTopLevelWindows();
                else
                    QCoreApplication::quit();
            }
        }
    } catch (...) {
        uvo::HandleCurrentException(static_cast<uvo::ITracer*>(nullptr), "SignalHandler");
    }
}

void SignalHandler(int signum)
{
    SignalPipe::Post(signum);
}

// _exit skips atexit handlers and static destructors; returning instead would let abort() go on to
// kill the process.
void AbortHandler(int)
{
    ::_exit(1);
}

void ShowTopLevelWindows()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isTopLevel() || window->modality() != Qt::NonModal)
            continue;
        // Qt::Popup (0x9) contains the Qt::Window bit (0x1), so the whole mask must match: a
        // dialog (0x3) gives 0x1 and is shown, a tooltip (0xd) gives 0x9 and is skipped.
        if ((window->flags() & Qt::Popup) == Qt::Popup)
            continue;
        window->show();
    }
}

result_t SetSignalHandler(uvo::ITracer* tracer, int signum, SignalDisposition handler)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    struct sigaction previous {};
    if (::sigaction(signum, &action, &previous) != 0) {
        UVO_TRACE_CONDITION_FAILED_AT(uvo::trace_level::error, kSourceFile, kSetHandlerLine, tracer,
                                      "oldHandler != ((__sighandler_t) -1)")
            << "Cannot set signal handler for signum=" << signum;
        return uvo::errors::eUnspecified;
    }
    const void* oldHandler = PreviousHandler(previous);
    if (oldHandler == reinterpret_cast<const void*>(SIG_DFL) || oldHandler == reinterpret_cast<const void*>(SIG_IGN))
        return uvo::sOk;
    UVO_TRACE_CONDITION_FAILED_AT(uvo::trace_level::error, kSourceFile, kHandlerAlreadySetLine, tracer,
                                  "(oldHandler == ((__sighandler_t) 0)) || (oldHandler == ((__sighandler_t) 1))")
        << "Signal handler is already set for signum=" << signum << " to " << oldHandler << " value";
    return uvo::errors::eUnspecified;
}

void InstallSignalHandlers(uvo::ITracer* tracer)
{
    UVO_TRACE(tracer, uvo::trace_level::verbose) << "InitSignalHandlers";
    // The first failure throws, so the signals after it keep their disposition; the caller gets no
    // error.
    try {
        UVO_THROW_IF_FAILED_AT(kSourceFile, kSigintLine, SetSignalHandler(tracer, SIGINT, &SignalHandler));
        UVO_THROW_IF_FAILED_AT(kSourceFile, kSigtermLine, SetSignalHandler(tracer, SIGTERM, &SignalHandler));
        UVO_THROW_IF_FAILED_AT(kSourceFile, kSigusr1Line, SetSignalHandler(tracer, SIGUSR1, &SignalHandler));
        UVO_THROW_IF_FAILED_AT(kSourceFile, kSigpipeLine, SetSignalHandler(tracer, SIGPIPE, SIG_IGN));
        UVO_THROW_IF_FAILED_AT(kSourceFile, kSighupLine, SetSignalHandler(tracer, SIGHUP, SIG_IGN));
    } catch (...) {
        uvo::HandleCurrentException(tracer, "Cannot set signal handlers");
    }
}

ScopedAbortHandler::ScopedAbortHandler() noexcept
{
    struct sigaction action {};
    action.sa_handler = &AbortHandler;
    sigemptyset(&action.sa_mask);
    m_installed = ::sigaction(SIGABRT, &action, &m_previous) == 0;
}

ScopedAbortHandler::~ScopedAbortHandler()
{
    // m_previous is filled only when the installation succeeded.
    if (m_installed)
        ::sigaction(SIGABRT, &m_previous, nullptr);
}

} // namespace gui
} // namespace qmx
