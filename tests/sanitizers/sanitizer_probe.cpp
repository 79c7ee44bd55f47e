// What the suppression files must let through and what they must hide, each as small as
// the project's own code makes it (tests/sanitizers/suppressions_test.sh):
//
//   race          a worker's slot on its thread writes an int that a timer's slot on the
//                 main thread reads, nothing ordering the two: a race in the project's code,
//                 though both stacks pass through Qt's event loop
//   queued        a thread sends rows to the main thread through a queued signal: Qt
//                 copies the argument on one thread and destroys it on the other, handing it
//                 over under locks the thread checker cannot see
//   expose-leak   a window leaks in its expose event, delivered by the window system's events
//   timer-leak    the same leak from a timer's slot
//   window        a window shown and closed, leaking nothing of its own
//
//   zolm-sanitizer-probe MODE

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

struct ProbeRows {
    std::vector<int> values;
};
Q_DECLARE_METATYPE(ProbeRows)

class RowSender : public QObject {
    Q_OBJECT
signals:
    void rows(const ProbeRows& rows);
};

namespace {

int g_shared = 0;
// Keeps the leaked block out of the compiler's sight without keeping it reachable.
void* volatile g_lastBlock = nullptr;

void WriteShared() { g_shared = 1; }
int ReadShared() { return g_shared; }

void LeakBlock(const char* where)
{
    g_lastBlock = new char[64];
    std::strcpy(static_cast<char*>(g_lastBlock), where);
    g_lastBlock = nullptr;
}

class LeakingWindow : public QWindow {
protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (isExposed() && !m_leaked) {
            m_leaked = true;
            LeakBlock("exposeEvent");
        }
    }

private:
    bool m_leaked = false;
};

int Race(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QThread thread;
    QObject worker;
    worker.moveToThread(&thread);
    thread.start();
    QTimer::singleShot(0, &worker, [] { WriteShared(); });
    QTimer::singleShot(200, &app, [&app] {
        std::printf("read %d\n", ReadShared());
        app.quit();
    });
    const int result = app.exec();
    thread.quit();
    thread.wait();
    return result;
}

int Queued(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<ProbeRows>();
    RowSender sender;
    int received = 0;
    constexpr int kBatches = 200;
    QObject::connect(
        &sender, &RowSender::rows, &app,
        [&](const ProbeRows& rows) {
            received += static_cast<int>(rows.values.size());
            if (received == kBatches * 3)
                app.quit();
        },
        Qt::QueuedConnection);
    // As the project's event threads do: a thread of its own emits, the main thread takes.
    std::thread worker([&sender] {
        for (int i = 0; i < kBatches; ++i)
            emit sender.rows(ProbeRows{{i, i + 1, i + 2}});
    });
    const int result = app.exec();
    worker.join();
    std::printf("received %d\n", received);
    return result;
}

int Window(int argc, char** argv, bool leakInExpose, bool leakInTimer)
{
    QGuiApplication app(argc, argv);
    // Fonts in use, as in the program: a font database first opened at the end, while the
    // platform goes, would keep what it read.
    std::printf("font height %d\n", QFontMetrics(QGuiApplication::font()).height());
    std::unique_ptr<QWindow> window(leakInExpose ? new LeakingWindow : new QWindow);
    window->resize(64, 64);
    window->show();
    QTimer::singleShot(200, &app, [&app, leakInTimer] {
        if (leakInTimer)
            LeakBlock("timer");
        app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "race") == 0)
        return Race(argc, argv);
    if (std::strcmp(mode, "queued") == 0)
        return Queued(argc, argv);
    if (std::strcmp(mode, "expose-leak") == 0)
        return Window(argc, argv, true, false);
    if (std::strcmp(mode, "timer-leak") == 0)
        return Window(argc, argv, false, true);
    if (std::strcmp(mode, "window") == 0)
        return Window(argc, argv, false, false);
    std::fprintf(stderr, "usage: %s race|queued|expose-leak|timer-leak|window\n", argv[0]);
    return 2;
}

#include "sanitizer_probe.moc"
