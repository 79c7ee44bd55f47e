#pragma once
// qmx::IEventStorer on the wire.

#include "bindings/binding.h"
#include "codec/event_codec.h"
#include "codec/query_codec.h"
#include "codec/value_codec.h"

#include <service_contract/operations.h>

#include <types/services/event_storer.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct EventStorerBinding {
    using Interface = qmx::IEventStorer;
    static constexpr char kName[] = "IEventStorer";

    using op = service_contract::EventStorerOperations;
    struct key {
        static constexpr char kFilter[] = "filter";
        static constexpr char kEvents[] = "events";
        static constexpr char kInfo[] = "info";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t Reserved3() override { return errors::eNotImplemented; }
        result_t Query(const qmx::QueryFilter& filter, types::vector_t<qmx::Event>& events,
                       optional_t<types::string16_t>& info) override
        {
            return Call(
                op::kQuery, [&](Json::Value& arguments) { arguments[key::kFilter] = codec::EncodeQueryFilter(filter); },
                [&](const Json::Value& outputs) {
                    types::vector_t<qmx::Event> received;
                    for (const Json::Value& event : codec::RequireArray(codec::Member(outputs, key::kEvents), key::kEvents))
                        received.push_back(codec::DecodeEvent(event));
                    if (const Json::Value* text = codec::OptionalMember(outputs, key::kInfo))
                        info = codec::DecodeString16(*text, key::kInfo);
                    events = std::move(received);
                });
        }
    };

    static constexpr Stub<Interface> kStubs[] = {
        {op::kQuery,
         [](Interface& object, StubCall& call) {
             const qmx::QueryFilter filter = codec::DecodeQueryFilter(codec::Member(call.arguments, key::kFilter));
             types::vector_t<qmx::Event> events;
             optional_t<types::string16_t> info;
             const result_t result = object.Query(filter, events, info);
             if (UVO_SUCCEEDED(result)) {
                 Json::Value& list = call.outputs[key::kEvents] = Json::Value(Json::arrayValue);
                 for (const qmx::Event& event : events)
                     list.append(codec::EncodeEvent(event));
                 if (info)
                     call.outputs[key::kInfo] = codec::EncodeString16(*info);
             }
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
