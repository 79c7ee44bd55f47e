/*
 * Lets callers use the service's interfaces as if they were local objects: each method packs its
 * arguments into JSON, sends them under an operation name and unpacks the outputs into the
 * caller's variables. CreateProxy picks the class for an interface id and Make builds it with one
 * reference for the caller. Guarded wraps the methods that encode or decode, turning exceptions
 * into result codes. All proxies made from one handle share its connection, which is shut down
 * when the last holder of that handle lets go.
 */
#include "client/proxies.h"

#include "codec/event_codec.h"
#include "codec/product_codec.h"
#include "codec/value_codec.h"
#include "protocol.h"

#include <types/app_info.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>

#include <uvo/rtl/object_base.h>

#include <new>

namespace uvo {
namespace remoting {

namespace {

namespace p = protocol;
using codec::CodecError;

// Encoding our own arguments can fail only on memory or on values that cannot travel;
// decoding the service's outputs fails on anything unexpected.
template <class Body>
result_t Guarded(Body&& body) noexcept
{
    // The function is noexcept, so an exception that got past these handlers would end the
    // process. A successful reply whose expected output cannot be decoded comes back as
    // eInvalidArgument.
    try {
        return body();
    } catch (const CodecError&) {
        return errors::eInvalidArgument;
    } catch (const std::bad_alloc&) {
        return errors::eOutOfMemory;
    } catch (...) {
        return errors::eUnexpected;
    }
}

// Adds the interface id to each call, so derived classes name just the operation. The handle must
// not be null: it is used without a check.
template <class Interface>
class Proxy : public SimpleObjectBase<NoServiceStrategy, Interface> {
public:
    using interface_type = Interface;

    explicit Proxy(ChannelHandle channel) : m_channel(std::move(channel)) {}

protected:
    result_t Call(const char* operation, Json::Value arguments, Json::Value& outputs)
    {
        return m_channel->channel().Call(Interface::iid, operation, std::move(arguments), outputs);
    }
    result_t Call(const char* operation, Json::Value& outputs)
    {
        // Sends an empty object rather than null, so an operation without arguments has the same
        // message shape as the others.
        return Call(operation, Json::Value(Json::objectValue), outputs);
    }
    // For work that needs more than a plain call, such as subscribing, where the channel has to
    // record the receiver.
    ClientChannel& channel() { return m_channel->channel(); }

private:
    // Shares the lease, not the bare channel: destroying the last proxy can therefore run Shutdown
    // and join the channel's threads.
    ChannelHandle m_channel;
};

class ProductInfoProviderProxy final : public Proxy<qmx::IProductInfoProvider> {
public:
    using Proxy::Proxy;

    result_t GetCurrentUserRole(std::uint32_t& role) override
    {
        return Guarded([&] {
            Json::Value outputs;
            const result_t result = Call("GetCurrentUserRole", outputs);
            // The role is written on success alone; after a failure the caller's value is
            // unchanged.
            if (UVO_SUCCEEDED(result))
                role = codec::ReadUInt32(codec::Member(outputs, "role"), "role");
            return result;
        });
    }
};

class EventSubscriberProxy final : public Proxy<qmx::IEventSubscriber> {
public:
    using Proxy::Proxy;

    result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter,
                       uvo::optional_t<qmx::SubscriptionDetails>* details) override
    {
        // Checked here although the channel checks too, because the receiver is asked for its name
        // before the channel sees it.
        if (!receiver)
            return errors::eInvalidArgument;
        return Guarded([&] {
            types::string16_t name;
            receiver->GetReceiverName(name);
            Json::Value arguments(Json::objectValue);
            arguments[p::kReceiverName] = codec::EncodeString16(name);
            arguments[p::kFilter] = codec::EncodeEventFilter(filter);
            Json::Value outputs;
            // Goes through the channel's Subscribe, which adds the subscription number to these
            // arguments and registers the receiver before the request is sent.
            const result_t result = channel().Subscribe(qmx::IEventSubscriber::iid, receiver, std::move(arguments), outputs);
            if (UVO_SUCCEEDED(result) && details) {
                // The details are optional on both sides: the caller may pass null, and a reply
                // without them leaves the caller's variable as it was.
                if (const Json::Value* text = outputs.isObject() ? codec::OptionalMember(outputs, p::kDetails) : nullptr) {
                    qmx::SubscriptionDetails decoded;
                    decoded.description = codec::DecodeString16(*text, "subscription details");
                    *details = std::move(decoded);
                }
            }
            return result;
        });
    }

    result_t Unsubscribe(qmx::IRemoteEventsReceiver* receiver) override
    {
        return channel().Unsubscribe(qmx::IEventSubscriber::iid, receiver);
    }
};

class PolicyProviderProxy final : public Proxy<qmx::IPolicyProvider> {
public:
    using Proxy::Proxy;

    result_t CanBeStarted(const types::string16_t& taskName, bool& allowed) override
    {
        return TaskQuery("CanBeStarted", taskName, allowed);
    }
    result_t CanBeStopped(const types::string16_t& taskName, bool& allowed) override
    {
        return TaskQuery("CanBeStopped", taskName, allowed);
    }
    // These three are answered locally, with no message to the service.
    result_t Reserved5() override { return errors::eNotImplemented; }
    result_t Reserved6() override { return errors::eNotImplemented; }
    result_t Reserved7() override { return errors::eNotImplemented; }

    result_t GetTaskManagementRights(bool& local, bool& group) override
    {
        return Guarded([&] {
            Json::Value arguments(Json::objectValue);
            // Both flags go in and out: the caller's current values are sent, and the reply
            // replaces them.
            arguments["local"] = local;
            arguments["group"] = group;
            Json::Value outputs;
            const result_t result = Call("GetTaskManagementRights", std::move(arguments), outputs);
            // Tests for outputs instead of success, as the service may send them with a failing
            // result. After a timeout or a broken connection the outputs are still null, so the
            // flags stay as they were.
            if (outputs.isObject()) {
                // Both values are read before either is stored. If "group" is missing or not a
                // boolean, "local" has not been changed either.
                const bool newLocal = codec::ReadBool(codec::Member(outputs, "local"), "local");
                const bool newGroup = codec::ReadBool(codec::Member(outputs, "group"), "group");
                local = newLocal;
                group = newGroup;
            }
            return result;
        });
    }

private:
    // Shared by the two questions about a task, which differ in the operation name alone. The
    // answer is stored only on success, so callers must check the result before using it.
    result_t TaskQuery(const char* operation, const types::string16_t& taskName, bool& allowed)
    {
        return Guarded([&] {
            Json::Value arguments(Json::objectValue);
            arguments["task"] = codec::EncodeString16(taskName);
            Json::Value outputs;
            const result_t result = Call(operation, std::move(arguments), outputs);
            if (UVO_SUCCEEDED(result))
                allowed = codec::ReadBool(codec::Member(outputs, "allowed"), "allowed");
            return result;
        });
    }
};

class PolicyManagerProxy final : public Proxy<qmx::IPolicyManager> {
public:
    using Proxy::Proxy;

    result_t GetPolicy(qmx::QmxPolicy& policy) override
    {
        return Guarded([&] {
            Json::Value outputs;
            const result_t result = Call("GetPolicy", outputs);
            // As with the rights above, a policy is taken even from a failing reply. One that is
            // absent is no error and leaves the caller's policy untouched.
            if (outputs.isObject())
                if (const Json::Value* v = codec::OptionalMember(outputs, "policy"))
                    codec::DecodePolicy(*v, policy);
            return result;
        });
    }
};

class AppInfoProviderProxy final : public Proxy<qmx::IAppInfoProvider> {
public:
    using Proxy::Proxy;

    result_t GetAppInfo(qmx::AppInfo& info) override
    {
        return Guarded([&] {
            Json::Value outputs;
            const result_t result = Call("GetAppInfo", outputs);
            // Here the member is required: a success without "info" is reported as an error by
            // Guarded.
            if (UVO_SUCCEEDED(result))
                codec::DecodeAppInfo(codec::Member(outputs, "info"), info);
            return result;
        });
    }
};

// The pointer is converted to the interface type before it becomes a void pointer, because the
// caller will cast it back to that type; the address of the proxy class itself need not be the
// same.
template <class P>
result_t Make(const ChannelHandle& channel, void** object)
{
    auto* proxy = new (std::nothrow) P(channel);
    if (!proxy)
        return errors::eOutOfMemory;
    // This reference belongs to the caller, who has to release it.
    proxy->AddRef();
    *object = static_cast<typename P::interface_type*>(proxy);
    return sOk;
}

} // namespace

// Creating a proxy sends nothing, so success does not show that the service is reachable or offers
// the interface. Every failure leaves *object unwritten.
result_t CreateProxy(iid_t iid, const ChannelHandle& channel, void** object)
{
    if (!object)
        return errors::eInvalidArgument;
    try {
        // A new interface needs a proxy class and a case here; until then its id gives
        // eNoInterface.
        switch (iid) {
        case qmx::IProductInfoProvider::iid:
            return Make<ProductInfoProviderProxy>(channel, object);
        case qmx::IEventSubscriber::iid:
            return Make<EventSubscriberProxy>(channel, object);
        case qmx::IPolicyProvider::iid:
            return Make<PolicyProviderProxy>(channel, object);
        case qmx::IPolicyManager::iid:
            return Make<PolicyManagerProxy>(channel, object);
        case qmx::IAppInfoProvider::iid:
            return Make<AppInfoProviderProxy>(channel, object);
        default:
            return errors::eNoInterface;
        }
    } catch (...) {
        return errors::eOutOfMemory;
    }
}

} // namespace remoting
} // namespace uvo
