#pragma once
// UNIX stream sockets and the frames that travel over them: a 4-byte big-endian length,
// then that many bytes of one JSON message.

#include <uvo/result.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace uvo {
namespace remoting {
namespace wire {

constexpr std::uint32_t kDefaultMaxMessageSize = 16u * 1024u * 1024u;
// Long enough for any answer of a live service, short enough for a caller on the GUI
// thread when the service hangs.
constexpr std::uint32_t kDefaultCallTimeoutMs = 3000;
constexpr std::size_t kHeaderSize = 4;

// Milliseconds of the monotonic clock: what the remoting's deadlines are counted in.
std::int64_t MonotonicMs() noexcept;

// The code of a connection that broke or was closed.
result_t ConnectionBrokenResult() noexcept;

// Connects at once or fails: nothing waits for a service that is not there. A path that
// does not fit a socket address is refused rather than cut.
result_t ConnectUnixSocket(const std::string& path, int& fd) noexcept;

// Binds and listens. An existing socket at the path is replaced only when nobody answers
// on it; any other kind of file there is left alone and refused.
result_t ListenUnixSocket(const std::string& path, int backlog, int& fd) noexcept;

result_t SetSendTimeout(int fd, std::uint32_t timeoutMs) noexcept;

// All bytes or a failure; never raises SIGPIPE.
result_t SendAll(int fd, const char* data, std::size_t size) noexcept;

// Appends the frame of `payload` to `out`.
void AppendFrame(std::string& out, std::string_view payload);
// Fills the first kHeaderSize bytes of `frame`, which were held for it, with the length of
// what follows them: for a payload written in place.
void SetFrameHeader(std::string& frame);

// Asked by a frame reader before its room grows past what any peer may have, for a frame
// that needs more: it may wait for its turn until `deadlineMs` (monotonic milliseconds; -1:
// none). False: the frame is not read (the reader answers TimedOut).
class RoomGate {
public:
    virtual bool Widen(std::int64_t deadlineMs) = 0;

protected:
    ~RoomGate() = default;
};

// What a frame reader shows another thread of its wait for the peer's next frame: since
// when it has waited with nothing of a frame received, and a claim that thread may lay on
// it meanwhile. A claimed reader begins no frame more, so a connection closed from outside
// for its quiet never serves a message that arrived as it was closed.
class QuietMark {
public:
    // Monotonic milliseconds the wait began; -1 while a frame is under way, before the first
    // wait, or once claimed.
    std::int64_t QuietSinceMs() const noexcept
    {
        const std::int64_t value = m_value.load();
        return value >= 0 ? value : -1;
    }
    // Claims a reader still quiet since `sinceMs` (as QuietSinceMs told): false when it has
    // begun a frame since, or is claimed already.
    bool Claim(std::int64_t sinceMs) noexcept { return sinceMs >= 0 && m_value.compare_exchange_strong(sinceMs, kClaimed); }
    bool IsClaimed() const noexcept { return m_value.load() == kClaimed; }

    // The reader's side: false once claimed.
    bool Quiet(std::int64_t nowMs) noexcept { return Set(nowMs); }
    bool Busy() noexcept { return Set(kBusy); }

private:
    static constexpr std::int64_t kBusy = -1;
    static constexpr std::int64_t kClaimed = -2;
    bool Set(std::int64_t value) noexcept
    {
        std::int64_t seen = m_value.load();
        while (seen != kClaimed && !m_value.compare_exchange_weak(seen, value)) {
        }
        return seen != kClaimed;
    }
    std::atomic<std::int64_t> m_value{kBusy};
};

// Cuts frames out of what a socket delivers. One reader per socket.
//
// The buffer grows with what arrives, never with what a header announces: a peer that
// sends a header alone costs a read chunk of address room, and only the bytes it sends
// are written (the room is not cleared first). After a large frame the room goes back
// once the frame has been handed out.
class FrameReader {
public:
    enum class Status { Frame, Closed, Failed, Malformed, TimedOut, Claimed };

    // `incompleteTimeoutMs` (0: none): how long the peer may take over its first frame, and
    // over each frame it has started. Waiting between frames is not limited: a quiet peer
    // is ended from outside, through its quiet mark.
    explicit FrameReader(std::uint32_t maxMessageSize, std::uint32_t incompleteTimeoutMs = 0);

    // Where the waits for the next frame are shown, from the next call of Next on (null:
    // nowhere; the mark then keeps what it last showed). It must outlive its use.
    void SetQuietMark(QuietMark* mark) noexcept { m_quiet = mark; }

    // Room beyond `freeRoom` bytes needs `gate`'s leave (null: none needed). Once asked, the
    // leave holds until the room is given back.
    void SetRoomGate(std::size_t freeRoom, RoomGate* gate) noexcept
    {
        m_freeRoom = freeRoom;
        m_gate = gate;
    }
    // Gives back room of a large frame handed out (as Next does first): `payload` is then
    // no longer valid. True when the reader holds no more than the free room now.
    bool GiveBackRoom();

    // Blocks until a whole frame is there. `payload` stays valid until the next call.
    // Closed: the peer ended the stream between frames. Failed: a read error, or the
    // stream ended inside a frame. Malformed: an empty or oversized frame. TimedOut: the
    // first frame, or a started one, did not complete in time. Claimed: the quiet mark was
    // claimed before a frame began.
    Status Next(int fd, std::string_view& payload);
    // True when Next can return a frame without reading.
    bool HasBufferedFrame() const noexcept;
    // The bytes the reader holds room for (for tests and figures).
    std::size_t Capacity() const noexcept { return m_capacity; }
    // Gives the buffer's memory back; what was buffered is dropped.
    void Release() noexcept;

private:
    enum class Wait { Readable, FrameLate };
    Wait WaitReadable(int fd);
    // Room for `capacity` bytes, the unread ones moved to its start.
    void Reallocate(std::size_t capacity);

    std::uint32_t m_maxMessageSize;
    std::uint32_t m_incompleteTimeoutMs;
    QuietMark* m_quiet = nullptr;
    std::size_t m_freeRoom = 0;
    RoomGate* m_gate = nullptr;
    bool m_widened = false;   // the gate gave leave for the room held
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_delivered = false;
    // When the frame being waited for has to be complete (with a timeout only).
    bool m_deadlineSet = false;
    std::int64_t m_deadlineMs = 0;
};

} // namespace wire
} // namespace remoting
} // namespace uvo
