#include <gui/common/event_subscription.h>
#include <gui/common/events_processor.h>

#include <uvo/rtl/object_factory.h>

#include "fake_event_service.h"

#include <make_event.h>
#include <stand_in_service.h>

#include <uvo/remoting/anyptr.h>
#include <uvo/remoting/connection_settings.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <cstdlib>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zolm_test::EventId;
using zolm_test::MakeEvent;
using qmx::gui::EventSubscription;
using qmx::gui::IGuiEventReceiver;

// Records what it is handed, optionally stopping at a gate inside a chosen event.
class RecordingReceiver final : public IGuiEventReceiver {
public:
    // The references are only counted and Release never deletes, because the receiver is a member
    // or a local of the test. The count shows whether the subscription gave back what it took.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // The id is recorded and announced before the gate is looked at, so WaitForCount(n) can return
    // while the nth event is still held here. The wait gives up the mutex, which lets the test
    // read the ids or open the gate meanwhile.
    result_t OnEvent(const qmx::Event& event) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ids.push_back(event.id);
            entered = true;
        }
        changed.notify_all();
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return closedGates.count(event.id) == 0; });
        return 0;
    }
    result_t GetReceiverName(uvo::types::string16_t& name) const override
    {
        name = uvo::types::string16_t(u"Recorder");
        // The name is filled in although the call reports a failure. The registration test expects
        // the service to get this name together with sOk.
        return uvo::errors::eNotImplemented;
    }

    // Delivery stops inside the event with this id until the gate is opened.
    void CloseGate(std::uint64_t id)
    {
        // A gate has to be closed before its event is pushed, or delivery may already have passed
        // it. Closing wakes nobody, so there is no notification.
        std::lock_guard<std::mutex> lock(mutex);
        closedGates.insert(id);
    }
    void OpenGate(std::uint64_t id)
    {
        {
            // The erase happens under the mutex so that it cannot fall between the receiver's
            // check of the gate and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(mutex);
            closedGates.erase(id);
        }
        changed.notify_all();
    }
    bool WaitForCount(std::size_t n)
    {
        // Returns true once at least n events were entered, and false after 20 seconds, so a lost
        // event fails the test and does not hang it.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return ids.size() >= n; });
    }
    std::vector<std::uint64_t> Ids()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ids;
    }

    std::set<std::uint64_t> closedGates;
    bool entered = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint64_t> ids;
    // Atomic because the count is changed and read without taking the mutex.
    std::atomic<std::uint32_t> refs{0};
};

class EventSubscriptionTest : public gui_test::CreatedObjectTest<EventSubscription> {
protected:
    // The base class goes first, so the check sees the count after its cleanup: by then no
    // reference to the receiver may remain.
    void TearDown() override
    {
        CreatedObjectTest::TearDown();
        EXPECT_EQ(receiver.refs.load(), 0u);
    }

    result_t Subscribe() { return subscription->Subscribe(&remote, &receiver, qmx::MakeEventFilter({5, 14})); }

    RecordingReceiver receiver;
    // Another name for the base class's object, not a second reference to it.
    uvo::objptr_t<EventSubscription>& subscription = object;
};

TEST_F(EventSubscriptionTest, RegistersWithTheFilterAndAnswersForTheReceiverName)
{
    ASSERT_EQ(Subscribe(), uvo::sOk);
    EXPECT_EQ(remote.subscriber.Registrations(), 1u);
    EXPECT_EQ(remote.subscriber.lastName, u"Recorder");
    // The receiver answered eNotImplemented to the same question, so its result code must not
    // reach the service.
    EXPECT_EQ(remote.subscriber.nameAnswer, uvo::sOk);
    const auto& filter = remote.subscriber.lastFilter;
    EXPECT_EQ(std::vector<std::uint32_t>(filter.eventTypes.begin(), filter.eventTypes.end()),
              (std::vector<std::uint32_t>{5, 14}));

    remote.subscriber.Push(MakeEvent(5, EventId{1}));
    ASSERT_TRUE(receiver.WaitForCount(1));
    EXPECT_EQ(subscription->Unsubscribe(), uvo::sOk);
    EXPECT_EQ(remote.subscriber.Registrations(), 0u);
}

// The remote side has seen a single call, so the refusal comes before anything is sent to it. The
// first registration goes on delivering.
TEST_F(EventSubscriptionTest, SecondSubscribeWhileSubscribedIsRefusedAndChangesNothing)
{
    ASSERT_EQ(Subscribe(), uvo::sOk);
    EXPECT_EQ(Subscribe(), uvo::errors::eUnexpected);
    EXPECT_EQ(remote.subscriber.subscribeCalls, 1);
    remote.subscriber.Push(MakeEvent(5, EventId{7}));
    ASSERT_TRUE(receiver.WaitForCount(1));
    EXPECT_EQ(receiver.Ids(), std::vector<std::uint64_t>{7});
}

TEST_F(EventSubscriptionTest, UnsubscribeWithoutSubscribeDoesNothing)
{
    EXPECT_EQ(subscription->Unsubscribe(), uvo::sOk);
    EXPECT_EQ(remote.subscriber.unsubscribeCalls, 0);
}

TEST_F(EventSubscriptionTest, QueryInterfaceRefusesEveryId)
{
    // Refusal covers the ids of the event interfaces too, and the output pointer is null
    // afterwards.
    for (uvo::iid_t iid : {0u, qmx::IRemoteEventsReceiver::iid, IGuiEventReceiver::iid, 0x6EF3329Bu}) {
        void* object = nullptr;
        EXPECT_EQ(subscription->QueryInterface(iid, &object), uvo::errors::eNoInterface);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(EventSubscriptionTest, FailuresBeforeRegistrationAreTracedAndReturned)
{
    // The two failures are tried in the order in which Subscribe meets them: first the subscriber
    // interface is not available, then the remote side refuses the registration. Each must return
    // the code of the failing step and leave one trace.
    remote.hasSubscriber = false;
    EXPECT_EQ(Subscribe(), uvo::errors::eNoInterface);
    EXPECT_EQ(root.CountTraces("(uvo::GetInterface(remoteSl, m_eventSubscriber.Ref())),(UVO_SUCCEEDED(_result)) "
                               "failed: result = 0x80000001 (Interface not supported)Cannot get IEventSubscriber",
                               300),
              1u);

    remote.hasSubscriber = true;
    remote.subscriber.subscribeAnswer = uvo::errors::eAccessDenied;
    EXPECT_EQ(Subscribe(), uvo::errors::eAccessDenied);
    EXPECT_EQ(root.CountTraces("(m_eventSubscriber->Subscribe(this, filter)),(UVO_SUCCEEDED(_result)) failed: "
                               "result = 0x80000045 (Access denied)Cannot subscribe",
                               300),
              1u);

    // Half subscribed: a later try goes through.
    remote.subscriber.subscribeAnswer = uvo::sOk;
    // Were the object left marked as subscribed by the failures above, this call would be answered
    // with eUnexpected.
    EXPECT_EQ(Subscribe(), uvo::sOk);
}

TEST_F(EventSubscriptionTest, RefusedUnsubscriptionIsTracedAndStillStopsDelivery)
{
    ASSERT_EQ(Subscribe(), uvo::sOk);
    remote.subscriber.unsubscribeAnswer = uvo::errors::eUnexpected;
    // The caller gets sOk although the remote side refused. The refusal shows only in the trace,
    // and the references on both sides are dropped all the same.
    EXPECT_EQ(subscription->Unsubscribe(), uvo::sOk);
    EXPECT_EQ(root.CountTraces("result_t qmx::gui::EventSubscription::Unsubscribe()Cannot unsubscribe", 300), 1u);
    EXPECT_EQ(remote.subscriber.refs.load(), 0u);
    EXPECT_EQ(receiver.refs.load(), 0u);
}

TEST_F(EventSubscriptionTest, UnsubscribeWaitsForTheBatchBeingDeliveredThread)
{
    ASSERT_EQ(Subscribe(), uvo::sOk);
    // Gate 0 holds the first pass while the next events gather, and gate 2 then stops delivery in
    // the middle of their batch. An event pushed without an id arrives as id 0.
    receiver.CloseGate(0);
    receiver.CloseGate(2);
    remote.subscriber.Push(MakeEvent(5));
    ASSERT_TRUE(receiver.WaitForCount(1));
    // While the first pass is held these queue up and become the next batch: 1, 2, 3.
    for (std::uint64_t id = 1; id <= 3; ++id)
        remote.subscriber.Push(MakeEvent(5, EventId{id}));
    receiver.OpenGate(0);
    ASSERT_TRUE(receiver.WaitForCount(3));  // held inside event 2

    std::atomic<bool> returned{false};
    auto unsubscribing = std::async(std::launch::async, [&] {
        subscription->Unsubscribe();
        returned = true;
    });
    // Gives a wrongly early return time to show. A slow machine cannot make the check below fail,
    // because Unsubscribe has no way to finish while event 2 is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    receiver.OpenGate(2);
    // Waits for the unsubscribing thread to end, so the ids and the reference count are final when
    // they are read.
    unsubscribing.get();
    // The whole batch was handed over before Unsubscribe returned.
    EXPECT_EQ(receiver.Ids(), (std::vector<std::uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(receiver.refs.load(), 0u);
}

TEST_F(EventSubscriptionTest, BurstIsDeliveredOldestFirstInOnePassThread)
{
    ASSERT_EQ(Subscribe(), uvo::sOk);
    // With the delivery thread held inside event 0, all 50 further events are queued before it
    // looks again. It must then take them in one pass, which the single trace with the number 50
    // shows.
    receiver.CloseGate(0);
    remote.subscriber.Push(MakeEvent(5));
    ASSERT_TRUE(receiver.WaitForCount(1));
    for (std::uint64_t id = 1; id <= 50; ++id)
        remote.subscriber.Push(MakeEvent(5, EventId{id}));
    receiver.OpenGate(0);
    ASSERT_TRUE(receiver.WaitForCount(51));

    std::vector<std::uint64_t> expected;
    for (std::uint64_t id = 0; id <= 50; ++id)
        expected.push_back(id);
    EXPECT_EQ(receiver.Ids(), expected);
    EXPECT_EQ(root.CountTraces("result_t qmx::gui::EventSubscription::RunThread(): got 50 events", 800), 1u);
}

// Ids 1 and 2 arrive while no delivery thread runs. They have to survive until the next Subscribe
// and come before id 3, which is pushed after it.
TEST_F(EventSubscriptionTest, EventsLeftQueuedAreDeliveredByTheNextSubscription)
{
    ASSERT_EQ(Subscribe(), uvo::sOk);
    EXPECT_EQ(subscription->Unsubscribe(), uvo::sOk);
    // The service still holds a stale pointer in this fake; events it pushes stay queued.
    subscription->OnMessageReceive(MakeEvent(5, EventId{1}));
    subscription->OnMessageReceive(MakeEvent(5, EventId{2}));
    ASSERT_EQ(Subscribe(), uvo::sOk);
    remote.subscriber.Push(MakeEvent(5, EventId{3}));
    ASSERT_TRUE(receiver.WaitForCount(3));
    EXPECT_EQ(receiver.Ids(), (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(EventSubscriptionTest, UndeliveredEventsAreFreedWithTheObject)
{
    subscription->OnMessageReceive(MakeEvent(5, EventId{1}));
    // The text makes this event own heap memory, so freeing the queue without destroying its
    // events properly would leave a leak.
    qmx::Event withFields = MakeEvent(5, EventId{2});
    withFields.additionalFields.push_back(
        qmx::AdditionalField(5, uvo::types::variant_t(uvo::types::string16_t(u"a text long enough for the heap"))));
    subscription->OnMessageReceive(withFields);
    // TearDown checks the object count and the allocator.
}

TEST_F(EventSubscriptionTest, ConcurrentPushesLoseNothingAndKeepEachSendersOrder)
{
    root.tracer.SetThreshold(uvo::trace_level::info);
    ASSERT_EQ(Subscribe(), uvo::sOk);
    constexpr int kSenders = 8;
    constexpr int kPerSender = 2000;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            // The sender is kept in the upper 32 bits and its running number in the lower ones:
            // sender 3, number 5 gives 3 * 4294967296 + 5 = 12884901893.
            for (int i = 0; i < kPerSender; ++i)
                remote.subscriber.Push(MakeEvent(5, EventId{(static_cast<std::uint64_t>(s) << 32) | i}));
        });
    for (auto& t : senders)
        t.join();
    ASSERT_TRUE(receiver.WaitForCount(kSenders * kPerSender));
    // WaitForCount is content with more than 16000 events. Delivery has ended once this returns,
    // so the exact count at the end is reliable.
    EXPECT_EQ(subscription->Unsubscribe(), uvo::sOk);

    // The next number expected from each sender, starting at 0. A lost, repeated or swapped event
    // makes its number differ from this one, while the senders may interleave freely.
    std::map<std::uint64_t, std::uint64_t> next;
    for (std::uint64_t id : receiver.Ids()) {
        const std::uint64_t sender = id >> 32;
        ASSERT_EQ(id & 0xFFFFFFFFu, next[sender]) << "sender " << sender;
        ++next[sender];
    }
    EXPECT_EQ(receiver.Ids().size(), static_cast<std::size_t>(kSenders * kPerSender));
}

// Address space just above what the process maps now: small allocations still fit, a new
// thread's stack does not.
class AddressSpaceLimit {
public:
    AddressSpaceLimit()
    {
        getrlimit(RLIMIT_AS, &m_saved);
        std::ifstream status("/proc/self/status");
        std::string line;
        unsigned long vmKb = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                vmKb = std::stoul(line.substr(7));
        rlimit limited = m_saved;
        // VmSize is given in kB, so the limit lies 1 MiB above the present use: 100000 kB gives
        // (100000 + 1024) * 1024 = 103448576 bytes. Only the soft limit is lowered, so the
        // destructor can raise it again without privileges.
        limited.rlim_cur = (vmKb + 1024) * 1024;
        // The limit counts as active only if the size was found and the system accepted the new
        // value. Otherwise the caller has nothing to test.
        m_active = vmKb != 0 && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};

// Runs in a freshly started copy of this program (no earlier thread left a cached stack
// that the new thread could reuse). Exit codes tell what went wrong.
[[noreturn]] void WithdrawsRegistrationWhenDeliveryCannotStart()
{
    gui_test::RootLocator root;
    gui_test::RemoteLocator remote;
    RecordingReceiver receiver;
    EventSubscription* created = nullptr;
    if (uvo::CreateInstance(&root, &created) != uvo::sOk)
        std::exit(10);
    uvo::objptr_t<EventSubscription> subscription;
    subscription.Attach(created);

    // Declared outside the block so that the limit is lifted again before the result is examined.
    // The checks and the second try need memory, and the second try also needs a thread.
    result_t result = uvo::sOk;
    {
        AddressSpaceLimit limit;
        // Exit code 0 is what the parent expects, so a machine that does not accept the limit
        // passes the test.
        if (!limit.active())
            std::exit(0);  // nothing to show on this machine
        result = subscription->Subscribe(&remote, &receiver, qmx::MakeEventFilter({5}));
    }
    if (result >= 0)
        std::exit(11);
    if (root.CountTraces("(m_thread.Create(&EventSubscription::RunThread, this)),(UVO_SUCCEEDED(_result)) "
                         "failed: result = ",
                         300) != 1 ||
        root.CountTraces("Cannot create event processing thread", 300) != 1)
        std::exit(12);
    // The remote side is registered before the thread is created, so a failed start has to take
    // back both the registration and the reference.
    if (remote.subscriber.Registrations() != 0 || remote.subscriber.refs.load() != 0)
        std::exit(13);

    // A later try starts normally.
    if (subscription->Subscribe(&remote, &receiver, qmx::MakeEventFilter({5})) != uvo::sOk)
        std::exit(14);
    remote.subscriber.Push(MakeEvent(5, EventId{9}));
    if (!receiver.WaitForCount(1))
        std::exit(15);
    // std::exit does not destroy local objects, so the delivery thread has to be stopped here,
    // while the receiver and the remote side still exist.
    subscription->Unsubscribe();
    std::exit(0);
}

TEST(EventSubscriptionStartFailure, DeliveryThatCannotStartWithdrawsTheRegistration)
{
    // The threadsafe style starts the program again for the death test, where the default one
    // would fork the running process with whatever earlier tests left in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(WithdrawsRegistrationWhenDeliveryCannotStart(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------
// The same path with the stand-in service: in this process, and through its socket.

class CountingModel {
public:
    // Called by the processor's callback while the test thread may be reading. Id and type are
    // added under one lock, so both lists have the same length whenever they are copied.
    int OnEvent(const qmx::Event& event)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ids.push_back(event.id);
            m_types.push_back(event.type);
        }
        m_changed.notify_all();
        return 0;
    }
    bool WaitForCount(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_ids.size() >= n; });
    }
    std::vector<std::uint64_t> Ids()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }
    std::vector<std::uint32_t> Types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_types;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint64_t> m_ids;
    std::vector<std::uint32_t> m_types;
};

// Declared before what it watches, so that it checks after all of it is gone.
struct NoObjectLeft {
    std::uint32_t baseline = uvo::GetModuleObjectCount();
    ~NoObjectLeft() { EXPECT_EQ(uvo::GetModuleObjectCount(), baseline); }
};

class StandInSubscriptionTest : public ::testing::TestWithParam<zolm_test::StandInTransport> {
protected:
    void SetUp() override
    {
        remoteSl = service.RemoteLocator();
        ASSERT_TRUE(remoteSl);
        qmx::gui::EventsProcessor* created = nullptr;
        ASSERT_EQ(uvo::CreateInstance(&root, &created), uvo::sOk);
        processor.Attach(created);
    }
    // The model is declared after the processor and would be destroyed before it. Unsubscribing
    // here ends the callbacks while the model still exists. The processor can be null if SetUp
    // stopped early or the test released it itself.
    void TearDown() override
    {
        if (processor)
            processor->Unsubscribe();
        processor.reset();
        remoteSl.reset();
    }

    // The callback captures the fixture, so the subscription must not outlive it.
    result_t Subscribe(std::initializer_list<std::uint32_t> types)
    {
        return processor->Subscribe(remoteSl.get(), uvo::types::string16_t(u"TaskListModel"),
                                    qmx::MakeEventFilter(types),
                                    [this](const qmx::Event& event) { return model.OnEvent(event); });
    }
    bool WaitForSubscribers(std::size_t n) { return service.WaitForSubscribers(n); }

    NoObjectLeft noObjectLeft;
    gui_test::RootLocator root{uvo::trace_level::info};
    zolm_test::StandInService service{GetParam()};
    // Points into the service above, so it is valid only as long as that member.
    product_service::ServiceCore* core = &service.Core();
    uvo::objptr_t<uvo::IServiceLocator> remoteSl;
    uvo::objptr_t<qmx::gui::EventsProcessor> processor;
    CountingModel model;
};

TEST_P(StandInSubscriptionTest, DeliversMatchingEventsInOrderUntilUnsubscribed)
{
    ASSERT_EQ(Subscribe({5, 14}), uvo::sOk);
    // Registration is awaited on the service's side, so that the first push already finds its
    // subscriber.
    ASSERT_TRUE(WaitForSubscribers(1));
    // 14 is one of the fixed second list's types: handling it takes it off that list.
    for (std::uint32_t type : {5u, 42u, 14u, 7u, 5u})
        core->PushEvent(MakeEvent(type));
    // Of the five events pushed, 42 and 7 are not in the filter, which leaves 5, 14 and 5.
    ASSERT_TRUE(model.WaitForCount(3));
    EXPECT_EQ(model.Types(), (std::vector<std::uint32_t>{5, 14, 5}));
    const auto ids = model.Ids();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));

    EXPECT_EQ(processor->Subscribe(remoteSl.get(), uvo::types::string16_t(u"X"), qmx::MakeEventFilter({5}),
                                   [](const qmx::Event&) { return 0; }),
              uvo::errors::eUnexpected);

    EXPECT_EQ(processor->Unsubscribe(), uvo::sOk);
    EXPECT_TRUE(WaitForSubscribers(0));
    // Nobody is subscribed at this point, so this event must not turn up later. The total of 4 at
    // the end is the three from before plus the 7.
    core->PushEvent(MakeEvent(5));
    // A new subscription after Unsubscribe works.
    ASSERT_EQ(Subscribe({7}), uvo::sOk);
    ASSERT_TRUE(WaitForSubscribers(1));
    core->PushEvent(MakeEvent(7));
    ASSERT_TRUE(model.WaitForCount(4));
    EXPECT_EQ(model.Types().back(), 7u);
    EXPECT_EQ(model.Types().size(), 4u);
}

TEST_P(StandInSubscriptionTest, ConcurrentPushesLoseNothing)
{
    ASSERT_EQ(Subscribe({5}), uvo::sOk);
    ASSERT_TRUE(WaitForSubscribers(1));
    constexpr int kSenders = 4;
    constexpr int kPerSender = 500;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&] {
            for (int i = 0; i < kPerSender; ++i)
                core->PushEvent(MakeEvent(5));
        });
    for (auto& t : senders)
        t.join();
    // Four senders with 500 events each make 2000.
    ASSERT_TRUE(model.WaitForCount(kSenders * kPerSender));
    auto ids = model.Ids();
    // The events are pushed without ids of their own, and they must arrive with distinct, rising
    // ones. The order is checked first because std::unique only finds equal neighbours, and its
    // returning the end means that there was no duplicate.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST_P(StandInSubscriptionTest, ServiceThatGoesAwayLeavesUnsubscribeQuick)
{
    ASSERT_EQ(Subscribe({5}), uvo::sOk);
    ASSERT_TRUE(WaitForSubscribers(1));
    // The service is gone before Unsubscribe is called, so there is nobody left to answer it, and
    // it still has to return sOk.
    service.Stop();
    EXPECT_EQ(processor->Unsubscribe(), uvo::sOk);
    processor.reset();
}

// Each test above runs once per transport, and TransportName supplies the suffix that tells the
// runs apart.
INSTANTIATE_TEST_SUITE_P(InProcessAndSocket, StandInSubscriptionTest, zolm_test::kBothTransports,
                         zolm_test::TransportName);

} // namespace
