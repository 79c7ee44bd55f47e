/*
 * Closes or replaces an owned descriptor, and loops over read and write so that short transfers
 * and EINTR stay hidden from callers.
 */
#include <uvo/posix/file_descriptor.h>

#include <cerrno>

#include <unistd.h>

namespace uvo {
namespace posix {

void FileDescriptor::reset(int fd) noexcept
{
    // Resetting to the descriptor already held must not close it.
    if (fd == m_fd)
        return;
    close();
    // Any negative value is stored as -1.
    m_fd = fd < 0 ? -1 : fd;
}

int FileDescriptor::close() noexcept
{
    if (m_fd < 0)
        return 0;
    return ::close(release());
}

ssize_t ReadAll(int fd, void* buffer, std::size_t size) noexcept
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes read before the error are in the buffer, but their count is not reported.
            return -1;
        }
        // End of input is the one way to return fewer than size bytes; ReadToEnd relies on this.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool ReadToEnd(int fd, std::string& text)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ReadAll(fd, buffer, sizeof buffer);
        // Blocks appended before the failure stay in text.
        if (n < 0)
            return false;
        text.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer)
            return true;
    }
}

bool WriteAll(int fd, const void* data, std::size_t size) noexcept
{
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, in, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        in += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace posix
} // namespace uvo
