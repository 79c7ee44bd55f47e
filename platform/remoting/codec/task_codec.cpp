/*
 * Converts task records, schedules, scan statistics and on-demand scan settings to JSON and back.
 * Typed helpers choose the JSON form of a number and check its range on return; macro lists apply
 * them to the plain task fields. Tasks and statistics can carry a described structure, which is
 * written with its numeric kind so that the decoder can choose the matching type. Since a
 * statistic can itself be such a structure, these functions call each other recursively. Most
 * absent members fall back to defaults, but a described structure needs both its kind and its
 * value.
 */
#include "codec/task_codec.h"

#include "codec/value_codec.h"

#include <types/task_descriptors.h>

#include <limits>
#include <string>
#include <type_traits>

namespace uvo {
namespace remoting {
namespace codec {

namespace {

// The bool test has to come first: std::is_signed_v<bool> is false, so a bool would otherwise
// reach the unsigned branch and be written as 1 or 0 instead of true or false.
template <class T>
void EncodeNumber(Json::Value& out, const char* key, T value)
{
    if constexpr (std::is_same_v<T, bool>)
        out[key] = value;
    else if constexpr (std::is_signed_v<T>)
        out[key] = Json::Int64(value);
    else
        out[key] = Json::UInt64(value);
}

// An absent key returns the fallback; a present but unsuitable value throws and never falls back.
// T is usually deduced from the member passed as fallback, so changing that member's type also
// changes the accepted range.
template <class T>
T DecodeNumber(const Json::Value& object, const char* key, T fallback)
{
    const Json::Value* value = OptionalMember(object, key);
    if (!value)
        return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(*value, key);
    } else if constexpr (std::is_signed_v<T>) {
        const std::int64_t n = ReadInt64(*value, key);
        // Both ends are checked before narrowing: for a 32-bit T, 2147483647 passes and 2147483648
        // throws. For a 64-bit T the test can never fail, as n already has that range.
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
            throw CodecError(std::string(key) + ": out of range");
        return static_cast<T>(n);
    } else {
        const std::uint64_t n = ReadUInt64(*value, key);
        if (n > std::numeric_limits<T>::max())
            throw CodecError(std::string(key) + ": out of range");
        return static_cast<T>(n);
    }
}

// The test is on whether a value is held, not on the value, so a held 0 or false is still written
// and stays distinct from unset.
template <class T>
void EncodeOptionalNumber(Json::Value& out, const char* key, const optional_t<T>& value)
{
    if (value)
        EncodeNumber(out, key, *value);
}

template <class T>
void DecodeOptionalNumber(const Json::Value& object, const char* key, optional_t<T>& target)
{
    // Presence is checked first so that absence leaves the target unset. The T{} fallback is
    // therefore not used; it only satisfies the call.
    if (OptionalMember(object, key))
        target = DecodeNumber<T>(object, key, T{});
}

// Absent and empty both give an empty string. Where the difference matters, as for carried24, the
// caller looks the member up itself.
types::string16_t DecodeText16(const Json::Value& object, const char* key)
{
    const Json::Value* value = OptionalMember(object, key);
    return value ? DecodeString16(*value, key) : types::string16_t();
}

Json::Value EncodeOrigin(const qmx::StatisticOrigin& origin)
{
    Json::Value out(Json::objectValue);
    out["number"] = Json::UInt64(origin.number);
    out["text"] = EncodeString16(origin.text);
    return out;
}

qmx::StatisticOrigin DecodeOrigin(const Json::Value& value)
{
    RequireObject(value, "origin");
    qmx::StatisticOrigin origin;
    origin.number = DecodeNumber<std::uint64_t>(value, "number", 0);
    origin.text = DecodeText16(value, "text");
    return origin;
}

} // namespace

// Each name is both a TaskInfo member and its JSON key, and both directions expand the same list.
// Signedness and width follow from the member's type, so signed, unsigned and bool fields can
// share one list.
#define UVO_REMOTING_TASK_NUMBERS(X)                                                                        \
    X(taskId) X(carried2) X(state) X(isTemporary) X(carried8) X(carried10) X(startTime) X(statisticsTime) \
    X(carried13) X(carried14) X(carried15) X(carried16)
// Kept apart from the list above because these members may be unset, and an unset one writes no
// key.
#define UVO_REMOTING_TASK_OPTIONAL_NUMBERS(X) X(carried9) X(carried19) X(carried20) X(cannotBeDeleted) X(carried23)

Json::Value EncodeTaskInfo(const qmx::core::TaskInfo& info)
{
    Json::Value out(Json::objectValue);
#define UVO_REMOTING_ENCODE(name) EncodeNumber(out, #name, info.name);
#define UVO_REMOTING_ENCODE_OPTIONAL(name) EncodeOptionalNumber(out, #name, info.name);
    UVO_REMOTING_TASK_NUMBERS(UVO_REMOTING_ENCODE)
    UVO_REMOTING_TASK_OPTIONAL_NUMBERS(UVO_REMOTING_ENCODE_OPTIONAL)
#undef UVO_REMOTING_ENCODE
#undef UVO_REMOTING_ENCODE_OPTIONAL
    out["taskName"] = EncodeString16(info.taskName);
    out["taskType"] = EncodeString16(info.taskType);
    out["groupTaskName"] = EncodeString16(info.groupTaskName);
    // The key is written even for an empty holder, with null as its value. A structure of an
    // unknown kind throws here, so the whole task fails to encode.
    out["settings"] = EncodeDescribed(info.settings);
    if (info.starter) {
        Json::Value starter(Json::objectValue);
        starter["userId"] = info.starter->userId;
        starter["userName"] = EncodeString16(info.starter->userName);
        out["starter"] = std::move(starter);
    }
    // An optional group of fields travels as a nested object; leaving the key out is what marks it
    // as unset.
    if (info.carried18) {
        Json::Value record(Json::objectValue);
        record["first"] = Json::UInt64(info.carried18->first);
        record["text"] = EncodeString16(info.carried18->text);
        record["second"] = Json::UInt64(info.carried18->second);
        record["flag"] = info.carried18->flag;
        out["carried18"] = std::move(record);
    }
    if (info.carried24)
        out["carried24"] = EncodeString16(*info.carried24);
    return out;
}

qmx::core::TaskInfo DecodeTaskInfo(const Json::Value& value)
{
    RequireObject(value, "task");
    qmx::core::TaskInfo info;
// The freshly built record's own value is the fallback, so a missing key keeps the default that
// TaskInfo gives the member.
#define UVO_REMOTING_DECODE(name) info.name = DecodeNumber(value, #name, info.name);
#define UVO_REMOTING_DECODE_OPTIONAL(name) DecodeOptionalNumber(value, #name, info.name);
    UVO_REMOTING_TASK_NUMBERS(UVO_REMOTING_DECODE)
    UVO_REMOTING_TASK_OPTIONAL_NUMBERS(UVO_REMOTING_DECODE_OPTIONAL)
#undef UVO_REMOTING_DECODE
#undef UVO_REMOTING_DECODE_OPTIONAL
    info.taskName = DecodeText16(value, "taskName");
    info.taskType = DecodeText16(value, "taskType");
    info.groupTaskName = DecodeText16(value, "groupTaskName");
    if (const Json::Value* settings = OptionalMember(value, "settings"))
        info.settings = DecodeDescribed(*settings);
    if (const Json::Value* starter = OptionalMember(value, "starter")) {
        RequireObject(*starter, "starter");
        // A present object sets the starter even when its members are missing: {} gives user id 0
        // and an empty name, which is not the same as no starter.
        qmx::core::TaskStarter decoded;
        decoded.userId = DecodeNumber<std::uint32_t>(*starter, "userId", 0);
        decoded.userName = DecodeText16(*starter, "userName");
        info.starter = std::move(decoded);
    }
    if (const Json::Value* record = OptionalMember(value, "carried18")) {
        RequireObject(*record, "carried18");
        qmx::core::TaskCarriedRecord decoded;
        decoded.first = DecodeNumber<std::uint64_t>(*record, "first", 0);
        decoded.text = DecodeText16(*record, "text");
        decoded.second = DecodeNumber<std::uint64_t>(*record, "second", 0);
        // Read as an 8-bit number, so a flag above 255 throws.
        decoded.flag = DecodeNumber<std::uint8_t>(*record, "flag", 0);
        info.carried18 = std::move(decoded);
    }
    if (const Json::Value* text = OptionalMember(value, "carried24"))
        info.carried24 = DecodeString16(*text, "carried24");
    return info;
}

Json::Value EncodeTaskSchedule(const qmx::core::TaskSchedule& schedule)
{
    Json::Value out(Json::objectValue);
    out["kind"] = schedule.kind;
    out["text"] = EncodeString16(schedule.text);
    out["number"] = Json::UInt64(schedule.number);
    out["flag"] = schedule.flag;
    return out;
}

// A missing kind, number or flag keeps the default of a new TaskSchedule, and missing text becomes
// empty.
qmx::core::TaskSchedule DecodeTaskSchedule(const Json::Value& value)
{
    RequireObject(value, "schedule");
    qmx::core::TaskSchedule schedule;
    schedule.kind = DecodeNumber(value, "kind", schedule.kind);
    schedule.text = DecodeText16(value, "text");
    schedule.number = DecodeNumber(value, "number", schedule.number);
    schedule.flag = DecodeNumber(value, "flag", schedule.flag);
    return schedule;
}

// The counters travel as a bare array in which position is the only identification, so changing
// what Counter(i) returns for an index changes the wire format.
Json::Value EncodeScanStatistic(const qmx::ScanStatistic& statistic)
{
    Json::Value out(Json::arrayValue);
    for (std::size_t i = 0; i < qmx::ScanStatistic::kCounterCount; ++i)
        out.append(Json::UInt64(statistic.Counter(i)));
    return out;
}

qmx::ScanStatistic DecodeScanStatistic(const Json::Value& value)
{
    RequireArray(value, "counters");
    // The count must match exactly; there are no defaults for missing counters. It also guarantees
    // that the loop below fills the whole uninitialised array and does not run past its end.
    if (value.size() != qmx::ScanStatistic::kCounterCount)
        throw CodecError("counters: wrong count");
    std::uint64_t c[qmx::ScanStatistic::kCounterCount];
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
        c[i] = ReadUInt64(value[i], "counter");
    // The eleven counters are passed by hand, so this line has to change together with
    // kCounterCount, and its order must agree with the indices Counter(i) uses when encoding.
    return qmx::ScanStatistic{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]};
}

Json::Value EncodeOxsStatistic(const qmx::OxsStatistic& statistic)
{
    Json::Value out(Json::objectValue);
    out["taskId"] = Json::UInt64(statistic.taskId);
    out["taskName"] = EncodeString16(statistic.taskName);
    out["taskType"] = EncodeString16(statistic.taskType);
    // Written as signed, unlike the task id, so a negative timestamp keeps its sign.
    out["timestamp"] = Json::Int64(statistic.timestamp);
    out["isTemporary"] = statistic.isTemporary;
    out["carried6"] = statistic.carried6;
    if (statistic.carried7)
        out["carried7"] = EncodeOrigin(*statistic.carried7);
    out["counters"] = EncodeScanStatistic(statistic.counters);
    // May lead back into this function when the settings holder itself contains a statistic.
    out["settings"] = EncodeDescribed(statistic.settings);
    return out;
}

qmx::OxsStatistic DecodeOxsStatistic(const Json::Value& value)
{
    RequireObject(value, "statistic");
    qmx::OxsStatistic statistic;
    statistic.taskId = DecodeNumber(value, "taskId", statistic.taskId);
    statistic.taskName = DecodeText16(value, "taskName");
    statistic.taskType = DecodeText16(value, "taskType");
    statistic.timestamp = DecodeNumber(value, "timestamp", statistic.timestamp);
    statistic.isTemporary = DecodeNumber(value, "isTemporary", statistic.isTemporary);
    statistic.carried6 = DecodeNumber(value, "carried6", statistic.carried6);
    if (const Json::Value* origin = OptionalMember(value, "carried7"))
        statistic.carried7 = DecodeOrigin(*origin);
    // The counters may be missing as a whole, but once present they must form a complete array.
    if (const Json::Value* counters = OptionalMember(value, "counters"))
        statistic.counters = DecodeScanStatistic(*counters);
    if (const Json::Value* settings = OptionalMember(value, "settings"))
        statistic.settings = DecodeDescribed(*settings);
    return statistic;
}

Json::Value EncodeOdsScanSettings(const qmx::OdsScanSettings& settings)
{
    Json::Value out(Json::objectValue);
    Json::Value scope(Json::arrayValue);
    for (const qmx::OdsScanScopeEntry& entry : settings.scanScope) {
        Json::Value item(Json::objectValue);
        item["path"] = EncodeString16(entry.path);
        item["includeSubfolders"] = entry.includeSubfolders;
        scope.append(std::move(item));
    }
    out["scanScope"] = std::move(scope);
    out["nameByScope"] = settings.nameByScope;
    out["carried3"] = settings.carried3;
    return out;
}

// Without "scanScope" the scope stays as a new OdsScanSettings has it. Entries keep their wire
// order, and one without "includeSubfolders" takes the default of a new entry.
qmx::OdsScanSettings DecodeOdsScanSettings(const Json::Value& value)
{
    RequireObject(value, "scan settings");
    qmx::OdsScanSettings settings;
    if (const Json::Value* scope = OptionalMember(value, "scanScope")) {
        for (const Json::Value& item : RequireArray(*scope, "scanScope")) {
            RequireObject(item, "scope entry");
            qmx::OdsScanScopeEntry entry;
            entry.path = DecodeText16(item, "path");
            entry.includeSubfolders = DecodeNumber(item, "includeSubfolders", entry.includeSubfolders);
            settings.scanScope.push_back(std::move(entry));
        }
    }
    settings.nameByScope = DecodeNumber(value, "nameByScope", settings.nameByScope);
    settings.carried3 = DecodeNumber(value, "carried3", settings.carried3);
    return settings;
}

Json::Value EncodeDescribed(const any_struct_t& holder)
{
    // Both the object and its descriptor are needed to write anything; a holder lacking either one
    // travels as null.
    if (!holder.object || !holder.descriptor)
        return Json::Value(Json::nullValue);
    Json::Value out(Json::objectValue);
    out["serid"] = holder.descriptor->id;
    // The descriptor's id selects the concrete type, and the dereferenced casts rely on that
    // match. A new kind needs a case here and a matching one in DecodeDescribed.
    switch (holder.descriptor->id) {
    case qmx::OdsScanSettings::kSerId:
        out["value"] = EncodeOdsScanSettings(*anydescrptr_cast<qmx::OdsScanSettings>(holder));
        break;
    case qmx::OxsStatistic::kSerId:
        out["value"] = EncodeOxsStatistic(*anydescrptr_cast<qmx::OxsStatistic>(holder));
        break;
    default:
        throw CodecError("a described structure of an unknown kind cannot travel");
    }
    return out;
}

any_struct_t DecodeDescribed(const Json::Value& value)
{
    // Null is the encoder's form of an empty holder, so it must be handled before an object is
    // required.
    if (value.isNull())
        return {};
    RequireObject(value, "described structure");
    const std::uint32_t serid = ReadUInt32(Member(value, "serid"), "serid");
    const Json::Value& body = Member(value, "value");
    // The kind on the wire decides which decoder reads the body, and MakeDescribed wraps the typed
    // result. An unlisted kind throws instead of giving an empty holder, so it cannot be mistaken
    // for null.
    switch (serid) {
    case qmx::OdsScanSettings::kSerId:
        return qmx::MakeDescribed(DecodeOdsScanSettings(body));
    case qmx::OxsStatistic::kSerId:
        return qmx::MakeDescribed(DecodeOxsStatistic(body));
    default:
        throw CodecError("a described structure of an unknown kind");
    }
}

} // namespace codec
} // namespace remoting
} // namespace uvo
