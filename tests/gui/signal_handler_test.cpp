/*
 * Tests how the GUI program reacts to process signals, by raising real ones in the test process
 * and reading back the installed handlers. A SignalPipe is created before the handlers are
 * installed, and a signal then takes effect in the Qt event loop: SIGTERM and SIGINT quit it,
 * SIGUSR1 shows hidden windows. The fixture shares one QGuiApplication across its tests, and a
 * guard saves and restores the signal dispositions, which are global to the process. The abort
 * handler is tested separately, its effect in a child process.
 */
#include <gui/signal_handler.h>

#include <recording_tracer.h>

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Stands for a handler set by someone else: it is neither SIG_DFL nor SIG_IGN, the two values that
// count as free.
void OwnHandler(int) {}

// Puts back the dispositions of the signals the tests touch.
class DispositionGuard {
public:
    // Passing a null new action makes sigaction report the current one without changing it.
    DispositionGuard()
    {
        for (int i = 0; i < kCount; ++i)
            ::sigaction(kSignals[i], nullptr, &m_saved[i]);
    }
    ~DispositionGuard()
    {
        for (int i = 0; i < kCount; ++i)
            ::sigaction(kSignals[i], &m_saved[i], nullptr);
    }

    static constexpr int kCount = 5;
    // Covers the signals that the fixture resets in SetUp. SIGABRT is not among them; its handler
    // is put back by ScopedAbortHandler.
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGUSR1, SIGPIPE, SIGHUP};

private:
    struct sigaction m_saved[kCount] {};
};

void* CurrentHandler(int signum)
{
    // Returned as an untyped pointer so that handlers can be compared with each other and with
    // SIG_DFL and SIG_IGN.
    struct sigaction current {};
    ::sigaction(signum, nullptr, &current);
    return reinterpret_cast<void*>(current.sa_handler);
}

void SetDefault(int signum)
{
    std::signal(signum, SIG_DFL);
}

class SignalHandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QGuiApplication keeps references to argc and argv, so they must live as long as the
        // application, hence the static storage.
        static int argc = 1;
        static char name[] = "signal_handler_test";
        static char* argv[] = {name, nullptr};
        s_app = new QGuiApplication(argc, argv);
        // Otherwise closing a test window could end the event loop and pass for a quit caused by a
        // signal.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    static void TearDownTestSuite()
    {
        delete s_app;
        s_app = nullptr;
    }
    void SetUp() override
    {
        // The guard is a member and has already saved the original dispositions by the time this
        // runs. Starting from the defaults keeps the tests independent of what the parent process
        // passed on.
        for (int signum : DispositionGuard::kSignals)
            SetDefault(signum);
    }

    // Runs the event loop until quit or the limit; true when something quit it.
    static bool RunUntilQuit(int limitMs)
    {
        bool timedOut = false;
        QTimer::singleShot(limitMs, s_app, [&] {
            timedOut = true;
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        return !timedOut;
    }

    static QGuiApplication* s_app;
    DispositionGuard m_guard;
    uvo_test::RecordingTracer m_tracer;
};

QGuiApplication* SignalHandlerTest::s_app = nullptr;

TEST_F(SignalHandlerTest, InstallsTheLastingDispositions)
{
    qmx::gui::SignalPipe pipe;
    ASSERT_TRUE(pipe.IsValid());
    qmx::gui::InstallSignalHandlers(&m_tracer);
    for (int signum : {SIGINT, SIGTERM, SIGUSR1})
        EXPECT_EQ(CurrentHandler(signum), reinterpret_cast<void*>(&qmx::gui::SignalHandler)) << signum;
    EXPECT_EQ(CurrentHandler(SIGPIPE), reinterpret_cast<void*>(SIG_IGN));
    EXPECT_EQ(CurrentHandler(SIGHUP), reinterpret_cast<void*>(SIG_IGN));
    // Survived: the process is still here.
    std::raise(SIGPIPE);
    // By default either signal would terminate the process, so getting past the two calls shows
    // that they are ignored.
    std::raise(SIGHUP);
    for (const auto& text : m_tracer.Texts())
        EXPECT_EQ(text.find("Cannot set signal handlers"), std::string::npos) << text;
}

TEST_F(SignalHandlerTest, TermAndIntQuitTheEventLoopOnTheGuiThread)
{
    qmx::gui::SignalPipe pipe;
    qmx::gui::InstallSignalHandlers(&m_tracer);
    for (int signum : {SIGTERM, SIGINT}) {
        // The zero timer fires once the loop is running, so the signal arrives while there is a
        // loop to quit.
        QTimer::singleShot(0, s_app, [signum] { std::raise(signum); });
        EXPECT_TRUE(RunUntilQuit(5000)) << signum;
    }
}

TEST_F(SignalHandlerTest, Usr1ShowsHiddenWindowsButNoPopupsOrModals)
{
    qmx::gui::SignalPipe pipe;
    qmx::gui::InstallSignalHandlers(&m_tracer);
    // The three windows are created but not shown, so a visible one at the end was shown because
    // of the signal.
    QWindow mainWindow;
    QWindow popup;
    popup.setFlags(Qt::Popup);
    QWindow modal;
    modal.setModality(Qt::ApplicationModal);
    QTimer::singleShot(0, s_app, [] { std::raise(SIGUSR1); });
    // Nothing else ends this loop; 200 ms leaves the signal time to be handled first.
    QTimer::singleShot(200, s_app, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(modal.isVisible());
}

TEST_F(SignalHandlerTest, ForeignHandlerIsReplacedTracedAndStopsTheSequence)
{
    std::signal(SIGINT, &OwnHandler);
    std::signal(SIGPIPE, &OwnHandler);
    qmx::gui::SignalPipe pipe;
    qmx::gui::InstallSignalHandlers(&m_tracer);
    // The order of installation shows here: SIGINT comes first and does get the new handler, but
    // finding a foreign one there stops the rest. SIGTERM, SIGUSR1 and SIGHUP keep the default,
    // and SIGPIPE keeps its foreign handler.
    EXPECT_EQ(CurrentHandler(SIGINT), reinterpret_cast<void*>(&qmx::gui::SignalHandler));
    EXPECT_EQ(CurrentHandler(SIGTERM), reinterpret_cast<void*>(SIG_DFL));
    EXPECT_EQ(CurrentHandler(SIGUSR1), reinterpret_cast<void*>(SIG_DFL));
    EXPECT_EQ(CurrentHandler(SIGPIPE), reinterpret_cast<void*>(&OwnHandler));
    EXPECT_EQ(CurrentHandler(SIGHUP), reinterpret_cast<void*>(SIG_DFL));

    bool alreadySet = false;
    bool cannotSet = false;
    for (const auto& record : m_tracer.Messages()) {
        if (record.level != 300)
            continue;
        // The text holds the checked condition as the preprocessor expands it, so SIG_DFL and
        // SIG_IGN appear as the C library's casts of 0 and 1. Signal 2 is SIGINT.
        if (record.text.find("(oldHandler == ((__sighandler_t) 0)) || (oldHandler == ((__sighandler_t) 1))),(bool) "
                             "failed: result = falseSignal handler is already set for signum=2 to 0x") !=
            std::string::npos)
            alreadySet = true;
        if (record.text.find("Cannot set signal handlers") != std::string::npos)
            cannotSet = true;
    }
    EXPECT_TRUE(alreadySet);
    EXPECT_TRUE(cannotSet);
}

TEST_F(SignalHandlerTest, IgnoredBeforeCountsAsFree)
{
    std::signal(SIGUSR1, SIG_IGN);
    EXPECT_EQ(qmx::gui::SetSignalHandler(&m_tracer, SIGUSR1, &qmx::gui::SignalHandler), 0);
    // The first call left SignalHandler in place, and the second reports it as taken although it
    // is the very same function.
    EXPECT_EQ(qmx::gui::SetSignalHandler(&m_tracer, SIGUSR1, &qmx::gui::SignalHandler),
              static_cast<result_t>(0x8000004Bu));
}

TEST_F(SignalHandlerTest, AbortHandlerIsInstalledOnlyForItsScope)
{
    // Taken before the scope opens, so the last check compares with the real earlier handler
    // instead of assuming the default.
    const void* before = CurrentHandler(SIGABRT);
    {
        qmx::gui::ScopedAbortHandler abortHandler;
        EXPECT_EQ(CurrentHandler(SIGABRT), reinterpret_cast<void*>(&qmx::gui::AbortHandler));
    }
    EXPECT_EQ(CurrentHandler(SIGABRT), before);
}

TEST(AbortHandler, EndsTheProcessWithStatusOne)
{
    // The block runs in a child process, since it ends the process. ExitedWithCode accepts a
    // normal exit only; without the handler, abort would kill the child by SIGABRT and the test
    // would fail.
    EXPECT_EXIT(
        {
            qmx::gui::ScopedAbortHandler abortHandler;
            std::abort();
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
