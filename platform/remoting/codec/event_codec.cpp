/*
 * Converts events and event filters to JSON and back. An event has two writers, one building a
 * tree and one appending text directly; both must give the same text, so a change to one belongs
 * in the other and in DecodeEvent. Fields and filter conditions travel as [name, value] pairs with
 * a numeric name and a variant value. Decoding throws CodecError on input that does not fit.
 */
#include "codec/event_codec.h"

#include "codec/value_codec.h"

#include <algorithm>

namespace uvo {
namespace remoting {
namespace codec {

namespace {

// Keeps the order of the fields and any repeated names, which an object keyed by name could not
// do.
template <class Field>
Json::Value EncodeFields(const types::vector_t<Field>& fields)
{
    Json::Value out(Json::arrayValue);
    for (const Field& field : fields) {
        Json::Value item(Json::arrayValue);
        item.append(field.name);
        item.append(EncodeVariant(field.data));
        out.append(std::move(item));
    }
    return out;
}

template <class Field>
types::vector_t<Field> DecodeFields(const Json::Value& value, const char* what)
{
    types::vector_t<Field> fields;
    // Room for the usual few at once; a long list from the wire grows as it proves real.
    fields.reserve(std::min<Json::ArrayIndex>(RequireArray(value, what).size(), 32));
    for (const Json::Value& item : value) {
        // Exactly two elements are required, so both indexes below exist. The kind is tested first
        // because an object with two members also has size 2.
        if (!item.isArray() || item.size() != 2)
            throw CodecError(std::string(what) + ": a field is [name, value]");
        fields.push_back(Field(ReadUInt32(item[0], what), DecodeVariant(item[1], what)));
    }
    return fields;
}

// The text counterpart of EncodeFields: the same pairs in the same order, without spaces. An empty
// list gives [].
template <class Field>
void AppendFields(std::string& out, const types::vector_t<Field>& fields)
{
    out.push_back('[');
    bool first = true;
    for (const Field& field : fields) {
        if (!first)
            out.push_back(',');
        first = false;
        out.push_back('[');
        AppendJsonUInt(out, field.name);
        out.push_back(',');
        AppendVariant(out, field.data);
        out.push_back(']');
    }
    out.push_back(']');
}

} // namespace

// Members in the byte order of their names, as the tree writes them.
void AppendEvent(std::string& out, const qmx::Event& event)
{
    // The keys below are fixed text, so nothing sorts them at run time. A new member has to be
    // inserted at its sorted place, as "initiator" stands before the longer "initiatorInfo", or
    // the text will differ from the tree's.
    out += "{\"date\":";
    AppendJsonInt(out, event.date);
    out += ",\"fields\":";
    AppendFields(out, event.additionalFields);
    out += ",\"id\":";
    AppendJsonUInt(out, event.id);
    out += ",\"initiator\":";
    AppendJsonUInt(out, event.initiator);
    // Each part after the first brings its own leading comma, so leaving out an optional one keeps
    // the text valid.
    if (event.initiatorInfo) {
        out += ",\"initiatorInfo\":{\"userId\":";
        AppendJsonUInt(out, event.initiatorInfo->userId);
        out += ",\"userName\":";
        AppendString16(out, event.initiatorInfo->userName);
        out.push_back('}');
    }
    // Left out when empty, as in EncodeEvent, while "fields" is written even as an empty array.
    if (!event.runtimeFields.empty()) {
        out += ",\"runtimeFields\":";
        AppendFields(out, event.runtimeFields);
    }
    out += ",\"severity\":";
    AppendJsonUInt(out, event.severity);
    out += ",\"type\":";
    AppendJsonUInt(out, event.type);
    out.push_back('}');
}

Json::Value EncodeEvent(const qmx::Event& event)
{
    // The order of assignment here does not affect the text, since the tree keeps its members
    // sorted by name.
    Json::Value out(Json::objectValue);
    out["id"] = Json::UInt64(event.id);
    out["type"] = event.type;
    out["severity"] = event.severity;
    out["initiator"] = event.initiator;
    if (event.initiatorInfo) {
        Json::Value info(Json::objectValue);
        info["userId"] = event.initiatorInfo->userId;
        info["userName"] = EncodeString16(event.initiatorInfo->userName);
        out["initiatorInfo"] = std::move(info);
    }
    out["date"] = Json::Int64(event.date);
    out["fields"] = EncodeFields(event.additionalFields);
    if (!event.runtimeFields.empty())
        out["runtimeFields"] = EncodeFields(event.runtimeFields);
    return out;
}

// Requires id, type and date. The other members may be absent and then keep what a new Event
// holds.
qmx::Event DecodeEvent(const Json::Value& value)
{
    RequireObject(value, "event");
    qmx::Event event;
    event.id = ReadUInt64(Member(value, "id"), "event id");
    event.type = ReadUInt32(Member(value, "type"), "event type");
    // The fallback is the member's own initial value, so the defaults stay defined in one place,
    // the Event type.
    event.severity = ReadUInt32(value, "severity", event.severity);
    event.initiator = ReadUInt32(value, "initiator", event.initiator);
    // The block is optional as a whole, but once present it needs both members: a userId without a
    // userName throws. It is filled in a local first and then moved into the event.
    if (const Json::Value* info = OptionalMember(value, "initiatorInfo")) {
        qmx::InitiatorInfo initiator;
        initiator.userId = ReadUInt32(Member(*info, "userId"), "initiator user id");
        initiator.userName = DecodeString16(Member(*info, "userName"), "initiator user name");
        event.initiatorInfo = std::move(initiator);
    }
    event.date = ReadInt64(Member(value, "date"), "event date");
    if (const Json::Value* fields = OptionalMember(value, "fields"))
        event.additionalFields = DecodeFields<qmx::AdditionalField>(*fields, "event field");
    if (const Json::Value* fields = OptionalMember(value, "runtimeFields"))
        event.runtimeFields = DecodeFields<qmx::RuntimeField>(*fields, "event runtime field");
    return event;
}

Json::Value EncodeEventFilter(const qmx::EventFilter& filter)
{
    Json::Value out(Json::objectValue);
    out["eventTypes"] = EncodeUInt32List(filter.eventTypes);
    out["defaultEventTypes"] = EncodeUInt32List(filter.defaultEventTypes);
    Json::Value conditions(Json::arrayValue);
    for (const qmx::FieldCondition& condition : filter.conditions) {
        Json::Value item(Json::arrayValue);
        // A condition has the same [name, value] form as an event field.
        item.append(condition.name);
        item.append(EncodeVariant(condition.value));
        conditions.append(std::move(item));
    }
    out["conditions"] = std::move(conditions);
    return out;
}

qmx::EventFilter DecodeEventFilter(const Json::Value& value)
{
    RequireObject(value, "event filter");
    qmx::EventFilter filter;
    // Both lists must be present, even if empty, while the conditions may be left out.
    filter.eventTypes = DecodeUInt32List(Member(value, "eventTypes"), "event filter types");
    filter.defaultEventTypes = DecodeUInt32List(Member(value, "defaultEventTypes"), "event filter second list");
    // Drops whatever a new filter may start with, so that absent conditions mean none.
    filter.conditions.clear();
    if (const Json::Value* conditions = OptionalMember(value, "conditions")) {
        for (const Json::Value& item : RequireArray(*conditions, "event filter conditions")) {
            if (!item.isArray() || item.size() != 2)
                throw CodecError("event filter condition: [name, value] expected");
            qmx::FieldCondition condition;
            condition.name = ReadUInt32(item[0], "condition name");
            condition.value = DecodeVariant(item[1], "condition value");
            filter.conditions.push_back(std::move(condition));
        }
    }
    return filter;
}

} // namespace codec
} // namespace remoting
} // namespace uvo
