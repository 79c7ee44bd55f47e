/*
 * Converts a query filter to a JSON object and back, with its conditions as an array kept in
 * order. Field names, operators, joiners and the sort order travel as encoded 16-bit strings, and
 * each condition's value as a variant. Decoding asks for every member the encoder writes and
 * builds a new filter, so no partial filter is returned when reading throws.
 */
#include "codec/query_codec.h"

#include "codec/value_codec.h"

namespace uvo {
namespace remoting {
namespace codec {

Json::Value EncodeQueryFilter(const qmx::QueryFilter& filter)
{
    // Created as an array up front, so a filter without conditions writes [] rather than null; the
    // decoder requires an array under this key.
    Json::Value conditions(Json::arrayValue);
    for (const qmx::QueryCondition& condition : filter.conditions) {
        Json::Value item(Json::objectValue);
        // The wire keys are shorter than the member names and must match those read in
        // DecodeQueryFilter.
        item["field"] = EncodeString16(condition.fieldName);
        item["op"] = EncodeString16(condition.comparison);
        item["value"] = EncodeVariant(condition.value);
        item["group"] = Json::UInt64(condition.groupFlag);
        item["joiner"] = EncodeString16(condition.joiner);
        conditions.append(std::move(item));
    }
    Json::Value out(Json::objectValue);
    out["conditions"] = std::move(conditions);
    out["limit"] = filter.limit;
    out["offset"] = filter.offset;
    out["reserved"] = filter.reserved;
    out["order"] = EncodeString16(filter.order);
    return out;
}

qmx::QueryFilter DecodeQueryFilter(const Json::Value& value)
{
    RequireObject(value, "query filter");
    qmx::QueryFilter filter;
    for (const Json::Value& item : RequireArray(Member(value, "conditions"), "query conditions")) {
        RequireObject(item, "query condition");
        qmx::QueryCondition condition;
        condition.fieldName = DecodeString16(Member(item, "field"), "condition field");
        condition.comparison = DecodeString16(Member(item, "op"), "condition operator");
        condition.value = DecodeVariant(Member(item, "value"), "condition value");
        condition.groupFlag = ReadUInt64(Member(item, "group"), "condition group");
        condition.joiner = DecodeString16(Member(item, "joiner"), "condition joiner");
        filter.conditions.push_back(std::move(condition));
    }
    filter.limit = ReadUInt32(Member(value, "limit"), "query limit");
    filter.offset = ReadUInt32(Member(value, "offset"), "query offset");
    filter.reserved = ReadUInt32(Member(value, "reserved"), "query reserved");
    filter.order = DecodeString16(Member(value, "order"), "query order");
    return filter;
}

} // namespace codec
} // namespace remoting
} // namespace uvo
