/*
 * Checks a settable event whose calls return 0 or an errno value directly. Create chooses the
 * mode: false keeps the signal until Reset, true lets the wait that returns consume it. The first
 * tests run on one thread and use Wait(0) as a poll, where ETIMEDOUT means not signalled. The
 * concurrent ones block threads in Wait and join them before the event goes out of scope, because
 * the lambdas hold it by reference.
 */
#include <uvo/event.h>
#include <uvo/posix/result.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(SyncEvent, OperationsBeforeCreateAreRefused)
{
    uvo::SyncEvent event;
    EXPECT_FALSE(event.IsCreated());
    EXPECT_EQ(event.Set(), EINVAL);
    EXPECT_EQ(event.Reset(), EINVAL);
    EXPECT_EQ(event.Wait(), EINVAL);
    EXPECT_EQ(event.Wait(0), EINVAL);
}

TEST(SyncEvent, SecondCreateIsRefusedAndKeepsTheState)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(false), 0);
    ASSERT_EQ(event.Set(), 0);
    EXPECT_EQ(event.Create(true), EBUSY);
    // Still manual-reset and still signalled.
    EXPECT_EQ(event.Wait(0), 0);
    // This second poll tells the modes apart: had Create(true) taken effect, the poll before it
    // would have consumed the signal and this one would time out.
    EXPECT_EQ(event.Wait(0), 0);
}

TEST(SyncEvent, ManualResetStaysSignalledUntilReset)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(false), 0);
    EXPECT_TRUE(event.IsCreated());
    EXPECT_EQ(event.Wait(0), ETIMEDOUT);
    ASSERT_EQ(event.Set(), 0);
    EXPECT_EQ(event.Wait(), 0);
    EXPECT_EQ(event.Wait(), 0);
    EXPECT_EQ(event.Wait(5), 0);
    ASSERT_EQ(event.Reset(), 0);
    EXPECT_EQ(event.Wait(0), ETIMEDOUT);
}

TEST(SyncEvent, AutoResetClearsOnTheWaitThatReturns)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(true), 0);
    ASSERT_EQ(event.Set(), 0);
    ASSERT_EQ(event.Set(), 0);  // two Sets before a wait are one signal
    EXPECT_EQ(event.Wait(), 0);
    EXPECT_EQ(event.Wait(0), ETIMEDOUT);
    ASSERT_EQ(event.Set(), 0);
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_EQ(event.Wait(0), ETIMEDOUT);
    // Reset also withdraws a signal that no wait has taken yet.
    ASSERT_EQ(event.Set(), 0);
    ASSERT_EQ(event.Reset(), 0);
    EXPECT_EQ(event.Wait(0), ETIMEDOUT);
}

TEST(SyncEvent, TimedWaitDoesNotReturnEarly)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(true), 0);
    // The start is read before the wait begins, on a clock that never steps back. Only a lower
    // bound is checked, since a busy machine may wake the thread late.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.Wait(30), ETIMEDOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(SyncEvent, ErrorNumbersMapToResultCodes)
{
    EXPECT_EQ(uvo::posix::ResultCodeFromSystemError(EINVAL), uvo::errors::eInvalidArgument);
    EXPECT_EQ(uvo::posix::ResultCodeFromSystemError(EBUSY), uvo::errors::eLocked);
}

TEST(SyncEvent, ConcurrentManualResetWakesEveryWaiter)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(false), 0);
    constexpr int kWaiters = 6;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            if (event.Wait() == 0)
                ++woken;
        });
    // Set may run before some threads have reached Wait. They still pass, because a manual-reset
    // signal stays up for latecomers.
    ASSERT_EQ(event.Set(), 0);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), kWaiters);
}

// Each Set lets exactly one waiter through; the count of passed waiters never runs ahead
// of the Sets.
TEST(SyncEvent, ConcurrentAutoResetPassesOneWaiterPerSet)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(true), 0);
    uvo::SyncEvent passed;
    ASSERT_EQ(passed.Create(true), 0);

    constexpr int kWaiters = 5;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            if (event.Wait() == 0) {
                // The count must rise before passed is set, or the main thread could read the old
                // value after its wait.
                ++woken;
                passed.Set();
            }
        });
    for (int i = 1; i <= kWaiters; ++i) {
        ASSERT_EQ(event.Set(), 0);
        // Waiting for the acknowledgement keeps Sets from merging. Two Sets with no wait between
        // them are one signal, which would leave a waiter blocked and the joins below hanging.
        ASSERT_EQ(passed.Wait(), 0);
        EXPECT_EQ(woken.load(), i);
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), kWaiters);
    EXPECT_EQ(event.Wait(0), ETIMEDOUT);
}

TEST(SyncEvent, ConcurrentSetWakesABlockedWaiter)
{
    uvo::SyncEvent event;
    ASSERT_EQ(event.Create(true), 0);
    std::thread setter([&] {
        // The delay gives the main thread time to block first. If Set still came earlier, the
        // signal would be kept and the wait would return 0 anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        event.Set();
    });
    EXPECT_EQ(event.Wait(), 0);
    setter.join();
}

} // namespace
