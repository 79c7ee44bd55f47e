// The remoting against the raw socket it runs on: events from the product service to a
// receiver, and round trips of a small call, each beside the same message sizes sent
// over a plain UNIX socket pair.

#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "protocol.h"
#include "remoting.h"
#include "service_core.h"
#include "socket_service.h"
#include "wire/socket_io.h"

#include <types/services/event_subscriber.h>
#include <types/services/product_info_provider.h>

#include <uvo/remoting/connection_settings.h>
#include <uvo/rtl/object_base.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using uvo::objptr_t;
namespace p = uvo::remoting::protocol;

// Shared by the remoting and the raw socket benchmarks, so their times per iteration can be
// compared directly.
constexpr int kBatch = 2000;

// A small event with two texts and three integers. The id is not set here; the benchmarks that
// build a message use 1000, since the number of digits counts towards the length of the text.
qmx::Event SampleEvent()
{
    qmx::Event event;
    event.type = 1;
    event.date = 1718000000;
    event.additionalFields.push_back(qmx::AdditionalField(5, uvo::types::variant_t(uvo::types::string16_t(u"Scan_My_Computer"))));
    event.additionalFields.push_back(qmx::AdditionalField(8, uvo::types::variant_t(std::uint64_t(2))));
    event.additionalFields.push_back(qmx::AdditionalField(9, uvo::types::variant_t(std::uint32_t(2))));
    event.additionalFields.push_back(qmx::AdditionalField(10, uvo::types::variant_t(std::uint32_t(1))));
    event.additionalFields.push_back(qmx::AdditionalField(12, uvo::types::variant_t(uvo::types::string16_t(u"ODS"))));
    return event;
}

// The size of an event message as the remoting sends it.
std::size_t EventMessageSize()
{
    // Builds the same message as BM_EventMessageEncode and measures its text, without the framing
    // that AppendFrame adds for the socket.
    Json::Value message(Json::objectValue);
    message[p::kKind] = p::kEvent;
    message[p::kSubscription] = Json::UInt64(1);
    qmx::Event event = SampleEvent();
    event.id = 1000;
    message[p::kEventBody] = uvo::remoting::codec::EncodeEvent(event);
    return uvo::remoting::codec::WriteJson(message).size();
}

// Counts deliveries on whatever thread the remoting uses and wakes the benchmark thread once the
// running total reaches the target.
class CountingReceiver final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, qmx::IRemoteEventsReceiver> {
public:
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t OnMessageReceive(const qmx::Event&) override
    {
        // fetch_add returns the old value, hence the + 1: with a target of 2000, the call that
        // finds 1999 is the one that notifies.
        if (m_count.fetch_add(1) + 1 >= m_target.load()) {
            // Without the lock, the notification could fall between the waiter's check of the
            // count and its going to sleep, and be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done.notify_all();
        }
        return 0;
    }
    result_t GetReceiverName(uvo::types::string16_t& name) const override
    {
        name = uvo::types::string16_t(u"bench");
        return 0;
    }
    // The target is a total over all iterations, because the count is never set back to zero.
    void Expect(long total) { m_target = total; }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before sleeping, so Wait returns at once if the events have
        // already arrived.
        m_done.wait(lock, [&] { return m_count.load() >= m_target.load(); });
    }

private:
    std::atomic<long> m_count{0};
    std::atomic<long> m_target{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

// A product service and a client connection to it in the same process, talking through a UNIX
// socket in a temporary directory of their own.
struct Service {
    Service()
    {
        // Writable, because mkdtemp puts the real name in place of the X characters.
        char pattern[] = "/tmp/zolm-bench-XXXXXX";
        directory = ::mkdtemp(pattern);
        address = directory + "/service.sock";
        core = product_service::ServiceCore::Create();
        service = std::make_unique<product_service::SocketService>(core, address);
        service->Start();
        uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref());
        uvo::remoting::ConnectionSettings settings;
        settings.address = uvo::types::string8_t(std::string_view(address));
        factory->CreateRemoteRpc(uvo::utils::MakeAnyptr(settings), connection.Ref());
        connection->GetServiceLocator(locator.Ref());
    }
    ~Service()
    {
        // The client closes before the service side is taken down. The socket service is destroyed
        // before rmdir, which needs an empty directory.
        connection->Close();
        core->Stop();
        service.reset();
        ::rmdir(directory.c_str());
    }

    std::string directory;
    std::string address;
    std::shared_ptr<product_service::ServiceCore> core;
    std::unique_ptr<product_service::SocketService> service;
    objptr_t<uvo::IRemoteConnectionFactory> factory;
    objptr_t<uvo::IRemoteConnection> connection;
    objptr_t<uvo::IServiceLocator> locator;
};

// Each iteration pushes one batch into the core and waits until the receiver has counted it, so
// the time runs from the push to delivery on the client side.
void BM_EventsThroughRemoting(benchmark::State& state)
{
    Service service;
    auto subscriber = uvo::GetInterface<qmx::IEventSubscriber>(service.locator.get()).object;
    objptr_t<CountingReceiver> receiver(new CountingReceiver);
    qmx::EventFilter all;
    // Leaves no event type named in the filter; the benchmark relies on every pushed event getting
    // through, or Wait would not return.
    all.defaultEventTypes.clear();
    subscriber->Subscribe(receiver.get(), all);
    const qmx::Event event = SampleEvent();
    long total = 0;
    for (auto _ : state) {
        total += kBatch;
        receiver->Expect(total);
        for (int i = 0; i < kBatch; ++i)
            service.core->PushEvent(event);
        receiver->Wait();
    }
    // Ends the subscription while both the receiver and the connection still exist.
    subscriber->Unsubscribe(receiver.get());
    state.SetItemsProcessed(total);
    // Worked out after the loop, so it adds nothing to the measured time.
    state.counters["message_bytes"] = static_cast<double>(EventMessageSize());
}

// Frames of `size` bytes one way, each written on its own, read by a buffered reader.
void BM_RawSocketPairMessages(benchmark::State& state)
{
    const std::size_t size = EventMessageSize();
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    std::string frame;
    // The frame is built once and sent again and again, so the loop times the socket and the
    // reader but not the framing.
    uvo::remoting::wire::AppendFrame(frame, std::string(size, 'x'));
    std::atomic<long> received{0};
    std::thread reader([&] {
        uvo::remoting::wire::FrameReader frames(1 << 24);
        std::string_view payload;
        // The thread runs until Next reports something other than a frame, which happens once the
        // socket is shut down.
        while (frames.Next(fds[1], payload) == uvo::remoting::wire::FrameReader::Status::Frame)
            received.fetch_add(1, std::memory_order_release);
    });
    long total = 0;
    for (auto _ : state) {
        total += kBatch;
        for (int i = 0; i < kBatch; ++i)
            uvo::remoting::wire::SendAll(fds[0], frame.data(), frame.size());
        // The sends can finish while data is still in the socket, so the iteration waits for the
        // reader's count.
        while (received.load(std::memory_order_acquire) < total)
            std::this_thread::yield();
    }
    ::shutdown(fds[0], SHUT_RDWR);
    // The shutdown above ends the reader's loop. Joining before the descriptors are closed keeps
    // fds[1] valid while the thread still uses it.
    reader.join();
    ::close(fds[0]);
    ::close(fds[1]);
    state.SetItemsProcessed(total);
    state.counters["message_bytes"] = static_cast<double>(size);
}

// Makes one call at a time and waits for its result, so the time per iteration is that of a full
// round trip.
void BM_RoleCallThroughRemoting(benchmark::State& state)
{
    Service service;
    auto provider = uvo::GetInterface<qmx::IProductInfoProvider>(service.locator.get()).object;
    for (auto _ : state) {
        std::uint32_t role = 0;
        benchmark::DoNotOptimize(provider->GetCurrentUserRole(role));
    }
    state.SetItemsProcessed(state.iterations());
}

// A request and its answer of the sizes the role call takes, between two threads.
void BM_RawSocketPairRoundTrip(benchmark::State& state)
{
    // Neither side parses these texts; only their lengths matter.
    const std::string request = R"({"a":{},"id":1000,"if":2854642783,"k":"call","op":"GetCurrentUserRole"})";
    const std::string answer = R"({"id":1000,"k":"reply","o":{"role":1},"r":0})";
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    std::string requestFrame, answerFrame;
    uvo::remoting::wire::AppendFrame(requestFrame, request);
    uvo::remoting::wire::AppendFrame(answerFrame, answer);
    // Answers each incoming frame with the same prepared reply, until the shutdown ends its loop.
    std::thread server([&] {
        uvo::remoting::wire::FrameReader frames(1 << 20);
        std::string_view payload;
        while (frames.Next(fds[1], payload) == uvo::remoting::wire::FrameReader::Status::Frame)
            uvo::remoting::wire::SendAll(fds[1], answerFrame.data(), answerFrame.size());
    });
    // One reader serves the whole loop, because a buffered reader may hold bytes it has read
    // beyond the current frame.
    uvo::remoting::wire::FrameReader frames(1 << 20);
    std::string_view payload;
    for (auto _ : state) {
        uvo::remoting::wire::SendAll(fds[0], requestFrame.data(), requestFrame.size());
        // Waiting for the answer before the next send keeps one request under way at a time, as in
        // the role call.
        frames.Next(fds[0], payload);
    }
    ::shutdown(fds[0], SHUT_RDWR);
    // The server thread has to be finished with fds[1] before it is closed.
    server.join();
    ::close(fds[0]);
    ::close(fds[1]);
    state.SetItemsProcessed(state.iterations());
}

// The codec's share: one event message made and one read back.
void BM_EventMessageEncode(benchmark::State& state)
{
    qmx::Event event = SampleEvent();
    event.id = 1000;
    for (auto _ : state) {
        // Made anew each time, so the figure includes building the JSON tree as well as writing it
        // out.
        Json::Value message(Json::objectValue);
        message[p::kKind] = p::kEvent;
        message[p::kSubscription] = Json::UInt64(1);
        message[p::kEventBody] = uvo::remoting::codec::EncodeEvent(event);
        benchmark::DoNotOptimize(uvo::remoting::codec::WriteJson(message));
    }
    state.SetItemsProcessed(state.iterations());
}

// What the service sends: the same message written as text directly.
void BM_EventMessageWrite(benchmark::State& state)
{
    qmx::Event event = SampleEvent();
    event.id = 1000;
    // Kept outside the loop so that its storage can be used again after clear, which leaves mostly
    // the cost of writing.
    std::string text;
    for (auto _ : state) {
        text.clear();
        // The keys e, k and s stand in sorted order, the order in which JsonCpp writes an object's
        // members.
        text += "{\"e\":";
        uvo::remoting::codec::AppendEvent(text, event);
        text += ",\"k\":\"event\",\"s\":1}";
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// JsonCpp's share of reading one back.
void BM_EventMessageParse(benchmark::State& state)
{
    qmx::Event event = SampleEvent();
    event.id = 1000;
    Json::Value message(Json::objectValue);
    message[p::kKind] = p::kEvent;
    message[p::kSubscription] = Json::UInt64(1);
    message[p::kEventBody] = uvo::remoting::codec::EncodeEvent(event);
    // Prepared before the loop, so only the parsing is timed; the parser and the result value are
    // reused as well.
    const std::string text = uvo::remoting::codec::WriteJson(message);
    uvo::remoting::codec::JsonParser parser;
    Json::Value parsed;
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.Parse(text, parsed, error));
    state.SetItemsProcessed(state.iterations());
}

// Parses and decodes in each iteration. The difference from BM_EventMessageParse is roughly the
// share of DecodeEvent.
void BM_EventMessageDecode(benchmark::State& state)
{
    qmx::Event event = SampleEvent();
    event.id = 1000;
    Json::Value message(Json::objectValue);
    message[p::kKind] = p::kEvent;
    message[p::kSubscription] = Json::UInt64(1);
    message[p::kEventBody] = uvo::remoting::codec::EncodeEvent(event);
    const std::string text = uvo::remoting::codec::WriteJson(message);
    uvo::remoting::codec::JsonParser parser;
    Json::Value parsed;
    std::string error;
    for (auto _ : state) {
        parser.Parse(text, parsed, error);
        benchmark::DoNotOptimize(uvo::remoting::codec::DecodeEvent(parsed[p::kEventBody]));
    }
    state.SetItemsProcessed(state.iterations());
}

// These four run on the benchmark thread alone, so the default CPU time suits them. The ones with
// UseRealTime also depend on other threads.
BENCHMARK(BM_EventMessageEncode);
BENCHMARK(BM_EventMessageWrite);
BENCHMARK(BM_EventMessageParse);
BENCHMARK(BM_EventMessageDecode);
BENCHMARK(BM_EventsThroughRemoting)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSocketPairMessages)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoleCallThroughRemoting)->UseRealTime();
BENCHMARK(BM_RawSocketPairRoundTrip)->UseRealTime();

} // namespace
