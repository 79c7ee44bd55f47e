// Events per second from the service side to a model's handler on the delivery thread,
// with an event of about 1 KB.

#include <gui/common/events_processor.h>

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/allocator.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <uvo/remoting/anyptr.h>
#include <uvo/remoting/connection_settings.h>
#include <uvo/remoting/remote_connection.h>

#include "in_process_connection.h"
#include "remoting.h"
#include "service_core.h"
#include "socket_service.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Tracing off, as in a process run at the default trace level.
class SilentTracer final : public uvo::ITracer {
public:
    // The counts are fixed because the tracer is a plain member of RootLocator: nothing here
    // deletes it, and Release never reports a last reference.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // Refuses every message before any text is formatted, so a caller gets no buffer to pass on to
    // TraceMsg.
    result_t PrepareMsg(std::uint32_t, char**, std::uint64_t) override { return uvo::errors::eTraceLevelProhibited; }
    result_t TraceMsg(char*, std::uint64_t) override { return uvo::errors::eNotSupported; }
};

// Gives the code under test the C heap through the allocator interface. Like the tracer, it
// ignores reference counts and lives as long as the locator that holds it.
class HeapAllocator final : public uvo::IAllocator {
public:
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // malloc(0) may return null, which a caller could take for a failed allocation, so a request
    // for zero bytes becomes one byte.
    void* Allocate(std::uint64_t size) override { return std::malloc(size ? size : 1); }
    // Growing a block is not offered: the answer is null and the old block stays allocated.
    void* Reallocate(void*, std::uint64_t) override { return nullptr; }
    void Free(void* block) override { std::free(block); }
};

// The locator handed to CreateInstance. It gives out pointers to its own members without counting
// them, so it has to outlive the processor created from it.
class RootLocator final : public uvo::IServiceLocator {
public:
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::IAllocator::iid) {
            *object = static_cast<uvo::IAllocator*>(&allocator);
            return uvo::sOk;
        }
        if (iid == uvo::ITracer::iid) {
            *object = static_cast<uvo::ITracer*>(&tracer);
            return uvo::sOk;
        }
        // For an unknown interface the caller's pointer is left as it was.
        return uvo::errors::eNoInterface;
    }

    HeapAllocator allocator;
    SilentTracer tracer;
};

// The service end of an in-process subscription: it calls the receiver directly.
class DirectSubscriber final : public qmx::IEventSubscriber {
public:
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // Keeps the bare pointer, without adding a reference. The filter is ignored and the details
    // are not filled in, and a second subscription replaces the first.
    result_t Subscribe(qmx::IRemoteEventsReceiver* r, const qmx::EventFilter&,
                       uvo::optional_t<qmx::SubscriptionDetails>*) override
    {
        receiver = r;
        return uvo::sOk;
    }
    // Clears the pointer whichever receiver is passed, as there is room for just one.
    result_t Unsubscribe(qmx::IRemoteEventsReceiver*) override
    {
        receiver = nullptr;
        return uvo::sOk;
    }

    // Sender threads load this without a lock.
    std::atomic<qmx::IRemoteEventsReceiver*> receiver{nullptr};
};

// Plays the service's locator for the in-process case; the event subscriber is the one interface
// it knows.
class RemoteLocator final : public uvo::IServiceLocator {
public:
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid != qmx::IEventSubscriber::iid)
            return uvo::errors::eNoInterface;
        *object = static_cast<qmx::IEventSubscriber*>(&subscriber);
        return uvo::sOk;
    }

    DirectSubscriber subscriber;
};

// The type has to stay in step with the filters below, which ask for type 5.
qmx::Event MakeKilobyteEvent(std::uint64_t id)
{
    qmx::Event event;
    event.id = id;
    event.type = 5;
    // 500 UTF-16 units of text, the rest small fields: about 1 KB of payload.
    event.additionalFields.push_back(
        qmx::AdditionalField(7, uvo::types::variant_t(uvo::types::string16_t(std::u16string(500, u'x').c_str()))));
    event.additionalFields.push_back(qmx::AdditionalField(8, uvo::types::variant_t(std::uint64_t{42})));
    return event;
}

// Sender threads call the processor's receiver directly, and an iteration ends when the handler
// has counted the whole batch. The time therefore covers starting the threads, handing over the
// events and running the handler.
void BM_InProcessDeliveryToHandler(benchmark::State& state)
{
    const int senders = static_cast<int>(state.range(0));
    constexpr std::size_t kBatch = 20000;

    RootLocator root;
    RemoteLocator remote;
    qmx::gui::EventsProcessor* processor = nullptr;
    if (uvo::CreateInstance(&root, &processor) != uvo::sOk) {
        state.SkipWithError("cannot create the processor");
        return;
    }
    // The handler captures both counters by reference, so they have to live until Unsubscribe has
    // been called.
    std::atomic<std::size_t> handled{0};
    std::atomic<std::uint64_t> bytes{0};
    processor->Subscribe(&remote, uvo::types::string16_t(u"BenchModel"), qmx::MakeEventFilter({5}),
                         [&](const qmx::Event& event) {
                             // Adds the number of fields, 2 for each of these events, so the
                             // handler reads something from the event it is given.
                             bytes += event.additionalFields.size();
                             handled.fetch_add(1, std::memory_order_release);
                             return 0;
                         });
    const qmx::Event event = MakeKilobyteEvent(1);

    // Grows with each iteration because handled is never reset: the third iteration waits for
    // 60000.
    std::size_t expected = 0;
    for (auto _ : state) {
        expected += kBatch;
        std::vector<std::thread> threads;
        for (int s = 0; s < senders; ++s)
            threads.emplace_back([&] {
                qmx::IRemoteEventsReceiver* receiver = remote.subscriber.receiver;
                // The sender count must divide the batch exactly. 4 senders push 5000 each, but 3
                // would push 6666 each, 19998 in all, and the wait below would never end.
                for (std::size_t i = 0; i < kBatch / senders; ++i)
                    receiver->OnMessageReceive(event);
            });
        for (auto& t : threads)
            t.join();
        // Joining the senders only proves that the events were handed over; the handler may still
        // be working through them.
        while (handled.load(std::memory_order_acquire) < expected)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(expected));
    // Done while the locator, the subscriber and the captured counters still exist.
    processor->Unsubscribe();
    processor->Release();
}
// Wall-clock time is used because the work happens on other threads, which the benchmark thread's
// CPU time would miss.
BENCHMARK(BM_InProcessDeliveryToHandler)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- through the stand-in service --------------------------------------------------------

// Counts what the remoting hands it, with nothing of the program in between.
class RawReceiver final : public qmx::IRemoteEventsReceiver {
public:
    // Fixed counts again: the receiver sits on the benchmark's stack, so a reference does not keep
    // it alive.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t OnMessageReceive(const qmx::Event&) override
    {
        count.fetch_add(1, std::memory_order_release);
        return uvo::sOk;
    }
    result_t GetReceiverName(uvo::types::string16_t& name) const override
    {
        name = uvo::types::string16_t(u"Raw");
        return uvo::sOk;
    }

    std::atomic<std::size_t> count{0};
};

// Starts a service core and connects to it, in process or over a UNIX socket. The constructor
// returns early when a step fails, which leaves remoteSl empty; callers test that before using the
// object, and the destructor copes with a half-built one.
struct StandIn {
    explicit StandIn(bool socket)
    {
        core = product_service::ServiceCore::Create();
        uvo::IRemoteConnectionFactory* factory = nullptr;
        uvo::remoting::ConnectionSettings settings;
        if (socket) {
            // mkdtemp writes the final name over the X characters, so this has to be a writable
            // array.
            char pattern[] = "/tmp/zolm-bench-events-XXXXXX";
            if (!::mkdtemp(pattern))
                return;
            // Set only once the directory exists, so the destructor does not try to remove one
            // that was never made.
            dir = pattern;
            server = std::make_unique<product_service::SocketService>(core, dir + "/service.sock");
            if (server->Start() < 0)
                return;
            settings.address = uvo::string8_t((dir + "/service.sock").c_str());
            if (uvo::remoting::CreateSocketConnectionFactory(nullptr, &factory) < 0)
                return;
        } else if (product_service::CreateInProcessConnectionFactory(core, &factory) < 0) {
            return;
        }
        // Takes over the reference the create call returned, so the factory is let go when the
        // constructor ends.
        uvo::objptr_t<uvo::IRemoteConnectionFactory> owned;
        owned.Attach(factory);
        if (owned->CreateRemoteRpc(uvo::utils::MakeAnyptr(settings), connection.Ref()) < 0)
            return;
        connection->GetServiceLocator(remoteSl.Ref());
    }
    ~StandIn()
    {
        // The client side goes first, then the socket server, then the core. The directory comes
        // last because rmdir only removes an empty one.
        remoteSl.reset();
        if (connection)
            connection->Close();
        connection.reset();
        if (server)
            server->Stop();
        server.reset();
        core->Stop();
        if (!dir.empty())
            ::rmdir(dir.c_str());
    }
    // Polls for at most 2000 times 5 ms, about 10 seconds, and wants exactly n subscribers, so a
    // larger number fails too.
    bool WaitForSubscribers(std::size_t n)
    {
        for (int i = 0; i < 2000 && core->SubscriberCount() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return core->SubscriberCount() == n;
    }

    std::shared_ptr<product_service::ServiceCore> core;
    std::string dir;
    std::unique_ptr<product_service::SocketService> server;
    uvo::objptr_t<uvo::IRemoteConnection> connection;
    uvo::objptr_t<uvo::IServiceLocator> remoteSl;
};

// Pushes batches at the service and waits until `delivered` has caught up.
template <class Counter>
void PumpEvents(benchmark::State& state, StandIn& service, const Counter& delivered)
{
    constexpr std::size_t kBatch = 5000;
    const qmx::Event event = MakeKilobyteEvent(0);
    std::size_t expected = 0;
    for (auto _ : state) {
        expected += kBatch;
        for (std::size_t i = 0; i < kBatch; ++i) {
            // A fresh copy for each push, since it is moved into the call and the sample must stay
            // whole for the next round.
            qmx::Event copy = event;
            copy.id = 0;
            service.core->PushEvent(std::move(copy));
        }
        // There is no time limit here, so every pushed event has to reach the counter.
        while (delivered() < expected)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(expected));
}

void BM_StandInToModelHandler(benchmark::State& state)
{
    // Argument 0 connects in process, 1 goes through the socket.
    StandIn service(state.range(0) != 0);
    // The locator is the last thing the constructor obtains, so this one test covers the failures
    // before it.
    if (!service.remoteSl) {
        state.SkipWithError("the stand-in service cannot be reached");
        return;
    }
    RootLocator root;
    qmx::gui::EventsProcessor* processor = nullptr;
    if (uvo::CreateInstance(&root, &processor) != uvo::sOk) {
        state.SkipWithError("cannot create the processor");
        return;
    }
    std::atomic<std::size_t> handled{0};
    processor->Subscribe(service.remoteSl.get(), uvo::types::string16_t(u"BenchModel"), qmx::MakeEventFilter({5}),
                         [&](const qmx::Event&) {
                             handled.fetch_add(1, std::memory_order_release);
                             return 0;
                         });
    // Events pushed before the service knows the subscriber would not be counted, and the pump
    // would wait for them forever.
    if (!service.WaitForSubscribers(1)) {
        // Does not return here, so the processor is still unsubscribed and released below.
        state.SkipWithError("the subscription did not arrive");
    } else {
        PumpEvents(state, service, [&] { return handled.load(std::memory_order_acquire); });
    }
    processor->Unsubscribe();
    processor->Release();
}
BENCHMARK(BM_StandInToModelHandler)->ArgName("socket")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The remoting's own rate: the same events to a receiver that only counts them.
void BM_StandInToRawReceiver(benchmark::State& state)
{
    StandIn service(state.range(0) != 0);
    if (!service.remoteSl) {
        state.SkipWithError("the stand-in service cannot be reached");
        return;
    }
    qmx::IEventSubscriber* subscriber = nullptr;
    // Yields a reference of our own, given back by the Release at the end.
    if (uvo::GetInterface(service.remoteSl.get(), &subscriber) < 0) {
        state.SkipWithError("no event subscriber");
        return;
    }
    RawReceiver receiver;
    subscriber->Subscribe(&receiver, qmx::MakeEventFilter({5}));
    if (!service.WaitForSubscribers(1)) {
        state.SkipWithError("the subscription did not arrive");
    } else {
        PumpEvents(state, service, [&] { return receiver.count.load(std::memory_order_acquire); });
    }
    // Must come before the receiver leaves the stack, and while the connection is still open.
    subscriber->Unsubscribe(&receiver);
    subscriber->Release();
}
BENCHMARK(BM_StandInToRawReceiver)->ArgName("socket")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
