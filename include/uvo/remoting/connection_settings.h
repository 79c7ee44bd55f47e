#pragma once
// What the remoting's connection factory is told about a connection. Exchanged by
// address, so the layout is fixed.

#include <uvo/optional.h>
#include <uvo/serialization/serid.h>
#include <uvo/types/string.h>

#include <cstddef>
#include <cstdint>

namespace uvo {
namespace remoting {

struct ConnectionSettings {
    static constexpr types::serid_t kSerId = 0xBDE88FDAu;

    // How long a call waits for its answer, in milliseconds; absent: the default.
    optional_t<std::uint32_t> callTimeoutMs;
    // Largest message accepted from the peer, in bytes; absent: the default.
    optional_t<std::uint32_t> maxMessageSize;
    std::uint32_t reserved = 0;
    // The service's address: the path of a UNIX stream socket.
    types::string8_t address;
};

static_assert(sizeof(optional_t<std::uint32_t>) == 8, "an optional value and its flag byte take 8 bytes");
static_assert(offsetof(ConnectionSettings, callTimeoutMs) == 0, "layout");
static_assert(offsetof(ConnectionSettings, maxMessageSize) == 8, "layout");
static_assert(offsetof(ConnectionSettings, reserved) == 16, "layout");
static_assert(offsetof(ConnectionSettings, address) == 24, "layout");
static_assert(sizeof(ConnectionSettings) == 72, "layout");

} // namespace remoting
} // namespace uvo
