#pragma once
// Small routines around processes and the system.

#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/service_locator.h>
#include <uvo/types/string.h>

#include <cstdint>
#include <exception>
#include <string>
#include <sys/types.h>

namespace qmx::tools {

constexpr char kKernelModulesPath[] = "/proc/modules";

struct UserInfo {
    std::uint32_t uid = 0;
    uvo::types::string16_t name;
};

// The effective user id is 0.
bool IsRoot() noexcept;

// Descriptor out-arguments: the new descriptor replaces the old value, which is closed
// when valid and different. The caller owns every descriptor it receives.
result_t OpenProcessRootDirectory(pid_t pid, int& fd);
result_t OpenProcessWorkingDirectory(pid_t pid, int& fd);
// The directory holding `path` as process `pid` sees it: an absolute path below that
// process's root, a relative one below its working directory. Links and ".." are
// resolved inside that directory and can never lead out of it; fails where the system
// cannot resolve that way. std::bad_cast for a path the locale cannot hold.
result_t OpenProcessPathDirectory(pid_t pid, const uvo::types::string16_t& path, int& fd);
// The file itself, opened read-only without waiting (a FIFO) and without taking a
// terminal; `dirFd` receives its directory and stays open for the caller.
result_t OpenProcessFile(pid_t pid, const uvo::types::string16_t& path, int& dirFd, int& fd);

// 0 when a line of the module list names the module (followed by a space or the line's
// end), 1 when none does, 0x80010102 when the list cannot be read.
result_t FindKernelModule(const std::string& name, const char* modulesPath = kKernelModulesPath);
bool IsRedirfsLoaded();

// CLOCK_MONOTONIC_RAW; 0 on failure.
std::int64_t GetMonotonicRawNanoseconds() noexcept;
std::int64_t GetMonotonicRawSeconds() noexcept;

// Every failure, a missing account too, is 0x8000004B.
result_t GetUserInfo(std::uint32_t uid, UserInfo& info);
result_t GetCurrentUserInfo(UserInfo& info);
uvo::optional_t<UserInfo> GetCurrentUserInfo();
// Through the locator's process manager; failures are traced and their codes returned.
result_t GetProcessUserInfo(uvo::IServiceLocator* locator, pid_t pid, UserInfo& info);
uvo::optional_t<UserInfo> GetProcessUserInfo(uvo::IServiceLocator* locator, pid_t pid);

// Raises SIGSEGV so that the process's crash handling writes a dump. 0 only if the
// process survives the signal.
result_t WriteDumpAndDie(uvo::IServiceLocator* locator);

std::string ExceptionToString(std::exception_ptr exception);
std::string CurrentExceptionToString();

// Advances `index`; true with the argument in `value` unless the end or an option ("--...")
// is reached.
bool GetNextArgument(int argc, const char* const* argv, int& index, std::string& value);

// The text after the last '.', all of it without one.
std::string GetNameAfterLastDot(const std::string& name);

} // namespace qmx::tools
