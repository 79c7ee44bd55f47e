/*
 * Opens UNIX stream sockets and moves length-prefixed frames over them, reporting failures as
 * result codes or reader states. The sending side builds a frame in a string and pushes it out
 * whole with SendAll. The receiving side is a pull loop: Next hands out a frame already in the
 * buffer, or else makes room, waits, reads and tries again. Unread bytes lie between m_begin and
 * m_end, and a payload handed out points into that same buffer, so the next call may move or free
 * it. Deadlines are absolute monotonic times, which retries and interrupted calls do not extend.
 */
#include "wire/socket_io.h"

#include <uvo/posix/result.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace uvo {
namespace remoting {
namespace wire {

namespace {

// Smallest buffer the reader allocates, and the most unread bytes it carries over when it shrinks
// a large one.
constexpr std::size_t kReadChunk = 64 * 1024;

result_t LastError() noexcept
{
    return posix::ResultCodeFromSystemError(static_cast<unsigned>(errno));
}

bool MakeAddress(const std::string& path, sockaddr_un& address) noexcept
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The size test leaves at least one zero after the path, supplied by the memset. An embedded
    // zero is refused because lstat and unlink in ListenUnixSocket would see a shorter path than
    // the one given.
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

} // namespace

result_t ConnectionBrokenResult() noexcept
{
    return posix::ResultCodeFromSystemError(ECONNRESET);
}

result_t ConnectUnixSocket(const std::string& path, int& fd) noexcept
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return errors::eInvalidArgument;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return LastError();
    int rc;
    do {
        rc = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Taken before close, which may overwrite errno.
        const result_t result = LastError();
        ::close(s);
        return result;
    }
    fd = s;
    return sOk;
}

result_t ListenUnixSocket(const std::string& path, int backlog, int& fd) noexcept
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return errors::eInvalidArgument;

    struct stat st;
    // bind fails on a path that exists, so a socket left behind by a finished process has to be
    // removed first. lstat judges the entry itself: a symbolic link is not a socket and is
    // refused.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return errors::eAlreadyExists;
        int probe = -1;
        if (UVO_SUCCEEDED(ConnectUnixSocket(path, probe))) {
            ::close(probe);
            return errors::eAlreadyExists;   // a live service owns it
        }
        ::unlink(path.c_str());
    }

    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return LastError();
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, backlog) != 0) {
        const result_t result = LastError();
        ::close(s);
        return result;
    }
    fd = s;
    return sOk;
}

result_t SetSendTimeout(int fd, std::uint32_t timeoutMs) noexcept
{
    timeval tv;
    // For example, 2500 ms becomes 2 s and 500000 µs. Zero in both fields turns the limit off.
    tv.tv_sec = static_cast<time_t>(timeoutMs / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return LastError();
    return sOk;
}

result_t SendAll(int fd, const char* data, std::size_t size) noexcept
{
    // send may take only part of the data, so the rest is offered again from where it stopped.
    // After a failure the peer may already hold part of a frame, and the caller is not told how
    // much.
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return sOk;
}

void AppendFrame(std::string& out, std::string_view payload)
{
    const auto size = static_cast<std::uint32_t>(payload.size());
    // A payload of 300 bytes gets the header 00 00 01 2C.
    const char header[kHeaderSize] = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                                      static_cast<char>(size >> 8), static_cast<char>(size)};
    out.append(header, kHeaderSize);
    out.append(payload.data(), payload.size());
}

void SetFrameHeader(std::string& frame)
{
    // The frame must already hold kHeaderSize bytes; with fewer the subtraction would wrap.
    const auto size = static_cast<std::uint32_t>(frame.size() - kHeaderSize);
    frame[0] = static_cast<char>(size >> 24);
    frame[1] = static_cast<char>(size >> 16);
    frame[2] = static_cast<char>(size >> 8);
    frame[3] = static_cast<char>(size);
}

std::int64_t MonotonicMs() noexcept
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

std::uint32_t FrameSize(const char* header) noexcept
{
    // Read as unsigned bytes: where char is signed, 0x80 and above would widen to negative values
    // and spoil the upper bits.
    const auto* h = reinterpret_cast<const unsigned char*>(header);
    return (std::uint32_t(h[0]) << 24) | (std::uint32_t(h[1]) << 16) | (std::uint32_t(h[2]) << 8) | std::uint32_t(h[3]);
}

} // namespace

FrameReader::FrameReader(std::uint32_t maxMessageSize, std::uint32_t incompleteTimeoutMs)
    : m_maxMessageSize(maxMessageSize), m_incompleteTimeoutMs(incompleteTimeoutMs)
{
    // The first frame is timed from construction, so a peer that connects and then stays silent
    // also runs into the deadline.
    if (m_incompleteTimeoutMs != 0) {
        m_deadlineSet = true;
        m_deadlineMs = MonotonicMs() + m_incompleteTimeoutMs;
    }
}

bool FrameReader::HasBufferedFrame() const noexcept
{
    const std::size_t available = m_end - m_begin;
    if (available < kHeaderSize)
        return false;
    const std::uint32_t size = FrameSize(m_buffer.get() + m_begin);
    // A malformed header counts as buffered: Next reports it without reading.
    return size == 0 || size > m_maxMessageSize || available >= kHeaderSize + size;
}

void FrameReader::Release() noexcept
{
    // Dropping part of a frame loses the frame boundary in the stream. m_widened is left alone
    // here; the next GiveBackRoom clears it, since a capacity of 0 fits any free room.
    m_buffer.reset();
    m_capacity = 0;
    m_begin = m_end = 0;
}

void FrameReader::Reallocate(std::size_t capacity)
{
    // The new capacity must be at least this much. The allocation comes before any member changes,
    // so if it throws the reader is still intact.
    const std::size_t left = m_end - m_begin;
    // Not value-initialised: only what arrives is ever written, so untouched room costs
    // no memory, whatever the allocator does with a block given back.
    std::unique_ptr<char[]> room(new char[capacity]);
    if (left > 0)
        std::memcpy(room.get(), m_buffer.get() + m_begin, left);
    m_buffer = std::move(room);
    m_capacity = capacity;
    m_begin = 0;
    m_end = left;
}

FrameReader::Wait FrameReader::WaitReadable(int fd)
{
    // Only a frame under way is timed; silence between frames is not.
    if (!m_deadlineSet)
        return Wait::Readable;
    for (;;) {
        // Worked out afresh on each pass, so a signal or an expired slice does not prolong the
        // wait. With 150000 ms left, poll runs for 60000, 60000 and then 30000 ms.
        const std::int64_t left = m_deadlineMs - MonotonicMs();
        if (left <= 0)
            return Wait::FrameLate;
        pollfd entry{fd, POLLIN, 0};
        const int rc = ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left, 60 * 1000)));
        // A hang-up or socket error wakes poll too; the read that follows tells which it was.
        if (rc > 0)
            return Wait::Readable;
        if (rc < 0 && errno != EINTR)
            return Wait::FrameLate;
    }
}

bool FrameReader::GiveBackRoom()
{
    // Keeps what followed the frame; a reader that needs leave for more than a few chunks
    // gives back what it needed leave for.
    const std::size_t keep = m_gate ? std::min(m_freeRoom, 4 * kReadChunk) : 4 * kReadChunk;
    // Without a gate, a 256 KiB buffer is kept for reuse, while one of 512 KiB shrinks to 64 KiB,
    // provided no more than 64 KiB are unread.
    if (m_capacity > std::max(keep, kReadChunk) && m_end - m_begin <= kReadChunk)
        Reallocate(kReadChunk);
    // The leave lapses only when the room is really back within the free size; a large unread rest
    // can keep it in force.
    if (m_capacity <= m_freeRoom)
        m_widened = false;
    return !m_widened;
}

FrameReader::Status FrameReader::Next(int fd, std::string_view& payload)
{
    // The frame handed out last is no longer needed.
    GiveBackRoom();
    // The wait is published only when nothing is buffered, because leftover bytes already belong
    // to the next frame.
    if (m_quiet && m_begin == m_end && !m_quiet->Quiet(MonotonicMs()))
        return Status::Claimed;
    for (;;) {
        const std::size_t available = m_end - m_begin;
        std::size_t needed = kHeaderSize;
        if (available >= kHeaderSize) {
            const std::uint32_t size = FrameSize(m_buffer.get() + m_begin);
            if (size == 0 || size > m_maxMessageSize)
                return Status::Malformed;
            if (available >= kHeaderSize + size) {
                payload = std::string_view(m_buffer.get() + m_begin + kHeaderSize, size);
                // Only the index moves; the payload's bytes stay in place until the next call.
                m_begin += kHeaderSize + size;
                m_delivered = true;
                // The next frame's time starts with its first byte.
                m_deadlineSet = m_incompleteTimeoutMs != 0 && m_begin != m_end;
                if (m_deadlineSet)
                    m_deadlineMs = MonotonicMs() + m_incompleteTimeoutMs;
                return Status::Frame;
            }
            needed = kHeaderSize + size;
        }
        // The unread part moves to the front so that the whole tail is free for reading. memmove
        // is needed as the two ranges can overlap.
        if (m_begin > 0) {
            if (available > 0)
                std::memmove(m_buffer.get(), m_buffer.get() + m_begin, available);
            m_end = available;
            m_begin = 0;
        }
        // More room only when the frame needs it: doubling as it arrives, but never past
        // what it needs beyond one more chunk, so that memory follows the bytes received.
        const std::size_t free = m_capacity - m_end;
        // A frame of 1000000 bytes needs 1000004. If the buffer fills up each time, it grows from
        // 65536 to 131072, 262144 and 524288, and then to exactly 1000004 instead of doubling
        // again.
        if (free == 0 || (needed > m_capacity && free < kReadChunk / 4)) {
            const std::size_t grown = std::min(std::max(m_capacity * 2, kReadChunk), std::max(needed, m_end + kReadChunk));
            // Leave is asked once per widening; further growth for the same frame passes without
            // another call.
            if (m_gate && grown > m_freeRoom && !m_widened) {
                if (!m_gate->Widen(m_deadlineSet ? m_deadlineMs : -1))
                    return Status::TimedOut;
                m_widened = true;
            }
            Reallocate(grown);
        }

        switch (WaitReadable(fd)) {
        case Wait::FrameLate:
            return Status::TimedOut;
        case Wait::Readable:
            break;
        }
        const ssize_t n = ::read(fd, m_buffer.get() + m_end, m_capacity - m_end);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failed;
        }
        // There is always room here, as a full buffer has just grown, so 0 can only mean the end
        // of the stream.
        if (n == 0)
            return m_end == m_begin ? Status::Closed : Status::Failed;
        if (m_end == m_begin) {
            // Read, but never served: the connection is being closed from outside.
            if (m_quiet && !m_quiet->Busy())
                return Status::Claimed;
            // The first frame keeps the constructor's deadline; a later one is timed from the
            // arrival of its first bytes.
            if (m_incompleteTimeoutMs != 0 && m_delivered && !m_deadlineSet) {
                m_deadlineSet = true;
                m_deadlineMs = MonotonicMs() + m_incompleteTimeoutMs;
            }
        }
        m_end += static_cast<std::size_t>(n);
    }
}

} // namespace wire
} // namespace remoting
} // namespace uvo
