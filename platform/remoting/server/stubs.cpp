/*
 * Turns a call named by interface id and operation text into a C++ call on a service, and its
 * results into JSON. DispatchCall gets the interface from the connection, then picks the stub for
 * its id; the stub decodes the arguments, makes the call and fills `outputs`. The stubs keep no
 * state: interfaces and subscriptions live in the connection. A CodecError thrown while decoding
 * passes through to HandleMessage, which fails that call with eInvalidArgument and keeps the
 * connection.
 */
#include "server/server_connection.h"

#include "codec/event_codec.h"
#include "codec/product_codec.h"
#include "codec/value_codec.h"
#include "protocol.h"

#include <types/app_info.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>

namespace uvo {
namespace remoting {

namespace {

namespace p = protocol;

result_t ProductInfoProvider(qmx::IProductInfoProvider& provider, std::string_view operation, const Json::Value&,
                             Json::Value& outputs)
{
    if (operation == "GetCurrentUserRole") {
        std::uint32_t role = 0;
        const result_t result = provider.GetCurrentUserRole(role);
        // On failure `outputs` stays empty, and HandleMessage then sends the result code with no
        // outputs member.
        if (UVO_SUCCEEDED(result))
            outputs["role"] = role;
        return result;
    }
    return errors::eMethodNotFound;
}

result_t EventSubscriber(ServerConnection& connection, qmx::IEventSubscriber& subscriber, std::string_view operation,
                         const Json::Value& arguments, Json::Value& outputs)
{
    // Read before the operation is looked at, so an unknown operation without a number fails on
    // the number, not with eMethodNotFound.
    const std::uint64_t number = codec::ReadUInt64(codec::Member(arguments, p::kSubscription), "subscription");
    if (operation == "Subscribe") {
        const qmx::EventFilter filter = codec::DecodeEventFilter(codec::Member(arguments, p::kFilter));
        uvo::types::string16_t name;
        if (const Json::Value* v = codec::OptionalMember(arguments, p::kReceiverName))
            name = codec::DecodeString16(*v, "receiver name");
        uvo::optional_t<qmx::SubscriptionDetails> details;
        // Made through the connection, not on the subscriber directly: it creates the forwarding
        // receiver and records it under `number`, which Unsubscribe and the final
        // DropSubscriptions rely on. Number 0 or one already in use gives eInvalidArgument.
        const result_t result = connection.Subscribe(&subscriber, number, std::move(name), filter, &details);
        if (UVO_SUCCEEDED(result) && details)
            outputs[p::kDetails] = codec::EncodeString16(details->description);
        return result;
    }
    // A number with no recorded subscription gives eNotFound, and the service is not called.
    if (operation == "Unsubscribe")
        return connection.Unsubscribe(&subscriber, number);
    return errors::eMethodNotFound;
}

result_t PolicyProvider(qmx::IPolicyProvider& provider, std::string_view operation, const Json::Value& arguments,
                        Json::Value& outputs)
{
    // Both operations take and return the same members, so they differ only in the method called.
    if (operation == "CanBeStarted" || operation == "CanBeStopped") {
        const auto task = codec::DecodeString16(codec::Member(arguments, "task"), "task");
        bool allowed = false;
        const result_t result =
            operation == "CanBeStarted" ? provider.CanBeStarted(task, allowed) : provider.CanBeStopped(task, allowed);
        if (UVO_SUCCEEDED(result))
            outputs["allowed"] = allowed;
        return result;
    }
    if (operation == "GetTaskManagementRights") {
        // The caller's presets travel, so that the outputs stay as they were unless the
        // service writes them.
        bool local = codec::ReadBool(codec::Member(arguments, "local"), "local");
        bool group = codec::ReadBool(codec::Member(arguments, "group"), "group");
        const result_t result = provider.GetTaskManagementRights(local, group);
        // Written even when the call fails: if the client sends local=true and the service fails
        // without touching it, the reply carries local=true beside the failure code.
        outputs["local"] = local;
        outputs["group"] = group;
        return result;
    }
    return errors::eMethodNotFound;
}

result_t PolicyManager(qmx::IPolicyManager& manager, std::string_view operation, const Json::Value&,
                       Json::Value& outputs)
{
    if (operation == "GetPolicy") {
        qmx::QmxPolicy policy;
        const result_t result = manager.GetPolicy(policy);
        // Also sent on failure, as the service left it; a client must look at the result before
        // using the policy.
        outputs["policy"] = codec::EncodePolicy(policy);
        return result;
    }
    return errors::eMethodNotFound;
}

result_t AppInfoProvider(qmx::IAppInfoProvider& provider, std::string_view operation, const Json::Value&,
                         Json::Value& outputs)
{
    if (operation == "GetAppInfo") {
        qmx::AppInfo info;
        const result_t result = provider.GetAppInfo(info);
        if (UVO_SUCCEEDED(result))
            outputs["info"] = codec::EncodeAppInfo(info);
        return result;
    }
    return errors::eMethodNotFound;
}

} // namespace

result_t DispatchCall(ServerConnection& connection, iid_t iid, std::string_view operation, const Json::Value& arguments,
                      Json::Value& outputs)
{
    codec::RequireObject(arguments, "arguments");
    result_t result = errors::eNoInterface;
    // Borrowed, not owned: the connection's map holds the reference until its thread ends, so
    // nothing is released here.
    IObject* object = connection.GetServiceInterface(iid, result);
    if (!object)
        return result;
    // The casts hold because the object was fetched under this same id; a new case must pair the
    // id with its own interface type.
    switch (iid) {
    case qmx::IProductInfoProvider::iid:
        return ProductInfoProvider(*static_cast<qmx::IProductInfoProvider*>(object), operation, arguments, outputs);
    case qmx::IEventSubscriber::iid:
        return EventSubscriber(connection, *static_cast<qmx::IEventSubscriber*>(object), operation, arguments, outputs);
    case qmx::IPolicyProvider::iid:
        return PolicyProvider(*static_cast<qmx::IPolicyProvider*>(object), operation, arguments, outputs);
    case qmx::IPolicyManager::iid:
        return PolicyManager(*static_cast<qmx::IPolicyManager*>(object), operation, arguments, outputs);
    case qmx::IAppInfoProvider::iid:
        return AppInfoProvider(*static_cast<qmx::IAppInfoProvider*>(object), operation, arguments, outputs);
    default:
        // The session may well have supplied such an interface, but without a stub its operations
        // cannot be called.
        return errors::eNoInterface;
    }
}

} // namespace remoting
} // namespace uvo
