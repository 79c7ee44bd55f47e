#pragma once
// A connection factory that serves a service core inside the process: what the socket
// remoting gives a client, without a socket. Connections act as the calling process's
// user.

#include "service_core.h"

#include <uvo/remoting/remote_connection.h>

#include <memory>

namespace product_service {

result_t CreateInProcessConnectionFactory(std::shared_ptr<ServiceCore> core, uvo::IRemoteConnectionFactory** factory);

} // namespace product_service
