// The stand-in service through the socket remoting: what a client of the product's
// service relies on.

#include "stand_in_support.h"

#include "remoting.h"
#include "service_core.h"
#include "socket_service.h"
#include "wire/socket_io.h"

#include <types/app_info.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace stand_in_test;
using product_service::ServiceCore;
using product_service::SocketService;
using uvo::objptr_t;

// Every test runs against its own service instance in its own temporary directory. The test steers
// the service from the inside through `core` and observes it from the outside through connections
// made by `factory`.
class ConcurrentSocketRemoting : public ::testing::Test {
protected:
    // `address` has to be set before StartService, which hands it to the SocketService. The
    // factory needs no running service, so it can come last.
    void SetUp() override
    {
        address = dir.File("service.sock");
        StartService();
        ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref()), uvo::sOk);
    }
    void TearDown() override { StopService(); }

    // Also called in the middle of a test, after StopService, to bring a fresh core up on the same
    // address. A failed ASSERT in here leaves only this helper; the caller carries on.
    void StartService(product_service::ServiceState state = {})
    {
        core = ServiceCore::Create(std::move(state));
        service = std::make_unique<SocketService>(core, address);
        ASSERT_EQ(service->Start(), uvo::sOk);
    }
    // Calls in flight are answered (negatively) before the connections close.
    void StopService()
    {
        // `core` is kept after a stop, so a test that stops the service itself has Stop called on
        // the same core again from TearDown. The reset below does nothing the second time.
        if (core)
            core->Stop();
        service.reset();
    }

    // EXPECT is used because GoogleTest's ASSERT macros cannot return from a function with a
    // result. After a failed connect the caller still receives the pointer, so the failure is
    // recorded but the test is not ended here.
    objptr_t<uvo::IRemoteConnection> Open(std::uint32_t callTimeoutMs = 0)
    {
        objptr_t<uvo::IRemoteConnection> connection;
        EXPECT_EQ(Connect(factory.get(), address, connection, callTimeoutMs), uvo::sOk);
        return connection;
    }

    // Fetches the provider anew for each call. The role starts as 0xFFFF, so a call that fails
    // without writing its output returns that value and not something that looks like a role. A
    // missing provider is reported as eNoInterface; pass `result` to tell these cases apart.
    std::uint32_t ReadRole(uvo::IRemoteConnection* connection, result_t* result = nullptr)
    {
        auto provider = Fetch<qmx::IProductInfoProvider>(connection);
        std::uint32_t role = 0xFFFF;
        const result_t r = provider ? provider->GetCurrentUserRole(role) : uvo::errors::eNoInterface;
        if (result)
            *result = r;
        return role;
    }

    // Members are destroyed in reverse order, so the directory, declared first, outlives the
    // service and the socket path inside it.
    TempDir dir;
    std::string address;
    std::shared_ptr<ServiceCore> core;
    std::unique_ptr<SocketService> service;
    objptr_t<uvo::IRemoteConnectionFactory> factory;
};

TEST_F(ConcurrentSocketRemoting, ClientReadsTheRoleTheServiceGivesItsUser)
{
    core->roles().SetDefaultRole(product_service::role::kUser);
    auto connection = Open();
    result_t result = 0;
    EXPECT_EQ(ReadRole(connection.get(), &result), 2u);
    EXPECT_EQ(result, uvo::sOk);
    // The role follows the user that the socket reports, not anything the client says.
    core->roles().SetRoleFor(::getuid(), product_service::role::kAuditor);
    // This reads over the connection opened before the role changed: 2 became 4 without
    // reconnecting, so the role is worked out per call and not fixed when the client connects.
    EXPECT_EQ(ReadRole(connection.get()), 4u);
}

TEST_F(ConcurrentSocketRemoting, ConnectingFailsAtOnceWithoutAService)
{
    objptr_t<uvo::IRemoteConnection> connection;
    EXPECT_EQ(Connect(factory.get(), dir.File("absent.sock"), connection), uvo::errors::eFileNotFound);
    EXPECT_FALSE(connection);
    // A path too long for a socket address is refused, not cut to a different one.
    EXPECT_EQ(Connect(factory.get(), dir.Path() + "/" + std::string(200, 'a'), connection), uvo::errors::eInvalidArgument);
    EXPECT_EQ(Connect(factory.get(), "", connection), uvo::errors::eInvalidArgument);
    // Settings of another type are refused.
    int notSettings = 0;
    uvo::anyptr_t pointer;
    // The object pointer is valid on purpose: the refusal then has to come from the type tag in
    // `serid`, not from a null check.
    pointer.object = &notSettings;
    pointer.serid = 0x12345678;
    EXPECT_EQ(factory->CreateRemoteRpc(pointer, connection.Ref()), uvo::errors::eInvalidArgument);
}

TEST_F(ConcurrentSocketRemoting, UnknownInterfaceGivesNoObject)
{
    auto connection = Open();
    objptr_t<uvo::IServiceLocator> locator;
    ASSERT_EQ(connection->GetServiceLocator(locator.Ref()), uvo::sOk);
    // The preset is a marker that is compared but not dereferenced. It tells an output left
    // untouched from one that was overwritten with null.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_LT(locator->GetInterface(0x0BADF00D, 0, &object), 0);
    EXPECT_EQ(object, reinterpret_cast<void*>(0x1));
}

TEST_F(ConcurrentSocketRemoting, StoppedServiceFailsTheCallInFlightAndTheLocator)
{
    // A limit far above what the test waits shows that the failure is not a timeout.
    auto connection = Open(120000);
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    // The hold must be set before the thread starts, or the call could be answered before the
    // service is stopped.
    core->HoldNextCall("GetCurrentUserRole");
    result_t inFlight = 0;
    std::thread caller([&] {
        std::uint32_t role = 0;
        inFlight = provider->GetCurrentUserRole(role);
    });
    // Without this wait the stop could overtake the call, and the test would then cover a call
    // made to a stopped service, not one in flight.
    ASSERT_TRUE(core->WaitForHeldCall(10000));
    StopService();
    caller.join();
    // `inFlight` is a plain variable written by the other thread; reading it is sound only because
    // the join comes first. The wait above is at most 10 seconds against a call limit of 120, so a
    // timeout result would mean that the stop did not end the call.
    EXPECT_LT(inFlight, 0);
    EXPECT_NE(inFlight, uvo::errors::eOperationTimeout);

    objptr_t<uvo::IServiceLocator> locator;
    // Polled, because the client may notice the closed connection a little after StopService
    // returns. The provider fetched earlier must fail as well, not just new lookups.
    EXPECT_TRUE(WaitUntil([&] { return UVO_FAILED(connection->GetServiceLocator(locator.Ref())); }));
    std::uint32_t role = 0;
    EXPECT_LT(provider->GetCurrentUserRole(role), 0);
}

TEST_F(ConcurrentSocketRemoting, RestartedServiceIsReachedThroughANewConnection)
{
    auto first = Open();
    // 1 is the role given by a default ServiceState. The restarted service below gets kAuditor, so
    // reading 4 later proves that the answer comes from the new instance.
    EXPECT_EQ(ReadRole(first.get()), 1u);
    StopService();

    objptr_t<uvo::IRemoteConnection> refused;
    EXPECT_LT(Connect(factory.get(), address, refused), 0);

    product_service::ServiceState state;
    state.roles.defaultRole = product_service::role::kAuditor;
    StartService(std::move(state));
    objptr_t<uvo::IServiceLocator> locator;
    // The old connection must stay failed even though a service listens on the same address again:
    // a client has to open a new one, as no reconnection happens behind its back.
    EXPECT_TRUE(WaitUntil([&] { return UVO_FAILED(first->GetServiceLocator(locator.Ref())); }));
    auto second = Open();
    EXPECT_EQ(ReadRole(second.get()), 4u);
}

TEST_F(ConcurrentSocketRemoting, ThousandPushedEventsArriveInOrder)
{
    auto connection = Open();
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);
    objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
    qmx::EventFilter all;
    // The filter's defaultEventTypes act as exclusions (see the filter test below). Clearing them,
    // with eventTypes left alone, lets all the types pushed here through, 0 to 6.
    all.defaultEventTypes.clear();
    ASSERT_EQ(subscriber->Subscribe(receiver.get(), all), uvo::sOk);

    // PushEvent returns the id given to the event. Comparing the whole list with the received ids
    // catches loss, duplicates and reordering at once, which a count of 1000 would not.
    std::vector<std::uint64_t> pushed;
    for (int i = 0; i < 1000; ++i)
        pushed.push_back(core->PushEvent(MakeEvent(static_cast<std::uint32_t>(i % 7))));
    ASSERT_TRUE(receiver->WaitFor(1000));
    EXPECT_EQ(receiver->Ids(), pushed);
    EXPECT_EQ(subscriber->Unsubscribe(receiver.get()), uvo::sOk);
}

TEST_F(ConcurrentSocketRemoting, FilterDeliversListedTypesThatAreNotExcluded)
{
    auto connection = Open();
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);
    struct Case {
        std::vector<std::uint32_t> listed;
        std::vector<std::uint32_t> excluded;
        std::vector<std::uint32_t> delivered;   // of the types 1..5
    };
    // An empty `listed` means every type, and exclusion wins over listing: {2, 3} listed with {3}
    // excluded delivers only 2. The last case lists 6, a type that is not pushed, so it must
    // receive nothing.
    const std::vector<Case> cases = {
        {{}, {}, {1, 2, 3, 4, 5}},
        {{2, 4}, {}, {2, 4}},
        {{}, {3}, {1, 2, 4, 5}},
        {{2, 3}, {3}, {2}},
        {{6}, {}, {}},
    };
    // Kept in the order of `cases`, so that index i below pairs a receiver with its expected
    // types, and held here so that they can be unsubscribed at the end.
    std::vector<objptr_t<RecordingReceiver>> receivers;
    for (const auto& c : cases) {
        objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
        qmx::EventFilter filter;
        filter.eventTypes = uvo::types::vector_t<std::uint32_t>(c.listed.data(), c.listed.size());
        filter.defaultEventTypes = uvo::types::vector_t<std::uint32_t>(c.excluded.data(), c.excluded.size());
        ASSERT_EQ(subscriber->Subscribe(receiver.get(), filter), uvo::sOk);
        receivers.push_back(receiver);
    }
    // A catch-all subscribed last tells when everything has been delivered to the others.
    objptr_t<RecordingReceiver> last(new RecordingReceiver);
    qmx::EventFilter all;
    all.defaultEventTypes.clear();
    ASSERT_EQ(subscriber->Subscribe(last.get(), all), uvo::sOk);
    for (std::uint32_t type = 1; type <= 5; ++type)
        core->PushEvent(MakeEvent(type));
    // The other receivers can't be waited for by count, since some expect fewer events or none.
    // Checking them before the last one has all five could pass merely because a wrong event was
    // still on its way.
    ASSERT_TRUE(last->WaitFor(5));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(receivers[i]->Types(), cases[i].delivered) << "case " << i;
    for (auto& receiver : receivers)
        EXPECT_EQ(subscriber->Unsubscribe(receiver.get()), uvo::sOk);
    EXPECT_EQ(subscriber->Unsubscribe(last.get()), uvo::sOk);
    // A second removal of the same receiver is reported as an error and not silently accepted.
    EXPECT_EQ(subscriber->Unsubscribe(last.get()), uvo::errors::eNotFound);
}

TEST_F(ConcurrentSocketRemoting, NoDeliveryAfterUnsubscribeReturnedConcurrent)
{
    auto connection = Open();
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);
    // The race between delivery and removal depends on timing, so it is tried 20 times, each with
    // a new receiver and a new pushing thread.
    for (int round = 0; round < 20; ++round) {
        objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
        qmx::EventFilter all;
        all.defaultEventTypes.clear();
        ASSERT_EQ(subscriber->Subscribe(receiver.get(), all), uvo::sOk);
        std::atomic<bool> pushing{true};
        std::thread pusher([&] {
            while (pushing)
                core->PushEvent(MakeEvent(1));
        });
        // The result is ignored on purpose: the wait only makes it likely that events are flowing
        // when Unsubscribe is called.
        receiver->WaitFor(10);
        EXPECT_EQ(subscriber->Unsubscribe(receiver.get()), uvo::sOk);
        // Set only after Unsubscribe has returned, so a delivery during the call is not counted as
        // late. Events are still pushed for another 2 ms, which gives a wrong delivery the chance
        // to show up.
        receiver->afterUnsubscribe = true;
        ::usleep(2000);
        pushing = false;
        pusher.join();
        EXPECT_EQ(receiver->lateCalls.load(), 0) << "round " << round;
    }
    // Polled, since the service's own count may drop later than the client's Unsubscribe returns.
    EXPECT_TRUE(WaitUntil([&] { return core->SubscriberCount() == 0; }));
}

TEST_F(ConcurrentSocketRemoting, SeveralThreadsCallAtOnceConcurrent)
{
    core->roles().SetDefaultRole(product_service::role::kUser);
    auto connection = Open();
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    // The threads only count mismatches, and the single check follows the joins. All 8 share one
    // provider and one connection, so 1600 calls compete for it and a reply handed to the wrong
    // caller or lost would show.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Reset on every pass, so that a 2 left from the previous call can't hide a call
                // that wrote nothing.
                std::uint32_t role = 0;
                if (provider->GetCurrentUserRole(role) != uvo::sOk || role != 2)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ConcurrentSocketRemoting, CallWithoutAnswerTimesOutAndTheConnectionGoesOn)
{
    // The limit is 200 ms. The held call gets no answer within it, so the client has to give up by
    // itself.
    auto connection = Open(200);
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    core->HoldNextCall("GetCurrentUserRole");
    std::uint32_t role = 0;
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::errors::eOperationTimeout);
    // Released only after the timeout, which makes the answer arrive for a call that nobody waits
    // for any more.
    core->ReleaseHeldCalls();
    // The late answer is dropped; the next call gets its own.
    role = 0;
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);
    EXPECT_EQ(role, 1u);
}

TEST_F(ConcurrentSocketRemoting, InjectedFailureReachesTheClientOnce)
{
    auto connection = Open();
    // The injected failure is used up by one call: the first ReadRole gets eAccessDenied, the
    // second succeeds with nothing reset in between.
    core->FailNextCall("GetCurrentUserRole", uvo::errors::eAccessDenied);
    result_t result = 0;
    ReadRole(connection.get(), &result);
    EXPECT_EQ(result, uvo::errors::eAccessDenied);
    ReadRole(connection.get(), &result);
    EXPECT_EQ(result, uvo::sOk);
}

TEST_F(ConcurrentSocketRemoting, PolicyAnswersTravelWithTheirResults)
{
    auto connection = Open();
    auto manager = Fetch<qmx::IPolicyManager>(connection.get());
    auto provider = Fetch<qmx::IPolicyProvider>(connection.get());
    ASSERT_TRUE(manager && provider);

    qmx::QmxPolicy none;
    // sFalse is a success code different from sOk. It must reach the client as it is and not be
    // folded into plain success, because here it is what tells "no policy" from a policy.
    EXPECT_EQ(manager->GetPolicy(none), uvo::sFalse);
    EXPECT_EQ(none.policyType, 0u);
    core->policy().SetPolicy(true, 1);
    qmx::QmxPolicy central;
    EXPECT_EQ(manager->GetPolicy(central), uvo::sOk);
    EXPECT_EQ(central.policyType, 1u);

    core->policy().SetTaskManagementRights(false, true);
    // The presets are the opposite of the expected values, so both outputs must really be written
    // for the checks to pass.
    bool local = true, group = false;
    EXPECT_EQ(provider->GetTaskManagementRights(local, group), uvo::sOk);
    EXPECT_FALSE(local);
    EXPECT_TRUE(group);
    // A failing call leaves the caller's presets as they were.
    core->FailNextCall("GetTaskManagementRights", uvo::errors::eUnspecified);
    // Again the opposite of what the service holds (false, true), so values leaking out of the
    // failed call would be seen.
    local = true;
    group = false;
    EXPECT_EQ(provider->GetTaskManagementRights(local, group), uvo::errors::eUnspecified);
    EXPECT_TRUE(local);
    EXPECT_FALSE(group);

    bool allowed = false;
    EXPECT_EQ(provider->CanBeStarted(uvo::types::string16_t(u"Scan_My_Computer"), allowed), uvo::sOk);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(provider->Reserved6(), uvo::errors::eNotImplemented);
}

TEST_F(ConcurrentSocketRemoting, ApplicationInformationArrivesWhole)
{
    qmx::AppInfo info;
    info.lastUpdateTime = 133000000000000000ull;
    info.lastMyCompScanTime = 1700000000;
    info.rollbackAvailable = true;
    info.basesInfo.state = qmx::bases_state::kOutOfDate;
    info.basesInfo.time = 132000000000000000ull;
    info.patchState = 5;
    info.components[0].enabled = true;
    info.components[12].availability = 3;
    // The bytes 0xFF and 0xFE can't occur in UTF-8, while the messages on the wire are JSON text.
    // The field must come back byte for byte all the same.
    info.carried8 = uvo::types::string8_t("\xff\xfe not UTF-8");
    // One argument is plain text and the other is a message in its own right, so both kinds of
    // argument and the nesting have to survive the transfer.
    qmx::TrMessage message(static_cast<qmx::Msg>(17));
    message.args.push_back(qmx::TrArgument(uvo::types::string8_t("text")));
    message.args.push_back(qmx::TrArgument(qmx::TrMessage(static_cast<qmx::Msg>(4))));
    info.carried2.push_back(message);
    core->appInfo().Set(info);

    auto connection = Open();
    auto provider = Fetch<qmx::IAppInfoProvider>(connection.get());
    ASSERT_TRUE(provider);
    qmx::AppInfo got;
    ASSERT_EQ(provider->GetAppInfo(got), uvo::sOk);
    EXPECT_EQ(got.lastUpdateTime, info.lastUpdateTime);
    EXPECT_EQ(got.lastMyCompScanTime, info.lastMyCompScanTime);
    EXPECT_TRUE(got.rollbackAvailable);
    EXPECT_EQ(got.basesInfo.state, info.basesInfo.state);
    EXPECT_EQ(got.basesInfo.time, info.basesInfo.time);
    EXPECT_EQ(got.patchState, 5u);
    EXPECT_TRUE(got.isOASEnabled());
    EXPECT_EQ(got.components[12].availability, 3u);
    EXPECT_EQ(got.carried8.view(), info.carried8.view());
    // The test does not set a version in `info`, so this string is not something it put there
    // itself.
    EXPECT_EQ(std::string(got.version.view()), "3.3.99.50");
    ASSERT_EQ(got.carried2.size(), 1u);
    EXPECT_EQ(got.carried2[0].msg, static_cast<qmx::Msg>(17));
    // The sizes are asserted, not just expected, because the lines below index into the lists.
    ASSERT_EQ(got.carried2[0].args.size(), 2u);
    EXPECT_EQ(got.carried2[0].args[0].text->view(), "text");
    EXPECT_EQ(got.carried2[0].args[1].message->msg, static_cast<qmx::Msg>(4));
}

// --- a client that does not follow the protocol --------------------------------------

int RawConnect(const std::string& address)
{
    // Stays -1 if the connect fails without setting it. The caller owns the descriptor and closes
    // it.
    int fd = -1;
    EXPECT_EQ(uvo::remoting::wire::ConnectUnixSocket(address, fd), uvo::sOk);
    return fd;
}

// What the service sends back before it closes: everything until the end of the stream.
std::string ReadUntilClosed(int fd)
{
    // Without a limit, a service that kept the connection open would hang the test. After 10
    // seconds without data, read fails and the loop ends as it does at the end of the stream, so
    // the caller gets what has arrived so far.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

// Puts the wire's length prefix before the payload. Cases that need a wrong prefix build their
// bytes by hand instead.
std::string Frame(const std::string& payload)
{
    std::string frame;
    uvo::remoting::wire::AppendFrame(frame, payload);
    return frame;
}

TEST_F(ConcurrentSocketRemoting, BrokenClientsAreDroppedAndOthersServed)
{
    // Opened before the broken clients and used after each of them, so that damage to other
    // connections shows at the case that caused it.
    auto good = Open();
    struct Case {
        const char* what;
        std::string bytes;
        bool errorExpected;
    };
    // The hand-made prefixes pass their length to std::string, as a literal would otherwise end at
    // its first zero byte. In "truncated" the prefix, read high byte first, announces 0x64 = 100
    // bytes, but only the 5 of {"k": follow.
    const std::vector<Case> cases = {
        {"garbage", Frame("this is not JSON"), true},
        {"not an object", Frame("[1,2,3]"), true},
        {"wrong kind", Frame(R"({"k":"reply","id":1,"r":0})"), true},
        {"call without id", Frame(R"({"k":"call","if":2854642783,"op":"GetCurrentUserRole","a":{}})"), true},
        {"oversized", std::string("\xff\xff\xff\xff", 4) + "xxxx", true},
        {"empty frame", std::string(4, '\0'), true},
        {"deep nesting", Frame(std::string(10000, '[') + std::string(10000, ']')), true},
        {"truncated", std::string("\0\0\0\x64", 4) + "{\"k\":", false},
    };
    for (const auto& c : cases) {
        const int fd = RawConnect(address);
        ASSERT_EQ(uvo::remoting::wire::SendAll(fd, c.bytes.data(), c.bytes.size()), uvo::sOk) << c.what;
        // The service can't tell a cut-off frame from a slow one while the stream is open. Closing
        // only the sending half ends its wait and still lets the test read until the service
        // closes.
        if (!c.errorExpected)
            ::shutdown(fd, SHUT_WR);
        const std::string answer = ReadUntilClosed(fd);
        if (c.errorExpected) {
            EXPECT_NE(answer.find("\"k\":\"error\""), std::string::npos) << c.what << ": " << answer;
        }
        ::close(fd);
        result_t result = 0;
        EXPECT_EQ(ReadRole(good.get(), &result), 1u) << c.what;
        EXPECT_EQ(result, uvo::sOk) << c.what;
    }
    // Only the good connection may remain: the service must let go of all the broken ones, not
    // just stop answering them. Polled, since that may finish after the client has seen the close.
    EXPECT_TRUE(WaitUntil([&] { return service->ConnectionCount() == 1; }));
}

TEST_F(ConcurrentSocketRemoting, CallWithArgumentsOfTheWrongShapeFailsAlone)
{
    const int fd = RawConnect(address);
    // The argument `task` is a number where CanBeStarted takes a string. The frame and the JSON
    // are valid, so only this call may fail, unlike the broken clients above, which lose their
    // connection.
    const std::string call = Frame(
        R"({"k":"call","id":7,"if":1692994126,"op":"CanBeStarted","a":{"task":42}})"
        );
    ASSERT_EQ(uvo::remoting::wire::SendAll(fd, call.data(), call.size()), uvo::sOk);
    uvo::remoting::wire::FrameReader reader(1 << 20);
    std::string_view payload;
    ASSERT_EQ(reader.Next(fd, payload), uvo::remoting::wire::FrameReader::Status::Frame);
    // The result travels as a signed decimal: -2147483578 is 0x80000046 as 32 bits. A failed
    // call's reply has no "o" member, whereas the successful one below carries its outputs there.
    EXPECT_EQ(std::string(payload), R"({"id":7,"k":"reply","r":-2147483578})");
    // The connection still answers.
    const std::string role = Frame(R"({"k":"call","id":8,"if":2854642783,"op":"GetCurrentUserRole","a":{}})");
    ASSERT_EQ(uvo::remoting::wire::SendAll(fd, role.data(), role.size()), uvo::sOk);
    ASSERT_EQ(reader.Next(fd, payload), uvo::remoting::wire::FrameReader::Status::Frame);
    EXPECT_EQ(std::string(payload), R"({"id":8,"k":"reply","o":{"role":1},"r":0})");
    ::close(fd);
}

// What the dispatcher answers to calls it has no stub for; the connection goes on.
TEST_F(ConcurrentSocketRemoting, CallsWithoutAStubAreRefusedAlone)
{
    struct Case {
        const char* what;
        std::string call;
        result_t expected;
    };
    // All the calls can use id 1 because each reply is read before the next call is sent. An
    // operation that exists elsewhere is still unknown under the wrong interface; eNoInterface is
    // kept for an interface id that is not carried at all.
    const std::vector<Case> cases = {
        {"unknown operation", R"({"k":"call","id":1,"if":2854642783,"op":"GetNothing","a":{}})",
         uvo::errors::eMethodNotFound},
        {"operation of another interface", R"({"k":"call","id":1,"if":2854642783,"op":"GetPolicy","a":{}})",
         uvo::errors::eMethodNotFound},
        {"interface not carried", R"({"k":"call","id":1,"if":305419896,"op":"GetTaskList","a":{}})",
         uvo::errors::eNoInterface},
    };
    const int fd = RawConnect(address);
    uvo::remoting::wire::FrameReader reader(1 << 20);
    std::string_view payload;
    for (const auto& c : cases) {
        const std::string frame = Frame(c.call);
        ASSERT_EQ(uvo::remoting::wire::SendAll(fd, frame.data(), frame.size()), uvo::sOk) << c.what;
        ASSERT_EQ(reader.Next(fd, payload), uvo::remoting::wire::FrameReader::Status::Frame) << c.what;
        EXPECT_EQ(std::string(payload), R"({"id":1,"k":"reply","r":)" + std::to_string(c.expected) + "}") << c.what;
    }
    // Sent on the same descriptor after the three refusals, with a new id, so the reply shows that
    // the connection survived them and that this answer belongs to this call.
    const std::string role = Frame(R"({"k":"call","id":2,"if":2854642783,"op":"GetCurrentUserRole","a":{}})");
    ASSERT_EQ(uvo::remoting::wire::SendAll(fd, role.data(), role.size()), uvo::sOk);
    ASSERT_EQ(reader.Next(fd, payload), uvo::remoting::wire::FrameReader::Status::Frame);
    EXPECT_EQ(std::string(payload), R"({"id":2,"k":"reply","o":{"role":1},"r":0})");
    ::close(fd);
}

} // namespace
