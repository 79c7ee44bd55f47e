/*
 * Runs one socket connection that carries calls out and brings replies and events back as JSON
 * frames. Call registers a pending entry, sends a frame and sleeps; ReaderLoop gathers incoming
 * frames into numbered batches, HandOver gives them to parsers or parses them on the spot, and
 * Commit restores their order before Apply wakes callers or queues events for DispatcherLoop. The
 * calls, events, pipe and shutdown mutexes are never held together; the one nesting is
 * m_writeMutex outside m_callsMutex, in Send. Open must have put the channel in a shared_ptr
 * first, since its threads hold references to it.
 */
#include "client/client_channel.h"

#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "protocol.h"
#include "wire/socket_io.h"

#include <uvo/posix/result.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace uvo {
namespace remoting {

namespace p = protocol;

result_t ClientChannel::Open(const Options& options, std::shared_ptr<ClientChannel>& channel)
{
    int fd = -1;
    result_t result = wire::ConnectUnixSocket(options.address, fd);
    if (UVO_FAILED(result))
        return result;
    result = wire::SetSendTimeout(fd, options.callTimeoutMs);
    if (UVO_FAILED(result)) {
        ::close(fd);
        return result;
    }
    std::shared_ptr<ClientChannel> created;
    try {
        created.reset(new ClientChannel(options, fd));
    } catch (...) {
        ::close(fd);
        return errors::eOutOfMemory;
    }
    try {
        // Each thread owns a reference, so dropping the outside ones does not end the channel:
        // Shutdown has to make the loops return. If the second thread cannot start, Shutdown joins
        // the first and skips the unjoinable one.
        created->m_reader = std::thread([self = created] { self->ReaderLoop(); });
        created->m_dispatcher = std::thread([self = created] { self->DispatcherLoop(); });
    } catch (const std::system_error& e) {
        created->Shutdown();
        return posix::ResultCodeFromSystemError(static_cast<unsigned>(e.code().value()));
    }
    channel = std::move(created);
    return sOk;
}

ClientChannel::ClientChannel(const Options& options, int fd) : m_options(options), m_fd(fd) {}

ClientChannel::~ClientChannel()
{
    // Shutdown joined or detached both threads before the last reference went.
    ::close(m_fd);
}

bool ClientChannel::IsBroken() const noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_callsMutex);
        if (m_broken)
            return true;
    }
    // The socket knows at once that the service went; the reader may not have had its turn
    // yet on a loaded machine, and the connection check would pass once more.
    pollfd entry{m_fd, POLLRDHUP, 0};
    // The zero timeout makes this a glance at the socket that does not block. POLLRDHUP reports a
    // peer that closed its sending side even while unread data is still buffered.
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void ClientChannel::Shutdown() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_shutdownMutex);
        // The mutex is let go before any join, so a receiver that calls Shutdown while another
        // thread is joining the dispatcher returns at once instead of deadlocking with it.
        if (m_shutDown)
            return;
        m_shutDown = true;
    }
    {
        // Each stop flag is set under the mutex its waiters use. Otherwise a thread that had just
        // tested the flag could miss the notification and sleep on.
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        m_stopping = true;
    }
    m_eventsReady.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_pipeMutex);
        m_pipeStopping = true;
    }
    m_batchesWaiting.notify_all();
    m_batchesCommitted.notify_all();
    ::shutdown(m_fd, SHUT_RDWR);
    // A null reason keeps a deliberate close out of the trace, while pending calls still fail and
    // later ones are refused.
    MarkBroken(nullptr);
    const auto finish = [](std::thread& t) {
        if (!t.joinable())
            return;
        // A receiver that closes the connection runs on the dispatcher, which cannot
        // wait for itself; it holds the channel alive until it returns.
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else
            t.join();
    };
    // The reader goes first because it may still be adding to m_parsers; walking that vector
    // before the reader has ended would race with it.
    finish(m_reader);
    // Only the reader starts parsers: the list is final now.
    for (std::thread& parser : m_parsers)
        finish(parser);
    finish(m_dispatcher);
}

void ClientChannel::Trace(const std::string& text) noexcept
{
    UVO_TRACE(m_options.tracer, trace_level::error) << "remoting: " << text;
}

// Sets m_broken before failing the calls. Call tests the flag and registers under the same mutex,
// so an entry either gets in before the flag and is failed here, or is refused. Only the first
// caller's reason is traced.
void ClientChannel::MarkBroken(const char* why) noexcept
{
    bool wasBroken;
    {
        std::lock_guard<std::mutex> lock(m_callsMutex);
        wasBroken = m_broken;
        m_broken = true;
    }
    if (!wasBroken && why)
        Trace(std::string("connection to ") + m_options.address + " lost: " + why);
    FailPendingCalls();
}

// The sleeping callers hold their own reference to the PendingCall, so clearing the map does not
// take it from under them.
void ClientChannel::FailPendingCalls() noexcept
{
    std::lock_guard<std::mutex> lock(m_callsMutex);
    for (auto& [id, call] : m_calls) {
        call->finished = true;
        call->result = wire::ConnectionBrokenResult();
        call->done.notify_all();
    }
    m_calls.clear();
}

result_t ClientChannel::Send(const Json::Value& message)
{
    std::string frame;
    wire::AppendFrame(frame, codec::WriteJson(message));
    // The limit applies to the payload without the frame header. An oversized message is refused
    // before a byte is written, so the connection stays usable.
    if (frame.size() - wire::kHeaderSize > m_options.maxMessageSize)
        return errors::eInvalidSize;
    // Held for the whole frame: two threads' bytes mixed on the stream would ruin the framing for
    // both.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    const result_t result = wire::SendAll(m_fd, frame.data(), frame.size());
    if (UVO_FAILED(result)) {
        // A frame cut short leaves the stream unreadable.
        ::shutdown(m_fd, SHUT_RDWR);
        MarkBroken("cannot send");
        return wire::ConnectionBrokenResult();
    }
    return sOk;
}

result_t ClientChannel::Call(iid_t iid, const char* operation, Json::Value arguments, Json::Value& outputs)
{
    try {
        auto pending = std::make_shared<PendingCall>();
        std::uint64_t id;
        {
            // Registered before sending, as the reply may be applied by another thread before Send
            // even returns; without an entry Apply would drop it.
            std::lock_guard<std::mutex> lock(m_callsMutex);
            if (m_broken)
                return wire::ConnectionBrokenResult();
            id = m_nextCallId++;
            m_calls.emplace(id, pending);
        }
        Json::Value message(Json::objectValue);
        message[p::kKind] = p::kCall;
        message[p::kId] = Json::UInt64(id);
        message[p::kInterface] = iid;
        message[p::kOperation] = operation;
        message[p::kArguments] = std::move(arguments);
        const result_t sent = Send(message);
        std::unique_lock<std::mutex> lock(m_callsMutex);
        if (UVO_FAILED(sent)) {
            m_calls.erase(id);
            return sent;
        }
        // The time limit starts after the send, which has a timeout of its own. The predicate also
        // covers a reply that came before this wait began.
        const bool answered = pending->done.wait_for(lock, std::chrono::milliseconds(m_options.callTimeoutMs),
                                                     [&] { return pending->finished; });
        if (!answered) {
            // Forgetting the id makes Apply ignore a late reply. The connection stays up, and the
            // service may still have carried out the operation.
            m_calls.erase(id);
            lock.unlock();
            Trace(std::string("no answer to ") + operation + " within the time limit");
            return errors::eOperationTimeout;
        }
        // Outputs are passed on whatever the result, so a failing reply can still carry data. They
        // stay null if the reply had none or the connection broke.
        outputs = std::move(pending->outputs);
        return pending->result;
    } catch (const std::bad_alloc&) {
        return errors::eOutOfMemory;
    } catch (...) {
        return errors::eUnexpected;
    }
}

result_t ClientChannel::Subscribe(iid_t iid, qmx::IRemoteEventsReceiver* receiver, Json::Value arguments,
                                  Json::Value& outputs)
{
    if (!receiver)
        return errors::eInvalidArgument;
    std::uint64_t subscription;
    {
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        // A receiver is identified by its pointer and can have one subscription per channel,
        // whatever the interface; a second attempt sends nothing.
        for (const auto& [number, subscribed] : m_subscriptions)
            if (subscribed.get() == receiver)
                return errors::eAlreadyDone;
        subscription = m_nextSubscription++;
        // Known before the service may push the first event.
        m_subscriptions.emplace(subscription, objptr_t<qmx::IRemoteEventsReceiver>(receiver));
    }
    arguments[p::kSubscription] = Json::UInt64(subscription);
    const result_t result = Call(iid, p::kSubscribe, std::move(arguments), outputs);
    if (UVO_FAILED(result)) {
        // Declared before the lock so that it is destroyed after it: releasing the receiver may
        // run foreign code, which must not happen under m_eventsMutex.
        objptr_t<qmx::IRemoteEventsReceiver> removed;
        std::unique_lock<std::mutex> lock(m_eventsMutex);
        auto it = m_subscriptions.find(subscription);
        if (it != m_subscriptions.end()) {
            removed = std::move(it->second);
            m_subscriptions.erase(it);
        }
        // An event may have reached the receiver before the failure was known. Waiting it out
        // means no delivery is running when the caller gets the error; on the dispatcher itself
        // the wait would never end, so it is skipped.
        m_deliveryDone.wait(lock, [&] { return m_delivering != subscription || std::this_thread::get_id() == m_dispatcherId; });
    }
    return result;
}

result_t ClientChannel::Unsubscribe(iid_t iid, qmx::IRemoteEventsReceiver* receiver)
{
    if (!receiver)
        return errors::eInvalidArgument;
    std::uint64_t subscription = 0;
    objptr_t<qmx::IRemoteEventsReceiver> removed;
    {
        std::unique_lock<std::mutex> lock(m_eventsMutex);
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
            if (it->second.get() == receiver) {
                subscription = it->first;
                removed = std::move(it->second);
                m_subscriptions.erase(it);
                break;
            }
        }
        // Subscription numbers start at 1, which leaves 0 to mean not found here and no delivery
        // in m_delivering.
        if (subscription == 0)
            return errors::eNotFound;
        m_deliveryDone.wait(lock, [&] { return m_delivering != subscription || std::this_thread::get_id() == m_dispatcherId; });
    }
    // The receiver may go away with this reference; no lock is held for that.
    removed.reset();

    // The service is told last. The local removal stands even if this call fails, and events still
    // arriving for the number are dropped by DispatcherLoop.
    Json::Value arguments(Json::objectValue);
    arguments[p::kSubscription] = Json::UInt64(subscription);
    Json::Value outputs;
    return Call(iid, p::kUnsubscribe, std::move(arguments), outputs);
}

namespace {

// A batch is handed over when the socket has nothing more buffered or at this size, so
// that a long flood still spreads over the parsers.
constexpr std::size_t kBatchFrames = 16;
// Tested after a frame is added, so a batch can exceed it by one message: 30 KB gathered plus a 10
// KB frame gives a batch of 40 KB.
constexpr std::size_t kBatchBytes = 32 * 1024;
// Parsed by the reader when nothing else is in flight: an answer, a stray event.
constexpr std::size_t kInlineFrames = 4;
// Counts batches, not frames: at 16 frames each, up to 4096 frames can wait before the reader
// pauses.
constexpr std::size_t kMaxUnparsed = 256;

unsigned ParserLimit() noexcept
{
    // May be 0 when unknown, which falls under the first case and so does not wrap in the
    // subtraction. 4 cores give 2 parsers, 16 cores give 8.
    const unsigned cores = std::thread::hardware_concurrency();
    // The reader and the dispatcher have work too.
    return cores <= 2 ? 1u : std::min(cores - 2, 8u);
}

} // namespace

// Working storage reused from message to message. Each parsing thread has its own, so parsing
// needs no lock.
struct ClientChannel::Parser {
    codec::JsonParser json;
    Json::Value message;
    std::string error;
};

void ClientChannel::ReaderLoop() noexcept
{
    const char* why = "the service closed the connection";
    try {
        Parser parser;
        wire::FrameReader reader(m_options.maxMessageSize);
        FrameBatch batch;
        for (;;) {
            // Relaxed is enough for a hint to stop: the reason itself is read under m_pipeMutex
            // below, and Fail also shuts the socket to end a blocked read.
            if (m_failed.load(std::memory_order_relaxed))
                break;
            // What arrived before a failure is still handed on.
            if (!batch.ends.empty() && !reader.HasBufferedFrame())
                HandOver(batch, parser);
            std::string_view payload;
            // This may block, which is why the batch was handed over above unless another frame is
            // already buffered; a reply would otherwise sit unparsed until more traffic came.
            const auto status = reader.Next(m_fd, payload);
            if (status == wire::FrameReader::Status::Closed)
                break;
            if (status == wire::FrameReader::Status::Failed) {
                why = "read failed";
                break;
            }
            if (status == wire::FrameReader::Status::Malformed) {
                why = "a message of no or too large a size";
                break;
            }
            if (status != wire::FrameReader::Status::Frame)
                break;
            batch.bytes.append(payload.data(), payload.size());
            // Stores where each payload ends: payloads of 5 and 7 bytes give ends 5 and 12, which
            // ParseBatch cuts into 0 to 5 and 5 to 12.
            batch.ends.push_back(batch.bytes.size());
            if (batch.ends.size() >= kBatchFrames || batch.bytes.size() >= kBatchBytes)
                HandOver(batch, parser);
        }
        if (!batch.ends.empty())
            HandOver(batch, parser);
    } catch (const std::exception& e) {
        Trace(std::string("reader failed: ") + e.what());
        why = "reader failed";
    } catch (...) {
        why = "reader failed";
    }
    {
        // Replies read before the connection ended must reach their callers before MarkBroken
        // fails the rest. A lost batch leaves a gap that m_nextCommit cannot pass, so it ends the
        // wait too.
        std::unique_lock<std::mutex> lock(m_pipeMutex);
        m_batchesCommitted.wait(lock, [&] {
            return m_pipeStopping || m_lostBatch || (m_nextCommit == m_nextBatch && !m_committing);
        });
        // A parsing failure shuts the socket, which the reader sees as a plain close; the recorded
        // reason is the real one.
        if (m_failure)
            why = m_failure;
    }
    {
        std::lock_guard<std::mutex> lock(m_shutdownMutex);
        if (m_shutDown)
            why = nullptr;
    }
    ::shutdown(m_fd, SHUT_RDWR);
    MarkBroken(why);
    {
        // Set after the wait for commits, because the dispatcher exits once this is true and its
        // queue is empty; set earlier, it could strand the last events.
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        m_readerDone = true;
    }
    m_eventsReady.notify_all();
}

void ClientChannel::HandOver(FrameBatch& batch, Parser& parser)
{
    bool inlined = false;
    {
        std::unique_lock<std::mutex> lock(m_pipeMutex);
        // Counted only once it is sure to be committed: the reader's last wait relies on that.
        batch.sequence = m_nextBatch;
        // Equal numbers mean that every earlier batch has been applied. With m_nextBatch at 7 and
        // m_nextCommit at 6, batch 6 is still being worked on and this one goes to the parsers.
        inlined = batch.ends.size() <= kInlineFrames && m_unparsed.empty() && m_nextCommit == batch.sequence &&
                  !m_committing;
        // Parsers are added one at a time, when a batch finds none idle, so a quiet connection may
        // have none at all.
        if (!inlined && m_idleParsers == 0 && m_parsers.size() < ParserLimit()) {
            try {
                m_parsers.emplace_back([self = shared_from_this()] { self->ParserLoop(); });
            } catch (const std::system_error&) {
                // The parsers there are, or the reader itself, do the work.
                inlined = m_parsers.empty();
            }
        }
        if (inlined) {
            ++m_nextBatch;
        } else {
            m_unparsed.push_back(std::move(batch));
            ++m_nextBatch;
            // Only one parser waits per batch.
            if (m_idleParsers > 0)
                m_batchesWaiting.notify_one();
            // Reading no further than the parsers keep up leaves a flood in the socket, where
            // the service sees it and drops a client that cannot follow.
            m_batchesCommitted.wait(lock, [&] {
                return m_pipeStopping || m_failure != nullptr || m_unparsed.size() < kMaxUnparsed;
            });
        }
    }
    if (inlined) {
        ParsedBatch parsed;
        ParseBatch(batch, parser, parsed);
        Commit(batch.sequence, std::move(parsed));
    }
    // The batch may have been moved from; the reader needs a defined, empty one to go on filling.
    batch = FrameBatch();
}

void ClientChannel::ParserLoop() noexcept
{
    Parser parser;
    std::unique_lock<std::mutex> lock(m_pipeMutex);
    for (;;) {
        ++m_idleParsers;
        m_batchesWaiting.wait(lock, [&] { return m_pipeStopping || !m_unparsed.empty(); });
        --m_idleParsers;
        // Stopping wins over waiting work: batches still in m_unparsed are dropped.
        if (m_pipeStopping)
            return;
        FrameBatch batch = std::move(m_unparsed.front());
        m_unparsed.pop_front();
        // Parsing runs unlocked so that several parsers can work at once. They may finish in any
        // order, which Commit puts right.
        lock.unlock();
        ParsedBatch parsed;
        ParseBatch(batch, parser, parsed);
        Commit(batch.sequence, std::move(parsed));
        batch = FrameBatch();
        lock.lock();
    }
}

void ClientChannel::ParseBatch(const FrameBatch& batch, Parser& parser, ParsedBatch& parsed) noexcept
{
    try {
        // Reserving only saves reallocations, so a failure here is ignored.
        parsed.events.reserve(batch.ends.size());
    } catch (...) {
    }
    const auto fail = [&](const char* why, const char* what, const char* detail) noexcept {
        // Set before the trace text, whose allocation may throw: the failure must be recorded even
        // without its text. The reasons are string literals, so the bare pointer stays valid.
        parsed.failure = why;
        try {
            parsed.trace = std::string(what) + detail;
        } catch (...) {
        }
    };
    std::size_t begin = 0;
    // The first bad message ends the loop. If the third of five is bad, the results of the first
    // two are kept and the last two are not looked at.
    for (const std::size_t end : batch.ends) {
        const std::string_view payload(batch.bytes.data() + begin, end - begin);
        begin = end;
        try {
            if (!parser.json.Parse(payload, parser.message, parser.error))
                return fail("malformed message", "malformed message: ", parser.error.c_str());
            ParseMessage(parser.message, parsed);
        } catch (const codec::CodecError& e) {
            return fail("invalid message", "invalid message: ", e.what());
        } catch (const std::exception& e) {
            return fail("reader failed", "reader failed: ", e.what());
        } catch (...) {
            return fail("reader failed", "reader failed", "");
        }
    }
}

void ClientChannel::ParseMessage(Json::Value& message, ParsedBatch& parsed)
{
    codec::RequireObject(message, "message");
    const std::string_view kind = codec::ReadText(codec::Member(message, p::kKind), "message kind");
    if (kind == p::kReply) {
        const std::uint64_t id = codec::ReadUInt64(codec::Member(message, p::kId), "call id");
        const result_t result = codec::ReadInt32(codec::Member(message, p::kResult), "result");
        const Json::Value* outputs = codec::OptionalMember(message, p::kOutputs);
        if (outputs)
            codec::RequireObject(*outputs, "outputs");
        // Built with empty outputs and then swapped, which takes the tree out of the message
        // instead of copying it.
        parsed.replies.push_back(ParsedReply{id, result, outputs != nullptr, Json::Value()});
        if (outputs)
            parsed.replies.back().outputs.swap(message[p::kOutputs]);
    } else if (kind == p::kEvent) {
        const std::uint64_t subscription = codec::ReadUInt64(codec::Member(message, p::kSubscription), "subscription");
        parsed.events.push_back(QueuedEvent{subscription, codec::DecodeEvent(codec::Member(message, p::kEventBody))});
    } else if (kind == p::kError) {
        const Json::Value* text = codec::OptionalMember(message, p::kMessage);
        // A refusal takes the same path as an invalid message: ParseBatch catches it, and the
        // connection ends with the service's text in the trace.
        throw codec::CodecError(std::string("the service refused the connection: ") +
                                (text && text->isString() ? text->asString() : std::string("no reason given")));
    } else {
        throw codec::CodecError("unknown message kind");
    }
}

// If batch 6 is parsed before 5, it is parked in m_parsed; the thread that brings 5 applies it,
// finds 6 and applies that too, then stops if 7 is not there yet.
void ClientChannel::Commit(std::uint64_t sequence, ParsedBatch&& parsed)
{
    std::unique_lock<std::mutex> lock(m_pipeMutex);
    if (m_committing || sequence != m_nextCommit) {
        // Applied by the thread that applies the batch before it.
        try {
            m_parsed.emplace(sequence, std::move(parsed));
        } catch (...) {
            // A batch that cannot be kept ends the connection, and nobody waits for it.
            m_lostBatch = true;
            // Fail locks m_pipeMutex itself, so it must be free here.
            lock.unlock();
            Fail("reader failed");
            m_batchesCommitted.notify_all();
        }
        return;
    }
    // Keeps other threads from applying while the mutex is released around Apply; they park their
    // batches instead.
    m_committing = true;
    ParsedBatch next = std::move(parsed);
    for (;;) {
        // After a failure batches are still counted but not applied, so that the sequence moves on
        // and the reader's last wait can end.
        const bool failed = m_failure != nullptr;
        lock.unlock();
        if (!failed) {
            try {
                Apply(next);
            } catch (...) {
                Fail("reader failed");
            }
        }
        next = ParsedBatch();
        lock.lock();
        ++m_nextCommit;
        // Goes on with what the others finished meanwhile.
        auto it = m_parsed.find(m_nextCommit);
        if (it == m_parsed.end())
            break;
        next = std::move(it->second);
        m_parsed.erase(it);
    }
    m_committing = false;
    lock.unlock();
    m_batchesCommitted.notify_all();
}

void ClientChannel::Apply(ParsedBatch& parsed)
{
    if (!parsed.events.empty()) {
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m_eventsMutex);
            // The dispatcher waits only for an empty queue.
            wake = m_events.empty();
            for (auto& item : parsed.events)
                m_events.push_back(std::move(item));
        }
        if (wake)
            m_eventsReady.notify_one();
    }
    for (ParsedReply& reply : parsed.replies) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard<std::mutex> lock(m_callsMutex);
            auto it = m_calls.find(reply.id);
            if (it == m_calls.end())
                continue;   // the caller gave up waiting
            call = std::move(it->second);
            // Taken out of the map in the same locked step that finishes it, so FailPendingCalls
            // cannot overwrite the result.
            m_calls.erase(it);
            call->result = reply.result;
            if (reply.hasOutputs)
                call->outputs.swap(reply.outputs);
            call->finished = true;
        }
        // Woken once the lock is let go: a caller woken under it would only sleep again,
        // waiting for the lock, and be woken a second time.
        call->done.notify_all();
    }
    // Comes last, so that the good messages before the bad one have taken effect when the
    // connection is ended.
    if (parsed.failure) {
        if (!parsed.trace.empty())
            Trace(parsed.trace);
        Fail(parsed.failure);
    }
}

// Must be called without m_pipeMutex. Later failures are often consequences of the first, so its
// reason is kept.
void ClientChannel::Fail(const char* why) noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_pipeMutex);
        if (!m_failure)
            m_failure = why;
    }
    m_failed = true;
    // Ends the reader's wait for more; nothing read after this takes effect.
    ::shutdown(m_fd, SHUT_RDWR);
}

void ClientChannel::DispatcherLoop() noexcept
{
    std::unique_lock<std::mutex> lock(m_eventsMutex);
    m_dispatcherId = std::this_thread::get_id();
    std::deque<QueuedEvent> batch;
    for (;;) {
        m_eventsReady.wait(lock, [&] { return m_stopping || m_readerDone || !m_events.empty(); });
        // The two endings differ: m_stopping drops what is queued, while a finished reader lets
        // the queue run empty first.
        if (m_stopping || (m_events.empty() && m_readerDone))
            break;
        batch.swap(m_events);
        while (!batch.empty() && !m_stopping) {
            QueuedEvent item = std::move(batch.front());
            batch.pop_front();
            // Looked up at delivery rather than on arrival, so events queued before an Unsubscribe
            // are dropped after it.
            auto it = m_subscriptions.find(item.subscription);
            if (it == m_subscriptions.end())
                continue;
            // This reference keeps the receiver alive while the lock is released, even if it is
            // unsubscribed meanwhile.
            objptr_t<qmx::IRemoteEventsReceiver> receiver = it->second;
            // Set before unlocking, so that Unsubscribe cannot slip in between and miss the
            // delivery about to start.
            m_delivering = item.subscription;
            lock.unlock();
            // An exception from one receiver must not end the thread that serves them all.
            try {
                receiver->OnMessageReceive(item.event);
            } catch (...) {
            }
            // Released without the lock, as this may destroy the receiver, and before m_delivering
            // is cleared, so that a waiting Unsubscribe returns with no reference left here.
            receiver.reset();
            lock.lock();
            m_delivering = 0;
            m_deliveryDone.notify_all();
        }
        batch.clear();
    }
}

} // namespace remoting
} // namespace uvo
