/*
 * Guards a program against running twice by holding a flock on a file, and records the holder's
 * pid in it. LockFile opens, checks and locks the file; PidFile builds on that and writes only if
 * the lock was won. An object built without the lock can still read the pid of the holder, and
 * leaves the file in place when it dies.
 */
#include <qmx_common/lock_file.h>

#include <uvo/posix/file_descriptor.h>
#include <uvo/posix/result.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmx {

namespace {

// The failures quote this source and these lines whatever the build layout.
constexpr char kSourceFile[] = "lock_file";
constexpr int kOpenLine = 85;
constexpr int kLockLine = 95;
constexpr int kAlreadyRunningLine = 99;
constexpr int kReopenLine = 120;
constexpr int kWritePidLine = 152;

[[noreturn]] void ThrowFailure(int line, result_t code, const std::string& message)
{
    throw uvo::CheckResultFailedException(kSourceFile, line, uvo::detail::kExpressionFailed, code) << message;
}

// Opens the lock file without following a planted link. Close-on-exec, so that a browser
// or any other child does not inherit the lock and keep it after this process is gone.
uvo::posix::FileDescriptor OpenOwnFile(const std::string& path, int flags, mode_t mode, int& error)
{
    uvo::posix::FileDescriptor fd(::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd) {
        error = errno;
        return fd;
    }
    // Asked of the open descriptor, not the path, so the owner checked is that of the very file
    // that will be locked.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = errno;
        return uvo::posix::FileDescriptor();
    }
    if (st.st_uid != ::getuid()) {
        // No system call failed here, so an errno value is supplied for the caller's message.
        error = EPERM;
        return uvo::posix::FileDescriptor();
    }
    return fd;
}

} // namespace

std::string GetErrorText(int error)
{
    char buffer[8192];
    buffer[0] = '\0';
    // This form of strerror_r returns the text, which need not be in buffer.
    const char* text = ::strerror_r(error, buffer, sizeof(buffer));
    return text ? std::string(text) : std::string();
}

LockFile::LockFile(const std::string& path, bool allowLocked) : m_path(path)
{
    int error = 0;
    uvo::posix::FileDescriptor fd = OpenOwnFile(m_path, O_RDWR | O_CREAT, 0600, error);
    if (!fd)
        ThrowFailure(kOpenLine, uvo::errors::eUnspecified, "Could not open pid: " + m_path + ": " + GetErrorText(error));

    bool locked = false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        locked = true;
    } else {
        error = errno;
        // EAGAIN means that another open of the file holds the lock; that case is decided by
        // allowLocked below.
        if (error != EAGAIN) {
            const result_t code = uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(error));
            if (UVO_FAILED(code))
                ThrowFailure(kLockLine, code, "Cannot acquire lock for " + m_path + ": " + GetErrorText(error));
        }
    }
    if (!allowLocked && !locked)
        ThrowFailure(kAlreadyRunningLine, uvo::errors::eAlreadyDone, "Another instance of this program is already running");

    // Members are set last: a throw above closes the local descriptor, and no destructor runs that
    // could remove another holder's file.
    m_fd = std::move(fd);
    m_locked = locked;
}

LockFile::~LockFile()
{
    // The path is removed while the lock is still held. Unlocking first would let another process
    // take the lock and then lose its file to this unlink.
    if (m_locked) {
        ::unlink(m_path.c_str());
        ::flock(m_fd.get(), LOCK_UN);
    }
}

void LockFile::ReadFirstLine(std::string& line) const
{
    // A separate open starts at offset 0 and leaves m_fd's position alone. Closing it does not
    // drop the lock, because flock belongs to the open file description.
    const uvo::posix::FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        ThrowFailure(kReopenLine, uvo::errors::eUnspecified, "Cannot reopen " + m_path + ": " + GetErrorText(error));
    }
    // A read error ends the line where it stands.
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = uvo::posix::ReadAll(fd.get(), buffer, sizeof(buffer));
        if (n <= 0)
            break;
        const char* end = static_cast<const char*>(std::memchr(buffer, '\n', static_cast<size_t>(n)));
        if (end) {
            text.append(buffer, static_cast<size_t>(end - buffer));
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        // A block that is not full is taken as the end of the file.
        if (static_cast<size_t>(n) < sizeof(buffer))
            break;
    }
    line = std::move(text);
}

PidFile::PidFile(const std::string& path, bool allowLocked) : LockFile(path, allowLocked)
{
    // Without the lock the file holds another instance's pid, which must not be overwritten.
    if (!m_locked)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof(text), "%d", static_cast<int>(::getpid()));
    // Emptied first, since 1234 written over 98765 would read back as 12345. If this throws, the
    // base destructor still removes the file and unlocks.
    if (::ftruncate(m_fd.get(), 0) != 0 || !uvo::posix::WriteAll(m_fd.get(), text, static_cast<size_t>(length)))
        ThrowFailure(kWritePidLine, uvo::errors::eUnspecified, "Failed to write to " + m_path);
    ::fdatasync(m_fd.get());
}

int PidFile::ReadPid() const
{
    std::string line;
    ReadFirstLine(line);
    // An empty line throws here, as when the holder has truncated the file but not yet written its
    // pid.
    const int pid = std::stoi(line);
    // 0 and negative numbers would address process groups, never one instance.
    if (pid <= 0)
        throw std::invalid_argument("stoi");
    return pid;
}

} // namespace qmx
