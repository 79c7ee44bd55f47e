/*
 * Writes trace messages as lines to a log file and rotates it by size. A caller borrows a buffer
 * with PrepareMsg, may enlarge it with further calls, fills it, and gives it back to TraceMsg,
 * which adds the line prefix, writes the line and frees the buffer. The level is checked only when
 * the buffer is first lent. One mutex guards the descriptor, file size and enabled flag; the
 * format and names are fixed by the constructor.
 */
#include "file_tracer.h"

#include <uvo/text/cast.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace app_core {
namespace legacy {

namespace {

// The level of a message is kept in front of the buffer lent for it.
constexpr std::size_t kHeader = 16;

char* BufferOf(void* block) { return static_cast<char*>(block) + kHeader; }
void* BlockOf(char* buffer) { return buffer - kHeader; }

// Makes each parent in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips a leading slash.
// Errors are not reported, as OpenFile then fails and tracing stays off.
void CreateDirectories(const std::string& path)
{
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return;
        }
    }
}

std::string Utf8(const uvo::types::string16_t& text)
{
    try {
        return uvo::text::ToUtf8(text);
    } catch (...) {
        return std::string();
    }
}

} // namespace

// Tracing is enabled only at the very end, once the file is open; an early return leaves
// PrepareMsg refusing new buffers.
FileTracer::FileTracer(const loader::TraceSettings* settings)
{
    if (!settings || !settings->FileSink.has_value())
        return;
    const loader::FileTraceSettings& sink = *settings->FileSink;
    if (!sink.Enabled || sink.Threshold == 0)
        return;
    m_directory = Utf8(sink.Directory);
    m_prefix = Utf8(sink.NamePrefix);
    // A prefix that reaches into another directory is not a file name prefix.
    if (m_directory.empty() || m_prefix.find('/') != std::string::npos)
        return;
    m_lineFormat.assign(settings->LineFormat.data(), settings->LineFormat.size());
    m_threshold = sink.Threshold;
    m_maxFileSize = sink.MaxFileSize;
    m_maxFileCount = sink.MaxFileCount;
    CreateDirectories(m_directory);
    OpenFile();
    m_enabled = m_fd >= 0;
}

FileTracer::~FileTracer()
{
    Close();
}

// May be called repeatedly: the descriptor is reset to -1, so the destructor does not close it
// twice.
void FileTracer::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::string FileTracer::FilePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0 ? m_directory + "/" + m_prefix + "log" : std::string();
}

bool FileTracer::Takes(std::uint32_t level) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Lower numbers pass: a threshold of 3 takes levels 0 to 3.
    return m_enabled && level <= m_threshold;
}

void FileTracer::OpenFile()
{
    const std::string path = m_directory + "/" + m_prefix + "log";
    // Appending keeps the lines of earlier runs; O_NOFOLLOW makes the open fail if the log name is
    // a symbolic link.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Counting starts from the size already on disk, so an old file also counts towards the
    // rotation limit.
    m_fileSize = 0;
    struct stat st;
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0)
        m_fileSize = static_cast<std::uint64_t>(st.st_size);
}

// Needs m_mutex held and an open file. With a maximum count of 3, file 2 is deleted, 1 becomes 2,
// and the current log becomes 1.
void FileTracer::Rotate()
{
    ::close(m_fd);
    m_fd = -1;
    const auto numbered = [&](std::uint32_t n) { return m_directory + "/" + m_prefix + std::to_string(n) + ".log"; };
    const std::string current = m_directory + "/" + m_prefix + "log";
    if (m_maxFileCount <= 1) {
        ::unlink(current.c_str());
    } else {
        ::unlink(numbered(m_maxFileCount - 1).c_str());
        // Runs from the highest number down, so each name is vacated before the next file moves
        // into it.
        for (std::uint32_t n = m_maxFileCount - 1; n > 1; --n)
            ::rename(numbered(n - 1).c_str(), numbered(n).c_str());
        ::rename(current.c_str(), numbered(1).c_str());
    }
    OpenFile();
}

// Runs without the lock, since the format does not change after construction. With level 3, "[%p]
// " gives "[3] ".
std::string FileTracer::LinePrefix(std::uint32_t level) const
{
    std::string out;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    for (std::size_t i = 0; i < m_lineFormat.size(); ++i) {
        const char c = m_lineFormat[i];
        // A lone percent sign at the end is copied as it is.
        if (c != '%' || i + 1 == m_lineFormat.size()) {
            out.push_back(c);
            continue;
        }
        const char conversion = m_lineFormat[++i];
        switch (conversion) {
        // %I, %p and %P are taken here before strftime sees them, so they mean thread, level and
        // process and not its hour and AM/PM fields.
        case 'I':
            out += std::to_string(static_cast<long>(::syscall(SYS_gettid)));
            break;
        case 'p':
            out += std::to_string(level);
            break;
        case 'P':
            out += std::to_string(static_cast<long>(::getpid()));
            break;
        case '%':
            out.push_back('%');
            break;
        default: {
            const char format[] = {'%', conversion, '\0'};
            char buffer[64];
            const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
            out.append(buffer, n);
        }
        }
    }
    return out;
}

result_t FileTracer::PrepareMsg(std::uint32_t level, char** buffer, std::uint64_t size)
{
    if (!buffer)
        return uvo::errors::eInvalidArgument;
    // The bound also keeps the header addition from wrapping.
    if (size > (std::uint64_t(1) << 31))
        return uvo::errors::eOutOfMemory;
    if (*buffer == nullptr) {
        if (!Takes(level))
            return uvo::errors::eTraceLevelProhibited;
        void* block = std::malloc(kHeader + (size ? size : 1));
        if (!block)
            return uvo::errors::eOutOfMemory;
        std::memcpy(block, &level, sizeof level);
        *buffer = BufferOf(block);
        return uvo::sOk;
    }
    // realloc carries the header along, so the first level stays in force and the argument is
    // ignored. On failure *buffer is still valid and still the caller's.
    void* grown = std::realloc(BlockOf(*buffer), kHeader + (size ? size : 1));
    if (!grown)
        return uvo::errors::eOutOfMemory;
    *buffer = BufferOf(grown);
    return uvo::sOk;
}

// Takes the buffer back whatever the outcome, so the caller must not touch it afterwards. length
// must not exceed the size prepared.
result_t FileTracer::TraceMsg(char* buffer, std::uint64_t length)
{
    if (!buffer)
        return uvo::errors::eInvalidArgument;
    void* block = BlockOf(buffer);
    std::uint32_t level = 0;
    std::memcpy(&level, block, sizeof level);
    result_t result = uvo::sOk;
    try {
        std::string line = LinePrefix(level);
        line.append(buffer, length);
        line.push_back('\n');
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_enabled && m_fd >= 0) {
            // With a limit of 100, a 20-byte line on a 90-byte file rotates first. An empty file
            // is not rotated, so an overlong line is still written.
            if (m_maxFileSize > 0 && m_fileSize > 0 && m_fileSize + line.size() > m_maxFileSize)
                Rotate();
            // Checked again because Rotate may have failed to reopen the file.
            if (m_fd >= 0) {
                const ssize_t n = ::write(m_fd, line.data(), line.size());
                if (n > 0)
                    m_fileSize += static_cast<std::uint64_t>(n);
            }
        }
    } catch (...) {
        result = uvo::errors::eOutOfMemory;
    }
    // Outside the try block, so the block is freed after an exception too.
    std::free(block);
    return result;
}

} // namespace legacy
} // namespace app_core
