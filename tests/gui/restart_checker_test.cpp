/*
 * Tests a checker that watches an installed executable on disk and tells a running program to quit
 * once that file is replaced or can no longer be executed. The fixture writes a fake executable in
 * a temporary directory, and the tests change it while a checker polls at a short interval. A
 * finding shows in two places: in the checker, through WaitForWatcherEnd and IsRestartRequested,
 * and in a quit of the Qt event loop. The quit is shared static state bracketed by
 * OnApplicationCreated and OnApplicationDestroyed, so it can outlast a checker and reach a later
 * application.
 */
#include <gui/restart_checker.h>

#include <QCoreApplication>
#include <QTimer>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kIntervalMs = 30;
// How long a finding may take on a loaded machine; it costs nothing when the finding comes.
constexpr std::uint32_t kPatienceMs = 20000;

using zolm_test::TempDir;

void WriteExecutable(const std::string& path, const std::string& content)
{
    // The temporary name lies in the same directory, so the rename stays on one file system and
    // swaps the file in one step; a watcher sees the old file or the complete new one.
    const std::string temporary = path + ".new";
    // The unnamed stream is closed at the end of this statement, so the content is written out
    // before the mode change and the rename.
    std::ofstream(temporary) << content;
    ::chmod(temporary.c_str(), 0755);
    // A product update puts a new file in place: a new inode under the old name.
    std::rename(temporary.c_str(), path.c_str());
}

class RestartCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_installed = m_dir.File("zolm-gui");
        WriteExecutable(m_installed, "old");
        // A running program keeps its executable's inode alive, so a new file never gets
        // the old inode number back.
        m_runningFd = ::open(m_installed.c_str(), O_RDONLY | O_CLOEXEC);
        // Drop a quit request a previous test left without an application.
        qmx::gui::RestartChecker::OnApplicationCreated();
        // Leaves the static state at "no application", which is where tests that create a checker
        // before any event loop start from.
        qmx::gui::RestartChecker::OnApplicationDestroyed();
    }

    std::unique_ptr<qmx::gui::RestartChecker> MakeChecker(const std::string& running)
    {
        // Built on the fixture's own argv, whose storage outlives a checker held in a test body.
        qmx::gui::RestartChecker::Options options;
        options.installedExecutable = m_installed;
        options.runningExecutable = running;
        options.intervalMs = kIntervalMs;
        // Several tests destroy a checker whose IsRestartRequested is true, and that must not
        // restart the test binary.
        options.restartOnDestruction = false;
        return std::make_unique<qmx::gui::RestartChecker>(1, m_argv, options);
    }

    // Runs an event loop until something quits it; false when nothing did within the limit.
    static bool EventLoopQuits(int limitMs)
    {
        // Qt allows one application object at a time, so this can't be called while a test has its
        // own QCoreApplication. The timer has the local application as its context and dies with
        // it, so its reference to timedOut can't dangle after an early quit.
        int argc = 1;
        char name[] = "test";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        qmx::gui::RestartChecker::OnApplicationCreated();
        bool timedOut = false;
        QTimer::singleShot(limitMs, &app, [&] {
            timedOut = true;
            app.quit();
        });
        app.exec();
        qmx::gui::RestartChecker::OnApplicationDestroyed();
        return !timedOut;
    }

    void TearDown() override
    {
        if (m_runningFd >= 0)
            ::close(m_runningFd);
    }

    TempDir m_dir;
    std::string m_installed;
    int m_runningFd = -1;
    char m_program[16] = "zolm-gui";
    char* m_argv[2] = {m_program, nullptr};
};

TEST_F(RestartCheckerTest, ProgramStartedFromElsewhereIsNotWatched)
{
    const std::string copy = m_dir.File("copy");
    WriteExecutable(copy, "old");
    const int copyFd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    auto checker = MakeChecker(copy);
    EXPECT_FALSE(checker->IsWatching());
    // The installed file does change here. The loop then runs for 10 * 30 = 300 ms, several
    // polling intervals, and has to end by its own timer.
    WriteExecutable(m_installed, "new");
    EXPECT_FALSE(EventLoopQuits(10 * kIntervalMs));
    EXPECT_FALSE(checker->IsRestartRequested());
    ::close(copyFd);
}

TEST_F(RestartCheckerTest, ReplacedExecutableQuitsAndAsksForRestart)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qmx::gui::RestartChecker::OnApplicationCreated();
    auto checker = MakeChecker(m_installed);
    ASSERT_TRUE(checker->IsWatching());
    bool timedOut = false;
    // The swap comes 90 ms into the running loop, so the quit has to reach an application that is
    // already executing.
    QTimer::singleShot(3 * kIntervalMs, &app, [&] { WriteExecutable(m_installed, "new"); });
    QTimer::singleShot(kPatienceMs, &app, [&] {
        timedOut = true;
        app.quit();
    });
    app.exec();
    qmx::gui::RestartChecker::OnApplicationDestroyed();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(checker->WaitForWatcherEnd(kPatienceMs));
    EXPECT_TRUE(checker->IsRestartRequested());
}

TEST_F(RestartCheckerTest, RemovedExecutableChangesNothingUntilANewOneArrives)
{
    auto checker = MakeChecker(m_installed);
    ASSERT_TRUE(checker->IsWatching());
    ASSERT_EQ(::unlink(m_installed.c_str()), 0);
    // After 300 ms without the file the watcher must still be running: a missing file is neither a
    // replacement nor a lost permission.
    EXPECT_FALSE(checker->WaitForWatcherEnd(10 * kIntervalMs));
    WriteExecutable(m_installed, "new");
    EXPECT_TRUE(checker->WaitForWatcherEnd(kPatienceMs));
    EXPECT_TRUE(checker->IsRestartRequested());
}

TEST_F(RestartCheckerTest, ExecutableThatMayNoLongerRunQuitsWithoutRestart)
{
    auto checker = MakeChecker(m_installed);
    ASSERT_TRUE(checker->IsWatching());
    // No execute bit at all: refused even for root.
    ASSERT_EQ(::chmod(m_installed.c_str(), 0644), 0);
    // The watcher finishes while no application exists, so the quit stays pending until the loop
    // below starts.
    EXPECT_TRUE(checker->WaitForWatcherEnd(kPatienceMs));
    EXPECT_FALSE(checker->IsRestartRequested());
    EXPECT_TRUE(EventLoopQuits(kPatienceMs)) << "the quit found without an application waits for one";
}

TEST_F(RestartCheckerTest, ReplacementFoundBeforeTheApplicationExistsIsActedOnLater)
{
    qmx::gui::RestartChecker::OnApplicationDestroyed();
    auto checker = MakeChecker(m_installed);
    WriteExecutable(m_installed, "new");
    ASSERT_TRUE(checker->WaitForWatcherEnd(kPatienceMs));
    EXPECT_TRUE(checker->IsRestartRequested());
    EXPECT_TRUE(EventLoopQuits(kPatienceMs));
    // The loop before this one used up the pending quit, so this one runs out its 5 * 30 = 150 ms.
    EXPECT_FALSE(EventLoopQuits(5 * kIntervalMs)) << "one finding quits once";
}

TEST_F(RestartCheckerTest, NormalEndStopsTheWatcherPromptly)
{
    qmx::gui::RestartChecker::Options options;
    options.installedExecutable = m_installed;
    options.runningExecutable = m_installed;
    // One minute, far longer than the other tests' 30 ms, so a prompt end can't come from the
    // interval running out.
    options.intervalMs = 60000;
    options.restartOnDestruction = false;
    auto checker = std::make_unique<qmx::gui::RestartChecker>(1, m_argv, options);
    ASSERT_TRUE(checker->IsWatching());
    checker.reset();  // would hang for a minute if the stop did not wake the watcher
    SUCCEED();
}

} // namespace
