/*
 * Turns subscribing and unsubscribing into calls on the channel at the client and on the server
 * connection at the other end. The proxy hands its receiver to the channel and sends only the
 * receiver's name and the filter. The stub reads the subscription number from the arguments and
 * lets the connection deal with the service object. Unsubscribing must name the same receiver at
 * the client, and the same number at the server, as the subscription did.
 */
#pragma once
// IEventSubscriber on the wire. A subscription is kept at both ends under a number the
// client chooses (the channel's and the server connection's books); the service sees the
// server's forwarding receiver, and events come back as "event" messages naming it.

#include "bindings/binding.h"
#include "codec/event_codec.h"
#include "codec/value_codec.h"
#include "protocol.h"
#include "server/server_connection.h"

#include <service_contract/operations.h>

#include <types/services/event_subscriber.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct EventSubscriberBinding {
    using Interface = qmx::IEventSubscriber;
    static constexpr char kName[] = "IEventSubscriber";

    using op = service_contract::EventSubscriberOperations;
    // Taken from the protocol's own constants instead of being spelled out again, so the two
    // cannot drift apart.
    struct key {
        static constexpr const char* kSubscription = protocol::kSubscription;
        static constexpr const char* kReceiverName = protocol::kReceiverName;
        static constexpr const char* kFilter = protocol::kFilter;
        static constexpr const char* kDetails = protocol::kDetails;
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter,
                           uvo::optional_t<qmx::SubscriptionDetails>* details) override
        {
            // Checked first because the receiver is asked for its name below.
            if (!receiver)
                return errors::eInvalidArgument;
            return Guarded([&] {
                types::string16_t name;
                receiver->GetReceiverName(name);
                // The subscription number is not set here although the stub requires it; adding it
                // is left to the channel, which gets the receiver along with the arguments.
                Json::Value arguments(Json::objectValue);
                arguments[key::kReceiverName] = codec::EncodeString16(name);
                arguments[key::kFilter] = codec::EncodeEventFilter(filter);
                Json::Value outputs;
                const result_t result = channel().Subscribe(Interface::iid, receiver, std::move(arguments), outputs);
                // The details are optional twice over: the caller may pass null, and the server
                // may send none. In either case the call still succeeds and nothing is written.
                // The isObject test comes before the member lookup because outputs starts as a
                // null value.
                if (UVO_SUCCEEDED(result) && details) {
                    const Json::Value* text = outputs.isObject() ? codec::OptionalMember(outputs, key::kDetails) : nullptr;
                    if (text) {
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
            // The receiver pointer and the iid are the whole identity here; the proxy keeps no
            // record of its own.
            return channel().Unsubscribe(Interface::iid, receiver);
        }
    };

    // Shared by both stubs, so that subscribing and unsubscribing read the number in the same way.
    static std::uint64_t SubscriptionOf(const StubCall& call)
    {
        return codec::ReadUInt64(codec::Member(call.arguments, key::kSubscription), "subscription");
    }

    static constexpr Stub<Interface> kStubs[] = {
        {op::kSubscribe,
         [](Interface& object, StubCall& call) {
             // The arguments are all decoded before the connection is called, so a malformed one
             // leaves no subscription behind.
             const std::uint64_t number = SubscriptionOf(call);
             const qmx::EventFilter filter = codec::DecodeEventFilter(codec::Member(call.arguments, key::kFilter));
             types::string16_t name;
             // The name may be missing; the service is then given an empty one.
             if (const Json::Value* v = codec::OptionalMember(call.arguments, key::kReceiverName))
                 name = codec::DecodeString16(*v, "receiver name");
             uvo::optional_t<qmx::SubscriptionDetails> details;
             const result_t result = call.connection.Subscribe(&object, number, std::move(name), filter, &details);
             if (UVO_SUCCEEDED(result) && details)
                 call.outputs[key::kDetails] = codec::EncodeString16(details->description);
             return result;
         }},
        {op::kUnsubscribe,
         [](Interface& object, StubCall& call) { return call.connection.Unsubscribe(&object, SubscriptionOf(call)); }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
