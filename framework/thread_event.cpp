/*
 * Provides an event that threads can set and wait for, plus the monotonic clock helpers that
 * Thread::Wait uses as well. The signalled flag under the mutex is the real state, and the
 * condition variable only wakes waiters to look at it. A Set before a Wait is therefore not lost.
 * Create must succeed before the other calls, which return EINVAL until then.
 */
#include <uvo/event.h>

#include <cerrno>
#include <ctime>

namespace uvo {

namespace detail {

// A condition variable whose timed waits run on the monotonic clock.
int InitMonotonicCondition(pthread_cond_t* condition) noexcept
{
    pthread_condattr_t attributes;
    int error = pthread_condattr_init(&attributes);
    if (error != 0)
        return error;
    // Must match the clock read in MonotonicDeadline. Setting the wall clock then neither shortens
    // nor stretches a wait.
    error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (error == 0)
        error = pthread_cond_init(condition, &attributes);
    pthread_condattr_destroy(&attributes);
    return error;
}

// Absolute monotonic deadline `timeoutMs` from now.
int MonotonicDeadline(std::uint32_t timeoutMs, timespec* deadline) noexcept
{
    if (clock_gettime(CLOCK_MONOTONIC, deadline) != 0)
        return errno;
    deadline->tv_sec += static_cast<time_t>(timeoutMs / 1000u);
    deadline->tv_nsec += static_cast<long>(timeoutMs % 1000u) * 1000000L;
    // One carry suffices, as both parts are below a second. With 1500 ms and 700000000 ns on the
    // clock, the sum of 1200000000 ns becomes one more second and 200000000 ns.
    if (deadline->tv_nsec >= 1000000000L) {
        deadline->tv_sec += 1;
        deadline->tv_nsec -= 1000000000L;
    }
    return 0;
}

} // namespace detail

SyncEvent::~SyncEvent()
{
    // No thread may still be waiting at this point; destroying a condition variable in use is
    // undefined.
    if (m_created) {
        pthread_cond_destroy(&m_condition);
        pthread_mutex_destroy(&m_mutex);
    }
}

int SyncEvent::Create(bool autoReset) noexcept
{
    if (m_created)
        return EBUSY;
    int error = pthread_mutex_init(&m_mutex, nullptr);
    if (error != 0)
        return error;
    error = detail::InitMonotonicCondition(&m_condition);
    if (error != 0) {
        pthread_mutex_destroy(&m_mutex);
        return error;
    }
    m_autoReset = autoReset;
    m_signalled = false;
    // Set last, so after a failed Create the destructor destroys nothing and Create may be tried
    // again.
    m_created = true;
    return 0;
}

int SyncEvent::Set() noexcept
{
    if (!m_created)
        return EINVAL;
    pthread_mutex_lock(&m_mutex);
    m_signalled = true;
    // With auto reset only one waiter can take the signal, so waking one is enough. Several Sets
    // before a Wait count as one.
    const int error = m_autoReset ? pthread_cond_signal(&m_condition) : pthread_cond_broadcast(&m_condition);
    pthread_mutex_unlock(&m_mutex);
    return error;
}

int SyncEvent::Reset() noexcept
{
    if (!m_created)
        return EINVAL;
    pthread_mutex_lock(&m_mutex);
    m_signalled = false;
    pthread_mutex_unlock(&m_mutex);
    return 0;
}

// The caller must hold the mutex, so that testing and clearing the flag are one step and a single
// waiter consumes an auto-reset signal.
bool SyncEvent::TakeSignalLocked() noexcept
{
    if (!m_signalled)
        return false;
    if (m_autoReset)
        m_signalled = false;
    return true;
}

int SyncEvent::Wait() noexcept
{
    if (!m_created)
        return EINVAL;
    int error = 0;
    pthread_mutex_lock(&m_mutex);
    // Wake-ups without a Set are possible; only the flag counts.
    while (!TakeSignalLocked()) {
        error = pthread_cond_wait(&m_condition, &m_mutex);
        if (error != 0)
            break;
    }
    pthread_mutex_unlock(&m_mutex);
    return error;
}

int SyncEvent::Wait(std::uint32_t timeoutMs) noexcept
{
    if (!m_created)
        return EINVAL;
    timespec deadline{};
    int error = detail::MonotonicDeadline(timeoutMs, &deadline);
    if (error != 0)
        return error;
    pthread_mutex_lock(&m_mutex);
    // The flag is tested before any waiting, so a timeout of 0 acts as a poll. The deadline is
    // absolute, so repeated wake-ups do not prolong the wait.
    while (!TakeSignalLocked()) {
        error = pthread_cond_timedwait(&m_condition, &m_mutex, &deadline);
        if (error == ETIMEDOUT) {
            // A Set that raced the deadline still counts.
            if (!TakeSignalLocked())
                break;
            error = 0;
            break;
        }
        if (error != 0)
            break;
    }
    pthread_mutex_unlock(&m_mutex);
    return error;
}

} // namespace uvo
