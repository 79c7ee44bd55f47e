#pragma once
// What a service interface needs to travel: its binding. Each interface has one header in
// this folder holding its operation names and argument keys, its client proxy and its
// server stubs, and one line in the table of binding_table.cpp, the only list of the
// interfaces the remoting carries.
//
// A binding is a struct:
//   using Interface = ...;                   the product's interface
//   static constexpr char kName[];           for traces and tests
//   struct op  { static constexpr char k...[]; };   operation names on the wire
//   struct key { static constexpr char k...[]; };   argument and output keys
//   class Proxy final : public ProxyBase<Interface> { ... };
//   static constexpr Stub<Interface> kStubs[] = { {op::k..., serve}, ... };

#include "client/client_channel.h"
#include "codec/json_io.h"

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/rtl/object_base.h>

#include <json/json.h>

#include <new>
#include <string>
#include <string_view>

namespace uvo {
namespace remoting {

class ServerConnection;

namespace bindings {

// Encoding our own arguments can fail only on memory or on values that cannot travel;
// decoding the service's outputs fails on anything unexpected. Nothing escapes a proxy.
template <class Body>
result_t Guarded(Body&& body) noexcept
{
    try {
        return body();
    } catch (const codec::CodecError&) {
        return errors::eInvalidArgument;
    } catch (const std::bad_alloc&) {
        return errors::eOutOfMemory;
    } catch (...) {
        return errors::eUnexpected;
    }
}

// When a proxy reads the outputs of a call.
enum class Outputs {
    OnSuccess,     // only when the result succeeded
    WhenPresent,   // whenever the reply carries outputs: operations that write them on any result
};

inline constexpr auto kNoArguments = [](Json::Value&) {};
inline constexpr auto kNoOutputs = [](const Json::Value&) {};

template <class Interface>
class ProxyBase : public SimpleObjectBase<NoServiceStrategy, Interface> {
public:
    using interface_type = Interface;

    explicit ProxyBase(ChannelHandle channel) : m_channel(std::move(channel)) {}

protected:
    // One call: `encode(Json::Value& arguments)` fills the arguments, `decode(const
    // Json::Value& outputs)` reads the outputs when `when` says so.
    template <class Encode, class Decode>
    result_t Call(const char* operation, Encode&& encode, Decode&& decode, Outputs when = Outputs::OnSuccess) noexcept
    {
        return Guarded([&] {
            Json::Value arguments(Json::objectValue);
            encode(arguments);
            Json::Value outputs;
            const result_t result = channel().Call(Interface::iid, operation, std::move(arguments), outputs);
            if (when == Outputs::OnSuccess ? UVO_SUCCEEDED(result) : outputs.isObject())
                decode(outputs);
            return result;
        });
    }

    ClientChannel& channel() const noexcept { return m_channel->channel(); }

private:
    ChannelHandle m_channel;
};

// Outputs too large to build as a tree first: a stub may write their text itself, at the
// end of the reply's frame, and set `written`. The frame must stay within `limit` bytes;
// a stub whose outputs would not fits leaves the frame as it found it and fails the call.
struct OutputsText {
    std::string& frame;
    std::size_t limit;
    bool written = false;
};

// One call as the server sees it.
struct StubCall {
    ServerConnection& connection;   // for the subscription calls
    const Json::Value& arguments;   // an object; a wrong member throws CodecError
    Json::Value& outputs;           // an object to fill
    OutputsText* text;              // null: the outputs go into the tree
};

template <class Interface>
struct Stub {
    const char* operation;
    result_t (*serve)(Interface& object, StubCall& call);
};

// A binding as the table holds it.
struct BindingEntry {
    iid_t iid;
    const char* name;
    result_t (*createProxy)(const ChannelHandle& channel, void** object);
    result_t (*dispatch)(IObject& object, std::string_view operation, StubCall& call);
};

namespace detail {

template <class Binding>
result_t CreateProxyOf(const ChannelHandle& channel, void** object)
{
    using P = typename Binding::Proxy;
    auto* proxy = new (std::nothrow) P(channel);
    if (!proxy)
        return errors::eOutOfMemory;
    proxy->AddRef();
    *object = static_cast<typename Binding::Interface*>(proxy);
    return sOk;
}

template <class Binding>
result_t DispatchTo(IObject& object, std::string_view operation, StubCall& call)
{
    for (const auto& stub : Binding::kStubs)
        if (operation == stub.operation)
            return stub.serve(static_cast<typename Binding::Interface&>(object), call);
    return errors::eMethodNotFound;
}

} // namespace detail

template <class Binding>
constexpr BindingEntry Bind() noexcept
{
    return {Binding::Interface::iid, Binding::kName, &detail::CreateProxyOf<Binding>, &detail::DispatchTo<Binding>};
}

// The table: null for an interface the remoting does not carry.
const BindingEntry* FindBinding(iid_t iid) noexcept;
// Every binding, for tests.
const BindingEntry* AllBindings(std::size_t& count) noexcept;

} // namespace bindings

// A new proxy for `iid` with one reference in `object`; 0x80000001 for an interface the
// remoting does not carry.
result_t CreateProxy(iid_t iid, const ChannelHandle& channel, void** object);

} // namespace remoting
} // namespace uvo
