/*
 * Opens a file once, checks the open descriptor rather than the path, and serves its bytes under a
 * size bound. Stream reads through underflow and bulk reads through ReadAll both go to ReadSome,
 * which keeps the running total and enforces the bound, so the two can be mixed.
 */
#include "qmx_common/tools/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmx::tools {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kTooLarge[] = "the file is larger than 32 MiB";

} // namespace

SettingsFile::SettingsFile(const qmx::NativePath& path)
{
    // Non-blocking, so that a FIFO opens at once and is refused below; never a terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Taken before anything else can change errno.
        m_reason = std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_reason = std::strerror(errno);
        ::close(fd);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_reason = "not a regular file";
        ::close(fd);
        return;
    }
    // Set only after both checks, so IsOpen is true just for a regular file.
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(st.st_size);
}

SettingsFile::~SettingsFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t SettingsFile::ReadSome(char* buffer, std::size_t size)
{
    if (m_fd < 0)
        return 0;
    if (m_size > kMaxSettingsFileSize)
        throw SettingsFileTooLargeException(kTooLarge);
    // One byte past the bound tells a file that grew after it was opened.
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxSettingsFileSize + 1 - m_read));
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n >= 0) {
            m_read += static_cast<std::uint64_t>(n);
            if (m_read > kMaxSettingsFileSize)
                throw SettingsFileTooLargeException(kTooLarge);
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR)
            throw std::runtime_error(std::strerror(errno));
    }
}

SettingsFile::int_type SettingsFile::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_buffer)
        m_buffer.reset(new char[kBufferSize]);
    const std::size_t n = ReadSome(m_buffer.get(), kBufferSize);
    if (n == 0)
        return traits_type::eof();
    setg(m_buffer.get(), m_buffer.get(), m_buffer.get() + n);
    return traits_type::to_int_type(*gptr());
}

void SettingsFile::ReadAll(std::string& text)
{
    if (gptr() < egptr()) {
        text.append(gptr(), egptr());
        // Marks the buffered bytes as consumed, so they are not delivered twice and the buffer may
        // be reused below.
        setg(eback(), egptr(), egptr());
    }
    if (m_fd < 0)
        return;
    // An oversized file gets no reservation; ReadSome throws on it before reading.
    if (m_size <= kMaxSettingsFileSize)
        text.reserve(text.size() + static_cast<std::size_t>(m_size));
    if (!m_buffer)
        m_buffer.reset(new char[kBufferSize]);
    while (const std::size_t n = ReadSome(m_buffer.get(), kBufferSize))
        text.append(m_buffer.get(), n);
}

} // namespace qmx::tools
