/*
 * Exercises file calls that accept paths longer than the system's limit by walking them in pieces
 * from one directory descriptor to the next. The LongPathTest fixture makes a temporary directory
 * the current one, builds deep trees below it through descriptors, and passes relative paths to
 * the functions under test. The LongPathResults tests use short paths and pin down result codes,
 * errno values and the handling of links, directories and permissions. Because a walk opens
 * intermediate directories, one test also compares the number of open descriptors before and
 * after.
 */
#include "qmx_common/tools/long_path.h"

#include <uvo/posix/result.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <grp.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using uvo::types::string8_t;
using zolm_test::TempDir;

// A chain of directories below `root`, each name `nameLength` bytes, made with mkdirat so
// that no single call sees the whole path. Returns the relative path of the deepest one
// with a trailing '/'.
std::string MakeDeepDirectories(int root, std::size_t count, std::size_t nameLength)
{
    std::string path;
    // The loop closes each directory once the next one is open, so it starts from a duplicate and
    // the caller's root stays open.
    int dir = ::dup(root);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name(nameLength, static_cast<char>('a' + i % 26));
        EXPECT_EQ(::mkdirat(dir, name.c_str(), 0700), 0) << errno;
        const int next = ::openat(dir, name.c_str(), O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = next;
        // Each level adds nameLength + 1 bytes: 20 levels of 200 give 20 * 201 = 4020.
        path += name + "/";
    }
    ::close(dir);
    return path;
}

// Removes everything below the directory descriptor without building long paths.
void RemoveBelow(int dir)
{
    // closedir also closes the descriptor that fdopendir was given, so the listing works on a
    // duplicate and dir stays usable for the unlinkat calls.
    DIR* listing = ::fdopendir(::dup(dir));
    if (!listing)
        return;
    // Names are collected first, so that nothing is deleted while the directory is still being
    // read.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    for (const auto& name : names) {
        // Only a real directory opens here. Files, FIFOs and symbolic links fail and are unlinked
        // by name in the else branch, so a link is never followed out of the tree.
        const int child = ::openat(dir, name.c_str(), O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            // A directory must be empty before AT_REMOVEDIR works, hence the descent first. One
            // descriptor per level stays open during the recursion.
            RemoveBelow(child);
            ::close(child);
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dir, name.c_str(), 0);
        }
    }
}

// Gives each test an empty current directory and a descriptor for it. The tree is emptied in
// TearDown, before m_dir is destroyed, because it can be deeper than a single path can name.
class LongPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = ::open(m_dir.Path().c_str(), O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(m_root, 0);
        // Saved before the chdir below, so that TearDown can leave the temporary directory again
        // before it is emptied.
        ASSERT_EQ(::getcwd(m_cwd, sizeof(m_cwd)), m_cwd);
        ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(::chdir(m_cwd), 0);
        RemoveBelow(m_root);
        ::close(m_root);
    }

    // The count includes ".", ".." and the descriptor of the listing itself. These are the same on
    // every call, so only the difference between two calls means something.
    int OpenDescriptorCount() const
    {
        int count = 0;
        DIR* listing = ::opendir("/proc/self/fd");
        while (listing && ::readdir(listing))
            ++count;
        if (listing)
            ::closedir(listing);
        return count;
    }

    TempDir m_dir;
    int m_root = -1;
    char m_cwd[4096];
};

// 49 directories of 200 bytes plus a 151-byte file name: 10,000 bytes, resolved with two
// directory pieces of 4019 bytes and a final step on the last 1960.
TEST_F(LongPathTest, TenThousandBytePathIsWalked)
{
    // 49 * 201 = 9849 bytes including the final slash, and 151 more make 10,000.
    const std::string dirs = MakeDeepDirectories(m_root, 49, 200);
    const std::string relative = dirs + std::string(151, 'f');
    ASSERT_EQ(relative.size(), 10000u);
    // Taken after the tree is built, so only descriptors left open by the calls under test can
    // change the count.
    const int before = OpenDescriptorCount();

    const int fd = qmx::tools::Open(string8_t(relative.c_str()), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);

    struct stat st {};
    EXPECT_EQ(qmx::tools::Stat(string8_t(relative.c_str()), &st), 0);
    EXPECT_EQ(st.st_size, 1);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    // A short link to the same file, made relative to the deepest directory.
    const int deepest = qmx::tools::OpenDirectory(string8_t(dirs.c_str()));
    ASSERT_GE(deepest, 0) << errno;
    const std::string target = m_dir.Path() + "/" + dirs + std::string(151, 'f');
    // The link's text is just the file name, which the system resolves against the directory
    // holding the link, so the text itself stays short.
    ASSERT_EQ(::symlinkat(std::string(151, 'f').c_str(), deepest, "l"), 0);
    ::close(deepest);
    // The link name sits 9851 bytes deep; it resolves through the walk.
    EXPECT_TRUE(qmx::tools::IsSameFile(string8_t((dirs + "l").c_str()), string8_t(relative.c_str())));
    struct stat link {};
    // LStat must walk the directories and still leave the last name unfollowed, while IsSameFile
    // above follows it.
    EXPECT_EQ(qmx::tools::LStat(string8_t((dirs + "l").c_str()), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));

    // The absolute form works from any directory too.
    EXPECT_EQ(qmx::tools::Stat(string8_t(target.c_str()), &st), 0);
    // The result reads the other way round from the name: 1 means an ordinary file system, and
    // /proc and /sys give 0.
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(string8_t(target.c_str())), 1);
    EXPECT_EQ(qmx::tools::CheckParentDirectoryWritable(string8_t(relative.c_str())), 0);
    char value[8];
    errno = 0;
    EXPECT_EQ(qmx::tools::GetXattr(string8_t(relative.c_str()), "user.none", value, sizeof(value)), -1);
    // Either error shows that the file was reached: it has no such attribute, or its file system
    // does not support user attributes. A path that failed to resolve would give ENOENT or
    // ENAMETOOLONG.
    EXPECT_TRUE(errno == ENODATA || errno == EOPNOTSUPP) << errno;

    EXPECT_EQ(qmx::tools::RemovePath(string8_t(relative.c_str())), 0);
    EXPECT_EQ(qmx::tools::Stat(string8_t(relative.c_str()), &st), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(OpenDescriptorCount(), before) << "a walk leaked a descriptor";
}

TEST_F(LongPathTest, BoundaryBetweenShortFormAndWalk)
{
    // 4095 bytes goes to the plain call, 4096 must be walked (the plain call would refuse).
    const std::string dirs = MakeDeepDirectories(m_root, 20, 200);  // 4020 bytes
    for (const std::size_t total : {std::size_t{4095}, std::size_t{4096}}) {
        // The directories take 4020 bytes, so the file name is 75 or 76 bytes long. The system's
        // limit of 4096 counts the terminating zero, which makes 4095 the longest path a plain
        // call accepts.
        const std::string path = dirs + std::string(total - dirs.size(), 'z');
        ASSERT_EQ(path.size(), total);
        const int fd = qmx::tools::Open(string8_t(path.c_str()), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << total << " " << errno;
        ::close(fd);
        struct stat st {};
        EXPECT_EQ(qmx::tools::Stat(string8_t(path.c_str()), &st), 0) << total;
        EXPECT_EQ(qmx::tools::RemovePath(string8_t(path.c_str())), 0) << total;
    }
    // The plain call really refuses 4096 bytes.
    const std::string tooLong = dirs + std::string(76, 'z');
    struct stat st {};
    EXPECT_EQ(::stat(tooLong.c_str(), &st), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST_F(LongPathTest, WindowWithoutSlashIsNameTooLong)
{
    ASSERT_EQ(::mkdirat(m_root, "a", 0700), 0);
    // The piece "a" can be opened, but the 5000 bytes after it hold no slash at which to cut
    // again, and they are too long for a single call.
    const std::string path = "a/" + std::string(5000, 'b');
    struct stat st {};
    errno = 0;
    EXPECT_EQ(qmx::tools::Stat(string8_t(path.c_str()), &st), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // An empty piece ("/" as the only slash in the window) is not found.
    const std::string emptyPiece = "/" + std::string(5000, 'b');
    errno = 0;
    EXPECT_EQ(qmx::tools::Stat(string8_t(emptyPiece.c_str()), &st), -1);
    EXPECT_EQ(errno, ENOENT);
}

// These overloads resolve the path from the given descriptor instead of the current directory.
// They borrow the descriptor: it must still be open, with its close-on-exec flag intact, after the
// calls.
TEST_F(LongPathTest, DirectoryFormsTakeTheCallersDescriptor)
{
    ASSERT_EQ(::mkdirat(m_root, "d", 0700), 0);
    const int fd = qmx::tools::Open(m_root, string8_t("d/f"), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct stat st {};
    EXPECT_EQ(qmx::tools::Stat(m_root, string8_t("d/f"), &st), 0);
    EXPECT_EQ(qmx::tools::LStat(m_root, string8_t("d/f"), &st), 0);
    const int dir = qmx::tools::OpenDirectory(m_root, string8_t("d"));
    EXPECT_GE(dir, 0);
    ::close(dir);
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(m_root, string8_t("d/f")), 1);
    // The caller's descriptor stays open.
    EXPECT_EQ(::fcntl(m_root, F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(qmx::tools::RemovePath(m_root, string8_t("d")), uvo::posix::ResultCodeFromSystemError(EISDIR));
}

TEST(LongPathResults, VirtualFileSystemsAndMissingPaths)
{
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(string8_t("/proc/self/status")), 0);
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(string8_t("/sys/kernel")), 0);
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(uvo::types::string16_t(u"/proc")), 0);
    TempDir dir;
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(string8_t(dir.Path().c_str())), 1);
    // A missing path gives a failure code of its own, so it cannot be mistaken for either answer,
    // 0 or 1.
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(string8_t((dir.Path() + "/missing").c_str())),
              static_cast<result_t>(0x80010102u));
    // 0xD800 is the first half of a surrogate pair with no second half, so the text has no valid
    // UTF-8 form and the conversion throws before any file is looked at.
    const char16_t unpaired[] = {u'/', 0xD800, 0};
    EXPECT_THROW(qmx::tools::IsVirtualFileSystem(uvo::types::string16_t(unpaired)), std::bad_cast);
}

TEST(LongPathResults, RemovePathOfDirectoryAndParentChecks)
{
    TempDir dir;
    const std::string sub = dir.File("sub");
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    // RemovePath is for files: even an empty directory is refused with the code for EISDIR.
    const result_t removed = qmx::tools::RemovePath(string8_t(sub.c_str()));
    EXPECT_LT(removed, 0);
    EXPECT_EQ(removed, uvo::posix::ResultCodeFromSystemError(EISDIR));

    errno = 0;
    // Without a slash there is no parent part to check, and the current directory is not used in
    // its place.
    EXPECT_EQ(qmx::tools::CheckParentDirectoryWritable(string8_t("bare-name")), -1);
    EXPECT_EQ(errno, ENOENT);
    // The file x does not exist; only its parent has to be there and be writable.
    EXPECT_EQ(qmx::tools::CheckParentDirectoryWritable(string8_t((sub + "/x").c_str())), 0);
}

// Permission answers for an ordinary user, in a child that gave up root.
TEST(LongPathResults, ParentInEtcIsNotWritableForOrdinaryUser)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups go first and the user id last, because after setuid the process may no longer
        // change its groups. The calls need root to begin with; without it the child ends with 2
        // and the test fails.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        errno = 0;
        // The child reports through its exit status: 0 for the expected refusal, 1 for another
        // answer. _exit keeps it from running the test program's exit handlers a second time.
        const int r = qmx::tools::CheckParentDirectoryWritable(string8_t("/etc/hostname"));
        ::_exit(r == -1 && errno == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LongPathResults, DescriptorPathAndLinks)
{
    TempDir dir;
    const std::string file = dir.File("f");
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    string8_t path;
    EXPECT_EQ(qmx::tools::GetFdPath(fd, path), 0);
    EXPECT_EQ(std::string(path.c_str()), file);
    ::close(fd);
    EXPECT_EQ(qmx::tools::GetFdPath(987654, path), static_cast<result_t>(0x8000004Bu));

    ASSERT_EQ(::symlink("f", dir.File("l").c_str()), 0);
    string8_t target;
    // ReadLink returns the stored text, "f", without resolving it against the link's directory. On
    // a file that is no link it passes on the system's EINVAL.
    EXPECT_EQ(qmx::tools::ReadLink(string8_t(dir.File("l").c_str()), target), 0);
    EXPECT_EQ(std::string(target.c_str()), "f");
    EXPECT_EQ(qmx::tools::ReadLink(string8_t(file.c_str()), target), uvo::posix::ResultCodeFromSystemError(EINVAL));
    EXPECT_TRUE(qmx::tools::IsSameFile(string8_t(dir.File("l").c_str()), string8_t(file.c_str())));
    // A path that cannot be examined counts as a different file and does not raise an error.
    EXPECT_FALSE(qmx::tools::IsSameFile(string8_t(dir.File("missing").c_str()), string8_t(file.c_str())));
}

// Opening for the file-system type or an attribute never waits for a FIFO's writer.
TEST_F(LongPathTest, FifoAtTheEndOfAWalkDoesNotBlock)
{
    // 25 * 201 = 5025 bytes, past the plain limit, so the FIFO is reached by the walk. Nothing
    // ever opens it for writing, so a blocking open would hang the test here.
    const std::string dirs = MakeDeepDirectories(m_root, 25, 200);
    const int deepest = qmx::tools::OpenDirectory(string8_t(dirs.c_str()));
    ASSERT_GE(deepest, 0);
    ASSERT_EQ(::mkfifoat(deepest, "fifo", 0600), 0);
    ::close(deepest);
    const string8_t fifo((dirs + "fifo").c_str());
    EXPECT_EQ(qmx::tools::IsVirtualFileSystem(fifo), 1);
    char value[8];
    errno = 0;
    EXPECT_EQ(qmx::tools::GetXattr(fifo, "user.none", value, sizeof(value)), -1);
    EXPECT_TRUE(errno == ENODATA || errno == EOPNOTSUPP) << errno;
}

} // namespace
