#pragma once
// A service core served on a UNIX socket: each client gets a session bound to the user
// the socket reports for it.

#include "service_core.h"

#include "server/remote_server.h"

#include <memory>
#include <string>

namespace product_service {

class SocketService {
public:
    SocketService(std::shared_ptr<ServiceCore> core, std::string address, uvo::remoting::RemoteServer::LogSink log = {});
    ~SocketService();

    result_t Start() { return m_server.Start(); }
    // Ends every client's connection and removes the socket; the core keeps running.
    void Stop() { m_server.Stop(); }
    std::size_t ConnectionCount() const { return m_server.ConnectionCount(); }

private:
    static uvo::remoting::RemoteServer::Options MakeOptions(std::string address, uvo::remoting::RemoteServer::LogSink log);

    std::shared_ptr<ServiceCore> m_core;
    uvo::remoting::RemoteServer m_server;
};

} // namespace product_service
