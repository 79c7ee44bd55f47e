#pragma once
// One area of the service's state (roles, policy, application information, tasks, ...)
// under a lock of its own, so that a call reads only what it needs and areas do not wait
// for each other. `State` is a plain struct: what the scenario seeds and tests set.

#include <mutex>
#include <utility>

namespace product_service {

template <class State>
class Store {
public:
    explicit Store(State seed = {}) : m_state(std::move(seed)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // `read(const State&)` under the lock; what it returns is all that leaves the store.
    template <class F>
    auto Read(F&& read) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::forward<F>(read)(static_cast<const State&>(m_state));
    }

    // `change(State&)` under the lock: the one way tests steer an area beyond its named
    // operations.
    template <class F>
    void Update(F&& change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::forward<F>(change)(m_state);
    }

private:
    mutable std::mutex m_mutex;
    State m_state;
};

} // namespace product_service
