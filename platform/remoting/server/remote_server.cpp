/*
 * Accepts clients on a UNIX stream socket and gives each a ServerConnection with its own session.
 * Start opens the socket and launches the acceptor thread; AcceptLoop then clears away ended
 * connections, applies the limits, asks the session factory for a session and starts the
 * connection. m_mutex guards the connection list and the stopping flag, and threads are joined
 * only after it is released. Stop ends the acceptor before the connections, so none is added once
 * the list has been taken, and a stopped server cannot be started again.
 */
#include "server/remote_server.h"

#include "server/message_turns.h"
#include "server/server_connection.h"
#include "wire/socket_io.h"

#include <uvo/posix/result.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <malloc.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace uvo {
namespace remoting {

// m_turns reads m_options, not the moved-from parameter, which works because m_options is declared
// first. The one MessageTurns is shared by all connections, so its count spans all those of a
// user.
RemoteServer::RemoteServer(Options options, SessionFactory sessions)
    : m_options(std::move(options)),
      m_sessions(std::move(sessions)),
      m_turns(std::make_shared<MessageTurns>(m_options.costlyMessagesPerUser))
{
    if (m_options.maxMessageSize == 0)
        m_options.maxMessageSize = wire::kDefaultMaxMessageSize;
    if (m_options.sendTimeoutMs == 0)
        m_options.sendTimeoutMs = wire::kDefaultCallTimeoutMs;
    if (m_options.listenBacklog <= 0)
        m_options.listenBacklog = SOMAXCONN;
}

RemoteServer::~RemoteServer()
{
    Stop();
}

void RemoteServer::Log(const std::string& text) const
{
    if (m_options.log)
        m_options.log(text);
}

result_t RemoteServer::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_stopping is never reset, so this also refuses a start after Stop, even if the server had
    // never run.
    if (m_listenFd >= 0 || m_stopping)
        return errors::eAlreadyDone;
    if (!m_sessions)
        return errors::eInvalidArgument;
    int fd = -1;
    result_t result = wire::ListenUnixSocket(m_options.address, m_options.listenBacklog, fd);
    if (UVO_FAILED(result))
        return result;
    // The process's umask affects the mode a socket file is created with, so the wanted mode is
    // set explicitly.
    if (::chmod(m_options.address.c_str(), m_options.socketMode) != 0) {
        // Taken before close and unlink, which may overwrite errno.
        result = posix::ResultCodeFromSystemError(static_cast<unsigned>(errno));
        ::close(fd);
        ::unlink(m_options.address.c_str());
        return result;
    }
    // Set before the thread exists, because AcceptLoop reads it without the mutex.
    m_listenFd = fd;
    try {
        m_acceptor = std::thread([this] { AcceptLoop(); });
    } catch (const std::system_error& e) {
        ::close(m_listenFd);
        // Back to the state before the call, so Start can be tried again.
        m_listenFd = -1;
        ::unlink(m_options.address.c_str());
        return posix::ResultCodeFromSystemError(static_cast<unsigned>(e.code().value()));
    }
    return sOk;
}

void RemoteServer::Stop()
{
    std::list<std::shared_ptr<ServerConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing is running, or another call is already stopping it; that second caller returns
        // without waiting for the first.
        if (m_stopping || m_listenFd < 0) {
            m_stopping = true;
            return;
        }
        // Set before the shutdown that wakes accept4, so the acceptor finds the flag and leaves.
        // The descriptor is closed only after the join, so its number cannot be reused while the
        // acceptor still uses it.
        m_stopping = true;
        ::shutdown(m_listenFd, SHUT_RDWR);
    }
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(m_options.address.c_str());
        connections.swap(m_connections);
    }
    // All are told to end before the first is waited for, so they wind down side by side.
    for (auto& connection : connections)
        connection->Shutdown();
    for (auto& connection : connections)
        connection->Join();
}

std::size_t RemoteServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t live = 0;
    for (const auto& connection : m_connections)
        if (!connection->IsFinished())
            ++live;
    return live;
}

std::size_t RemoteServer::ConnectionCountOf(uid_t uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t live = 0;
    // A reclaimed connection may still be winding down, but its place already belongs to the
    // newcomer.
    for (const auto& connection : m_connections)
        if (!connection->IsFinished() && !connection->IsReclaimed() && connection->Peer().uid == uid)
            ++live;
    return live;
}

bool RemoteServer::ReclaimQuietConnectionOf(uid_t uid, pid_t pid)
{
    if (m_options.reclaimQuietAfterMs == 0)
        return false;
    // A claim fails only for one that began a message meanwhile: it is not quiet any more.
    for (;;) {
        std::shared_ptr<ServerConnection> quietest;
        std::int64_t since = -1;
        const std::int64_t now = wire::MonotonicMs();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& connection : m_connections) {
                if (connection->IsFinished() || connection->Peer().uid != uid)
                    continue;
                const std::int64_t quietSince = connection->QuietSinceMs();
                if (quietSince < 0 || now - quietSince < static_cast<std::int64_t>(m_options.reclaimQuietAfterMs))
                    continue;
                // The smallest start time is the longest quiet. With a limit of 30000 and now at
                // 100000, a connection quiet since 75000 is passed over, and of two quiet since
                // 60000 and 50000 the latter is chosen.
                if (!quietest || quietSince < since) {
                    quietest = connection;
                    since = quietSince;
                }
            }
        }
        if (!quietest)
            return false;
        // Called without m_mutex; the shared pointer keeps the connection alive even if it leaves
        // the list meanwhile.
        if (quietest->Reclaim(since)) {
            Log("uid " + std::to_string(uid) + " at its limit: connection of client " +
                std::to_string(quietest->Peer().pid) + ", quiet for " + std::to_string((now - since) / 1000) +
                " s, closed for client " + std::to_string(pid));
            return true;
        }
    }
}

// Runs only when a client is accepted, so ended connections stay listed until then. They are moved
// out under the mutex and joined after it is released, so a slow join does not block the counts.
void RemoteServer::ReapFinished()
{
    std::list<std::shared_ptr<ServerConnection>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->IsFinished()) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (finished.empty())
        return;
    for (auto& connection : finished)
        connection->Join();
    // Destroys the connections now, so that their memory is already free when it is trimmed.
    finished.clear();
    // What the ended connections held goes back to the system rather than staying in the
    // free lists of their threads' arenas.
    ::malloc_trim(0);
}

void RemoteServer::AcceptLoop() noexcept
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // An interrupted call, or a client that gave up before it was accepted, says nothing
            // against the listening socket.
            if (error == EINTR || error == ECONNABORTED)
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopping)
                    return;
            }
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of resources for a moment: do not spin, and do not keep Stop waiting.
                ::usleep(100 * 1000);
                continue;
            }
            return;
        }
        // The function is noexcept, so an exception leaving the loop would end the whole process;
        // here it costs only one client.
        try {
            ReapFinished();
            if (ConnectionCount() >= m_options.maxConnections) {
                Log("too many clients; connection refused");
                ::close(fd);
                continue;
            }
            PeerIdentity peer;
            ucred credentials{};
            socklen_t length = sizeof credentials;
            // The kernel supplies these credentials, so the client cannot choose the identity that
            // the limits and the session factory go by.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
                ::close(fd);
                continue;
            }
            peer.uid = credentials.uid;
            peer.gid = credentials.gid;
            peer.pid = credentials.pid;
            // Reclaiming is tried only at the limit: with 16 of 16 counted, one reclaimed leaves
            // 15 and the newcomer makes 16 again.
            if (ConnectionCountOf(peer.uid) >= m_options.maxConnectionsPerUser &&
                !ReclaimQuietConnectionOf(peer.uid, peer.pid)) {
                Log("too many connections of uid " + std::to_string(peer.uid) + "; connection of client " +
                    std::to_string(peer.pid) + " refused");
                ::close(fd);
                continue;
            }
            wire::SetSendTimeout(fd, m_options.sendTimeoutMs);

            IServiceLocator* raw = nullptr;
            const result_t result = m_sessions(peer, &raw);
            if (UVO_FAILED(result) || !raw) {
                Log("no session for client " + std::to_string(peer.pid));
                ::close(fd);
                continue;
            }
            objptr_t<IServiceLocator> session;
            session.Attach(raw);
            std::shared_ptr<ServerConnection> connection;
            try {
                connection = std::make_shared<ServerConnection>(fd, peer, std::move(session), m_options, m_turns);
            } catch (...) {
                ::close(fd);   // not yet the connection's
                throw;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A stop that comes just after this check still reaches the connection, because
                // Stop joins this thread before it takes the list.
                if (m_stopping)
                    return;   // the connection closes its socket as it goes
                m_connections.push_back(connection);
            }
            connection->Start();
        } catch (...) {
            Log("cannot serve a client");
        }
    }
}

} // namespace remoting
} // namespace uvo
