#pragma once
// One client of the server: its socket, its session locator, the interfaces fetched from
// it, and the subscriptions it made.

#include "server/remote_server.h"
#include "wire/socket_io.h"

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/rtl/objptr.h>

#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace uvo {
namespace remoting {

class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
public:
    // Takes the message size, limits and log sink of the server's options; `turns` are the
    // server's turns for costly messages.
    ServerConnection(int fd, PeerIdentity peer, objptr_t<IServiceLocator> session, const RemoteServer::Options& options,
                     std::shared_ptr<MessageTurns> turns);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    void Start();
    // Ends the connection from outside; Join waits for its thread.
    void Shutdown() noexcept;
    void Join() noexcept;
    bool IsFinished() const noexcept { return m_finished.load(); }
    const PeerIdentity& Peer() const noexcept { return m_peer; }
    // Since when it has waited for its client's next message, none begun, while holding no
    // subscription (monotonic ms); -1 otherwise.
    std::int64_t QuietSinceMs() const noexcept { return m_quiet.QuietSinceMs(); }
    // Closes it if it is still quiet since `sinceMs`; a message begun since is served instead.
    bool Reclaim(std::int64_t sinceMs) noexcept;
    bool IsReclaimed() const noexcept { return m_quiet.IsClaimed(); }

    // For the stubs.
    IObject* GetServiceInterface(iid_t iid, result_t& result);
    result_t Subscribe(qmx::IEventSubscriber* subscriber, std::uint64_t number, uvo::types::string16_t name,
                       const qmx::EventFilter& filter, uvo::optional_t<qmx::SubscriptionDetails>* details);
    result_t Unsubscribe(qmx::IEventSubscriber* subscriber, std::uint64_t number);
    result_t SendEvent(std::uint64_t subscription, const qmx::Event& event);

private:
    class CostlyTurn;
    void ReadLoop() noexcept;
    void WriteLoop() noexcept;
    // False when the connection broke.
    bool WriteOut(const std::string& bytes) noexcept;
    // Lets the writer send what is queued, then ends it.
    void FinishWriting() noexcept;
    // False when the connection must end.
    bool HandleMessage(const Json::Value& message);
    // `mayWriteAtOnce`: written on the calling thread when nothing is ahead of it (replies);
    // otherwise queued for the writer (events, so that the publisher never waits for a client).
    result_t Send(const Json::Value& message, bool mayWriteAtOnce = true);
    // May take the frame's text, leaving it empty: a large frame is queued as it is, not
    // copied.
    result_t SendFrame(std::string& frame, bool mayWriteAtOnce);
    void SendError(result_t code, const std::string& text) noexcept;
    void DropSubscriptions() noexcept;
    void Log(const std::string& text) const;

    // The descriptor goes back as the connection ends, not when the server next reaps
    // (at the next client's arrival): a service nobody connects to again keeps none. The
    // lock keeps a shutdown from another thread off a number the system has given again.
    void ShutdownSocket() noexcept;
    void CloseSocket() noexcept;
    std::mutex m_fdMutex;
    int m_fd;
    const PeerIdentity m_peer;
    const std::uint32_t m_maxMessageSize;
    const std::uint32_t m_incompleteTimeoutMs;
    const std::size_t m_maxValues;
    const std::size_t m_lightBytes;
    const std::shared_ptr<MessageTurns> m_turns;
    const std::size_t m_maxSubscriptions;
    RemoteServer::LogSink m_log;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    wire::QuietMark m_quiet;

    // Replies and events are queued and written by a thread of their own, so that the
    // service's publisher never waits for a client and many frames go out in one write.
    std::mutex m_outMutex;
    std::condition_variable m_outReady;
    // Small frames share a block, so that a flood of events goes out in few writes.
    std::deque<std::string> m_out;
    std::size_t m_outBytes = 0;
    bool m_outClosing = false;
    bool m_writing = false;
    std::thread m_writer;
    std::atomic<bool> m_broken{false};

    // Touched by the connection's own thread only, until it ends.
    objptr_t<IServiceLocator> m_session;
    std::map<iid_t, objptr_t<IObject>> m_interfaces;
    std::map<std::uint64_t, objptr_t<qmx::IRemoteEventsReceiver>> m_subscriptions;
};

namespace bindings {
struct OutputsText;
}

// The stubs: one operation of a service interface, arguments in, outputs out (into the
// tree, or as text into `text` where the stub writes its own).
result_t DispatchCall(ServerConnection& connection, iid_t iid, std::string_view operation, const Json::Value& arguments,
                      Json::Value& outputs, bindings::OutputsText* text = nullptr);

} // namespace remoting
} // namespace uvo
