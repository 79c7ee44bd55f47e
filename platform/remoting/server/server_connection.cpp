#include "server/server_connection.h"

#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "bindings/binding.h"
#include "protocol.h"
#include "server/message_turns.h"
#include "wire/socket_io.h"

#include <uvo/rtl/object_base.h>

#include <sys/socket.h>
#include <unistd.h>

namespace uvo {
namespace remoting {

namespace {

namespace p = protocol;

constexpr std::size_t kMaxQueuedBytes = 64u * 1024u * 1024u;
constexpr std::size_t kKeptFrameRoom = 64u * 1024u;
// What a reply's result member and end take beyond its outputs.
constexpr std::size_t kReplyTailRoom = 32;

// The event and reply messages are written by hand with these member names.
static_assert(std::string_view(p::kEventBody) == "e" && std::string_view(p::kKind) == "k" &&
                  std::string_view(p::kEvent) == "event" && std::string_view(p::kSubscription) == "s",
              "event message members");
static_assert(std::string_view(p::kId) == "id" && std::string_view(p::kReply) == "reply" &&
                  std::string_view(p::kOutputs) == "o" && std::string_view(p::kResult) == "r",
              "reply message members");

// What the service calls for one subscription: it forwards each event to the client.
class ForwardingReceiver final : public SimpleObjectBase<NoServiceStrategy, qmx::IRemoteEventsReceiver> {
public:
    ForwardingReceiver(std::weak_ptr<ServerConnection> connection, std::uint64_t number, types::string16_t name)
        : m_connection(std::move(connection)), m_number(number), m_name(std::move(name))
    {
    }

    // The service is handed the pointer itself and asks for nothing else.
    result_t QueryInterface(iid_t, void**) override { return errors::eNoInterface; }

    result_t OnMessageReceive(const qmx::Event& event) override
    {
        auto connection = m_connection.lock();
        if (!connection)
            return wire::ConnectionBrokenResult();
        return connection->SendEvent(m_number, event);
    }

    result_t GetReceiverName(types::string16_t& name) const override
    {
        try {
            name = m_name;
            return sOk;
        } catch (...) {
            return errors::eOutOfMemory;
        }
    }

private:
    std::weak_ptr<ServerConnection> m_connection;
    const std::uint64_t m_number;
    const types::string16_t m_name;
};

} // namespace

ServerConnection::ServerConnection(int fd, PeerIdentity peer, objptr_t<IServiceLocator> session,
                                   const RemoteServer::Options& options, std::shared_ptr<MessageTurns> turns)
    : m_fd(fd),
      m_peer(peer),
      m_maxMessageSize(options.maxMessageSize),
      m_incompleteTimeoutMs(options.incompleteMessageTimeoutMs),
      m_maxValues(options.maxValuesPerMessage),
      m_lightBytes(options.lightMessageBytes),
      m_turns(std::move(turns)),
      m_maxSubscriptions(options.maxSubscriptionsPerConnection),
      m_log(options.log),
      m_session(std::move(session))
{
}

ServerConnection::~ServerConnection()
{
    Join();
    CloseSocket();
}

void ServerConnection::ShutdownSocket() noexcept
{
    std::lock_guard<std::mutex> lock(m_fdMutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void ServerConnection::CloseSocket() noexcept
{
    std::lock_guard<std::mutex> lock(m_fdMutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void ServerConnection::Start()
{
    try {
        m_writer = std::thread([this] { WriteLoop(); });
        m_thread = std::thread([self = shared_from_this()] { self->ReadLoop(); });
    } catch (...) {
        Shutdown();
        FinishWriting();
        m_finished = true;
        throw;
    }
}

void ServerConnection::Shutdown() noexcept
{
    m_broken = true;
    ShutdownSocket();
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        m_outClosing = true;
    }
    m_outReady.notify_all();
}

void ServerConnection::FinishWriting() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        m_outClosing = true;
    }
    m_outReady.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void ServerConnection::WriteLoop() noexcept
{
    std::deque<std::string> chunks;
    std::unique_lock<std::mutex> lock(m_outMutex);
    for (;;) {
        m_outReady.wait(lock, [&] { return (m_outClosing && !m_writing) || (!m_out.empty() && !m_writing); });
        if (m_out.empty() || m_broken)
            return;
        chunks.clear();
        chunks.swap(m_out);
        m_outBytes = 0;
        m_writing = true;
        lock.unlock();
        bool written = true;
        for (const std::string& chunk : chunks)
            if (!(written = WriteOut(chunk)))
                break;
        chunks.clear();
        lock.lock();
        m_writing = false;
        if (!written)
            return;
    }
}

bool ServerConnection::WriteOut(const std::string& bytes) noexcept
{
    if (UVO_SUCCEEDED(wire::SendAll(m_fd, bytes.data(), bytes.size())))
        return true;
    // Also a client that stopped reading: the send timeout ends it.
    m_broken = true;
    ShutdownSocket();
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        m_out.clear();
        m_outBytes = 0;
        m_outClosing = true;
    }
    m_outReady.notify_all();
    return false;
}

bool ServerConnection::Reclaim(std::int64_t sinceMs) noexcept
{
    if (!m_quiet.Claim(sinceMs))
        return false;
    Shutdown();
    return true;
}

void ServerConnection::Join() noexcept
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void ServerConnection::Log(const std::string& text) const
{
    if (m_log)
        m_log("client " + std::to_string(m_peer.pid) + " (uid " + std::to_string(m_peer.uid) + "): " + text);
}

IObject* ServerConnection::GetServiceInterface(iid_t iid, result_t& result)
{
    auto it = m_interfaces.find(iid);
    if (it != m_interfaces.end()) {
        result = sOk;
        return it->second.get();
    }
    void* object = nullptr;
    result = m_session->GetInterface(iid, 0, &object);
    if (UVO_FAILED(result))
        return nullptr;
    if (!object) {
        result = errors::eNoInterface;
        return nullptr;
    }
    // Every interface starts with its IObject part, so the pointer serves as both.
    objptr_t<IObject> held;
    held.Attach(static_cast<IObject*>(object));
    IObject* raw = held.get();
    m_interfaces.emplace(iid, std::move(held));
    return raw;
}

result_t ServerConnection::Subscribe(qmx::IEventSubscriber* subscriber, std::uint64_t number, types::string16_t name,
                                     const qmx::EventFilter& filter, uvo::optional_t<qmx::SubscriptionDetails>* details)
{
    if (number == 0 || m_subscriptions.count(number))
        return errors::eInvalidArgument;
    // Each one costs the service a receiver and every publish a delivery.
    if (m_subscriptions.size() >= m_maxSubscriptions) {
        Log("too many subscriptions; one more refused");
        return errors::eInsufficientResources;
    }
    objptr_t<qmx::IRemoteEventsReceiver> receiver(new ForwardingReceiver(weak_from_this(), number, std::move(name)));
    const result_t result = subscriber->Subscribe(receiver.get(), filter, details);
    if (UVO_SUCCEEDED(result))
        m_subscriptions.emplace(number, std::move(receiver));
    return result;
}

result_t ServerConnection::Unsubscribe(qmx::IEventSubscriber* subscriber, std::uint64_t number)
{
    auto it = m_subscriptions.find(number);
    if (it == m_subscriptions.end())
        return errors::eNotFound;
    objptr_t<qmx::IRemoteEventsReceiver> receiver = std::move(it->second);
    m_subscriptions.erase(it);
    return subscriber->Unsubscribe(receiver.get());
}

void ServerConnection::DropSubscriptions() noexcept
{
    auto it = m_interfaces.find(qmx::IEventSubscriber::iid);
    if (it != m_interfaces.end()) {
        auto* subscriber = static_cast<qmx::IEventSubscriber*>(it->second.get());
        for (auto& [number, receiver] : m_subscriptions)
            subscriber->Unsubscribe(receiver.get());
    }
    m_subscriptions.clear();
}

result_t ServerConnection::Send(const Json::Value& message, bool mayWriteAtOnce)
{
    if (m_broken)
        return wire::ConnectionBrokenResult();
    std::string frame(wire::kHeaderSize, '\0');
    codec::AppendJson(frame, message);
    wire::SetFrameHeader(frame);
    return SendFrame(frame, mayWriteAtOnce);
}

result_t ServerConnection::SendFrame(std::string& frame, bool mayWriteAtOnce)
{
    bool direct = false;
    bool overflow = false;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_outMutex);
        if (m_broken || m_outClosing)
            return wire::ConnectionBrokenResult();
        if (mayWriteAtOnce && !m_writing && m_out.empty()) {
            // Nothing ahead of it: written at once, without a hand-over to the writer.
            m_writing = true;
            direct = true;
        } else if (m_outBytes + frame.size() > kMaxQueuedBytes) {
            // A client that reads nothing must not make the service hoard its messages.
            overflow = true;
        } else {
            wake = m_out.empty();
            m_outBytes += frame.size();
            if (!m_out.empty() && frame.size() < kKeptFrameRoom && m_out.back().size() < kKeptFrameRoom)
                m_out.back() += frame;
            else
                m_out.push_back(std::move(frame));
        }
    }
    if (overflow) {
        Log("the client does not read; connection dropped");
        Shutdown();
        return wire::ConnectionBrokenResult();
    }
    if (direct) {
        const bool written = WriteOut(frame);
        {
            std::lock_guard<std::mutex> lock(m_outMutex);
            m_writing = false;
        }
        // What queued meanwhile is the writer's.
        m_outReady.notify_one();
        return written ? sOk : wire::ConnectionBrokenResult();
    }
    // The writer waits only for an empty queue.
    if (wake)
        m_outReady.notify_one();
    return sOk;
}

result_t ServerConnection::SendEvent(std::uint64_t subscription, const qmx::Event& event)
{
    if (m_broken)
        return wire::ConnectionBrokenResult();
    try {
        // Written as text straight away, into a buffer that keeps its room from one event
        // to the next: the publisher spends far less on it than on a tree.
        thread_local std::string frame;
        frame.assign(wire::kHeaderSize, '\0');
        frame += "{\"e\":";
        codec::AppendEvent(frame, event);
        frame += ",\"k\":\"event\",\"s\":";
        codec::AppendJsonUInt(frame, subscription);
        frame.push_back('}');
        wire::SetFrameHeader(frame);
        if (frame.size() - wire::kHeaderSize > m_maxMessageSize) {
            // The client would take it for a broken connection.
            Log("event " + std::to_string(event.id) + " too large to send; left out");
            std::string().swap(frame);
            return errors::eInvalidSize;
        }
        const result_t result = SendFrame(frame, false);
        // One huge event does not keep its room for good.
        if (frame.capacity() > kKeptFrameRoom)
            std::string().swap(frame);
        return result;
    } catch (const codec::CodecError& e) {
        Log(std::string("event not sent: ") + e.what());
        return errors::eInvalidArgument;
    } catch (const std::bad_alloc&) {
        return errors::eOutOfMemory;
    } catch (...) {
        return errors::eUnexpected;
    }
}

void ServerConnection::SendError(result_t code, const std::string& text) noexcept
{
    try {
        Json::Value message(Json::objectValue);
        message[p::kKind] = p::kError;
        message[p::kResult] = code;
        message[p::kMessage] = text;
        Send(message);
    } catch (...) {
    }
}

bool ServerConnection::HandleMessage(const Json::Value& message)
{
    if (!message.isObject()) {
        SendError(errors::eInvalidArgument, "a message is an object");
        return false;
    }
    std::uint64_t id = 0;
    iid_t iid = 0;
    std::string operation;
    const Json::Value* arguments = nullptr;
    try {
        const std::string_view kind = codec::ReadText(codec::Member(message, p::kKind), "message kind");
        if (kind != p::kCall)
            throw codec::CodecError("a client sends calls only");
        id = codec::ReadUInt64(codec::Member(message, p::kId), "call id");
        iid = codec::ReadUInt32(codec::Member(message, p::kInterface), "interface id");
        operation = std::string(codec::ReadText(codec::Member(message, p::kOperation), "operation"));
        arguments = &codec::Member(message, p::kArguments);
    } catch (const codec::CodecError& e) {
        SendError(errors::eInvalidArgument, e.what());
        return false;
    }

    // The reply is written straight into its frame: its head now, the outputs (by the stub
    // itself, or from their tree), the result last; its members in the order a tree has them.
    std::string frame(wire::kHeaderSize, '\0');
    frame += "{\"id\":";
    codec::AppendJsonUInt(frame, id);
    frame += ",\"k\":\"reply\"";
    const std::size_t head = frame.size();
    frame += ",\"o\":";
    bindings::OutputsText text{frame, wire::kHeaderSize + m_maxMessageSize - kReplyTailRoom};
    Json::Value outputs(Json::objectValue);
    result_t result;
    try {
        result = DispatchCall(*this, iid, operation, *arguments, outputs, &text);
    } catch (const codec::CodecError& e) {
        // A well-formed call with arguments of the wrong shape: that call fails.
        Log("call " + operation + " refused: " + e.what());
        outputs = Json::Value(Json::objectValue);
        text.written = false;
        result = errors::eInvalidArgument;
    } catch (const std::bad_alloc&) {
        outputs = Json::Value(Json::objectValue);
        text.written = false;
        result = errors::eOutOfMemory;
    }
    if (!text.written) {
        frame.resize(head);
        if (!outputs.empty()) {
            frame += ",\"o\":";
            codec::AppendJson(frame, outputs);
        }
        outputs = Json::Value();
    }
    if (frame.size() - wire::kHeaderSize > m_maxMessageSize - kReplyTailRoom) {
        // The client takes a message over its limit for a broken connection: the call fails.
        Log("reply to " + operation + " too large for the client; refused");
        result = errors::eInvalidSize;
        frame.resize(head);
        frame.shrink_to_fit();
    }
    frame += ",\"r\":";
    codec::AppendJsonInt(frame, result);
    frame.push_back('}');
    wire::SetFrameHeader(frame);
    return UVO_SUCCEEDED(SendFrame(frame, true));
}

// The user's turn for a costly message: taken for the room the reader needs or for the
// tree a message would make, given back once the message is answered and its room and
// tree are gone. Touched by the connection's own thread only.
class ServerConnection::CostlyTurn final : public wire::RoomGate {
public:
    explicit CostlyTurn(ServerConnection& connection) : m_connection(connection) {}
    ~CostlyTurn() { Give(); }

    bool Widen(std::int64_t deadlineMs) override { return Take(deadlineMs); }
    bool Take(std::int64_t deadlineMs)
    {
        if (!m_held && m_connection.m_turns)
            m_held = m_connection.m_turns->Take(m_connection.m_peer.uid, deadlineMs, m_connection.m_broken);
        return m_held || !m_connection.m_turns;
    }
    void Give() noexcept
    {
        if (m_held)
            m_connection.m_turns->Give(m_connection.m_peer.uid);
        m_held = false;
    }

private:
    ServerConnection& m_connection;
    bool m_held = false;
};

namespace {

// About what a tree costs per value: a node with its key, its value and the allocator's share.
constexpr std::size_t kTreeBytesPerValue = 128;

} // namespace

void ServerConnection::ReadLoop() noexcept
{
    try {
        // The turn outlives the reader: its room is gone before another may take the turn.
        CostlyTurn turn(*this);
        codec::JsonParser parser(m_maxValues);
        wire::FrameReader reader(m_maxMessageSize, m_incompleteTimeoutMs);
        reader.SetRoomGate(m_lightBytes, &turn);
        Json::Value message;
        std::string error;
        for (;;) {
            std::string_view payload;
            // One that waits for events is not quiet, however long its client says nothing.
            reader.SetQuietMark(m_subscriptions.empty() ? &m_quiet : nullptr);
            const auto status = reader.Next(m_fd, payload);
            if (status == wire::FrameReader::Status::Closed)
                break;
            if (status == wire::FrameReader::Status::Failed) {
                if (!m_broken)
                    Log("connection ended inside a message");
                break;
            }
            if (status == wire::FrameReader::Status::TimedOut) {
                Log("no complete message in time; connection closed");
                break;
            }
            if (status == wire::FrameReader::Status::Malformed) {
                Log("message of no or too large a size");
                SendError(errors::eInvalidSize, "message of no or too large a size");
                break;
            }
            // Claimed: closed to make room for a new connection of its user, which logs it.
            if (status != wire::FrameReader::Status::Frame)
                break;
            // What the tree would cost is known before it is built.
            const codec::JsonShape shape = codec::MeasureJson(payload);
            if (shape.values > m_maxValues || shape.depth > codec::kMaxJsonDepth) {
                Log("message of up to " + std::to_string(shape.values) + " values, nested " +
                    std::to_string(shape.depth) + " deep, refused");
                SendError(errors::eInvalidSize, "message too costly to read");
                break;
            }
            if (shape.values * kTreeBytesPerValue + payload.size() > m_lightBytes &&
                !turn.Take(m_incompleteTimeoutMs != 0 ? wire::MonotonicMs() + m_incompleteTimeoutMs : -1)) {
                if (!m_broken) {
                    Log("no turn for a costly message in time; connection closed");
                    SendError(errors::eInsufficientResources, "too many costly messages of this user at once");
                }
                break;
            }
            if (!parser.Parse(payload, shape, message, error)) {
                Log("malformed message: " + error);
                SendError(errors::eInvalidArgument, "malformed message");
                break;
            }
            const bool goOn = HandleMessage(message);
            // The tree and a large room go before the next message, and the turn with them.
            message = Json::Value();
            if (reader.GiveBackRoom())
                turn.Give();
            if (!goOn)
                break;
        }
    } catch (const std::exception& e) {
        Log(std::string("connection failed: ") + e.what());
    } catch (...) {
    }
    DropSubscriptions();
    FinishWriting();
    Shutdown();
    // The writer is gone and this thread reads no more: nothing else uses the number.
    CloseSocket();
    m_interfaces.clear();
    m_session.reset();
    m_finished = true;
}

} // namespace remoting
} // namespace uvo
