// The stand-in service served in-process, as unit tests of the program's models use it.

#include "stand_in_support.h"

#include "bindings/binding.h"
#include "in_process_connection.h"
#include "service_core.h"

#include <types/app_info.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>
#include <types/services/service_ids.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace stand_in_test;
using product_service::ServiceCore;
using uvo::objptr_t;

// Runs the service core and its clients in one process and checks what callers see: roles,
// subscriptions, injected failures, slow calls, a stop, and settings changed while calls run. The
// fixture creates a core, a factory on that core and one open connection, in that order. Tests
// reach the service in two ways: as a client, through interfaces fetched over the connection, and
// directly through the core, to steer it. Interfaces must be fetched before a Stop, because the
// connection gives out no locator afterwards.
class ConcurrentInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first ASSERT: a fatal failure in SetUp skips the test body, but
        // TearDown still runs and dereferences core.
        core = ServiceCore::Create();
        ASSERT_EQ(product_service::CreateInProcessConnectionFactory(core, factory.Ref()), uvo::sOk);
        ASSERT_EQ(Connect(factory.get(), "ignored", connection), uvo::sOk);
    }
    // Also runs after a test that has already stopped the core, so Stop has to accept a second
    // call.
    void TearDown() override { core->Stop(); }

    // Members are destroyed in reverse order: the connection is released first, then the factory,
    // then this reference to the core.
    std::shared_ptr<ServiceCore> core;
    objptr_t<uvo::IRemoteConnectionFactory> factory;
    objptr_t<uvo::IRemoteConnection> connection;
};

TEST_F(ConcurrentInProcess, RoleIsTheCallingUsers)
{
    // The default differs from the entry for this process's user id, so the 4 read below can only
    // come from that entry.
    core->roles().SetDefaultRole(product_service::role::kUser);
    core->roles().SetRoleFor(::getuid(), product_service::role::kAuditor);
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    std::uint32_t role = 0;
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);
    EXPECT_EQ(role, 4u);
}

TEST_F(ConcurrentInProcess, StoppedServiceFailsEveryWay)
{
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(provider && subscriber);
    objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
    // Gives the stop something to drop; without a subscription the count of 0 below would prove
    // nothing.
    ASSERT_EQ(subscriber->Subscribe(receiver.get(), qmx::EventFilter()), uvo::sOk);

    core->Stop();
    std::uint32_t role = 0;
    // The provider was fetched before the stop. The pointer stays usable, and its calls report
    // that the service is gone.
    EXPECT_EQ(provider->GetCurrentUserRole(role), product_service::ServiceGoneResult());
    objptr_t<uvo::IServiceLocator> locator;
    EXPECT_LT(connection->GetServiceLocator(locator.Ref()), 0);
    objptr_t<uvo::IRemoteConnection> another;
    EXPECT_LT(Connect(factory.get(), "ignored", another), 0);
    // The stop itself removed the subscription, which is why Unsubscribe then answers that it
    // found nothing.
    EXPECT_EQ(core->SubscriberCount(), 0u);
    // Letting go stays possible.
    EXPECT_EQ(subscriber->Unsubscribe(receiver.get()), uvo::errors::eNotFound);
}

TEST_F(ConcurrentInProcess, ClosingTheConnectionDropsItsSubscriptions)
{
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);
    objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
    qmx::EventFilter all;
    // With no default event types left, the filter works as a catch-all here, so an event of type
    // 3 passes it.
    all.defaultEventTypes.clear();
    ASSERT_EQ(subscriber->Subscribe(receiver.get(), all), uvo::sOk);
    // A second subscription of the same receiver is refused and adds nothing: the count below
    // stays at 1, and so does the number of deliveries.
    EXPECT_EQ(subscriber->Subscribe(receiver.get(), all), uvo::errors::eAlreadyDone);
    core->PushEvent(MakeEvent(3));
    // Delivery happens on another thread, so wait for it before closing; otherwise the first event
    // could race with Close.
    ASSERT_TRUE(receiver->WaitFor(1));
    EXPECT_EQ(core->SubscriberCount(), 1u);

    EXPECT_EQ(connection->Close(), uvo::sOk);
    EXPECT_EQ(core->SubscriberCount(), 0u);
    objptr_t<uvo::IServiceLocator> locator;
    EXPECT_LT(connection->GetServiceLocator(locator.Ref()), 0);
    core->PushEvent(MakeEvent(3));
    // A catch-all on a new connection shows the push went through; the old one got nothing.
    objptr_t<uvo::IRemoteConnection> fresh;
    ASSERT_EQ(Connect(factory.get(), "ignored", fresh), uvo::sOk);
    auto freshSubscriber = Fetch<qmx::IEventSubscriber>(fresh.get());
    objptr_t<RecordingReceiver> witness(new RecordingReceiver);
    ASSERT_EQ(freshSubscriber->Subscribe(witness.get(), all), uvo::sOk);
    core->PushEvent(MakeEvent(3));
    ASSERT_TRUE(witness->WaitFor(1));
    // Three events were pushed in all, but the receiver was subscribed only for the first. A
    // subscription that outlived Close could have brought the count up to 3.
    EXPECT_EQ(receiver->Count(), 1u);
}

TEST_F(ConcurrentInProcess, EventsArePushedFromTheServiceThreadNotTheCaller)
{
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);

    // Notes the thread that delivers. A default-constructed thread id stands for no thread, so it
    // doubles as the sign that nothing has arrived yet.
    struct ThreadReceiver final : uvo::SimpleObjectBase<uvo::NoServiceStrategy, qmx::IRemoteEventsReceiver> {
        result_t OnMessageReceive(const qmx::Event&) override
        {
            // The test thread reads the id under the same mutex, so the write needs it too.
            std::lock_guard<std::mutex> lock(mutex);
            thread = std::this_thread::get_id();
            delivered.notify_all();
            return 0;
        }
        result_t GetReceiverName(uvo::types::string16_t& name) const override
        {
            name = uvo::types::string16_t(u"thread");
            return 0;
        }
        std::mutex mutex;
        std::condition_variable delivered;
        std::thread::id thread;
    };
    objptr_t<ThreadReceiver> receiver(new ThreadReceiver);
    qmx::EventFilter all;
    all.defaultEventTypes.clear();
    ASSERT_EQ(subscriber->Subscribe(receiver.get(), all), uvo::sOk);
    core->PushEvent(MakeEvent(1));
    // Taken after the push on purpose. If the event has already arrived, the predicate is true at
    // once and no wake-up is missed.
    std::unique_lock<std::mutex> lock(receiver->mutex);
    ASSERT_TRUE(receiver->delivered.wait_for(lock, std::chrono::seconds(10),
                                             [&] { return receiver->thread != std::thread::id(); }));
    EXPECT_NE(receiver->thread, std::this_thread::get_id());
    // A delivery needs this mutex, so it is not held across Unsubscribe, which could otherwise
    // block if it had to wait for one.
    lock.unlock();
    EXPECT_EQ(subscriber->Unsubscribe(receiver.get()), uvo::sOk);
}

TEST_F(ConcurrentInProcess, PushedEventsGetIncreasingIds)
{
    const std::uint64_t first = core->PushEvent(MakeEvent(1));
    // An event may bring its own id ahead of the counter, and the counter continues from there. If
    // first is 1, this one gets 11 and the next 12, not 2.
    const std::uint64_t given = core->PushEvent(MakeEvent(1, EventId{first + 10}));
    const std::uint64_t next = core->PushEvent(MakeEvent(1));
    EXPECT_EQ(given, first + 10);
    EXPECT_EQ(next, first + 11);
}

// A failure injected for one interface's operation leaves the same name on others alone,
// and comes before one injected for the operation of any interface.
TEST_F(ConcurrentInProcess, InjectedFailureNamesItsInterface)
{
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    std::uint32_t role = 0;
    // Armed for another interface that is never called here, so the call on the product info
    // provider succeeds.
    core->FailNextCall(qmx::IPolicyManager::iid, "GetCurrentUserRole", uvo::errors::eAccessDenied);
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);
    core->FailNextCall(qmx::IProductInfoProvider::iid, "GetCurrentUserRole", uvo::errors::eAccessDenied);
    core->FailNextCall("GetCurrentUserRole", uvo::errors::eUnspecified);
    // Each injected failure is used up by one call. The first takes the one naming this interface
    // and leaves the general one for the second call; the third finds none and succeeds.
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::errors::eAccessDenied);
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::errors::eUnspecified);
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);
}

// A slow operation is served after its wait, the others at once; a stop ends the wait.
TEST(SlowCalls, WaitThenServeUnlessTheServiceStops)
{
    product_service::ServiceState state;
    // Keyed by the operation's name, with the wait in milliseconds.
    state.slowCalls["GetCurrentUserRole"] = 300;
    auto core = ServiceCore::Create(std::move(state));
    objptr_t<uvo::IRemoteConnectionFactory> factory;
    ASSERT_EQ(product_service::CreateInProcessConnectionFactory(core, factory.Ref()), uvo::sOk);
    objptr_t<uvo::IRemoteConnection> connection;
    ASSERT_EQ(Connect(factory.get(), "ignored", connection), uvo::sOk);
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);

    std::uint32_t role = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);
    // Only the lower bound is checked, since a busy machine may take longer. The steady clock
    // keeps changes of the system time out of the measurement.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // No role was set in this state, so 1 is the default of a fresh ServiceState.
    EXPECT_EQ(role, 1u);

    // A wait far longer than the test's: only the stop can end it.
    product_service::ServiceState stopped;
    stopped.slowCalls["GetCurrentUserRole"] = 60000;
    core = ServiceCore::Create(std::move(stopped));
    ASSERT_EQ(product_service::CreateInProcessConnectionFactory(core, factory.Ref()), uvo::sOk);
    ASSERT_EQ(Connect(factory.get(), "ignored", connection), uvo::sOk);
    provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    result_t inFlight = uvo::sOk;
    // The thread works on this function's locals by reference, and inFlight may be read only after
    // the join. Put no ASSERT before the join: returning with a joinable thread terminates the
    // process.
    std::thread caller([&] { inFlight = provider->GetCurrentUserRole(role); });
    // Gives the caller time to enter its wait. A caller that starts later still gets the same
    // result from the stopped service, but then the interrupted wait goes untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    core->Stop();
    caller.join();
    EXPECT_EQ(inFlight, product_service::ServiceGoneResult());
}

// The service's own list of interfaces and the remoting's table agree: an interface the
// service offers travels, and the remoting carries nothing the service lacks.
TEST_F(ConcurrentInProcess, EveryInterfaceTheServiceOffersHasABinding)
{
    namespace ids = qmx::service_ids;
    objptr_t<uvo::IServiceLocator> locator;
    ASSERT_EQ(connection->GetServiceLocator(locator.Ref()), uvo::sOk);
    // Written out by hand, so an interface added to the service must be added here as well. The
    // second loop covers the other direction, from the binding table to the service.
    for (const uvo::iid_t iid : {ids::kProductInfoProvider, ids::kEventSubscriber, ids::kPolicyProvider,
                                 ids::kPolicyManager, ids::kQmxTaskManager, ids::kAppInfoProvider,
                                 ids::kQmxBackupManager, ids::kQmxBackupConfigurator, ids::kEventStorer,
                                 ids::kAppSettingsHandler}) {
        void* object = nullptr;
        const bool offered = UVO_SUCCEEDED(locator->GetInterface(iid, 0, &object));
        // A successful GetInterface hands over a reference, which has to be released here.
        if (object)
            static_cast<uvo::IObject*>(object)->Release();
        const bool carried = uvo::remoting::bindings::FindBinding(iid) != nullptr;
        // Compares the two answers with each other: an id that both sides lack passes as well.
        EXPECT_EQ(offered, carried) << std::hex << iid;
    }
    std::size_t count = 0;
    const auto* table = uvo::remoting::bindings::AllBindings(count);
    for (std::size_t i = 0; i < count; ++i) {
        void* object = nullptr;
        EXPECT_EQ(locator->GetInterface(table[i].iid, 0, &object), uvo::sOk) << table[i].name;
        if (object)
            static_cast<uvo::IObject*>(object)->Release();
    }
}

// Each area keeps its own lock: calls on several threads, while a test steers every
// area, see each area whole (never half of one setting and half of the next).
TEST_F(ConcurrentInProcess, StoresSteeredWhileCallsRunAreSeenWhole)
{
    // The two settings differ in both fields, so a mixture such as version 1.0 with patchState 2
    // can be recognised.
    qmx::AppInfo first;
    first.version = uvo::types::string8_t("1.0");
    first.patchState = 1;
    qmx::AppInfo second = first;
    second.version = uvo::types::string8_t("2.0");
    second.patchState = 2;
    core->appInfo().Set(first);
    // All three areas get a valid setting before the threads start, because a first read may come
    // before the first change below.
    core->policy().SetTaskManagementRights(true, false);
    core->roles().SetDefaultRole(product_service::role::kUser);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            auto info = Fetch<qmx::IAppInfoProvider>(connection.get());
            auto rights = Fetch<qmx::IPolicyProvider>(connection.get());
            auto role = Fetch<qmx::IProductInfoProvider>(connection.get());
            if (!info || !rights || !role) {
                ++failed;
                return;
            }
            while (!done) {
                qmx::AppInfo got;
                bool local = false;
                bool group = false;
                std::uint32_t r = 0;
                // The calls stop at the first failure. If one of the first two fails before
                // writing, local and group stay equal, and the pass counts as torn too.
                if (UVO_FAILED(info->GetAppInfo(got)) || UVO_FAILED(rights->GetTaskManagementRights(local, group)) ||
                    UVO_FAILED(role->GetCurrentUserRole(r)))
                    ++failed;
                // The patch state tells which version must come with it, and exactly one of the
                // two rights is set at any time. The role is a single value, so it only has to be
                // one of the two in use.
                if (got.version.view() != (got.patchState == 1 ? "1.0" : "2.0") || local == group ||
                    (r != product_service::role::kUser && r != product_service::role::kAuditor))
                    ++torn;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        core->appInfo().Set(i % 2 ? first : second);
        // Both flags change within one Update. Set in two separate steps, they would be equal in
        // between, which the callers count as torn.
        core->policy().Update([&](product_service::PolicyState& state) {
            state.allowUserManageLocalTasks = i % 2 == 0;
            state.allowUserManageGroupTasks = i % 2 != 0;
        });
        core->roles().SetDefaultRole(i % 2 ? product_service::role::kUser : product_service::role::kAuditor);
    }
    // Ends the callers' loops; the counters are final only after the joins.
    done = true;
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(torn, 0);
}

} // namespace
