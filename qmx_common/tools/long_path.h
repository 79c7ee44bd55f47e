#pragma once
// File-system calls for paths of any length. A path of at most 4095 bytes relative to the
// current directory goes to the plain system call; anything else is opened directory
// piece by piece with openat and the final call is made relative to the last piece.
// Descriptors handed in are never closed; every descriptor a walk opens is.

#include <uvo/result.h>
#include <uvo/types/string.h>

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace qmx::tools {

// The longest path a single system call takes here (the limit less the terminating NUL).
constexpr std::size_t kMaxShortPath = 4095;

// 0 on procfs, usbdevfs or sysfs, 1 elsewhere, else the framework code of errno.
result_t IsVirtualFileSystem(int directory, const uvo::types::string8_t& path);
result_t IsVirtualFileSystem(const uvo::types::string8_t& path);
// UTF-8 first; std::bad_cast for an unpaired surrogate.
result_t IsVirtualFileSystem(const uvo::types::string16_t& path);

// 0 when the directory holding `path` may be written and searched, else -1 with errno.
// The short form tests the real ids (access), the walk the effective ones.
int CheckParentDirectoryWritable(int directory, const uvo::types::string8_t& path);
int CheckParentDirectoryWritable(const uvo::types::string8_t& path);

int LStat(int directory, const uvo::types::string8_t& path, struct stat* buffer);
int LStat(const uvo::types::string8_t& path, struct stat* buffer);
int Stat(int directory, const uvo::types::string8_t& path, struct stat* buffer);
int Stat(const uvo::types::string8_t& path, struct stat* buffer);

// Same device and inode, links followed; false when either cannot be resolved.
bool IsSameFile(const uvo::types::string8_t& first, const uvo::types::string8_t& second);

// The attribute's size or -1. Never blocks on a FIFO and never takes a terminal.
ssize_t GetXattr(int directory, const uvo::types::string8_t& path, const char* name, void* buffer, std::size_t size);
ssize_t GetXattr(const uvo::types::string8_t& path, const char* name, void* buffer, std::size_t size);

int Open(int directory, const uvo::types::string8_t& path, int flags, mode_t mode);
int Open(const uvo::types::string8_t& path, int flags, mode_t mode);
// O_DIRECTORY | O_CLOEXEC.
int OpenDirectory(int directory, const uvo::types::string8_t& path);
int OpenDirectory(const uvo::types::string8_t& path);

// The path the descriptor was opened under (at most 4096 bytes); 0xAD280004 when the
// system finds it too long, 0x8000004B for any other failure.
result_t GetFdPath(int fd, uvo::types::string8_t& path);
// Removes one non-directory entry; 0 or the framework code of errno.
result_t RemovePath(int directory, const uvo::types::string8_t& path);
result_t RemovePath(const uvo::types::string8_t& path);
// The link's target (at most 4096 bytes); 0 or the framework code of errno.
result_t ReadLink(const uvo::types::string8_t& path, uvo::types::string8_t& target);

} // namespace qmx::tools
