/*
 * Exercises an owning descriptor wrapper and the blocking read and write helpers against real
 * kernel pipes. Ownership tests keep the raw numbers aside and ask the kernel whether they are
 * still open after a move, release, reset or close. Transfer tests run a writer thread against a
 * reader on the main thread; the writer must close its end, because that is how the reader sees
 * end of file, and it is joined before results are compared.
 */
#include <uvo/posix/file_descriptor.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

using uvo::posix::FileDescriptor;

bool IsOpen(int fd)
{
    // F_GETFD fails on a number that is not open. The answer only holds until another open reuses
    // the number, so call this before creating new descriptors.
    return ::fcntl(fd, F_GETFD) != -1;
}

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
    Pipe()
    {
        int fds[2];
        // On failure both ends stay invalid, which is why a test can check the pair with one
        // ASSERT before using it.
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read.reset(fds[0]);
            write.reset(fds[1]);
        }
    }
};

// A writer whose reader has gone gets EPIPE instead of the signal.
class IgnoredSigpipe {
public:
    IgnoredSigpipe()
    {
        // The disposition is process-wide, so it also covers the writer thread. The object must
        // outlive that thread, or the restored default could kill the process.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &m_previous);
    }
    ~IgnoredSigpipe() { ::sigaction(SIGPIPE, &m_previous, nullptr); }

private:
    struct sigaction m_previous {};
};

std::string Pattern(std::size_t size)
{
    std::string text(size, '\0');
    // Letters repeat every 23 bytes, so index 23 is 'a' again. Since 23 is not a multiple of 7,
    // losing a 7-byte piece shifts the text visibly.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 23);
    return text;
}

TEST(FileDescriptor, ClosesExactlyOnceWhateverTheWayOwnershipEnds)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.read && pipe.write);
    const int readFd = pipe.read.get();
    const int writeFd = pipe.write.get();
    {
        FileDescriptor moved(std::move(pipe.read));
        EXPECT_FALSE(pipe.read.valid());
        EXPECT_EQ(moved.get(), readFd);
        FileDescriptor assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.get(), readFd);
        EXPECT_TRUE(IsOpen(readFd));
    }
    EXPECT_FALSE(IsOpen(readFd));

    // release() gives up ownership without closing, so the number stays open until reset() adopts
    // it again.
    const int released = pipe.write.release();
    EXPECT_EQ(released, writeFd);
    EXPECT_FALSE(pipe.write.valid());
    EXPECT_TRUE(IsOpen(writeFd));
    pipe.write.reset(released);
    EXPECT_EQ(pipe.write.close(), 0);
    EXPECT_FALSE(IsOpen(writeFd));
    EXPECT_EQ(pipe.write.close(), 0);   // none held any more

    FileDescriptor none(-5);
    EXPECT_EQ(none.get(), -1);
}

TEST(FileDescriptor, ResetClosesTheOldOneButNotTheSameOne)
{
    Pipe pipe;
    const int first = pipe.read.get();
    // Released first so that only pipe.read owns the number after the reset below; two owners
    // would both close it.
    const int second = pipe.write.release();
    pipe.read.reset(first);   // the same one again: kept open
    EXPECT_TRUE(IsOpen(first));
    pipe.read.reset(second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
}

// A writer that hands the data over in small pieces makes every read short.
TEST(ReadAll, GathersShortReadsAndStopsAtTheEnd)
{
    const struct {
        std::size_t written;
        std::size_t asked;
        ssize_t expected;
    } cases[] = {
        {0, 10, 0},
        {10, 10, 10},
        {10, 4, 4},
        {10, 25, 10},          // end of file before the size
        {200000, 200000, 200000},
    };
    IgnoredSigpipe sigpipe;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Pipe pipe;
        const std::string data = Pattern(c.written);
        std::thread writer([&] {
            for (std::size_t at = 0; at < data.size(); at += 7) {
                if (!uvo::posix::WriteAll(pipe.write.get(), data.data() + at, std::min<std::size_t>(7, data.size() - at)))
                    break;
            }
            // Without this the {10, 25} case would wait forever for more bytes, as the join comes
            // only after the read.
            pipe.write.close();
        });
        std::string buffer(c.asked, '\0');
        const ssize_t n = uvo::posix::ReadAll(pipe.read.get(), &buffer[0], buffer.size());
        pipe.read.close();   // a writer still going gets EPIPE, not a hang
        writer.join();
        // Checked after the join: a fatal assertion returns at once, and destroying a joinable
        // thread terminates the program.
        ASSERT_EQ(n, c.expected);
        EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(n)), data.substr(0, static_cast<std::size_t>(n)));
    }
}

TEST(ReadToEnd, AppendsEveryChunkAfterWhatIsThere)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(4095), std::size_t(4096), std::size_t(70001)}) {
        SCOPED_TRACE(size);
        Pipe pipe;
        const std::string data = Pattern(size);
        // 70001 bytes exceed Linux's default pipe capacity of 65536, so writing and reading must
        // overlap.
        std::thread writer([&] {
            EXPECT_TRUE(uvo::posix::WriteAll(pipe.write.get(), data.data(), data.size()));
            pipe.write.close();
        });
        std::string text = "head:";
        EXPECT_TRUE(uvo::posix::ReadToEnd(pipe.read.get(), text));
        writer.join();
        EXPECT_EQ(text, "head:" + data);
    }
}

TEST(ReadAndWrite, ReportTheSystemError)
{
    Pipe pipe;
    char byte = 'x';
    // Cleared so that an older errno value cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(uvo::posix::ReadAll(pipe.write.get(), &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    std::string text = "kept";
    errno = 0;
    EXPECT_FALSE(uvo::posix::ReadToEnd(pipe.write.get(), text));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(text, "kept");

    IgnoredSigpipe sigpipe;
    pipe.read.close();
    errno = 0;
    EXPECT_FALSE(uvo::posix::WriteAll(pipe.write.get(), &byte, 1));
    EXPECT_EQ(errno, EPIPE);
}

} // namespace
