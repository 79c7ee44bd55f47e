#pragma once
// The client end of one connection: a socket, a reader thread that cuts it into frames,
// parsing threads that turn batches of frames into replies and events, and a dispatcher
// thread that hands the events, in arrival order, to their receivers. Receivers run on the
// dispatcher, so they may call the service themselves.
//
// Parsing JSON costs far more than reading the socket, so a flood of events is parsed on
// several threads; their batches take effect strictly in arrival order, and nothing after
// a message that does not parse takes effect at all. A few frames while nothing else is
// in flight (the answer to a call) are parsed by the reader itself, which spares a hand-over.
//
// A receiver is never called after its Unsubscribe returned: Unsubscribe removes it and
// then waits for a delivery to it that is under way (unless it is called from inside
// that delivery).

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/trace.h>

#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace uvo {
namespace remoting {

class ClientChannel : public std::enable_shared_from_this<ClientChannel> {
public:
    struct Options {
        std::string address;
        std::uint32_t callTimeoutMs = 0;
        std::uint32_t maxMessageSize = 0;
        objptr_t<ITracer> tracer;
    };

    static result_t Open(const Options& options, std::shared_ptr<ClientChannel>& channel);
    ~ClientChannel();

    ClientChannel(const ClientChannel&) = delete;
    ClientChannel& operator=(const ClientChannel&) = delete;

    // The service's result, or a negative code of the transport: broken connection,
    // timeout, a reply that does not parse.
    result_t Call(iid_t iid, const char* operation, Json::Value arguments, Json::Value& outputs);

    result_t Subscribe(iid_t iid, qmx::IRemoteEventsReceiver* receiver, Json::Value arguments, Json::Value& outputs);
    result_t Unsubscribe(iid_t iid, qmx::IRemoteEventsReceiver* receiver);

    bool IsBroken() const noexcept;
    // Ends the connection: calls in flight fail, queued events are dropped, threads end.
    // Idempotent; may be called from a receiver.
    void Shutdown() noexcept;

private:
    struct PendingCall {
        std::condition_variable done;
        bool finished = false;
        result_t result = 0;
        Json::Value outputs;
    };
    // Decoded by the parsing thread, which thus frees the parse's many small blocks itself.
    struct QueuedEvent {
        std::uint64_t subscription;
        qmx::Event event;
    };

    // Frames as read, their payloads back to back.
    struct FrameBatch {
        std::uint64_t sequence = 0;
        std::string bytes;
        std::vector<std::size_t> ends;
    };
    struct ParsedReply {
        std::uint64_t id;
        result_t result;
        bool hasOutputs;
        Json::Value outputs;
    };
    // What a batch gave, up to its first bad message, if any.
    struct ParsedBatch {
        std::vector<QueuedEvent> events;
        std::vector<ParsedReply> replies;
        const char* failure = nullptr;   // the connection ends after what came before
        std::string trace;
    };
    struct Parser;

    explicit ClientChannel(const Options& options, int fd);

    result_t Send(const Json::Value& message);
    void ReaderLoop() noexcept;
    void ParserLoop() noexcept;
    void DispatcherLoop() noexcept;
    void HandOver(FrameBatch& batch, Parser& parser);
    static void ParseBatch(const FrameBatch& batch, Parser& parser, ParsedBatch& parsed) noexcept;
    static void ParseMessage(Json::Value& message, ParsedBatch& parsed);
    // Applies batches in sequence order, whichever thread finished them.
    void Commit(std::uint64_t sequence, ParsedBatch&& parsed);
    void Apply(ParsedBatch& parsed);
    // The first failure ends the connection; what came before it still takes effect.
    void Fail(const char* why) noexcept;
    void MarkBroken(const char* why) noexcept;
    void FailPendingCalls() noexcept;
    void Trace(const std::string& text) noexcept;

    const Options m_options;
    const int m_fd;

    std::mutex m_writeMutex;

    mutable std::mutex m_callsMutex;
    std::map<std::uint64_t, std::shared_ptr<PendingCall>> m_calls;
    std::uint64_t m_nextCallId = 1;
    bool m_broken = false;

    std::mutex m_eventsMutex;
    std::condition_variable m_eventsReady;
    std::condition_variable m_deliveryDone;
    std::deque<QueuedEvent> m_events;
    std::map<std::uint64_t, objptr_t<qmx::IRemoteEventsReceiver>> m_subscriptions;
    std::uint64_t m_nextSubscription = 1;
    std::uint64_t m_delivering = 0;
    std::thread::id m_dispatcherId;
    bool m_readerDone = false;
    bool m_stopping = false;

    // The parsing stage.
    std::mutex m_pipeMutex;
    std::condition_variable m_batchesWaiting;
    std::condition_variable m_batchesCommitted;
    std::deque<FrameBatch> m_unparsed;
    std::map<std::uint64_t, ParsedBatch> m_parsed;
    std::uint64_t m_nextBatch = 0;
    std::uint64_t m_nextCommit = 0;
    bool m_committing = false;
    bool m_pipeStopping = false;
    bool m_lostBatch = false;
    unsigned m_idleParsers = 0;
    const char* m_failure = nullptr;
    std::atomic<bool> m_failed{false};
    std::vector<std::thread> m_parsers;   // started by the reader, as the load asks

    std::mutex m_shutdownMutex;
    bool m_shutDown = false;
    std::thread m_reader;
    std::thread m_dispatcher;
};

// Holds a channel open: the last holder's release shuts it down.
class ChannelLease {
public:
    explicit ChannelLease(std::shared_ptr<ClientChannel> channel) : m_channel(std::move(channel)) {}
    ~ChannelLease() { m_channel->Shutdown(); }
    ChannelLease(const ChannelLease&) = delete;
    ChannelLease& operator=(const ChannelLease&) = delete;

    ClientChannel& channel() const noexcept { return *m_channel; }

private:
    std::shared_ptr<ClientChannel> m_channel;
};

using ChannelHandle = std::shared_ptr<ChannelLease>;

} // namespace remoting
} // namespace uvo
