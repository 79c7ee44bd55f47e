/*
 * Helpers for looking at processes, users and the system, most of them reporting through result
 * codes or optional values instead of exceptions. Process paths are opened in two steps:
 * OpenProcessBase takes the process's root or working directory from /proc, and OpenBelow resolves
 * the rest under that descriptor without leaving it. Descriptors reach the caller through
 * StoreDescriptor, which replaces what the slot held before. User lookups by process go from the
 * process manager to a uid and then through GetUserInfo to a name.
 */
#include "qmx_common/tools/system_tools.h"

#include "qmx_common/tools/local_users.h"

#include <uvo/posix/file_descriptor.h>
#include <uvo/process_manager.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>
#include <uvo/trace.h>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace qmx::tools {
namespace {

constexpr char kSourceFile[] = "qmx_common/tools";
// Fixed numbers that go into the trace instead of the real line, so moving code does not change
// what is reported.
constexpr int kGetManagerLine = 247;
constexpr int kGetProcessLine = 251;
constexpr int kGetInformationLine = 255;
constexpr char kWriteDumpSignature[] = "result_t qmx::tools::WriteDumpAndDie(uvo::IServiceLocator*)";

void CloseQuietly(int fd) noexcept
{
    // Closing may change errno. Keeping the old value lets a caller still read why the preceding
    // open failed.
    const int saved = errno;
    while (::close(fd) == -1 && errno == EINTR) {
    }
    errno = saved;
}

// The slot must hold -1 or a descriptor it owns: a variable left at 0 would get standard input
// closed. A failed open is stored as well, so -1 replaces the old descriptor. The comparison
// avoids closing the very descriptor that is about to be stored.
void StoreDescriptor(int& slot, int fd) noexcept
{
    if (slot != -1 && slot != fd)
        CloseQuietly(slot);
    slot = fd;
}

int OpenProcessEntry(pid_t pid, const char* entry) noexcept
{
    char path[4096];
    std::snprintf(path, sizeof(path), "/proc/%d/%s", static_cast<int>(pid), entry);
    // "root" and "cwd" are magic links, which OpenBelow refuses to follow, so the starting
    // directory has to come from a plain open.
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Resolves `path` below `dir`. Below the process's root, absolute links and ".." stay
// inside it; below the working directory, leaving it fails instead.
int OpenBelow(int dir, const std::string& path, int flags, bool inRoot) noexcept
{
    // Must start zeroed: the kernel rejects a nonzero mode when no file is being created.
    open_how how {};
    how.flags = static_cast<std::uint64_t>(flags) | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS | (inRoot ? RESOLVE_IN_ROOT : RESOLVE_BENEATH);
    // An empty path would fail with ENOENT; "." names the base directory itself.
    const char* relative = path.empty() ? "." : path.c_str();
    for (;;) {
        const long fd = ::syscall(SYS_openat2, dir, relative, &how, sizeof(how));
        if (fd == -1 && errno == EINTR)
            continue;
        return static_cast<int>(fd);
    }
}

struct ProcessPath {
    uvo::posix::FileDescriptor base;   // the process's root or working directory
    bool inRoot = false;
    std::u16string rest;    // the path below `base`
};

bool OpenProcessBase(pid_t pid, const uvo::types::string16_t& path, ProcessPath& out)
{
    // A leading slash selects the process's root and is removed: "/etc/hosts" becomes "etc/hosts"
    // below root, while "logs/a" stays whole below cwd. An empty path counts as relative.
    out.inRoot = !path.empty() && path[0] == u'/';
    const int fd = OpenProcessEntry(pid, out.inRoot ? "root" : "cwd");
    if (fd < 0)
        return false;
    out.base.reset(fd);
    out.rest.assign(path.data() + (out.inRoot ? 1 : 0), path.size() - (out.inRoot ? 1 : 0));
    return true;
}

std::string ToLocale(const std::u16string& text)
{
    return uvo::text::Cast<std::string>(uvo::types::string16_t(text.data(), text.size()));
}

// The directory part: before the last '/', "/" when that is the first character, empty
// without '/'.
std::u16string DirectoryPart(const std::u16string& rest)
{
    const std::size_t slash = rest.rfind(u'/');
    if (slash == std::u16string::npos)
        return std::u16string();
    if (slash == 0)
        return u"/";
    return rest.substr(0, slash);
}

void TraceCheckFailure(uvo::ITracer* tracer, int line, const char* expression, result_t result, const char* text,
                       const pid_t* pid)
{
    UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::error, kSourceFile, line, tracer, expression, result)
        << " " << text << (pid ? std::to_string(*pid) : std::string());
}

} // namespace

bool IsRoot() noexcept { return ::geteuid() == 0; }

result_t OpenProcessRootDirectory(pid_t pid, int& fd)
{
    const int opened = OpenProcessEntry(pid, "root");
    StoreDescriptor(fd, opened);
    // On failure the slot now holds -1, and errno still tells the reason.
    return opened < 0 ? uvo::errors::eUnspecified : uvo::sOk;
}

result_t OpenProcessWorkingDirectory(pid_t pid, int& fd)
{
    const int opened = OpenProcessEntry(pid, "cwd");
    StoreDescriptor(fd, opened);
    return opened < 0 ? uvo::errors::eUnspecified : uvo::sOk;
}

result_t OpenProcessPathDirectory(pid_t pid, const uvo::types::string16_t& path, int& fd)
{
    ProcessPath base;
    // Returning here leaves the caller's descriptor untouched, unlike a failure further down,
    // which stores -1.
    if (!OpenProcessBase(pid, path, base))
        return uvo::errors::eUnspecified;
    const std::u16string directory = DirectoryPart(base.rest);
    const std::string narrow = ToLocale(directory);
    int result;
    // Without a directory part the base is already the answer, as for "/hosts", and its descriptor
    // is handed over by release. For "/etc/hosts" the directory "etc" is opened below it.
    if (narrow.empty())
        result = base.base.release();
    else
        result = OpenBelow(base.base.get(), narrow == "/" ? std::string(".") : narrow, O_RDONLY | O_DIRECTORY,
                           base.inRoot);
    StoreDescriptor(fd, result);
    return result < 0 ? uvo::errors::eUnspecified : uvo::sOk;
}

result_t OpenProcessFile(pid_t pid, const uvo::types::string16_t& path, int& dirFd, int& fd)
{
    // The directory comes first and stays in dirFd even if opening the file then fails.
    if (UVO_FAILED(OpenProcessPathDirectory(pid, path, dirFd)))
        return uvo::errors::eUnspecified;
    const std::u16string full(path.data(), path.size());
    const std::size_t slash = full.rfind(u'/');
    const std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
    const std::string narrowName = ToLocale(name);
    int result = -1;
    // A path that ends in a slash names no file, so "logs/" fails with ENOENT instead of opening
    // the directory.
    if (narrowName.empty()) {
        errno = ENOENT;
    } else {
        // The whole path again from the process's root or working directory, so that a
        // link in the last component is held to the same bounds as the directories.
        ProcessPath base;
        if (OpenProcessBase(pid, path, base))
            result = OpenBelow(base.base.get(), ToLocale(base.rest), O_RDONLY | O_NONBLOCK | O_NOCTTY, base.inRoot);
    }
    StoreDescriptor(fd, result);
    return result < 0 ? uvo::errors::eUnspecified : uvo::sOk;
}

result_t FindKernelModule(const std::string& name, const char* modulesPath)
{
    std::ifstream modules(modulesPath);
    if (!modules)
        return uvo::errors::eFileNotFound;
    std::string line;
    while (std::getline(modules, line)) {
        // The name must be the whole first word: "redirfs2" is not "redirfs".
        if (line.compare(0, name.size(), name) == 0 && (line.size() == name.size() || line[name.size()] == ' '))
            return uvo::sOk;
    }
    // Not found is a different answer from an unreadable list, so callers have to compare with sOk
    // to learn that the module is there.
    return uvo::sFalse;
}

// A module list that cannot be opened also counts as not loaded.
bool IsRedirfsLoaded() { return FindKernelModule("redirfs") == uvo::sOk; }

// This clock is not adjusted by time synchronisation and has no relation to calendar time, so only
// differences between two readings mean anything. Zero stands for a failed reading.
std::int64_t GetMonotonicRawNanoseconds() noexcept
{
    timespec now {};
    if (::clock_gettime(CLOCK_MONOTONIC_RAW, &now) != 0)
        return 0;
    // Widened before multiplying, so a narrow time_t cannot overflow. 5 s and 250000000 ns give
    // 5250000000.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t GetMonotonicRawSeconds() noexcept { return GetMonotonicRawNanoseconds() / 1000000000; }

result_t GetUserInfo(std::uint32_t uid, UserInfo& info)
{
    try {
        std::string name;
        if (GetUserNameById(uid, name) != uvo::sOk)
            return uvo::errors::eUnspecified;
        // Written only after the name was found, so a failed lookup leaves the caller's record as
        // it was.
        info.name = uvo::text::Cast<uvo::types::string16_t>(name);
        info.uid = uid;
        return uvo::sOk;
    } catch (...) {
        return uvo::errors::eUnspecified;
    }
}

// Uses the real user id, whereas IsRoot asks for the effective one; the two can differ in a
// set-user-ID program.
result_t GetCurrentUserInfo(UserInfo& info) { return GetUserInfo(::getuid(), info); }

uvo::optional_t<UserInfo> GetCurrentUserInfo()
{
    uvo::optional_t<UserInfo> result;
    UserInfo info;
    if (GetCurrentUserInfo(info) == uvo::sOk)
        result.emplace(std::move(info));
    return result;
}

result_t GetProcessUserInfo(uvo::IServiceLocator* locator, pid_t pid, UserInfo& info)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    // The result is ignored: a missing tracer does not stop the lookup.
    if (locator)
        uvo::GetInterface(locator, tracer.Ref());
    uvo::objptr_t<uvo::IProcessManager> manager;
    result_t result = uvo::GetInterface(locator, manager.Ref());
    if (UVO_FAILED(result)) {
        TraceCheckFailure(tracer.get(), kGetManagerLine, "uvo::GetInterface(sl, manager.Ref())", result,
                          "Cannot get IProcessManager interface", nullptr);
        return result;
    }
    uvo::objptr_t<uvo::IProcessInformation> process;
    result = manager->GetInformation(static_cast<std::uint32_t>(pid), process.Ref());
    // Success without an object is treated as a failure, since the pointer is used right below.
    if (UVO_SUCCEEDED(result) && !process)
        result = uvo::errors::eUnexpected;
    if (UVO_FAILED(result)) {
        TraceCheckFailure(tracer.get(), kGetProcessLine, "manager->GetInformation(pid, process.Ref())", result,
                          "Cannot get IProcessInformation for pid: ", &pid);
        return result;
    }
    uvo::ProcessInformation record;
    result = process->GetInformation(record);
    if (UVO_FAILED(result)) {
        TraceCheckFailure(tracer.get(), kGetInformationLine, "process->GetInformation(info)", result,
                          "Cannot get info for pid: ", &pid);
        return result;
    }
    return GetUserInfo(record.uid, info);
}

uvo::optional_t<UserInfo> GetProcessUserInfo(uvo::IServiceLocator* locator, pid_t pid)
{
    uvo::optional_t<UserInfo> result;
    UserInfo info;
    if (GetProcessUserInfo(locator, pid, info) == uvo::sOk)
        result.emplace(std::move(info));
    return result;
}

result_t WriteDumpAndDie(uvo::IServiceLocator* locator)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    if (locator)
        uvo::GetInterface(locator, tracer.Ref());
    // Traced before the signal, which by default ends the process. The return is reached only if
    // SIGSEGV is ignored or a handler comes back.
    UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kWriteDumpSignature;
    std::raise(SIGSEGV);
    return uvo::sOk;
}

// The pointer must not be null, so CurrentExceptionToString belongs inside a catch block. The
// order of the handlers matters: a type derived from both boost::exception and std::exception is
// taken by the first that fits. Types outside these families, such as
// WriteSettingsUnusedFiltersException, give "Unknown exception".
std::string ExceptionToString(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const uvo::Exception& e) {
        return uvo::text::Cast<std::string>(e.GetDescription());
    } catch (const boost::exception& e) {
        return boost::diagnostic_information(e, true);
    } catch (const std::exception& e) {
        return boost::diagnostic_information(e, true);
    } catch (...) {
        return "Unknown exception";
    }
}

std::string CurrentExceptionToString() { return ExceptionToString(std::current_exception()); }

bool GetNextArgument(int argc, const char* const* argv, int& index, std::string& value)
{
    // The index moves even when false is returned, and then stands on the next option or at argc.
    ++index;
    if (index >= argc)
        return false;
    const char* argument = argv[index];
    // Only a double dash marks an option, so "-5" is accepted as a value. The second character can
    // be read because a lone "-" is still followed by its terminator.
    if (argument[0] == '-' && argument[1] == '-')
        return false;
    value = argument;
    return true;
}

std::string GetNameAfterLastDot(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // "a.b.c" gives "c", a name without a dot comes back whole, and one ending in a dot gives an
    // empty string.
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

} // namespace qmx::tools
