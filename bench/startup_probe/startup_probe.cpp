// Preloaded into a program under study (LD_PRELOAD), it marks two moments of its start: the
// first frame of a Qt Quick window ("first-frame") and the line "page shown: MainWindow"
// ("main-page"). At each mark it copies the process's memory map and status into
// $ZOLM_PROBE_OUT/MARK.{smaps,status,threads}, and under callgrind it dumps the counts so far
// (so the first dump holds exec to the first frame). With $ZOLM_PROBE_EXIT_AT set to a mark,
// the process ends there, without its exit work. With $ZOLM_PROBE_CLOCK_DIVISOR=N the
// monotonic clock runs N times slower, so that under callgrind's slowdown the program's timers
// (the connection's first check a second after start) still come after the first frame, as
// they do at full speed. Nothing of the program is changed.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QtGlobal>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
// Without valgrind's header the marks only copy the maps.
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Qt's hook for watching signals (the one its test library uses), declared as QtCore has it.
struct QSignalSpyCallbackSet {
    typedef void (*BeginCallback)(QObject* caller, int signalOrMethodIndex, void** argv);
    typedef void (*EndCallback)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback, slot_begin_callback;
    EndCallback signal_end_callback, slot_end_callback;
};
void Q_CORE_EXPORT qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbackSet);

namespace {

std::atomic<bool> firstFrameSeen{false};
std::atomic<bool> mainPageSeen{false};
int frameSwappedSignal = -2;
QtMessageHandler previousHandler = nullptr;

void CopyFile(const char* from, const QString& to)
{
    QFile in(QString::fromLatin1(from));
    QFile out(to);
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(in.readAll());
}

void Mark(const char* name)
{
    std::fprintf(stderr, "startup-probe: %s\n", name);
    const char* dump = std::getenv("ZOLM_PROBE_OUT");
    if (dump && *dump) {
        const QString base = QString::fromLocal8Bit(dump) + QLatin1Char('/') + QLatin1String(name);
        CopyFile("/proc/self/smaps", base + QLatin1String(".smaps"));
        CopyFile("/proc/self/status", base + QLatin1String(".status"));
        QFile threads(base + QLatin1String(".threads"));
        if (threads.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const QDir tasks(QStringLiteral("/proc/self/task"));
            for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile comm(tasks.filePath(task + QLatin1String("/comm")));
                if (comm.open(QIODevice::ReadOnly))
                    threads.write(comm.readAll());
            }
        }
    }
    CALLGRIND_DUMP_STATS_AT(name);
    const char* exitAt = std::getenv("ZOLM_PROBE_EXIT_AT");
    if (exitAt && std::strcmp(exitAt, name) == 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
}

// Qt reports a signal by its index among the signals of the class and its bases.
void ResolveFrameSwapped()
{
    const QMetaObject& meta = QQuickWindow::staticMetaObject;
    const int method = meta.indexOfSignal("frameSwapped()");
    int count = 0;
    for (int i = 0; i < method; ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            ++count;
    frameSwappedSignal = count;
}

void OnSignal(QObject* caller, int signalIndex, void**)
{
    if (signalIndex != frameSwappedSignal || firstFrameSeen.load() || !qobject_cast<QQuickWindow*>(caller))
        return;
    if (!firstFrameSeen.exchange(true))
        Mark("first-frame");
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (message.startsWith(QLatin1String("page shown: MainWindow")) && !mainPageSeen.exchange(true))
        Mark("main-page");
}

long clockDivisor = 1;
struct timespec clockBase[8];

QSignalSpyCallbackSet callbacks = {OnSignal, nullptr, nullptr, nullptr};

__attribute__((constructor)) void Install()
{
    if (const char* divisor = std::getenv("ZOLM_PROBE_CLOCK_DIVISOR"))
        clockDivisor = std::max(1L, std::atol(divisor));
    for (clockid_t id = 0; id < 8; ++id)
        syscall(SYS_clock_gettime, id, &clockBase[id]);
    ResolveFrameSwapped();
    qt_register_signal_spy_callbacks(&callbacks);
    previousHandler = qInstallMessageHandler(OnMessage);
}

} // namespace

// Every clock but the wall clock is slowed down by the divisor from the probe's start on.
extern "C" int clock_gettime(clockid_t id, struct timespec* time)
{
    const int result = static_cast<int>(syscall(SYS_clock_gettime, id, time));
    if (result != 0 || clockDivisor == 1 || id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE
        || id < 0 || id >= 8)
        return result;
    const long long base = clockBase[id].tv_sec * 1000000000LL + clockBase[id].tv_nsec;
    const long long now = time->tv_sec * 1000000000LL + time->tv_nsec;
    const long long slowed = base + (now - base) / clockDivisor;
    time->tv_sec = slowed / 1000000000LL;
    time->tv_nsec = slowed % 1000000000LL;
    return result;
}
