/*
 * Exercises the system tools against the live kernel, with real descriptors, links, pipes and
 * forked children. The path tests hand a process id and a UTF-16 path to the open functions, then
 * read /proc/self/fd to see what was opened. Two tests need a process in a special state: they
 * fork a child, wait for its one-byte message on a pipe, examine it from the parent and kill it.
 * Root rights are needed, since those children call chroot or change their user id.
 */
#include "qmx_common/tools/system_tools.h"

#include <host_locator.h>

#include <uvo/process_manager.h>
#include <uvo/rtl/exceptions.h>

#include <recording_tracer.h>
#include <temp_dir.h>

#include <gtest/gtest.h>

#include <boost/throw_exception.hpp>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using uvo::types::string16_t;
using zolm_test::TempDir;

// Asks the kernel which path a descriptor stands for. readlink adds no terminating zero, so the
// returned length bounds the string. A closed or negative descriptor gives an empty string.
std::string DescriptorPath(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof(buffer));
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

TEST(ProcessPaths, DirectoryOfAPathAsTheProcessSeesIt)
{
    int fd = -1;
    ASSERT_EQ(qmx::tools::OpenProcessPathDirectory(::getpid(), string16_t(u"/etc/hostname"), fd), 0);
    EXPECT_EQ(DescriptorPath(fd), "/etc");
    // A name without a slash lies in the working directory. The descriptor from the previous call
    // goes in still open, because the function replaces and closes it.
    ASSERT_EQ(qmx::tools::OpenProcessPathDirectory(::getpid(), string16_t(u"hostname"), fd), 0);
    char cwd[4096];
    ASSERT_EQ(::getcwd(cwd, sizeof(cwd)), cwd);
    EXPECT_EQ(DescriptorPath(fd), cwd);
    ASSERT_EQ(qmx::tools::OpenProcessPathDirectory(::getpid(), string16_t(u"/x"), fd), 0);
    EXPECT_EQ(DescriptorPath(fd), "/");
    ::close(fd);

    int root = -1;
    int work = -1;
    EXPECT_EQ(qmx::tools::OpenProcessRootDirectory(::getpid(), root), 0);
    EXPECT_EQ(qmx::tools::OpenProcessWorkingDirectory(::getpid(), work), 0);
    EXPECT_EQ(DescriptorPath(root), "/");
    ::close(root);
    ::close(work);
    int none = -1;
    // 0x7FFFFFF0 is far above the highest process id Linux hands out, so no such process can
    // exist. The output must stay untouched on this failure.
    EXPECT_EQ(qmx::tools::OpenProcessRootDirectory(0x7FFFFFF0, none), static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(none, -1);
}

TEST(ProcessPaths, DescriptorRuleClosesTheOldOne)
{
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int old = fd;
    ASSERT_EQ(qmx::tools::OpenProcessPathDirectory(::getpid(), string16_t(u"/etc/hostname"), fd), 0);
    // Two outcomes are right. If the old descriptor was closed first, the new one may get the same
    // number, and the check compares 0 with 0. If the numbers differ, say 5 and 6, fcntl on 5 must
    // fail, which gives EBADF on both sides.
    EXPECT_EQ(::fcntl(old, F_GETFD) == -1 ? EBADF : 0, old == fd ? 0 : EBADF);
    ::close(fd);
}

TEST(ProcessPaths, FileOpenKeepsTheDirectoryAndFailsOnEmptyName)
{
    int dir = -1;
    int file = -1;
    ASSERT_EQ(qmx::tools::OpenProcessFile(::getpid(), string16_t(u"/etc/hostname"), dir, file), 0);
    EXPECT_EQ(DescriptorPath(dir), "/etc");
    EXPECT_EQ(DescriptorPath(file), "/etc/hostname");
    ::close(file);
    file = -1;
    // Nothing follows the last slash, so the directory opens but there is no file name to open in
    // it.
    EXPECT_EQ(qmx::tools::OpenProcessFile(::getpid(), string16_t(u"/etc/"), dir, file), static_cast<result_t>(0x8000004Bu));
    EXPECT_GE(::fcntl(dir, F_GETFD), 0) << "the directory stays open for the caller";
    EXPECT_EQ(file, -1);
    ::close(dir);
}

// Links and ".." are resolved inside the process's root or working directory.
TEST(ProcessPaths, LinksCannotLeaveTheWorkingDirectory)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("inner").c_str(), 0700), 0);
    std::ofstream(dir.File("secret")) << "s";
    // Both links point out of inner: one to the real /etc, the other to secret one level up.
    // Neither inner/etc nor inner/secret exists, so the opens must fail even when the path is held
    // inside inner.
    ASSERT_EQ(::symlink("/etc", dir.File("inner/abs").c_str()), 0);
    ASSERT_EQ(::symlink("../secret", dir.File("inner/up").c_str()), 0);
    std::ofstream(dir.File("inner/fifo.txt")) << "";
    ASSERT_EQ(::mkfifo(dir.File("inner/fifo").c_str(), 0600), 0);

    char saved[4096];
    ASSERT_EQ(::getcwd(saved, sizeof(saved)), saved);
    // The working directory belongs to the whole test process. Until it is restored only EXPECT
    // checks are used, because a failed ASSERT would return early and leave later tests in the
    // temporary directory.
    ASSERT_EQ(::chdir(dir.File("inner").c_str()), 0);
    int d = -1;
    int f = -1;
    EXPECT_NE(qmx::tools::OpenProcessFile(::getpid(), string16_t(u"up"), d, f), 0);
    EXPECT_EQ(f, -1);
    EXPECT_NE(qmx::tools::OpenProcessFile(::getpid(), string16_t(u"abs/hostname"), d, f), 0);
    EXPECT_NE(qmx::tools::OpenProcessFile(::getpid(), string16_t(u"../secret"), d, f), 0);
    // A FIFO without a writer opens at once.
    EXPECT_EQ(qmx::tools::OpenProcessFile(::getpid(), string16_t(u"fifo"), d, f), 0);
    ::close(f);
    ::close(d);
    ASSERT_EQ(::chdir(saved), 0);
}

// A child in its own root (chroot) names files below that root; an absolute link inside
// it stays inside it.
TEST(ProcessPaths, AbsoluteLinksStayInTheProcessRoot)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("etc").c_str(), 0755), 0);
    std::ofstream(dir.File("etc/hostname")) << "inside";
    ASSERT_EQ(::symlink("/etc/hostname", dir.File("link").c_str()), 0);
    // A step up from a root stays at that root, so /up/hostname ends at etc/hostname inside the
    // temporary directory.
    ASSERT_EQ(::symlink("../../../../../../etc", dir.File("up").c_str()), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chroot(dir.Path().c_str()) != 0)
            ::_exit(1);
        (void)::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    // Blocks until the child has changed its root. Without this wait the open could still see the
    // child with the parent's root.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    int d = -1;
    int f = -1;
    EXPECT_EQ(qmx::tools::OpenProcessFile(child, string16_t(u"/link"), d, f), 0);
    char text[16] = {};
    EXPECT_EQ(::read(f, text, sizeof(text) - 1), 6);
    EXPECT_STREQ(text, "inside");
    ::close(f);
    f = -1;
    EXPECT_EQ(qmx::tools::OpenProcessFile(child, string16_t(u"/up/hostname"), d, f), 0);
    // The parent reads the link from its own root, so the path carries the temporary directory in
    // front.
    EXPECT_EQ(DescriptorPath(f), dir.File("etc/hostname"));
    ::close(f);
    ::close(d);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(KernelModules, NameMustBeTheWholeFirstWord)
{
    TempDir dir;
    const std::string list = dir.File("modules");
    std::ofstream(list) << "redirfs2 16384 0 - Live 0x0\n";
    // Here 1 means not found: redirfs2 merely starts with the name. Each temporary stream
    // truncates the file and closes it at the end of its statement, so a lookup sees only the
    // latest content.
    EXPECT_EQ(qmx::tools::FindKernelModule("redirfs", list.c_str()), 1);
    std::ofstream(list) << "ext4 16384 0 - Live 0x0\nredirfs 16384 0 - Live 0x0\n";
    EXPECT_EQ(qmx::tools::FindKernelModule("redirfs", list.c_str()), 0);
    std::ofstream(list) << "redirfs";
    EXPECT_EQ(qmx::tools::FindKernelModule("redirfs", list.c_str()), 0);
    EXPECT_EQ(qmx::tools::FindKernelModule("ext", list.c_str()), 1);
    EXPECT_EQ(qmx::tools::FindKernelModule("redirfs", dir.File("missing").c_str()), static_cast<result_t>(0x80010102u));
}

TEST(SmallTools, ArgumentsDotsAndClock)
{
    const char* argv[] = {"prog", "file", "--verbose", "-x"};
    int index = 0;
    std::string value;
    // Starting at index 0 skips the program name. An argument with two dashes gives false but
    // still moves the index, here to 2, and the next call returns -x as a value. The last call
    // gives false because the arguments have run out.
    EXPECT_TRUE(qmx::tools::GetNextArgument(4, argv, index, value));
    EXPECT_EQ(value, "file");
    EXPECT_FALSE(qmx::tools::GetNextArgument(4, argv, index, value));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(qmx::tools::GetNextArgument(4, argv, index, value));
    EXPECT_EQ(value, "-x");
    EXPECT_FALSE(qmx::tools::GetNextArgument(4, argv, index, value));

    EXPECT_EQ(qmx::tools::GetNameAfterLastDot("General.TraceLevel"), "TraceLevel");
    EXPECT_EQ(qmx::tools::GetNameAfterLastDot("a.b."), "");
    EXPECT_EQ(qmx::tools::GetNameAfterLastDot("Level"), "Level");

    const std::int64_t first = qmx::tools::GetMonotonicRawNanoseconds();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, qmx::tools::GetMonotonicRawNanoseconds());
    EXPECT_EQ(qmx::tools::GetMonotonicRawSeconds(), qmx::tools::GetMonotonicRawNanoseconds() / 1000000000);
    EXPECT_EQ(qmx::tools::IsRoot(), ::geteuid() == 0);
}

TEST(UserInfo, CurrentAndOtherUsers)
{
    ASSERT_EQ(::geteuid(), 0u) << "the suite runs as root";
    qmx::tools::UserInfo info;
    EXPECT_EQ(qmx::tools::GetCurrentUserInfo(info), 0);
    EXPECT_EQ(info.uid, 0u);
    EXPECT_EQ(info.name, string16_t(u"root"));
    EXPECT_TRUE(qmx::tools::GetCurrentUserInfo().has_value());
    EXPECT_EQ(qmx::tools::GetUserInfo(0x7FFFFFF0u, info), static_cast<result_t>(0x8000004Bu));
}

TEST(UserInfo, ProcessUserThroughTheProcessManager)
{
    uvo_test::RecordingTracer tracer;
    auto locator = uvo::host::HostLocator::Create(&tracer);
    // A child that gave up root: its real user id is what the manager reports.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, because after giving up root the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        (void)::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    qmx::tools::UserInfo info;
    EXPECT_EQ(qmx::tools::GetProcessUserInfo(locator.get(), child, info), 0);
    EXPECT_EQ(info.uid, 65534u);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    // An unknown process gives 0x8000004C, while GetUserInfo answers an unknown user id with
    // 0x8000004B.
    EXPECT_EQ(qmx::tools::GetProcessUserInfo(locator.get(), 0x7FFFFFF0, info), static_cast<result_t>(0x8000004Cu));
    EXPECT_FALSE(qmx::tools::GetProcessUserInfo(locator.get(), 0x7FFFFFF0).has_value());
    locator->FailInterface(uvo::IProcessManager::iid, uvo::errors::eNoInterface);
    EXPECT_EQ(qmx::tools::GetProcessUserInfo(locator.get(), ::getpid(), info), uvo::errors::eNoInterface);
    const auto messages = tracer.Messages();
    // The successful lookup traces nothing; the two failed lookups and the missing interface give
    // one message each. The expected texts hold the position and spelling of the failing calls, so
    // they change when those calls move.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].level, 300u);
    EXPECT_NE(messages[0].text.find("qmx_common/tools:251(manager->GetInformation(pid, process.Ref()))"), std::string::npos)
        << messages[0].text;
    EXPECT_NE(messages[0].text.find("Cannot get IProcessInformation for pid: 2147483632"), std::string::npos);
    EXPECT_NE(messages[2].text.find("qmx_common/tools:247(uvo::GetInterface(sl, manager.Ref()))"), std::string::npos);
    EXPECT_NE(messages[2].text.find("Cannot get IProcessManager interface"), std::string::npos);
}

TEST(Crash, WriteDumpAndDieRaisesTheCrashSignal)
{
    uvo_test::RecordingTracer tracer;
    auto locator = uvo::host::HostLocator::Create(&tracer);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Default handling lets the signal end the child even if a handler was inherited. Exit
        // codes 3 and 4 are reached only if the function returns, and then WIFSIGNALED is false.
        std::signal(SIGSEGV, SIG_DFL);
        ::_exit(qmx::tools::WriteDumpAndDie(locator.get()) == 0 ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

TEST(ExceptionText, EveryKindGivesText)
{
    // An int carries no description, so the fixed fallback text is used.
    EXPECT_EQ(qmx::tools::ExceptionToString(std::make_exception_ptr(42)), "Unknown exception");
    const std::string standard = qmx::tools::ExceptionToString(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_NE(standard.find("boom"), std::string::npos) << standard;
    try {
        BOOST_THROW_EXCEPTION(std::logic_error("from boost"));
    } catch (...) {
        const std::string text = qmx::tools::CurrentExceptionToString();
        EXPECT_NE(text.find("from boost"), std::string::npos) << text;
    }
    const std::string framework = qmx::tools::ExceptionToString(std::make_exception_ptr(
        uvo::InvalidResultException("f.cpp", 1, string16_t(u"described"), uvo::errors::eUnspecified)));
    EXPECT_NE(framework.find("described"), std::string::npos) << framework;
}

} // namespace
