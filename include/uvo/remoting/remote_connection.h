#pragma once
// The remoting as its users see it: a factory (from the local service locator) that opens
// a connection to an address, and the connection that yields the peer's service locator.
// Slots are positions: never reorder; unnamed slots answer 0x80000043.

#include <uvo/object.h>
#include <uvo/remoting/anyptr.h>
#include <uvo/result.h>
#include <uvo/service_locator.h>

namespace uvo {
namespace remoting {

struct IRemoteConnection : IObject {
    UVO_DECLARE_IID(0x71C4E0B9u);
    virtual result_t Reserved3() = 0;
    // Fails once the connection is broken.
    virtual result_t GetServiceLocator(IServiceLocator** locator) = 0;
    virtual result_t Reserved5() = 0;
    virtual result_t Reserved6() = 0;
    // Ends the connection; calls in flight fail. Safe to call more than once.
    virtual result_t Close() = 0;

protected:
    ~IRemoteConnection() = default;
};

struct IRemoteConnectionFactory : IObject {
    UVO_DECLARE_IID(0x8003A97Eu);
    // `settings` points to a ConnectionSettings; anything else is refused with 0x80000046.
    virtual result_t CreateRemoteRpc(const anyptr_t& settings, IRemoteConnection** connection) = 0;

protected:
    ~IRemoteConnectionFactory() = default;
};

} // namespace remoting

// The names by which the program knows them.
using remoting::IRemoteConnection;
using remoting::IRemoteConnectionFactory;

} // namespace uvo
