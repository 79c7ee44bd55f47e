#pragma once
// The framework event: a signalled flag guarded by a mutex, with a condition variable
// that measures time limits on the monotonic clock (a wall-clock change neither shortens
// nor stretches a wait).
//
// Operations answer a system error number (0 on success), which callers turn into a
// result code with posix::ResultCodeFromSystemError. Create must be called once before
// the event is shared with other threads; the other operations may then be called from
// any thread. Operations on an event that was never created answer EINVAL.

#include <uvo/rtl/object_base.h>

#include <pthread.h>

#include <cstdint>
#include <ctime>

namespace uvo {

namespace detail {
// Shared with the framework thread: a condition variable whose timed waits run on the
// monotonic clock, and the absolute deadline for such a wait.
int InitMonotonicCondition(pthread_cond_t* condition) noexcept;
int MonotonicDeadline(std::uint32_t timeoutMs, timespec* deadline) noexcept;
} // namespace detail

class SyncEvent : NonCopyable {
public:
    SyncEvent() noexcept = default;
    ~SyncEvent();

    // Auto-reset: Set wakes one waiter and the wait that returns clears the flag.
    // Manual reset: Set wakes every waiter and the flag stays until Reset.
    // A second Create answers EBUSY and leaves the event as it is.
    int Create(bool autoReset) noexcept;
    bool IsCreated() const noexcept { return m_created; }

    int Set() noexcept;
    int Reset() noexcept;
    // Returns 0 once the event is signalled.
    int Wait() noexcept;
    // Returns 0 when signalled within the limit, ETIMEDOUT otherwise.
    int Wait(std::uint32_t timeoutMs) noexcept;

private:
    bool TakeSignalLocked() noexcept;

    pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    bool m_created = false;
    bool m_autoReset = false;
    bool m_signalled = false;
};

} // namespace uvo
