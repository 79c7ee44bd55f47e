#pragma once
// The per-user single-instance lock: an exclusive advisory lock on a file that holds the
// holder's pid. The system drops the lock with the holding process however it ends; the
// holder removes the file when it ends normally, so a file left behind is stale and the
// next start simply takes it over.

#include <uvo/posix/file_descriptor.h>

#include <string>

namespace qmx {

class LockFile {
public:
    // Opens (creating with mode 0600) and tries to lock. A symbolic link at the path and
    // a file of another user are refused. With `allowLocked` another holder is no error:
    // the object is then built without the lock. Failures throw
    // uvo::CheckResultFailedException with the message of the failure.
    LockFile(const std::string& path, bool allowLocked);
    ~LockFile();

    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool IsLocked() const { return m_locked; }

    // The file's first line, read through a descriptor of its own.
    void ReadFirstLine(std::string& line) const;

protected:
    uvo::posix::FileDescriptor m_fd;
    std::string m_path;
    bool m_locked = false;
};

class PidFile : public LockFile {
public:
    // When it gets the lock, replaces the file's content with this process's pid.
    PidFile(const std::string& path, bool allowLocked);

    // The holder's pid; std::invalid_argument or std::out_of_range ("stoi") when the file
    // holds no usable pid.
    int ReadPid() const;
};

// The system's message for an errno value.
std::string GetErrorText(int error);

} // namespace qmx
