#pragma once
// Turns for costly messages, per user. A message that needs more room than a light one, or
// whose tree would cost more, waits for one of its user's turns (one by default): however
// many connections a user opens, the service holds at most that many such messages of its
// at once, and another user's turn never waits for it.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace uvo {
namespace remoting {

class MessageTurns {
public:
    explicit MessageTurns(std::size_t turnsPerUser) : m_turnsPerUser(turnsPerUser == 0 ? 1 : turnsPerUser) {}
    MessageTurns(const MessageTurns&) = delete;
    MessageTurns& operator=(const MessageTurns&) = delete;

    // Waits for a turn of `uid`. False when `deadlineMs` (monotonic; -1: none) came, or
    // `abandoned` became true, first.
    bool Take(uid_t uid, std::int64_t deadlineMs, const std::atomic<bool>& abandoned);
    void Give(uid_t uid);

private:
    const std::size_t m_turnsPerUser;
    std::mutex m_mutex;
    std::condition_variable m_given;
    std::map<uid_t, std::size_t> m_taken;
};

} // namespace remoting
} // namespace uvo
