/*
 * Converts application settings, change lists, change options and validation messages to JSON and
 * back. Change lists use two-element arrays for their entries, checked by a shared helper before
 * the elements are read, and validation messages reuse the message functions of the product codec.
 * Optional parts are left out when unset, so the decoders can tell unset from empty. Only
 * DecodeAppSettings updates an existing object; the other decoders return new ones.
 */
#include "codec/settings_codec.h"

#include "codec/product_codec.h"
#include "codec/value_codec.h"

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeAppSettings(const qmx::settings::AppSettings& settings)
{
    Json::Value out(Json::objectValue);
    out["traceFolder"] = EncodeString16(settings.TraceFolder);
    out["traceLevel"] = settings.TraceLevel;
    out["wunUsage"] = settings.WunUsage;
    return out;
}

// All three members are required here. The copy carries over the settings that do not travel, and
// assigning it back last means a missing or bad member leaves the caller's settings unchanged.
void DecodeAppSettings(const Json::Value& value, qmx::settings::AppSettings& settings)
{
    RequireObject(value, "application settings");
    qmx::settings::AppSettings decoded(settings);
    decoded.TraceFolder = DecodeString16(Member(value, "traceFolder"), "traceFolder");
    decoded.TraceLevel = ReadUInt32(Member(value, "traceLevel"), "traceLevel");
    decoded.WunUsage = ReadUInt32(Member(value, "wunUsage"), "wunUsage");
    settings = std::move(decoded);
}

Json::Value EncodeChangeList(const qmx::settings::SettingsChangeList& list)
{
    Json::Value out(Json::objectValue);
    out["settingsId"] = list.settingsId;
    Json::Value changes(Json::arrayValue);
    for (const auto& change : list.changes) {
        // Each change is written as [name, value]; position alone tells the two apart, so the
        // order must match DecodeChangeList.
        Json::Value pair(Json::arrayValue);
        pair.append(EncodeString8(change.name));
        pair.append(EncodeString8(change.value));
        changes.append(std::move(pair));
    }
    out["changes"] = std::move(changes);
    // An unset list writes no key, while a set but empty one writes []; the two states stay
    // distinct on the wire.
    if (list.extraValues.has_value()) {
        Json::Value extras(Json::arrayValue);
        for (const auto& extra : *list.extraValues) {
            Json::Value pair(Json::arrayValue);
            pair.append(EncodeString8(extra.text));
            pair.append(extra.number);
            extras.append(std::move(pair));
        }
        out["extraValues"] = std::move(extras);
    }
    out["replaceAll"] = list.replaceAll;
    out["extraFlag"] = list.extraFlag;
    return out;
}

namespace {

// Returns the same reference it was given, so the result lives only as long as the parsed
// document. The size check comes first because jsoncpp's const index operator yields a null value
// past the end instead of failing; both [a] and [a, b, c] are refused.
const Json::Value& Pair(const Json::Value& value, const char* what)
{
    RequireArray(value, what);
    if (value.size() != 2)
        throw CodecError(std::string(what) + ": not a pair");
    return value;
}

} // namespace

qmx::settings::SettingsChangeList DecodeChangeList(const Json::Value& value)
{
    RequireObject(value, "change list");
    qmx::settings::SettingsChangeList list;
    list.settingsId = ReadUInt32(Member(value, "settingsId"), "settingsId");
    // Changes are added in wire order, which is the order the encoder walked them.
    for (const Json::Value& item : RequireArray(Member(value, "changes"), "changes")) {
        const Json::Value& pair = Pair(item, "change");
        list.AddChange(DecodeString8(pair[0], "change name"), DecodeString8(pair[1], "change value"));
    }
    if (const Json::Value* extras = OptionalMember(value, "extraValues")) {
        // Makes the optional hold an empty list before the loop, so "extraValues": [] comes back
        // as set and empty instead of unset.
        list.extraValues.emplace();
        for (const Json::Value& item : RequireArray(*extras, "extraValues")) {
            const Json::Value& pair = Pair(item, "extra value");
            qmx::settings::SettingsExtraValue extra;
            extra.text = DecodeString8(pair[0], "extra text");
            extra.number = ReadUInt32(pair[1], "extra number");
            list.extraValues->push_back(std::move(extra));
        }
    }
    list.replaceAll = ReadBool(Member(value, "replaceAll"), "replaceAll");
    list.extraFlag = ReadBool(Member(value, "extraFlag"), "extraFlag");
    return list;
}

Json::Value EncodeChangeOptions(const qmx::AppSettingsChangeOptions& options)
{
    Json::Value out(Json::objectValue);
    out["number"] = options.number;
    // The key is written only when the text is set, so an empty text survives as a value distinct
    // from no text at all.
    if (options.text.has_value())
        out["text"] = EncodeString16(*options.text);
    out["acceptWun"] = options.acceptWun;
    return out;
}

qmx::AppSettingsChangeOptions DecodeChangeOptions(const Json::Value& value)
{
    RequireObject(value, "change options");
    qmx::AppSettingsChangeOptions options;
    options.number = ReadUInt32(Member(value, "number"), "number");
    if (const Json::Value* text = OptionalMember(value, "text"))
        options.text = DecodeString16(*text, "options text");
    options.acceptWun = ReadBool(Member(value, "acceptWun"), "acceptWun");
    return options;
}

Json::Value EncodeMessages(const qmx::ValidationMessages& messages)
{
    Json::Value out(Json::arrayValue);
    for (const qmx::TrMessage& message : messages)
        out.append(EncodeTrMessage(message));
    return out;
}

// The top level is a bare array, with no object around it. One bad message throws and discards the
// whole list.
qmx::ValidationMessages DecodeMessages(const Json::Value& value)
{
    qmx::ValidationMessages messages;
    for (const Json::Value& item : RequireArray(value, "messages"))
        messages.push_back(DecodeTrMessage(item));
    return messages;
}

} // namespace codec
} // namespace remoting
} // namespace uvo
