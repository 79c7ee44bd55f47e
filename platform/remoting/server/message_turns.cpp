#include "server/message_turns.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace uvo {
namespace remoting {

namespace {

std::int64_t NowMs() noexcept
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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
            const std::int64_t left = deadlineMs - NowMs();
            if (left <= 0)
                return false;
            wait = std::min(wait, left);
        }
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
    m_given.notify_all();
}

} // namespace remoting
} // namespace uvo
