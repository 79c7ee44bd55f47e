#pragma once
// One owner for a POSIX file descriptor, and the read and write loops every caller of
// read(2) and write(2) needs: both may return early on a signal or with part of the data.

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace uvo {
namespace posix {

// Owns one descriptor (or none, -1) and closes it when destroyed. Move-only.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    // Takes ownership; a negative value holds none.
    explicit FileDescriptor(int fd) noexcept : m_fd(fd < 0 ? -1 : fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives up ownership without closing.
    int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the held descriptor and takes `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes now: close(2)'s result, errno as it left it; 0 when none is held. The
    // descriptor is gone either way (close is never repeated on Linux).
    int close() noexcept;

private:
    int m_fd = -1;
};

// Reads until `size` bytes are in or the end of the file. Returns the bytes read (fewer
// than `size` only at the end of the file), or -1 with errno set on a read error.
ssize_t ReadAll(int fd, void* buffer, std::size_t size) noexcept;

// Appends everything up to the end of the file to `text`. false with errno set on a read
// error; what was read before it stays appended.
bool ReadToEnd(int fd, std::string& text);

// Writes all `size` bytes. false with errno set on a write error.
bool WriteAll(int fd, const void* data, std::size_t size) noexcept;

} // namespace posix
} // namespace uvo
