// Records on the wire: what goes out comes back the same, and what is not acceptable is
// refused rather than guessed at.

#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "codec/value_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

namespace codec = uvo::remoting::codec;
namespace vk = uvo::types::variant_kind;
using uvo::types::string16_t;
using uvo::types::string8_t;
using uvo::types::variant_t;

// Checks that variants, strings, events and event filters survive the trip from record to JSON
// tree to text and back, and that unacceptable input throws CodecError. Most round trips compare
// the text of the decoded value, encoded again, with the text of the original. A second group
// holds the direct writers, AppendVariant and AppendEvent, to exactly the text that the tree
// encoders give. The last tests cover MeasureJson, which bounds a tree's size and depth from its
// text, and the parser that uses such a bound to refuse a text before building anything. This
// helper fails the test on a parse error but still returns, so callers go on.
Json::Value Parse(const std::string& text)
{
    codec::JsonParser parser;
    Json::Value value;
    std::string error;
    EXPECT_TRUE(parser.Parse(text, value, error)) << error;
    return value;
}

// Through text, as on the wire.
variant_t RoundTrip(const variant_t& value)
{
    return codec::DecodeVariant(Parse(codec::WriteJson(codec::EncodeVariant(value))), "value");
}

// The kind is named explicitly because the C++ type does not settle it: an std::int64_t can be an
// Int64 or a DateTime.
template <std::uint32_t Kind, class T>
variant_t Make(T&& payload)
{
    variant_t v;
    v.emplace<Kind>(std::forward<T>(payload));
    return v;
}

TEST(ValueCodec, EveryTravellingKindComesBackUnchanged)
{
    uvo::types::guid_t guid;
    // Bytes 0, 17, 34 up to 255, all different, so a swapped or lost byte shows.
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    uvo::types::byte_sequence_t bytes;
    bytes.push_back(0);
    bytes.push_back(255);
    // Mostly the ends of each range. UINT64_MAX would be rounded if it passed through a double,
    // and the length 5 keeps the zero byte inside the narrow string from ending it.
    const std::vector<variant_t> values = {
        variant_t(),
        Make<vk::Null>(uvo::types::empty_t{}),
        variant_t(true),
        Make<vk::Int8>(std::int8_t(-128)),
        Make<vk::Int16>(std::int16_t(-32768)),
        variant_t(std::int32_t(-5)),
        variant_t(std::int64_t(INT64_MIN)),
        Make<vk::UInt8>(std::uint8_t(255)),
        Make<vk::UInt16>(std::uint16_t(65535)),
        variant_t(std::uint32_t(0xFFFFFFFFu)),
        variant_t(std::uint64_t(UINT64_MAX)),
        variant_t(2.5),
        Make<vk::DateTime>(std::int64_t(133000000000000000)),
        variant_t(string8_t("narrow")),
        variant_t(string8_t("\xff\x00raw", 5)),
        variant_t(string16_t(u"Zoë \U0001F600")),
        Make<vk::Guid>(guid),
        Make<vk::Bytes>(bytes),
    };
    for (const auto& value : values) {
        const variant_t back = RoundTrip(value);
        // Equal payloads are not enough: a DateTime that came back as an Int64 would hold the same
        // number.
        EXPECT_EQ(back.kind(), value.kind());
        EXPECT_EQ(codec::WriteJson(codec::EncodeVariant(back)), codec::WriteJson(codec::EncodeVariant(value)))
            << "kind " << value.kind();
    }
}

// One kind of the table, with a zero payload: the value and a reference to it are written
// alike directly and through the tree, and come back as the kind itself.
template <std::uint32_t Kind>
void ExpectKindTravels()
{
    // The reference variant points at this local, which therefore has to outlive it.
    uvo::types::variant_kind_type_t<Kind> payload{};
    variant_t value;
    value.emplace<Kind>(payload);
    const variant_t reference = variant_t::reference_to<Kind>(payload);
    const variant_t* const forms[] = {&value, &reference};
    for (const variant_t* v : forms) {
        std::string direct;
        codec::AppendVariant(direct, *v);
        const std::string tree = codec::WriteJson(codec::EncodeVariant(*v));
        EXPECT_EQ(direct, tree) << "kind " << v->kind();
        const variant_t back = codec::DecodeVariant(Parse(tree), "value");
        // Compared with Kind rather than v->kind(), because a reference must come back as the
        // plain value.
        EXPECT_EQ(back.kind(), Kind) << "kind " << v->kind();
        EXPECT_EQ(codec::WriteJson(codec::EncodeVariant(back)), tree) << "kind " << v->kind();
    }
}

// A kind is a template argument, so a loop over run-time values cannot select it; the fold calls
// the check once per kind, in list order.
template <std::uint32_t... Kinds>
void ExpectKindsTravel(std::integer_sequence<std::uint32_t, Kinds...>)
{
    (ExpectKindTravels<Kinds>(), ...);
}

TEST(ValueCodec, EveryKindAndItsReferenceTravelAlikeInBothEncoders)
{
    // Null is not in this list, its round trip being checked above, and neither is Object, which
    // cannot be encoded.
    ExpectKindsTravel(std::integer_sequence<std::uint32_t, vk::Bool, vk::Int8, vk::Int16, vk::Int32, vk::Int64,
                                            vk::UInt8, vk::UInt16, vk::UInt32, vk::UInt64, vk::Double,
                                            vk::DateTime, vk::String8, vk::String16, vk::Guid, vk::Bytes>());
}

TEST(ValueCodec, UnpairedSurrogateTravelsAsUnits)
{
    // 0xD800 is the first half of a surrogate pair, but u'b' follows instead of the second half.
    // Valid UTF-8 cannot express that, so the text is encoded as an object holding its units
    // instead of as a JSON string.
    const char16_t units[] = {u'a', 0xD800, u'b'};
    const string16_t text(units, 3);
    const Json::Value encoded = codec::EncodeString16(text);
    EXPECT_TRUE(encoded.isObject());
    const string16_t back = codec::DecodeString16(Parse(codec::WriteJson(encoded)), "text");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], 0xD800);
}

TEST(ValueCodec, ReferenceTravelsAsTheValueItPointsTo)
{
    string16_t held(u"held elsewhere");
    // The variant refers to held without owning it, so held must live until the encoding is done.
    const variant_t reference = variant_t::reference_to<vk::String16>(held);
    const variant_t back = RoundTrip(reference);
    ASSERT_EQ(back.kind(), vk::String16);
    EXPECT_EQ(back.get<vk::String16>().view(), held.view());
}

TEST(ValueCodec, ObjectsCannotTravel)
{
    // Lives on the stack, so the counting methods never delete it, whatever the variant does with
    // its reference.
    struct Dummy final : uvo::IObject {
        std::uint32_t AddRef() override { return 1; }
        std::uint32_t Release() override { return 1; }
        result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    } dummy;
    const variant_t object = Make<vk::Object>(static_cast<uvo::IObject*>(&dummy));
    EXPECT_THROW(codec::EncodeVariant(object), codec::CodecError);
}

TEST(ValueCodec, UnacceptableInputIsRefused)
{
    // Each entry is well-formed JSON, so Parse succeeds and the exception has to come from
    // DecodeVariant. The last one holds a unit of 65536, one more than 16 bits can carry.
    const char* refused[] = {
        "[13, 0]",            // an object
        "[17, {}]",           // a described structure
        "[99, 1]",            // no such kind
        "[3, 128]",           // beyond an 8-bit signed value
        "[7, -1]",            // a negative unsigned value
        "[9, 4294967296]",    // beyond 32 bits
        "[5, 1.5]",           // not an integer
        "[2, 1]",             // not a boolean
        "[15, 5]",            // not a text
        "[16, \"00\"]",       // a 16-byte value too short
        "[4097, \"0g\"]",     // not hexadecimal
        "[0, 1]",             // an empty value with a payload
        "[10]",               // payload missing
        "{}",                 // not [kind, payload]
        "[15, {\"u16\": [65536]}]",
    };
    for (const char* text : refused)
        EXPECT_THROW(codec::DecodeVariant(Parse(text), "value"), codec::CodecError) << text;
    // Invalid UTF-8 in a JSON string: an overlong form and a lone surrogate.
    for (const char* bytes : {"\"\xc0\xaf\"", "\"\xed\xa0\x80\""}) {
        // The parser is used directly because the Parse helper would fail the test on a parse
        // error, which is a valid outcome here.
        Json::Value value;
        std::string error;
        codec::JsonParser parser;
        // Either layer may refuse the bytes. If the parser lets them through, both string decoders
        // must throw.
        if (parser.Parse(bytes, value, error)) {
            EXPECT_THROW(codec::DecodeString16(value, "text"), codec::CodecError);
            EXPECT_THROW(codec::DecodeString8(value, "text"), codec::CodecError);
        }
    }
}

TEST(EventCodec, EventComesBackWhole)
{
    qmx::Event event;
    // 2 to the power of 40, which a 32-bit id could not hold.
    event.id = 0xFFFFFFFFFFull + 1;
    event.type = 26;
    event.severity = 2;
    event.initiator = 1;
    event.initiatorInfo = qmx::InitiatorInfo{1000, string16_t(u"user")};
    event.date = -5;
    // Field 8 goes in before field 5, and the checks below expect that order back, not one sorted
    // by name.
    event.additionalFields.push_back(qmx::AdditionalField(8, variant_t(std::uint64_t(6))));
    event.additionalFields.push_back(qmx::AdditionalField(5, variant_t(string16_t(u"Update"))));
    event.runtimeFields.push_back(qmx::RuntimeField(1, variant_t(true)));

    const qmx::Event back = codec::DecodeEvent(Parse(codec::WriteJson(codec::EncodeEvent(event))));
    EXPECT_EQ(back.id, event.id);
    EXPECT_EQ(back.type, 26u);
    EXPECT_EQ(back.severity, 2u);
    EXPECT_EQ(back.initiator, 1u);
    // A fatal check, since the lines after it dereference the optional.
    ASSERT_TRUE(back.initiatorInfo);
    EXPECT_EQ(back.initiatorInfo->userId, 1000u);
    EXPECT_EQ(back.initiatorInfo->userName.view(), u"user");
    EXPECT_EQ(back.date, -5);
    ASSERT_EQ(back.additionalFields.size(), 2u);
    EXPECT_EQ(back.additionalFields[0].name, 8u);
    EXPECT_EQ(back.additionalFields[0].data.get<vk::UInt64>(), 6u);
    EXPECT_EQ(back.additionalFields[1].data.get<vk::String16>().view(), u"Update");
    ASSERT_EQ(back.runtimeFields.size(), 1u);
    EXPECT_TRUE(back.runtimeFields[0].data.get<vk::Bool>());
}

TEST(EventCodec, MalformedEventsAreRefused)
{
    // Apart from the fault noted or visible in each, the objects carry the required id, type and
    // date. The field [1] has a name but no value, and the initiator lacks its user name.
    const char* refused[] = {
        R"({"type": 1, "date": 0})",                                // no id
        R"({"id": -1, "type": 1, "date": 0})",
        R"({"id": 1, "type": 1})",                                  // no date
        R"({"id": 1, "type": 1, "date": 0, "fields": [[1]]})",
        R"({"id": 1, "type": 1, "date": 0, "fields": {}})",
        R"({"id": 1, "type": 1, "date": 0, "initiatorInfo": {"userId": 1}})",
        R"([])",
    };
    for (const char* text : refused)
        EXPECT_THROW(codec::DecodeEvent(Parse(text)), codec::CodecError) << text;
}

TEST(EventCodec, FilterKeepsBothListsAndItsConditions)
{
    // The types are given out of numeric order, and the default list is whatever MakeEventFilter
    // leaves there; both must come back equal.
    qmx::EventFilter filter = qmx::MakeEventFilter({38, 1});
    qmx::FieldCondition condition;
    condition.name = 8;
    condition.value = variant_t(std::uint32_t(2));
    filter.conditions.push_back(condition);
    const qmx::EventFilter back = codec::DecodeEventFilter(Parse(codec::WriteJson(codec::EncodeEventFilter(filter))));
    EXPECT_TRUE(back.eventTypes == filter.eventTypes);
    EXPECT_TRUE(back.defaultEventTypes == filter.defaultEventTypes);
    ASSERT_EQ(back.conditions.size(), 1u);
    // Reading it as UInt32 also checks that the condition's value kept its kind.
    EXPECT_EQ(back.conditions[0].value.get<vk::UInt32>(), 2u);
}

// The service writes events as text without a tree; a client must not be able to tell.
std::string TreeText(const qmx::Event& event)
{
    return codec::WriteJson(codec::EncodeEvent(event));
}

std::string DirectText(const qmx::Event& event)
{
    // Text already in the buffer shows whether AppendEvent adds to it or overwrites it. The six
    // characters are cut off again before the comparison.
    std::string out = "prefix";
    codec::AppendEvent(out, event);
    EXPECT_EQ(out.compare(0, 6, "prefix"), 0);
    return out.substr(6);
}

TEST(EventCodec, TextWrittenDirectlyIsTheTreesText)
{
    uvo::types::guid_t guid;
    // Bytes such as 0xF2 have two different hex digits, so digits written in the wrong order would
    // show.
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<std::uint8_t>(255 - i * 13);
    uvo::types::byte_sequence_t bytes;
    bytes.push_back(0x0F);
    bytes.push_back(0xA0);
    // A second surrogate half with no first half before it, followed by a quote that would need
    // escaping in a JSON string.
    const char16_t lone[] = {u'x', 0xDC00, u'"'};
    string16_t longText;
    for (int i = 0; i < 300; ++i)
        longText.push_back(static_cast<char16_t>(u'a' + i % 26));
    // Declared before the list because the last variant refers to it and must not outlive it.
    string16_t held(u"referred");
    const std::vector<variant_t> values = {
        variant_t(),
        Make<vk::Null>(uvo::types::empty_t{}),
        variant_t(false),
        Make<vk::Int8>(std::int8_t(-128)),
        Make<vk::Int16>(std::int16_t(-300)),
        variant_t(std::int32_t(INT32_MIN)),
        variant_t(std::int64_t(INT64_MIN)),
        Make<vk::UInt8>(std::uint8_t(255)),
        Make<vk::UInt16>(std::uint16_t(65535)),
        variant_t(std::uint32_t(0xFFFFFFFFu)),
        variant_t(std::uint64_t(UINT64_MAX)),
        variant_t(3.0),
        variant_t(-0.1),
        variant_t(1e300),
        Make<vk::DateTime>(std::int64_t(-1)),
        variant_t(string8_t("quote \" backslash \\ tab \t nl \n ctl \x01 done")),
        variant_t(string8_t("\xff\x00raw", 5)),
        variant_t(string16_t(u"Zo\u00eb \U0001F600 \u20ac")),
        variant_t(string16_t(u"C:\\Users\\\"x\"\n")),
        variant_t(string16_t(lone, 3)),
        variant_t(longText),
        variant_t(string16_t()),
        Make<vk::Guid>(guid),
        Make<vk::Bytes>(bytes),
        variant_t::reference_to<vk::String16>(held),
    };
    for (const auto& value : values) {
        std::string direct;
        codec::AppendVariant(direct, value);
        // Equality is byte for byte, so escaping, the layout of the units form and the formatting
        // of doubles such as -0.1 and 1e300 have to agree in both writers.
        EXPECT_EQ(direct, codec::WriteJson(codec::EncodeVariant(value))) << "kind " << value.kind();
    }

    qmx::Event event;
    event.id = UINT64_MAX;
    event.type = 0xFFFFFFFFu;
    event.severity = 0;
    event.initiator = 7;
    event.date = INT64_MIN;
    // The smallest event comes first, without initiator or fields but with extreme numbers. The
    // steps below then add the optional parts one after another, so a mismatch points to the part
    // just added.
    EXPECT_EQ(DirectText(event), TreeText(event));
    event.initiatorInfo = qmx::InitiatorInfo{4242, string16_t(u"DOMAIN\\J\u00f6rg")};
    // Every value from the list above becomes a field named by its index, which also covers the
    // separators between many fields.
    for (std::size_t i = 0; i < values.size(); ++i)
        event.additionalFields.push_back(qmx::AdditionalField(static_cast<std::uint32_t>(i), values[i]));
    EXPECT_EQ(DirectText(event), TreeText(event));
    event.runtimeFields.push_back(qmx::RuntimeField(0xFFFFFFFFu, variant_t(true)));
    event.runtimeFields.push_back(qmx::RuntimeField(3, variant_t(string16_t(lone, 3))));
    EXPECT_EQ(DirectText(event), TreeText(event));
    event.initiatorInfo = qmx::InitiatorInfo{0, string16_t(lone, 3)};
    // Leaves runtime fields without additional ones, a combination not covered so far.
    event.additionalFields.clear();
    EXPECT_EQ(DirectText(event), TreeText(event));
}

TEST(EventCodec, DirectTextRefusesWhatTheTreeRefuses)
{
    struct Dummy final : uvo::IObject {
        std::uint32_t AddRef() override { return 1; }
        std::uint32_t Release() override { return 1; }
        result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    } dummy;
    qmx::Event event;
    event.additionalFields.push_back(
        qmx::AdditionalField(1, Make<vk::Object>(static_cast<uvo::IObject*>(&dummy))));
    std::string out;
    // An object deep inside a field must stop the direct writer just as it stops the tree encoder.
    // What out holds after the exception is not checked.
    EXPECT_THROW(codec::AppendEvent(out, event), codec::CodecError);
    EXPECT_THROW(codec::EncodeEvent(event), codec::CodecError);
}

} // namespace

namespace {

// Counts a tree's values.
std::size_t ValuesOf(const Json::Value& value)
{
    // The value itself counts as one, and member names do not count: {"a":[1,2]} gives 4, for the
    // object, the array and two numbers.
    std::size_t count = 1;
    if (value.isArray() || value.isObject())
        for (const Json::Value& member : value)
            count += ValuesOf(member);
    return count;
}

} // namespace

// The measure is an upper bound of what the tree holds, read from the bytes alone: what
// strings hold (brackets, commas, escaped quotes) counts for nothing.
TEST(JsonMeasure, BoundsTheTreeBeforeItIsBuilt)
{
    struct Case {
        const char* text;
        std::size_t values;
        std::size_t depth;
    };
    // The expected sizes equal one, plus two for each opening bracket, plus one for each comma
    // outside strings. "[1,2,3]" gives 1 + 2 + 2 = 5 while its tree holds 4 values; the third text
    // gives 1 + 10 + 3 = 14 against 9.
    const Case cases[] = {
        {"{}", 3, 1},
        {"[1,2,3]", 5, 1},
        {R"({"a":[1,[2,[3]]],"b":{"c":null}})", 14, 4},
        {R"(["[,{", "\"]", "\\", ","])", 6, 1},
        {R"({"k":"call","id":8,"a":{}})", 7, 2},
    };
    for (const Case& c : cases) {
        const codec::JsonShape shape = codec::MeasureJson(c.text);
        EXPECT_EQ(shape.values, c.values) << c.text;
        EXPECT_EQ(shape.depth, c.depth) << c.text;
        // The bound may exceed the true count but must never fall below it, or a limit based on it
        // would let larger trees through.
        EXPECT_GE(shape.values, ValuesOf(Parse(c.text))) << c.text;
    }
}

TEST(JsonMeasure, AParserWithALimitRefusesLargerTreesUnbuilt)
{
    std::string ids = "[";
    for (int i = 0; i < 999; ++i)
        ids += "1,";
    ids += "1]";   // 1,000 numbers: 1,002 by the measure
    struct Case {
        std::size_t limit;
        std::string text;
        bool accepted;
    };
    // A limit of 0 sets no bound on the number of values, and a measure equal to the limit still
    // passes. Depth is bounded separately: 64 levels are accepted, 65 are not.
    const Case cases[] = {
        {0, ids, true},
        {1002, ids, true},
        {1001, ids, false},
        // Deeper than any message: refused by the measure, whatever the limit.
        {0, std::string(65, '[') + std::string(65, ']'), false},
        {1000, std::string(64, '[') + std::string(64, ']'), true},
    };
    for (const Case& c : cases) {
        codec::JsonParser parser(c.limit);
        Json::Value value;
        std::string error;
        EXPECT_EQ(parser.Parse(c.text, value, error), c.accepted) << c.limit << ": " << c.text.substr(0, 40);
        // The error text is filled exactly when the parser refuses.
        EXPECT_EQ(error.empty(), c.accepted) << error;
        // Refused by the measure: no tree was begun.
        if (!c.accepted && c.limit != 0) {
            // Just the case with limit 1001 gets here, since the text that is too deep is tried
            // with limit 0.
            EXPECT_TRUE(value.isNull()) << c.limit;
        }
    }
}
