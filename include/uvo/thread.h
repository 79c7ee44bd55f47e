#pragma once
// The framework thread. Create starts a system thread that runs a runnable (usually a
// member function of an object) and keeps the int it returns. The state both sides need
// (mutex, monotonic condition variable, finished and joinable flags, the result) sits in
// a control block that the system thread and the owning Thread share; whichever lets go
// last frees it, so a detached thread may outlive its owner.
//
// The owner joins a joinable thread when it lets go (Release or destruction). Operations
// answer a system error number (0 on success). One Thread object is driven by one owner
// at a time; the system thread never touches it.

#include <uvo/rtl/object_base.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace uvo {

class ThreadRunnableBase {
public:
    virtual ~ThreadRunnableBase() = default;
    virtual int Run() = 0;
};

namespace detail {

template <class ObjectRef, class R, class MemFn>
class ThreadRunnableMemFn;

template <class T, class R, class MemFn>
class ThreadRunnableMemFn<T&, R, MemFn> final : public ThreadRunnableBase {
public:
    ThreadRunnableMemFn(T& object, MemFn function) noexcept : m_object(object), m_function(function) {}

    int Run() override { return static_cast<int>((m_object.*m_function)()); }

private:
    T& m_object;
    MemFn m_function;
};

struct ThreadControlBlock;

} // namespace detail

class Thread : NonCopyable {
public:
    Thread() noexcept = default;
    ~Thread() { Release(); }

    Thread(Thread&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    Thread& operator=(Thread&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }

    // Runs `(object->*function)()` on a new thread. EBUSY while this object still holds
    // a thread; ENOMEM, EAGAIN and the like when the thread cannot be had.
    template <class T, class R, class Self>
    int Create(R (T::*function)(), Self* object) noexcept
    {
        if (!function || !object)
            return EINVAL;
        using Runnable = detail::ThreadRunnableMemFn<T&, R, R (T::*)()>;
        std::unique_ptr<ThreadRunnableBase> runnable(new (std::nothrow) Runnable(static_cast<T&>(*object), function));
        if (!runnable)
            return ENOMEM;
        return Create(std::move(runnable));
    }
    int Create(std::unique_ptr<ThreadRunnableBase> runnable) noexcept;

    // Waits for the end of the thread. EINVAL when there is nothing to join (no thread,
    // already joined, detached), EDEADLK when called on the thread itself.
    int Join() noexcept;
    // Waits at most `timeoutMs` for the thread to finish; 0 or ETIMEDOUT. Does not join.
    int Wait(std::uint32_t timeoutMs) noexcept;
    // Lets the thread run on its own; it frees the control block when it ends.
    int Detach() noexcept;
    // Joins a joinable thread and lets go of the control block; afterwards the object
    // holds no thread and may create a new one.
    void Release() noexcept;

    bool IsCreated() const noexcept { return m_block != nullptr; }
    bool IsJoinable() const noexcept;
    bool IsFinished() const noexcept;
    // What the runnable returned, once it has returned.
    std::optional<int> GetResult() const noexcept;

private:
    detail::ThreadControlBlock* m_block = nullptr;
};

} // namespace uvo
