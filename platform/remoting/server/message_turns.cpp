/*
 * Counts the turns each user id holds and makes a caller wait while its user has none left; every
 * successful Take must be matched by one Give.
 */
#include "server/message_turns.h"

#include "wire/socket_io.h"

#include <algorithm>
#include <chrono>

namespace uvo {
namespace remoting {

namespace {

// A waiter looks at its connection this often: a connection that ends wakes nobody.
constexpr std::int64_t kLookMs = 100;

} // namespace

bool MessageTurns::Take(uid_t uid, std::int64_t deadlineMs, const std::atomic<bool>& abandoned)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (abandoned.load())
            return false;
        std::size_t& taken = m_taken[uid];
        if (taken < m_turnsPerUser) {
            ++taken;
            return true;
        }
        std::int64_t wait = kLookMs;
        if (deadlineMs >= 0) {
            const std::int64_t left = deadlineMs - wire::MonotonicMs();
            if (left <= 0)
                return false;
            wait = std::min(wait, left);
        }
        // Releases the mutex while waiting, so Give can run; after any wake-up the loop checks
        // everything again.
        m_given.wait_for(lock, std::chrono::milliseconds(wait));
    }
}

void MessageTurns::Give(uid_t uid)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_taken.find(uid);
        if (it == m_taken.end() || it->second == 0)
            return;
        if (--it->second == 0)
            m_taken.erase(it);
    }
    // Waiters of all users share this condition, so waking just one might pick another user's.
    m_given.notify_all();
}

} // namespace remoting
} // namespace uvo
