/*
 * Runs file-system calls on paths that may be longer than one system call accepts. Most functions
 * here ask UseShortForm whether the plain call will do, and otherwise hand WalkLongPath a small
 * function that makes the final call on the remaining path. The walk passes on that function's
 * result and errno, which is why descriptors are closed through CloseKeepingErrno. The overloads
 * without a directory pass AT_FDCWD. Functions returning int or ssize_t report failure as -1 with
 * errno, those returning result_t as a code.
 */
#include "qmx_common/tools/long_path.h"

#include <uvo/posix/result.h>
#include <uvo/text/cast.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <new>
#include <string>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace qmx::tools {
namespace {

constexpr long kUsbDevFsMagic = 0x9FA2;
constexpr result_t kFdPathTooLong = static_cast<result_t>(0xAD280004u);
constexpr std::size_t kLinkBufferSize = 4096;

// Callers read errno after the descriptor is gone, so closing must not replace the error of the
// call that mattered.
void CloseKeepingErrno(int fd) noexcept
{
    const int saved = errno;
    while (::close(fd) == -1 && errno == EINTR) {
    }
    errno = saved;
}

// Walks `path` below `dir` until at most kMaxShortPath bytes remain, then runs `final`
// on that rest relative to the last directory opened.
template <class Final>
auto WalkLongPath(int dir, const char* path, std::size_t length, Final final) -> decltype(final(0, ""))
{
    using Result = decltype(final(0, ""));
    // `cur` equals `dir` until the first piece is opened. The comparisons below rely on that to
    // leave the caller's descriptor open.
    int cur = dir;
    std::size_t pos = 0;
    std::string piece;
    // A path that is short already skips the loop, and `final` runs directly on `dir`. That is how
    // a short path relative to a real directory descriptor is served.
    while (length - pos > kMaxShortPath) {
        std::size_t k = kMaxShortPath;
        bool found = false;
        // Looks backwards for the last '/' in the window, so each piece is as long as possible and
        // ends between two names. For 5000 bytes with slashes at 4000 and 4090, the piece is the
        // first 4090 bytes and the rest starts at 4091, leaving 909 bytes for `final`.
        for (std::size_t i = kMaxShortPath; i-- > 0;) {
            if (path[pos + i] == '/') {
                k = i;
                found = true;
                break;
            }
        }
        piece.assign(path + pos, k);
        const int next = ::openat(cur, piece.c_str(), O_DIRECTORY | O_CLOEXEC);
        // The previous directory is no longer needed once the next is open, so the walk holds at
        // most two descriptors of its own, whatever the depth. It is closed on failure too, before
        // the early return.
        if (cur != dir)
            CloseKeepingErrno(cur);
        if (next == -1)
            return static_cast<Result>(-1);
        cur = next;
        // Without a '/' the piece was too long and openat failed above.
        pos += found ? k + 1 : k;
    }
    // A copy of its own, because `final` gets a NUL-terminated string.
    const std::string rest(path + pos, length - pos);
    const Result result = final(cur, rest.c_str());
    if (cur != dir)
        CloseKeepingErrno(cur);
    return result;
}

// The plain calls take no directory argument, so they fit only paths relative to the current
// directory. With any other descriptor even a short path goes through WalkLongPath.
bool UseShortForm(int dir, std::size_t length) noexcept { return dir == AT_FDCWD && length <= kMaxShortPath; }

result_t FileSystemKind(const struct statfs& info) noexcept
{
    const auto type = static_cast<unsigned long>(info.f_type);
    if (type == PROC_SUPER_MAGIC || type == kUsbDevFsMagic || type == SYSFS_MAGIC)
        return uvo::sOk;
    return uvo::sFalse;
}

// `fdPath` selects how errors are reported. For a descriptor's link the code is one of two fixed
// values and a failed copy becomes a code as well; for an ordinary link the code comes from errno
// and an exception passes through.
result_t ReadLinkInto(const char* path, uvo::types::string8_t& target, bool fdPath)
{
    char buffer[kLinkBufferSize];
    const ssize_t n = ::readlink(path, buffer, sizeof(buffer));
    if (n < 0) {
        if (!fdPath)
            return uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(errno));
        return errno == ENAMETOOLONG ? kFdPathTooLong : uvo::errors::eUnspecified;
    }
    try {
        // readlink writes no terminating NUL, so the string is built from the returned length.
        target = uvo::types::string8_t(buffer, static_cast<std::size_t>(n));
    } catch (...) {
        if (fdPath)
            return uvo::errors::eUnspecified;
        throw;
    }
    return uvo::sOk;
}

} // namespace

result_t IsVirtualFileSystem(int directory, const uvo::types::string8_t& path)
{
    struct statfs info {};
    int rc;
    if (UseShortForm(directory, path.size())) {
        rc = ::statfs(path.c_str(), &info);
    } else {
        rc = WalkLongPath(directory, path.c_str(), path.size(), [&info](int dir, const char* rest) {
            // Only the file system is asked for: no read permission needed, no FIFO opened.
            const int fd = ::openat(dir, rest, O_PATH | O_CLOEXEC);
            if (fd == -1)
                return -1;
            const int r = ::fstatfs(fd, &info);
            CloseKeepingErrno(fd);
            return r;
        });
    }
    if (rc == -1)
        return uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(errno));
    return FileSystemKind(info);
}

result_t IsVirtualFileSystem(const uvo::types::string8_t& path) { return IsVirtualFileSystem(AT_FDCWD, path); }

result_t IsVirtualFileSystem(const uvo::types::string16_t& path)
{
    return IsVirtualFileSystem(AT_FDCWD, uvo::text::ToUtf8<uvo::types::string8_t>(path));
}

int CheckParentDirectoryWritable(int directory, const uvo::types::string8_t& path)
{
    std::string parent;
    try {
        const std::string_view text = path.view();
        // Purely textual: "/etc/x" gives "/etc", "/x" gives "/", and "a/b/" gives "a/b". A bare
        // "x" has no '/' and ends in ENOENT below; the current directory is not assumed.
        const std::size_t slash = text.rfind('/');
        if (slash == 0)
            parent = "/";
        else if (slash != std::string_view::npos)
            parent.assign(text.substr(0, slash));
    } catch (const std::bad_alloc&) {
        errno = EINVAL;
        return -1;
    }
    if (parent.empty()) {
        errno = ENOENT;
        return -1;
    }
    // Tested on the parent's length, not the path's: a path over the bound may have a parent
    // within it.
    if (UseShortForm(directory, parent.size()))
        return ::access(parent.c_str(), W_OK | X_OK);
    return WalkLongPath(directory, parent.c_str(), parent.size(), [](int dir, const char* rest) {
        return ::faccessat(dir, rest, W_OK | X_OK, AT_EACCESS);
    });
}

int CheckParentDirectoryWritable(const uvo::types::string8_t& path)
{
    return CheckParentDirectoryWritable(AT_FDCWD, path);
}

int LStat(int directory, const uvo::types::string8_t& path, struct stat* buffer)
{
    if (UseShortForm(directory, path.size()))
        return ::lstat(path.c_str(), buffer);
    return WalkLongPath(directory, path.c_str(), path.size(), [buffer](int dir, const char* rest) {
        // The flag makes fstatat behave like lstat, so the walk describes a final link itself, as
        // the short form does.
        return ::fstatat(dir, rest, buffer, AT_SYMLINK_NOFOLLOW);
    });
}

int LStat(const uvo::types::string8_t& path, struct stat* buffer) { return LStat(AT_FDCWD, path, buffer); }

int Stat(int directory, const uvo::types::string8_t& path, struct stat* buffer)
{
    if (UseShortForm(directory, path.size()))
        return ::stat(path.c_str(), buffer);
    return WalkLongPath(directory, path.c_str(), path.size(),
                        [buffer](int dir, const char* rest) { return ::fstatat(dir, rest, buffer, 0); });
}

int Stat(const uvo::types::string8_t& path, struct stat* buffer) { return Stat(AT_FDCWD, path, buffer); }

bool IsSameFile(const uvo::types::string8_t& first, const uvo::types::string8_t& second)
{
    struct stat a {};
    struct stat b {};
    if (Stat(first, &a) != 0 || Stat(second, &b) != 0)
        return false;
    // Inode numbers are unique only within one device, so both have to agree. Two hard links to
    // one file count as the same file.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ssize_t GetXattr(int directory, const uvo::types::string8_t& path, const char* name, void* buffer, std::size_t size)
{
    if (UseShortForm(directory, path.size()))
        return ::lgetxattr(path.c_str(), name, buffer, size);
    return WalkLongPath(directory, path.c_str(), path.size(), [&](int dir, const char* rest) -> ssize_t {
        // fgetxattr refuses O_PATH descriptors; a FIFO must not block, a terminal must not
        // become ours.
        const int fd = ::openat(dir, rest, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd == -1)
            return -1;
        // Must run before the close. A size of 0 asks only for the length of the value.
        const ssize_t r = ::fgetxattr(fd, name, buffer, size);
        CloseKeepingErrno(fd);
        return r;
    });
}

ssize_t GetXattr(const uvo::types::string8_t& path, const char* name, void* buffer, std::size_t size)
{
    return GetXattr(AT_FDCWD, path, name, buffer, size);
}

int Open(int directory, const uvo::types::string8_t& path, int flags, mode_t mode)
{
    if (UseShortForm(directory, path.size()))
        return ::open(path.c_str(), flags, mode);
    // Only the last call gets the caller's flags and mode. The directories on the way are opened
    // by the walk and have to exist, even with O_CREAT.
    return WalkLongPath(directory, path.c_str(), path.size(),
                        [=](int dir, const char* rest) { return ::openat(dir, rest, flags, mode); });
}

int Open(const uvo::types::string8_t& path, int flags, mode_t mode) { return Open(AT_FDCWD, path, flags, mode); }

int OpenDirectory(int directory, const uvo::types::string8_t& path)
{
    if (UseShortForm(directory, path.size()))
        return ::openat(AT_FDCWD, path.c_str(), O_DIRECTORY | O_CLOEXEC);
    return WalkLongPath(directory, path.c_str(), path.size(),
                        [](int dir, const char* rest) { return ::openat(dir, rest, O_DIRECTORY | O_CLOEXEC); });
}

int OpenDirectory(const uvo::types::string8_t& path) { return OpenDirectory(AT_FDCWD, path); }

result_t GetFdPath(int fd, uvo::types::string8_t& path)
{
    // Large enough for any int: 14 characters of path, at most 11 of number and the NUL make 26.
    char link[32];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    return ReadLinkInto(link, path, true);
}

result_t RemovePath(int directory, const uvo::types::string8_t& path)
{
    int rc;
    // The flag 0 makes unlinkat act like unlink: a directory is refused, and a link is removed
    // rather than its target.
    if (UseShortForm(directory, path.size()))
        rc = ::unlinkat(AT_FDCWD, path.c_str(), 0);
    else
        rc = WalkLongPath(directory, path.c_str(), path.size(),
                          [](int dir, const char* rest) { return ::unlinkat(dir, rest, 0); });
    if (rc == -1)
        return uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(errno));
    return uvo::sOk;
}

result_t RemovePath(const uvo::types::string8_t& path) { return RemovePath(AT_FDCWD, path); }

result_t ReadLink(const uvo::types::string8_t& path, uvo::types::string8_t& target)
{
    return ReadLinkInto(path.c_str(), target, false);
}

} // namespace qmx::tools
