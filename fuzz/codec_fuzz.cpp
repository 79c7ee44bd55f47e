// The remoting's decoders on any message text: the first byte picks a decoder, the rest is
// the JSON. A decoder answers or refuses with CodecError. What it accepts encodes to a
// message that decodes and encodes to the same text again, and the tree-less writers
// write the text of the tree's.

#include "fuzz_support.h"

#include <codec/backup_codec.h>
#include <codec/event_codec.h>
#include <codec/json_io.h>
#include <codec/product_codec.h>
#include <codec/query_codec.h>
#include <codec/settings_codec.h>
#include <codec/task_codec.h>
#include <codec/value_codec.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace codec = uvo::remoting::codec;

namespace {

// Decode and encode again: the text of the result.
using Pass = std::function<std::string(const Json::Value&)>;

// Wraps a decoder that returns its result. Both callables are copied into the pass, and a
// CodecError from either goes through to the entry point.
template <class Decode, class Encode>
Pass Through(Decode decode, Encode encode)
{
    return [decode, encode](const Json::Value& value) { return codec::WriteJson(encode(decode(value))); };
}

// The counterpart for decoders that fill an object given to them. Taking the functions as template
// arguments leaves an ordinary function that fits into a Pass.
template <class T, void (*Decode)(const Json::Value&, T&), Json::Value (*Encode)(const T&)>
std::string IntoStruct(const Json::Value& value)
{
    // Value-initialised, so members without a constructor of their own start at zero; leftover
    // stack content could make the two passes differ.
    T object{};
    Decode(value, object);
    return codec::WriteJson(Encode(object));
}

// The position of an entry is what the first input byte selects. Reordering or adding entries
// changes which decoder a saved input reaches.
const Pass kPasses[] = {
    [](const Json::Value& v) {
        const auto value = codec::DecodeVariant(v, "value");
        std::string appended;
        codec::AppendVariant(appended, value);
        const std::string text = codec::WriteJson(codec::EncodeVariant(value));
        // Both writers got the same decoded value, so a difference lies in the writing and not in
        // the input.
        if (appended != text)
            std::abort();
        return text;
    },
    [](const Json::Value& v) {
        const auto event = codec::DecodeEvent(v);
        std::string appended;
        codec::AppendEvent(appended, event);
        const std::string text = codec::WriteJson(codec::EncodeEvent(event));
        if (appended != text)
            std::abort();
        return text;
    },
    [](const Json::Value& v) {
        const auto text = codec::DecodeString16(v, "text");
        std::string appended;
        codec::AppendString16(appended, text);
        const std::string written = codec::WriteJson(codec::EncodeString16(text));
        if (appended != written)
            std::abort();
        return written;
    },
    [](const Json::Value& v) {
        const auto text = codec::DecodeString8(v, "text");
        std::string appended;
        codec::AppendString8(appended, text);
        const std::string written = codec::WriteJson(codec::EncodeString8(text));
        if (appended != written)
            std::abort();
        return written;
    },
    Through(codec::DecodeEventFilter, codec::EncodeEventFilter),
    Through(codec::DecodeQueryFilter, codec::EncodeQueryFilter),
    Through([](const Json::Value& v) { return codec::DecodeUInt32List(v, "list"); }, codec::EncodeUInt32List),
    Through(codec::DecodeBackupItem, codec::EncodeBackupItem),
    Through(codec::DecodeBackupItems, codec::EncodeBackupItems),
    Through(codec::DecodeBackupIds, codec::EncodeBackupIds),
    IntoStruct<qmx::settings::BackupSettings, codec::DecodeBackupSettings, codec::EncodeBackupSettings>,
    Through(codec::DecodeTrMessage, codec::EncodeTrMessage),
    IntoStruct<qmx::AppInfo, codec::DecodeAppInfo, codec::EncodeAppInfo>,
    IntoStruct<qmx::QmxPolicy, codec::DecodePolicy, codec::EncodePolicy>,
    IntoStruct<qmx::settings::AppSettings, codec::DecodeAppSettings, codec::EncodeAppSettings>,
    Through(codec::DecodeChangeList, codec::EncodeChangeList),
    Through(codec::DecodeChangeOptions, codec::EncodeChangeOptions),
    Through(codec::DecodeMessages, codec::EncodeMessages),
    Through(codec::DecodeTaskInfo, codec::EncodeTaskInfo),
    Through(codec::DecodeTaskSchedule, codec::EncodeTaskSchedule),
    Through(codec::DecodeScanStatistic, codec::EncodeScanStatistic),
    Through(codec::DecodeOxsStatistic, codec::EncodeOxsStatistic),
    Through(codec::DecodeOdsScanSettings, codec::EncodeOdsScanSettings),
};
// Derived from the table, so a new entry is reachable without another change.
constexpr std::size_t kPassCount = sizeof(kPasses) / sizeof(kPasses[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no decoder to pick. A single byte is enough and gives the
    // parser an empty text.
    if (size < 1)
        return 0;
    static codec::JsonParser parser;
    // With 23 entries, byte 25 selects index 2, the String16 pass, and byte 23 starts again at
    // index 0.
    const Pass& pass = kPasses[data[0] % kPassCount];
    Json::Value value;
    std::string error;
    if (!parser.Parse(fuzz::Text(data + 1, size - 1), value, error))
        return 0;
    std::string first;
    // A refusal by the decoder is a normal answer to arbitrary JSON. Other exceptions are not
    // caught, so they end the run as a finding.
    try {
        first = pass(value);
    } catch (const codec::CodecError&) {
        return 0;
    }
    // Texts and values may be no object: the parser takes them inside an array.
    Json::Value again;
    // From here on the text is the codec's own output, so failing to parse it is an error, unlike
    // above.
    if (!parser.Parse("[" + first + "]", again, error))
        std::abort();
    std::string second;
    try {
        // The index takes the value back out of the array, and the same pass must accept what it
        // wrote itself.
        second = pass(again[0]);
    } catch (const codec::CodecError&) {
        std::abort();
    }
    // Compared with the first output and not with the input, whose spacing or member order may
    // differ from what the writer produces.
    if (first != second)
        std::abort();
    return 0;
}
