#pragma once
// The framework's transport, from the root service locator. The object under 0xB807F8E2
// answers 0xFE614BF3 with the transport proper, whose first operation closes it.

#include <uvo/object.h>
#include <uvo/result.h>

namespace uvo {
namespace remoting {

struct ITransportProvider : IObject {
    UVO_DECLARE_IID(0xB807F8E2u);

protected:
    ~ITransportProvider() = default;
};

struct ITransport : IObject {
    UVO_DECLARE_IID(0xFE614BF3u);
    virtual result_t Close() = 0;

protected:
    ~ITransport() = default;
};

} // namespace remoting
} // namespace uvo
