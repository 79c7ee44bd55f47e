/*
 * Turns application information, translatable messages and policy records into JSON values and
 * back. The flat number and text fields of the application record come from two macro lists that
 * its encoder and decoder both expand; messages go through a recursive pair of functions.
 * DecodeAppInfo merges the members it finds into the caller's record, while DecodePolicy replaces
 * the two fields it handles. Both finish reading before they touch the caller's object, so an
 * exception raised while reading leaves it unchanged.
 */
#include "codec/product_codec.h"

#include "codec/value_codec.h"

#include <limits>
#include <type_traits>

namespace uvo {
namespace remoting {
namespace codec {

namespace {

// A present member replaces the whole list rather than adding to it; an absent one leaves the list
// as the caller passed it.
void DecodeNumbers(const Json::Value& object, const char* key, types::vector_t<std::uint32_t>& list)
{
    if (const Json::Value* value = OptionalMember(object, key))
        list = DecodeUInt32List(*value, key);
}

void DecodeText8(const Json::Value& object, const char* key, types::string8_t& text)
{
    if (const Json::Value* value = OptionalMember(object, key))
        text = DecodeString8(*value, key);
}

// An absent key leaves the target alone, which is what lets DecodeAppInfo keep earlier values. The
// key doubles as the name in error texts.
template <class T>
void DecodeNumber(const Json::Value& object, const char* key, T& target)
{
    const Json::Value* value = OptionalMember(object, key);
    if (!value)
        return;
    // Tested at compile time, so a bool is read as a JSON boolean and does not pass through the
    // integer range check below.
    if constexpr (std::is_same_v<T, bool>) {
        target = ReadBool(*value, key);
    } else {
        const std::uint64_t n = ReadUInt64(*value, key);
        // The value is read at 64 bits and checked before narrowing; a plain cast would wrap. For
        // a std::uint8_t target 255 is stored, while 256 throws instead of becoming 0.
        if (n > std::numeric_limits<T>::max())
            throw CodecError(std::string(key) + ": out of range");
        target = static_cast<T>(n);
    }
}

} // namespace

// Calls itself for arguments that are messages in their own right, so the JSON nests as deeply as
// the message does.
Json::Value EncodeTrMessage(const qmx::TrMessage& message)
{
    Json::Value out(Json::objectValue);
    out["msg"] = static_cast<std::uint32_t>(message.msg);
    Json::Value args(Json::arrayValue);
    for (const qmx::TrArgument& argument : message.args) {
        // An argument with neither text nor message still adds an empty object, so the arguments
        // after it keep their positions.
        Json::Value item(Json::objectValue);
        if (argument.text)
            item["text"] = EncodeString8(*argument.text);
        if (argument.message)
            item["message"] = EncodeTrMessage(*argument.message);
        args.append(std::move(item));
    }
    out["args"] = std::move(args);
    return out;
}

// Nesting is bounded by the parser's depth limit.
qmx::TrMessage DecodeTrMessage(const Json::Value& value)
{
    // The message number is required, but a missing "args" simply gives a message without
    // arguments.
    RequireObject(value, "message");
    qmx::TrMessage message(static_cast<qmx::Msg>(ReadUInt32(Member(value, "msg"), "message number")));
    if (const Json::Value* args = OptionalMember(value, "args")) {
        for (const Json::Value& item : RequireArray(*args, "message arguments")) {
            RequireObject(item, "message argument");
            qmx::TrArgument argument;
            if (const Json::Value* text = OptionalMember(item, "text"))
                argument.text = DecodeString8(*text, "message argument text");
            if (const Json::Value* nested = OptionalMember(item, "message"))
                argument.message = DecodeTrMessage(*nested);
            message.args.push_back(std::move(argument));
        }
    }
    return message;
}

// Each name serves as both the record's member and its JSON key, so renaming a member here also
// changes the wire format. A name added to the list is encoded and decoded without further edits.
#define UVO_REMOTING_APPINFO_NUMBERS(X)                                                                 \
    X(carried1) X(lastUpdateTime) X(lastMyCompScanTime) X(carried6) X(carried7) X(carried9) X(carried10) \
    X(carried14) X(carried15) X(patchState) X(carried19) X(carried21)                                    \
    X(carried23) X(carried25) X(carried26) X(carried27) X(carried28) X(carried29) X(carried30)           \
    X(carried31) X(carried32)

#define UVO_REMOTING_APPINFO_TEXTS(X) X(version) X(carried8) X(carried17) X(carried20)

Json::Value EncodeAppInfo(const qmx::AppInfo& info)
{
    Json::Value out(Json::objectValue);
// Widening to 64 bits gives the listed numbers one JSON form whatever the member's width;
// DecodeNumber checks the width again on the way back.
#define UVO_REMOTING_ENCODE_NUMBER(name) out[#name] = Json::UInt64(info.name);
#define UVO_REMOTING_ENCODE_TEXT(name) out[#name] = EncodeString8(info.name);
    UVO_REMOTING_APPINFO_NUMBERS(UVO_REMOTING_ENCODE_NUMBER)
    UVO_REMOTING_APPINFO_TEXTS(UVO_REMOTING_ENCODE_TEXT)
#undef UVO_REMOTING_ENCODE_NUMBER
#undef UVO_REMOTING_ENCODE_TEXT
    out["rollbackAvailable"] = info.rollbackAvailable;
    // Assigned without the 64-bit cast, so the member's own type picks the JSON type and a bool
    // stays a JSON boolean.
    out["carried18"] = info.carried18;
    Json::Value messages(Json::arrayValue);
    for (const qmx::TrMessage& message : info.carried2)
        messages.append(EncodeTrMessage(message));
    out["carried2"] = std::move(messages);
    Json::Value bases(Json::objectValue);
    bases["state"] = info.basesInfo.state;
    bases["time"] = Json::UInt64(info.basesInfo.time);
    out["basesInfo"] = std::move(bases);
    out["carried22"] = EncodeUInt32List(info.carried22);
    out["carried24"] = EncodeUInt32List(info.carried24);
    Json::Value components(Json::arrayValue);
    for (const qmx::ComponentState& component : info.components) {
        Json::Value item(Json::objectValue);
        item["availability"] = component.availability;
        item["enabled"] = component.enabled;
        components.append(std::move(item));
    }
    out["components"] = std::move(components);
    return out;
}

void DecodeAppInfo(const Json::Value& value, qmx::AppInfo& info)
{
    RequireObject(value, "application information");
    // Work on a copy: members missing from the JSON keep their current values, and a throw halfway
    // leaves the caller's record whole.
    qmx::AppInfo decoded(info);
#define UVO_REMOTING_DECODE_NUMBER(name) DecodeNumber(value, #name, decoded.name);
#define UVO_REMOTING_DECODE_TEXT(name) DecodeText8(value, #name, decoded.name);
    UVO_REMOTING_APPINFO_NUMBERS(UVO_REMOTING_DECODE_NUMBER)
    UVO_REMOTING_APPINFO_TEXTS(UVO_REMOTING_DECODE_TEXT)
#undef UVO_REMOTING_DECODE_NUMBER
#undef UVO_REMOTING_DECODE_TEXT
    DecodeNumber(value, "rollbackAvailable", decoded.rollbackAvailable);
    DecodeNumber(value, "carried18", decoded.carried18);
    if (const Json::Value* messages = OptionalMember(value, "carried2")) {
        // Collected in a fresh list, since appending to the copied one would leave the old
        // messages in front of the new.
        types::vector_t<qmx::TrMessage> list;
        for (const Json::Value& item : RequireArray(*messages, "carried2"))
            list.push_back(DecodeTrMessage(item));
        decoded.carried2 = std::move(list);
    }
    // Merged field by field: an object holding only "time" updates the time and keeps the earlier
    // state.
    if (const Json::Value* bases = OptionalMember(value, "basesInfo")) {
        RequireObject(*bases, "basesInfo");
        DecodeNumber(*bases, "state", decoded.basesInfo.state);
        DecodeNumber(*bases, "time", decoded.basesInfo.time);
    }
    DecodeNumbers(value, "carried22", decoded.carried22);
    DecodeNumbers(value, "carried24", decoded.carried24);
    if (const Json::Value* components = OptionalMember(value, "components")) {
        RequireArray(*components, "components");
        // The record's component list is not grown here, so its size is the limit for the index
        // below. With room for three, an array of four throws, and an array of two updates the
        // first two and leaves the third as it was.
        if (components->size() > decoded.components.size())
            throw CodecError("components: more than the record holds");
        Json::ArrayIndex i = 0;
        for (const Json::Value& item : *components) {
            RequireObject(item, "component");
            DecodeNumber(item, "availability", decoded.components[i].availability);
            DecodeNumber(item, "enabled", decoded.components[i].enabled);
            ++i;
        }
    }
    info = std::move(decoded);
}

Json::Value EncodePolicy(const qmx::QmxPolicy& policy)
{
    Json::Value out(Json::objectValue);
    out["policyType"] = policy.policyType;
    Json::Value extra(Json::arrayValue);
    for (const types::string8_t& text : policy.extraStrings)
        extra.append(EncodeString8(text));
    out["extraStrings"] = std::move(extra);
    return out;
}

// A missing "extraStrings" empties the list, because the fresh local one is assigned regardless;
// this differs from DecodeAppInfo, where absence keeps the old value. The policy type is required,
// and other fields of the policy are not touched.
void DecodePolicy(const Json::Value& value, qmx::QmxPolicy& policy)
{
    RequireObject(value, "policy");
    const std::uint32_t type = ReadUInt32(Member(value, "policyType"), "policy type");
    qmx::detail::TextList extra;
    if (const Json::Value* list = OptionalMember(value, "extraStrings"))
        for (const Json::Value& item : RequireArray(*list, "extraStrings"))
            extra.push_back(DecodeString8(item, "extraStrings"));
    policy.policyType = type;
    policy.extraStrings = std::move(extra);
}

} // namespace codec
} // namespace remoting
} // namespace uvo
