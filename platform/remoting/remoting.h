#pragma once
// The remoting over UNIX stream sockets: the client's connection factory, and the server
// that serves a service's locator to every client that connects.

#include <uvo/remoting/remote_connection.h>
#include <uvo/result.h>
#include <uvo/trace.h>

namespace uvo {
namespace remoting {

// Connections opened by the factory trace their failures to `tracer` (may be null).
result_t CreateSocketConnectionFactory(ITracer* tracer, IRemoteConnectionFactory** factory);

} // namespace remoting
} // namespace uvo
