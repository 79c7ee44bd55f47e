/*
 * Connects a socket server to the service core by opening a core session for each peer the server
 * reports. The server is declared after the core pointer and so is destroyed first.
 */
#include "socket_service.h"

namespace product_service {

uvo::remoting::RemoteServer::Options SocketService::MakeOptions(std::string address,
                                                                uvo::remoting::RemoteServer::LogSink log)
{
    uvo::remoting::RemoteServer::Options options;
    options.address = std::move(address);
    options.log = std::move(log);
    return options;
}

SocketService::SocketService(std::shared_ptr<ServiceCore> core, std::string address,
                             uvo::remoting::RemoteServer::LogSink log)
    : m_core(core),
      m_server(MakeOptions(std::move(address), std::move(log)),
               [core](const uvo::remoting::PeerIdentity& peer, uvo::IServiceLocator** session) {
                   // The identity comes from what the server reports about the peer, not from
                   // anything the client sends in a call.
                   ClientIdentity client;
                   client.uid = peer.uid;
                   client.pid = peer.pid;
                   return core->OpenSession(client, session);
               })
{
}

SocketService::~SocketService()
{
    m_server.Stop();
}

} // namespace product_service
