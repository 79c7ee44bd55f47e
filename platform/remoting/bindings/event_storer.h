/*
 * Carries the event query between a client proxy and the service. The proxy encodes the filter,
 * and the stub decodes it, asks the service and answers in one of two ways: as a Json array in the
 * outputs, or, when the call offers a text target, as JSON text appended straight to the reply
 * frame. Both forms use the same "events" member, so the proxy reads them alike. The text path can
 * take events one at a time from a journal reader and falls back to the ordinary query.
 */
#pragma once
// qmx::IEventStorer on the wire.

#include "bindings/binding.h"
#include "codec/event_codec.h"
#include "codec/query_codec.h"
#include "codec/value_codec.h"

#include <service_contract/journal_reader.h>
#include <service_contract/operations.h>

#include <types/services/event_storer.h>

#include <uvo/rtl/objptr.h>

#include <string>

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

        // Answered locally, with no message sent; kStubs has no entry for it.
        result_t Reserved3() override { return errors::eNotImplemented; }
        result_t Query(const qmx::QueryFilter& filter, types::vector_t<qmx::Event>& events,
                       optional_t<types::string16_t>& info) override
        {
            return Call(
                op::kQuery, [&](Json::Value& arguments) { arguments[key::kFilter] = codec::EncodeQueryFilter(filter); },
                [&](const Json::Value& outputs) {
                    // Events are decoded into a local list and handed over last, so a decoding
                    // error part way through leaves the caller's list as it was.
                    types::vector_t<qmx::Event> received;
                    for (const Json::Value& event : codec::RequireArray(codec::Member(outputs, key::kEvents), key::kEvents))
                        received.push_back(codec::DecodeEvent(event));
                    // When the reply has no info, the caller's value is left untouched rather than
                    // cleared.
                    if (const Json::Value* text = codec::OptionalMember(outputs, key::kInfo))
                        info = codec::DecodeString16(*text, key::kInfo);
                    events = std::move(received);
                });
        }
    };

    // The whole answer is written as text into the reply, event by event, and refused
    // (0x8000005C) once it would outgrow the client's message limit: never a shortened
    // list answered as whole.
    static result_t WriteEvents(Interface& object, const qmx::QueryFilter& filter, OutputsText& text)
    {
        std::string& frame = text.frame;
        // The frame may already hold the start of the reply. This mark lets a failed or oversized
        // answer be cut off without losing what came before it.
        const std::size_t start = frame.size();
        static constexpr char kClose[] = "]}";
        frame.push_back('{');
        codec::AppendJsonString(frame, key::kEvents);
        frame += ":[";
        bool first = true;
        bool tooLarge = false;
        const auto add = [&](const qmx::Event& event) {
            if (!first)
                frame.push_back(',');
            first = false;
            codec::AppendEvent(frame, event);
            // Room for the closing "]}" is counted in: sizeof kClose is 3 with the terminating
            // zero, so 2 is added. With a limit of 100, a frame of 98 bytes passes and one of 99
            // is refused. The limit covers the whole frame, not just the events.
            tooLarge = frame.size() + sizeof kClose - 1 > text.limit;
            return !tooLarge;
        };
        result_t result;
        objptr_t<service_contract::IEventJournalReader> reader;
        // The reader is used only if the query succeeds and really yields a pointer; otherwise the
        // plain Query below serves.
        if (UVO_SUCCEEDED(object.QueryInterface(service_contract::IEventJournalReader::iid,
                                                reinterpret_cast<void**>(reader.Ref()))) &&
            reader) {
            // Adapts the reader's callback to the add lambda. It holds a reference only, so it
            // must not be used after this function returns.
            struct Sink final : service_contract::IEventJournalReader::Sink {
                explicit Sink(const decltype(add)& take) : take(take) {}
                bool Take(const qmx::Event& event) override { return take(event); }
                const decltype(add)& take;
            } sink(add);
            result = reader->Read(filter, sink);
        } else {
            types::vector_t<qmx::Event> events;
            optional_t<types::string16_t> info;
            result = object.Query(filter, events, info);
            if (UVO_SUCCEEDED(result))
                for (const qmx::Event& event : events)
                    if (!add(event))
                        break;
        }
        // The size check comes first because stopping the sink early may leave any result in the
        // variable, even a success. Cutting back to start removes the half-written list in both
        // cases.
        if (tooLarge || UVO_FAILED(result)) {
            frame.resize(start);
            return tooLarge ? errors::eInvalidSize : result;
        }
        frame += kClose;
        // Set only once the text is closed, so a failed call leaves the flag as it was.
        text.written = true;
        return result;
    }

    static constexpr Stub<Interface> kStubs[] = {
        {op::kQuery,
         [](Interface& object, StubCall& call) {
             const qmx::QueryFilter filter = codec::DecodeQueryFilter(codec::Member(call.arguments, key::kFilter));
             if (call.text)
                 return WriteEvents(object, filter, *call.text);
             types::vector_t<qmx::Event> events;
             optional_t<types::string16_t> info;
             const result_t result = object.Query(filter, events, info);
             if (UVO_SUCCEEDED(result)) {
                 // The array is created before the loop, so a query that finds nothing still sends
                 // an empty list, which the proxy requires as a member.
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
