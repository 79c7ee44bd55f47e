#pragma once
// The service end of the remoting: listens on a UNIX stream socket and serves, to each
// client that connects, the service locator that the session factory makes for that
// client's identity (taken from the socket, not from anything the client says).
//
// Each connection has one thread that reads and answers the client's calls in order;
// events reach the client from whatever thread the service pushes them on. A message
// that does not follow the protocol ends that client's connection, never the server.

#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace uvo {
namespace remoting {

struct PeerIdentity {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    pid_t pid = 0;
};

class MessageTurns;
class ServerConnection;

class RemoteServer {
public:
    using SessionFactory = std::function<result_t(const PeerIdentity& peer, IServiceLocator** session)>;
    using LogSink = std::function<void(const std::string& text)>;

    // Anyone may connect, so no one client may use up what the others need: the limits
    // per user and per connection keep one local user from shutting out another's program.
    struct Options {
        std::string address;
        std::uint32_t maxMessageSize = 0;      // 0: the default
        std::uint32_t sendTimeoutMs = 0;       // 0: the default
        std::size_t maxConnections = 256;
        // Counted by the user id the socket reports.
        std::size_t maxConnectionsPerUser = 16;
        // A connection that has sent no complete message yet, or sits inside a started
        // one, for this long is closed (0: never).
        std::uint32_t incompleteMessageTimeoutMs = 10000;
        // A connection is never closed for its quiet alone: the program's once-a-second check
        // sends nothing, and a user with no role has nothing to call or wait for. But a user
        // at its share that connects once more is served at the cost of its own connection
        // that has been quiet longest, if for at least this long (0: never): waiting for its
        // client's next message, none begun, and holding no subscription (one waiting for
        // events is not quiet). So a user holding all its connections silent is shut out for
        // this long at most, and never closes another user's connection.
        std::uint32_t reclaimQuietAfterMs = 30000;
        std::size_t maxSubscriptionsPerConnection = 64;
        // What reading one message may cost: a message whose tree would hold more values
        // than this (each about a hundred bytes, whatever its text) is refused with an error
        // message. One whose room or tree costs more than a light one's takes one of its
        // user's turns for costly messages first, so that all the connections of one user
        // together hold only that many.
        std::size_t maxValuesPerMessage = 512 * 1024;
        std::size_t lightMessageBytes = 1024 * 1024;
        std::size_t costlyMessagesPerUser = 1;
        int listenBacklog = 0;                 // 0: the system's largest
        // Access is decided per client by the session factory, so anyone may connect.
        mode_t socketMode = 0666;
        LogSink log;
    };

    RemoteServer(Options options, SessionFactory sessions);
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    result_t Start();
    // Stops listening, ends every connection and removes the socket. Idempotent.
    void Stop();

    std::size_t ConnectionCount() const;

private:
    std::size_t ConnectionCountOf(uid_t uid) const;
    // Closes the connection of `uid` quiet longest, if for long enough, for client `pid`.
    bool ReclaimQuietConnectionOf(uid_t uid, pid_t pid);
    void AcceptLoop() noexcept;
    void ReapFinished();
    void Log(const std::string& text) const;

    Options m_options;
    SessionFactory m_sessions;
    std::shared_ptr<MessageTurns> m_turns;
    int m_listenFd = -1;
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    bool m_stopping = false;
    std::list<std::shared_ptr<ServerConnection>> m_connections;
};

} // namespace remoting
} // namespace uvo
