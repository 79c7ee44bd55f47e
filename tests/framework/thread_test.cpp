/*
 * Exercises uvo::Thread through its whole life: creation from a member function or a runnable
 * object, waiting, joining, detaching, releasing and reading the result. Most tests use a Worker
 * whose body blocks on one event and announces itself on another, which lets a test look at the
 * thread while it is certainly still running. Objects used by a body must outlive it, so tests
 * join, release or wait for an event before those objects go away.
 */
#include <uvo/event.h>
#include <uvo/result.h>
#include <uvo/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

// A body that blocks until the test lets it go, then records where it ran.
class Worker {
public:
    // Both events must exist before a thread enters Run, which uses them at once.
    Worker()
    {
        EXPECT_EQ(m_go.Create(false), 0);
        EXPECT_EQ(m_started.Create(false), 0);
    }

    int Run()
    {
        m_started.Set();
        m_go.Wait();
        // This member is not atomic. Tests read it only after Join, which orders the write before
        // the read.
        ranOn = std::this_thread::get_id();
        ++runs;
        return result;
    }

    int Throw() { throw std::bad_alloc(); }

    int Quick() { return 42; }

    // May come before the thread has started. Several tests do that and rely on the event keeping
    // the signal until Run waits for it.
    void Go() { m_go.Set(); }
    void WaitStarted() { m_started.Wait(); }

    std::thread::id ranOn;
    std::atomic<int> runs{0};
    int result = 17;

private:
    uvo::SyncEvent m_go;
    uvo::SyncEvent m_started;
};

// Adds nothing of its own, so &Worker::Run is a member of the base while the object pointer has
// the derived type.
class Derived : public Worker {};

TEST(FrameworkThread, RunsTheMemberFunctionAndKeepsItsResult)
{
    Worker worker;
    uvo::Thread thread;
    EXPECT_FALSE(thread.IsCreated());
    EXPECT_FALSE(thread.GetResult());
    ASSERT_EQ(thread.Create(&Worker::Run, &worker), 0);
    EXPECT_TRUE(thread.IsCreated());
    EXPECT_TRUE(thread.IsJoinable());
    // From here the body is known to be inside Run and blocked, so the checks that it is
    // unfinished do not depend on timing.
    worker.WaitStarted();
    EXPECT_FALSE(thread.IsFinished());
    EXPECT_FALSE(thread.GetResult());
    worker.Go();
    ASSERT_EQ(thread.Join(), 0);
    EXPECT_FALSE(thread.IsJoinable());
    EXPECT_TRUE(thread.IsFinished());
    ASSERT_TRUE(thread.GetResult());
    EXPECT_EQ(*thread.GetResult(), 17);
    EXPECT_NE(worker.ranOn, std::this_thread::get_id());
    EXPECT_EQ(worker.runs.load(), 1);
}

TEST(FrameworkThread, MemberFunctionOfABaseRunsOnTheDerivedObject)
{
    Derived worker;
    worker.Go();
    uvo::Thread thread;
    ASSERT_EQ(thread.Create(&Worker::Run, &worker), 0);
    ASSERT_EQ(thread.Join(), 0);
    EXPECT_EQ(worker.runs.load(), 1);
}

TEST(FrameworkThread, ReleaseAndDestructionJoin)
{
    Worker worker;
    {
        uvo::Thread thread;
        ASSERT_EQ(thread.Create(&Worker::Run, &worker), 0);
        worker.Go();
    }
    // Nothing joined explicitly. The count can be relied on only because the destructor waited for
    // the body.
    EXPECT_EQ(worker.runs.load(), 1);

    // Declared before the thread that uses it, so it is destroyed after that thread object.
    Worker second;
    uvo::Thread thread;
    ASSERT_EQ(thread.Create(&Worker::Run, &second), 0);
    second.Go();
    thread.Release();
    EXPECT_EQ(second.runs.load(), 1);
    EXPECT_FALSE(thread.IsCreated());
}

TEST(FrameworkThread, RefusesMisuseWithErrorNumbers)
{
    Worker worker;
    worker.Go();
    uvo::Thread thread;
    EXPECT_EQ(thread.Join(), EINVAL);
    EXPECT_EQ(thread.Detach(), EINVAL);
    EXPECT_EQ(thread.Wait(0), EINVAL);
    int (Worker::*noFunction)() = nullptr;
    // Refused calls leave the object empty, which is why the valid Create further down still
    // succeeds.
    EXPECT_EQ(thread.Create(noFunction, &worker), EINVAL);
    EXPECT_EQ(thread.Create(&Worker::Run, static_cast<Worker*>(nullptr)), EINVAL);
    EXPECT_EQ(thread.Create(std::unique_ptr<uvo::ThreadRunnableBase>()), EINVAL);

    ASSERT_EQ(thread.Create(&Worker::Run, &worker), 0);
    EXPECT_EQ(thread.Create(&Worker::Quick, &worker), EBUSY);
    ASSERT_EQ(thread.Join(), 0);
    EXPECT_EQ(thread.Join(), EINVAL);
    // A finished thread still occupies the object until it is released.
    EXPECT_EQ(thread.Create(&Worker::Quick, &worker), EBUSY);
    thread.Release();
    ASSERT_EQ(thread.Create(&Worker::Quick, &worker), 0);
    ASSERT_EQ(thread.Join(), 0);
    EXPECT_EQ(*thread.GetResult(), 42);
}

TEST(FrameworkThread, TimedWaitReportsWhetherTheThreadFinished)
{
    Worker worker;
    uvo::Thread thread;
    ASSERT_EQ(thread.Create(&Worker::Run, &worker), 0);
    // The body cannot finish before Go, so this wait is bound to time out. The later 60000 is only
    // an upper limit.
    EXPECT_EQ(thread.Wait(10), ETIMEDOUT);
    EXPECT_TRUE(thread.IsJoinable());
    worker.Go();
    EXPECT_EQ(thread.Wait(60000), 0);
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_TRUE(thread.IsJoinable());  // waiting does not join
    EXPECT_EQ(thread.Join(), 0);
}

TEST(FrameworkThread, DetachedThreadOutlivesItsOwner)
{
    Worker worker;
    // Takes the place of Join, which a detached thread no longer allows.
    uvo::SyncEvent done;
    ASSERT_EQ(done.Create(false), 0);
    struct Body final : uvo::ThreadRunnableBase {
        Body(Worker& w, uvo::SyncEvent& d) : worker(w), done(d) {}
        int Run() override
        {
            // Set comes after Run returns, so the run is already counted when the test wakes.
            const int result = worker.Run();
            done.Set();
            return result;
        }
        Worker& worker;
        uvo::SyncEvent& done;
    };
    {
        uvo::Thread thread;
        ASSERT_EQ(thread.Create(std::make_unique<Body>(worker, done)), 0);
        ASSERT_EQ(thread.Detach(), 0);
        EXPECT_FALSE(thread.IsJoinable());
    }
    // The owner is gone; the thread still runs on its own control block.
    worker.Go();
    EXPECT_EQ(done.Wait(), 0);
    EXPECT_EQ(worker.runs.load(), 1);
}

TEST(FrameworkThread, EscapingExceptionBecomesAFailureResult)
{
    Worker worker;
    uvo::Thread thread;
    ASSERT_EQ(thread.Create(&Worker::Throw, &worker), 0);
    // Join itself succeeds; the failure is reported through the thread's result alone.
    ASSERT_EQ(thread.Join(), 0);
    ASSERT_TRUE(thread.GetResult());
    EXPECT_EQ(*thread.GetResult(), uvo::errors::eOutOfMemory);
}

// The body lets go of its own thread object (as an unsubscribe from a handler would).
class SelfReleasing {
public:
    SelfReleasing() { EXPECT_EQ(released.Create(false), 0); }
    int Run()
    {
        // Waiting for itself would never end, so Join returns EDEADLK.
        joinResult = thread.Join();
        thread.Release();
        // Signalled last, so the waiting test sees joinResult and the released thread in their
        // final state.
        released.Set();
        return 5;
    }
    uvo::Thread thread;
    uvo::SyncEvent released;
    int joinResult = 0;
};

TEST(FrameworkThread, ReleaseOnTheThreadItselfDoesNotDeadlock)
{
    SelfReleasing body;
    ASSERT_EQ(body.thread.Create(&SelfReleasing::Run, &body), 0);
    ASSERT_EQ(body.released.Wait(), 0);
    EXPECT_EQ(body.joinResult, EDEADLK);
    EXPECT_FALSE(body.thread.IsCreated());
}

} // namespace
