/*
 * Checks the pid file that keeps a program to a single instance: creating, locking and writing it,
 * reading the holder's pid, and removing it on destruction. The constructor's second argument
 * decides what happens when someone else holds the lock: false throws, true gives an unlocked
 * object that can still read the pid. Failures to open the file throw in spite of true. A
 * competing holder is played either by a forked child or by ForeignLock inside the same process,
 * and CatchFailure turns the thrown exception into a code and a message to compare.
 */
#include <qmx_common/lock_file.h>

#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zolm_test::ReadAll;
using zolm_test::TempDir;

void WriteAll(const std::string& path, const std::string& text)
{
    // The stream is closed on return, so the text is in the file before a lock or a PidFile is put
    // on it.
    std::ofstream file(path, std::ios::trunc);
    file << text;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// Message and code of the lock file's failure.
struct Failure {
    result_t code = 0;
    std::string message;
};

template <class F>
Failure CatchFailure(F&& f)
{
    // Only the library's own exception is caught; another type escapes and fails the test. If
    // nothing is thrown, the test is marked failed here, so callers may ignore the result.
    try {
        f();
    } catch (const uvo::CheckResultFailedException& e) {
        return {e.GetResult(), uvo::text::ToUtf8(e.GetMessage())};
    }
    ADD_FAILURE() << "no failure";
    return {};
}

// Holds the lock through an open file description of its own, as another process would.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // flock conflicts between separate open file descriptions, even within one process, so no
        // second process is needed. LOCK_NB makes a lock that is already taken throw at once
        // instead of hanging the test.
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot take foreign lock");
    }
    // Closing the descriptor also gives up the lock, so the object must outlive the PidFile that
    // is meant to find the file locked.
    ~ForeignLock() { ::close(m_fd); }

private:
    int m_fd;
};

class ExposedPidFile : public qmx::PidFile {
public:
    using qmx::PidFile::PidFile;
    int Descriptor() const { return m_fd.get(); }
};

TEST(PidFile, NewFileIsCreatedPrivateLockedAndHoldsPidWithoutLineEnd)
{
    TempDir dir;
    const std::string path = dir.File("a.pid");
    {
        // The inner scope ends the object's life before the final check that its file is gone.
        ExposedPidFile pidFile(path, false);
        EXPECT_TRUE(pidFile.IsLocked());
        EXPECT_EQ(ReadAll(path), std::to_string(::getpid()));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // A child (a browser opened for a link) must not inherit the lock.
        EXPECT_TRUE(::fcntl(pidFile.Descriptor(), F_GETFD) & FD_CLOEXEC);
        EXPECT_EQ(pidFile.ReadPid(), ::getpid());
    }
    EXPECT_FALSE(Exists(path));
}

TEST(PidFile, StaleFileIsTakenOverAndRewritten)
{
    TempDir dir;
    const std::string path = dir.File("stale.pid");
    // The old text is longer than any pid, so a rewrite without truncation would leave part of it
    // behind.
    WriteAll(path, "999999999 and an old tail\n");
    ::chmod(path.c_str(), 0640);
    qmx::PidFile pidFile(path, false);
    EXPECT_TRUE(pidFile.IsLocked());
    EXPECT_EQ(ReadAll(path), std::to_string(::getpid()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "an existing file keeps its mode";
}

TEST(PidFile, ForkedHolderIsFoundAndItsPidRead)
{
    TempDir dir;
    const std::string path = dir.File("held.pid");
    // Two pipes order the processes: ready tells the parent that the child has the lock, and
    // release keeps the child holding it until the parent has finished its checks.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 1;
        try {
            // holder lives inside the try block so that its destructor runs there and removes the
            // file. The _exit that follows would run no destructors.
            qmx::PidFile holder(path, false);
            char c = 'r';
            if (::write(ready[1], &c, 1) == 1 && ::read(release[0], &c, 1) >= 0)
                status = 0;
        } catch (...) {
        }
        ::_exit(status);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        qmx::PidFile second(path, true);
        EXPECT_FALSE(second.IsLocked());
        EXPECT_EQ(second.ReadPid(), child);
        const Failure failure = CatchFailure([&] { qmx::PidFile third(path, false); });
        EXPECT_EQ(failure.code, static_cast<result_t>(0x80000067u));
        EXPECT_EQ(failure.message, "Another instance of this program is already running");
    }
    // Read after second has been destroyed, while the child still holds the lock, so an unwanted
    // removal would show here.
    EXPECT_EQ(ReadAll(path), std::to_string(child)) << "an unlocked object neither writes nor removes";
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = -1;
    // Waiting for the child comes before the check for the file, as the file disappears only when
    // the child lets go of it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(Exists(path)) << "the holder removes its file";
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST(PidFile, SymbolicLinkAtThePathIsRefusedAndNothingWritten)
{
    TempDir dir;
    const std::string target = dir.File("victim");
    const std::string path = dir.File("link.pid");
    WriteAll(target, "precious");
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    const Failure failure = CatchFailure([&] { qmx::PidFile pidFile(path, true); });
    EXPECT_EQ(failure.code, static_cast<result_t>(0x8000004Bu));
    // rfind with position 0 tests for a prefix. The system's reason after it is left open and
    // printed on failure.
    EXPECT_EQ(failure.message.rfind("Could not open pid: " + path + ": ", 0), 0u) << failure.message;
    EXPECT_EQ(ReadAll(target), "precious");

    // A dangling link must not create its target either.
    const std::string dangling = dir.File("dangling.pid");
    ASSERT_EQ(::symlink(dir.File("created-through-link").c_str(), dangling.c_str()), 0);
    CatchFailure([&] { qmx::PidFile pidFile(dangling, true); });
    EXPECT_FALSE(Exists(dir.File("created-through-link")));
}

TEST(PidFile, FileOfAnotherUserIsRefused)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give a file away";
    TempDir dir;
    const std::string path = dir.File("foreign.pid");
    WriteAll(path, "4711");
    // Only the owner changes; the file stays readable to root, so the refusal comes from the
    // ownership check and carries the EPERM text.
    ASSERT_EQ(::chown(path.c_str(), 12345, 12345), 0);
    const Failure failure = CatchFailure([&] { qmx::PidFile pidFile(path, true); });
    EXPECT_EQ(failure.code, static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(failure.message, "Could not open pid: " + path + ": " + qmx::GetErrorText(EPERM));
    EXPECT_EQ(ReadAll(path), "4711");
}

TEST(PidFile, MissingDirectoryFailsToOpen)
{
    TempDir dir;
    const std::string path = dir.File("no/such/dir.pid");
    const Failure failure = CatchFailure([&] { qmx::PidFile pidFile(path, true); });
    EXPECT_EQ(failure.message, "Could not open pid: " + path + ": " + qmx::GetErrorText(ENOENT));
}

struct PidCase {
    const char* content;
    int pid;                 // 0: std::invalid_argument, -1: std::out_of_range
};

TEST(PidFile, ReadPidParsesLikeStoiAndRefusesUnusablePids)
{
    // Leading blanks and a plus sign are accepted, and parsing stops at the first non-digit, so
    // "4711abc" gives 4711. "0" and "-5" are numbers but no usable pids and are refused like text.
    // "\n4711" fails because only the first line, here empty, is parsed. 99999999999 does not fit
    // an int.
    const PidCase cases[] = {
        {"4711", 4711},   {"  4711", 4711}, {"4711abc", 4711}, {"4711\nsecond line", 4711}, {"+12", 12},
        {"abc", 0},       {"", 0},          {"0", 0},          {"-5", 0},                   {"\n4711", 0},
        {"99999999999", -1},
    };
    TempDir dir;
    const std::string path = dir.File("parse.pid");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteAll(path, c.content);
        // The lock must be taken before pidFile is built. Otherwise pidFile would get the lock
        // itself and replace the sample text with its own pid.
        ForeignLock lock(path);
        qmx::PidFile pidFile(path, true);
        ASSERT_FALSE(pidFile.IsLocked());
        if (c.pid > 0) {
            EXPECT_EQ(pidFile.ReadPid(), c.pid);
        } else if (c.pid == 0) {
            EXPECT_THROW(pidFile.ReadPid(), std::invalid_argument);
        } else {
            EXPECT_THROW(pidFile.ReadPid(), std::out_of_range);
        }
    }
}

TEST(PidFile, ReadFirstLineOfARemovedFileFailsToReopen)
{
    TempDir dir;
    const std::string path = dir.File("gone.pid");
    WriteAll(path, "1");
    ForeignLock lock(path);
    qmx::PidFile pidFile(path, true);
    // The object was built while the file existed. ReadPid opens the path again, so removing the
    // file in between makes it fail with ENOENT.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const Failure failure = CatchFailure([&] { pidFile.ReadPid(); });
    EXPECT_EQ(failure.message, "Cannot reopen " + path + ": " + qmx::GetErrorText(ENOENT));
}

TEST(GetErrorText, GivesTheSystemMessage)
{
    EXPECT_EQ(qmx::GetErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(qmx::GetErrorText(EPERM), "Operation not permitted");
}

} // namespace
