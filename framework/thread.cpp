#include <uvo/event.h>
#include <uvo/result.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/thread.h>

#include <cxxabi.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace uvo {

namespace detail {

struct ThreadControlBlock {
    std::atomic<int> references{1};
    pthread_mutex_t mutex;
    pthread_cond_t finishedCondition;
    pthread_t handle{};
    // Owner side only.
    bool joinable = false;
    // Under `mutex`.
    bool finished = false;
    int result = 0;
    // The system thread's own until it ends.
    std::unique_ptr<ThreadRunnableBase> runnable;
};

} // namespace detail

namespace {

using detail::ThreadControlBlock;

void Unreference(ThreadControlBlock* block) noexcept
{
    if (block->references.fetch_sub(1) == 1) {
        pthread_cond_destroy(&block->finishedCondition);
        pthread_mutex_destroy(&block->mutex);
        delete block;
    }
}

// An exception has nowhere to go on a thread of its own; it becomes the thread's result.
int ResultFromEscapedException() noexcept
{
    return HandleCurrentException();
}

// Set by the thread itself, so that telling "am I that thread" never reads the handle,
// which pthread_create may store only after the thread started.
thread_local const ThreadControlBlock* t_currentBlock = nullptr;

// Marks the end even when the runnable is left by a thread cancellation.
class FinishGuard {
public:
    explicit FinishGuard(ThreadControlBlock* block) noexcept : m_block(block) {}
    ~FinishGuard()
    {
        m_block->runnable.reset();
        pthread_mutex_lock(&m_block->mutex);
        m_block->finished = true;
        m_block->result = result;
        pthread_cond_broadcast(&m_block->finishedCondition);
        pthread_mutex_unlock(&m_block->mutex);
        Unreference(m_block);
    }

    int result = errors::eUnexpected;

private:
    ThreadControlBlock* m_block;
};

void* ThreadEntry(void* argument)
{
    t_currentBlock = static_cast<ThreadControlBlock*>(argument);
    FinishGuard guard(static_cast<ThreadControlBlock*>(argument));
    try {
        guard.result = static_cast<ThreadControlBlock*>(argument)->runnable->Run();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        guard.result = ResultFromEscapedException();
    }
    return nullptr;
}

bool IsCallingThread(const ThreadControlBlock* block) noexcept
{
    return t_currentBlock == block;
}

} // namespace

int Thread::Create(std::unique_ptr<ThreadRunnableBase> runnable) noexcept
{
    if (m_block)
        return EBUSY;
    if (!runnable)
        return EINVAL;

    auto* block = new (std::nothrow) ThreadControlBlock;
    if (!block)
        return ENOMEM;
    int error = pthread_mutex_init(&block->mutex, nullptr);
    if (error != 0) {
        delete block;
        return error;
    }
    error = detail::InitMonotonicCondition(&block->finishedCondition);
    if (error != 0) {
        pthread_mutex_destroy(&block->mutex);
        delete block;
        return error;
    }

    // Published before the thread starts: its body may reach this object at once.
    block->runnable = std::move(runnable);
    block->references.store(2);
    block->joinable = true;
    m_block = block;
    error = pthread_create(&block->handle, nullptr, &ThreadEntry, block);
    if (error != 0) {
        m_block = nullptr;
        block->references.store(1);
        Unreference(block);
        return error;
    }
    return 0;
}

int Thread::Join() noexcept
{
    if (!m_block || !m_block->joinable)
        return EINVAL;
    if (IsCallingThread(m_block))
        return EDEADLK;
    const int error = pthread_join(m_block->handle, nullptr);
    if (error == 0)
        m_block->joinable = false;
    return error;
}

int Thread::Wait(std::uint32_t timeoutMs) noexcept
{
    if (!m_block)
        return EINVAL;
    timespec deadline{};
    int error = detail::MonotonicDeadline(timeoutMs, &deadline);
    if (error != 0)
        return error;
    pthread_mutex_lock(&m_block->mutex);
    while (!m_block->finished) {
        error = pthread_cond_timedwait(&m_block->finishedCondition, &m_block->mutex, &deadline);
        if (error != 0) {
            if (m_block->finished)
                error = 0;
            break;
        }
    }
    pthread_mutex_unlock(&m_block->mutex);
    return error;
}

int Thread::Detach() noexcept
{
    if (!m_block || !m_block->joinable)
        return EINVAL;
    const int error = pthread_detach(IsCallingThread(m_block) ? pthread_self() : m_block->handle);
    if (error == 0)
        m_block->joinable = false;
    return error;
}

void Thread::Release() noexcept
{
    if (!m_block)
        return;
    // A thread cannot join itself; it is let go instead so that nothing leaks.
    if (m_block->joinable && (IsCallingThread(m_block) || Join() != 0))
        Detach();
    Unreference(std::exchange(m_block, nullptr));
}

bool Thread::IsJoinable() const noexcept { return m_block && m_block->joinable; }

bool Thread::IsFinished() const noexcept
{
    if (!m_block)
        return false;
    pthread_mutex_lock(&m_block->mutex);
    const bool finished = m_block->finished;
    pthread_mutex_unlock(&m_block->mutex);
    return finished;
}

std::optional<int> Thread::GetResult() const noexcept
{
    if (!m_block)
        return std::nullopt;
    pthread_mutex_lock(&m_block->mutex);
    std::optional<int> result;
    if (m_block->finished)
        result = m_block->result;
    pthread_mutex_unlock(&m_block->mutex);
    return result;
}

} // namespace uvo
