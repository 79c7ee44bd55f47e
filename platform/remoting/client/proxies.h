#pragma once
// Client-side proxies of the service's interfaces: each operation becomes a call over
// the connection. One table of the interfaces that can be reached remotely.

#include "client/client_channel.h"

#include <uvo/object.h>
#include <uvo/result.h>

namespace uvo {
namespace remoting {

// A new proxy for `iid` with one reference in `object`; 0x80000001 for an interface the
// remoting does not carry.
result_t CreateProxy(iid_t iid, const ChannelHandle& channel, void** object);

} // namespace remoting
} // namespace uvo
