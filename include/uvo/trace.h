#pragma once
// Tracing client side. A message is composed in place, in a byte buffer the tracer lends,
// and only after the tracer said it wants a message at that level: a switched-off level
// costs one interface call and formats nothing. Composing never fails and never throws;
// when the tracer refuses or cannot lend memory, content is dropped silently.
//
// One message, as every caller writes it:
//     uvo::detail::TraceLevelTester tester;
//     if (tester.ShouldTrace(tracer, 800)) {
//         uvo::detail::TraceStream2 stream(tester);
//         stream << "text" << 42;
//         stream.SubmitMessage();            // exactly once per "yes"
//     }
// UVO_TRACE below does the same in one statement.

#include <uvo/object.h>
#include <uvo/result.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <string_view>
#include <type_traits>
#include <utility>

namespace uvo {

struct ITracer : IObject {
    UVO_DECLARE_IID(0x6EF3329Bu);
    // With *buffer null: asks whether a message at `level` is wanted; 0 and a buffer of at
    // least `size` bytes means yes. With *buffer set: enlarges it to `size` bytes keeping
    // its contents (level 1000 for every enlargement).
    virtual result_t PrepareMsg(std::uint32_t level, char** buffer, std::uint64_t size) = 0;
    // Hands the finished message back (no NUL, no line end) together with its buffer.
    virtual result_t TraceMsg(char* buffer, std::uint64_t length) = 0;

protected:
    ~ITracer() = default;
};

namespace trace_level {
constexpr std::uint32_t error = 300;
constexpr std::uint32_t warning = 500;
constexpr std::uint32_t info = 700;
constexpr std::uint32_t detail = 800;
constexpr std::uint32_t verbose = 1000;
} // namespace trace_level

namespace detail {

// The do-nothing tracer. Not reference-counted; recognised by identity so that it is
// never called or released.
class NullTracer final : public ITracer {
public:
    std::uint32_t AddRef() override { return 10; }
    std::uint32_t Release() override { return 10; }
    result_t QueryInterface(iid_t iid, void** object) override;
    result_t PrepareMsg(std::uint32_t, char**, std::uint64_t) override { return errors::eNotSupported; }
    result_t TraceMsg(char*, std::uint64_t) override { return errors::eNotSupported; }

    // The process's one instance (the library holds it).
    static NullTracer* Instance() noexcept;
};

bool IsNullTracer(const ITracer* tracer) noexcept;

} // namespace detail

inline void intrusive_ptr_add_ref(ITracer* p)
{
    if (!detail::IsNullTracer(p))
        p->AddRef();
}
inline std::uint32_t intrusive_ptr_release(ITracer* p)
{
    return detail::IsNullTracer(p) ? 10u : p->Release();
}

namespace stream {

// Explicit integer formatting, independent of a stream's own flags.
struct format_options {
    std::uint32_t width = 0;
    std::uint32_t base = 10;
    // Most characters a text insertion takes (negative: all); integers ignore it.
    std::int32_t precision = -1;
    // > 0 pad before everything, 0 between prefix and digits, < 0 after the digits.
    std::int32_t alignment = 1;
    wchar_t fill = L' ';
    // With no prefix given: "0x" for base 16, "0" for base 8.
    bool showbase = false;
};

template <class Char>
struct formatting_tokens;

template <>
struct formatting_tokens<char> {
    // 36 digits and three empty slots: bases above 39 are reduced to 39.
    static constexpr char digits_lower[40] = "0123456789abcdefghijklmnopqrstuvwxyz\0\0";
    static constexpr unsigned max_base = 39;
};

} // namespace stream

namespace detail {

struct TraceBufferHolder {
    char* buffer = nullptr;     // lent by the tracer; null when no message is open
    ITracer* tracer = nullptr;  // not counted: the caller keeps it alive for the message
};

class TraceLevelTester : public TraceBufferHolder {
public:
    // This tester (yes) or null (no). Yes only when PrepareMsg answers exactly 0 and
    // stores a buffer; the tracer is then recorded for the message.
    TraceLevelTester* ShouldTrace(ITracer* tracer, std::uint32_t level) noexcept;
};

// Stream state flags take the platform's standard values.
namespace trace_flags {
constexpr std::uint32_t dec = 0x02;
constexpr std::uint32_t hex = 0x08;
constexpr std::uint32_t internal = 0x10;
constexpr std::uint32_t left = 0x20;
constexpr std::uint32_t oct = 0x40;
constexpr std::uint32_t right = 0x80;
constexpr std::uint32_t showbase = 0x200;
constexpr std::uint32_t skipws = 0x1000;
constexpr std::uint32_t basefield = 0x4A;
constexpr std::uint32_t adjustfield = 0xB0;
} // namespace trace_flags

class TraceStream2 {
public:
    explicit TraceStream2(TraceBufferHolder& holder) noexcept
        : holder(holder), buffer(holder.buffer)
    {
    }
    TraceStream2(const TraceStream2&) = delete;
    TraceStream2& operator=(const TraceStream2&) = delete;

    // Sends the message (even an empty one, so the tracer gets its buffer back) and
    // returns TraceMsg's result; with no buffer left nothing is sent and 1 is returned.
    result_t SubmitMessage() noexcept;

    // Raw bytes, no padding. Where they went, or null when they were dropped.
    char* write(const char* bytes, std::uint64_t n) noexcept;
    // Room for n more bytes (already counted in `length`), or null.
    char* reserve(std::uint64_t n) noexcept;
    // n copies of the fill character.
    void grow(std::uint64_t n) noexcept;

    TraceBufferHolder& holder;
    char* buffer;
    std::uint64_t capacity = 512;
    std::uint64_t length = 0;
    std::uint32_t flags = trace_flags::dec | trace_flags::skipws;
    std::int64_t precision = 6;
    std::int64_t width = 0;  // for the next insertion only
    char fill = ' ';
};

// A result code prepared for insertion: "0x", eight hex digits, " (", message, ")".
using result_message_fn = std::string_view (*)(result_t);

struct result_formatter {
    result_t code;
    result_message_fn message;  // may be null: then only the digits
};

inline result_formatter format_result(result_t code) noexcept { return {code, &result_code_message}; }

struct format_check_error_header {
    const char* file;
    std::int32_t line;
    const char* expression;
    const char* check;
};

struct file_line {
    const char* file;
    std::int32_t line;
};

// The padded insertion every narrow insertion rests on.
template <class Stream, class Char>
void stream_insert(Stream& s, const char* prefix, std::uint64_t prefixLength, const Char* text,
                   std::uint64_t textLength) noexcept;
template <>
void stream_insert<TraceStream2, char>(TraceStream2& s, const char* prefix, std::uint64_t prefixLength,
                                       const char* text, std::uint64_t textLength) noexcept;
// UTF-16 text written as UTF-8; width and padding count UTF-16 units.
template <>
void stream_insert<TraceStream2, char16_t>(TraceStream2& s, const char* prefix, std::uint64_t prefixLength,
                                           const char16_t* text, std::uint64_t textLength) noexcept;

// Digits of `value` in `base` under the stream's padding rules.
template <class Stream, class UInt>
void stream_insert_uint(Stream& s, UInt value, std::uint8_t base, const char* prefix,
                        std::uint64_t prefixLength) noexcept;
template <>
void stream_insert_uint<TraceStream2, unsigned int>(TraceStream2& s, unsigned int value, std::uint8_t base,
                                                    const char* prefix, std::uint64_t prefixLength) noexcept;
template <>
void stream_insert_uint<TraceStream2, unsigned long>(TraceStream2& s, unsigned long value, std::uint8_t base,
                                                     const char* prefix, std::uint64_t prefixLength) noexcept;

// An unsigned integer under explicit options; the stream's width and flags are not read.
template <class Stream, class UInt>
void stream_insert_uint_base(Stream& s, const stream::format_options& options, UInt value, unsigned base,
                             const char* prefix, std::uint64_t prefixLength) noexcept;
template <>
void stream_insert_uint_base<TraceStream2, unsigned int>(TraceStream2& s, const stream::format_options& options,
                                                         unsigned int value, unsigned base, const char* prefix,
                                                         std::uint64_t prefixLength) noexcept;
template <>
void stream_insert_uint_base<TraceStream2, unsigned long>(TraceStream2& s, const stream::format_options& options,
                                                          unsigned long value, unsigned base, const char* prefix,
                                                          std::uint64_t prefixLength) noexcept;

// n copies of a wide character converted to one byte; nothing when it does not convert
// to exactly one.
template <class Stream, class WChar>
void stream_fill(Stream& s, std::uint64_t n, WChar c) noexcept;
template <>
void stream_fill<TraceStream2, wchar_t>(TraceStream2& s, std::uint64_t n, wchar_t c) noexcept;

TraceStream2& operator<<(TraceStream2& s, const char* text) noexcept;        // null: "(null)"
TraceStream2& operator<<(TraceStream2& s, const char16_t* text) noexcept;    // null: "(null)"
TraceStream2& operator<<(TraceStream2& s, char c) noexcept;
TraceStream2& operator<<(TraceStream2& s, int value) noexcept;
TraceStream2& operator<<(TraceStream2& s, long value) noexcept;
TraceStream2& operator<<(TraceStream2& s, long long value) noexcept;
TraceStream2& operator<<(TraceStream2& s, unsigned int value) noexcept;
TraceStream2& operator<<(TraceStream2& s, unsigned long value) noexcept;
TraceStream2& operator<<(TraceStream2& s, unsigned long long value) noexcept;
TraceStream2& operator<<(TraceStream2& s, const void* address) noexcept;     // "0x" and hex digits
TraceStream2& operator<<(TraceStream2& s, const result_formatter& result) noexcept;
TraceStream2& operator<<(TraceStream2& s, const file_line& location) noexcept;
// std::hex, std::showbase, std::left, ... change the stream's flags.
TraceStream2& operator<<(TraceStream2& s, std::ios_base& (*manipulator)(std::ios_base&)) noexcept;

template <class Stream>
Stream& operator<<(Stream& s, const format_check_error_header& header) noexcept
{
    s << header.file << ":" << static_cast<int>(header.line) << "(" << header.expression << "),("
      << header.check << ") failed: ";
    return s;
}

// Any text object with data() and size() of narrow or UTF-16 characters (std::string,
// string views, framework strings).
template <class S, class = void>
struct is_trace_text : std::false_type {};
template <class S>
struct is_trace_text<S, std::void_t<decltype(std::declval<const S&>().data()), decltype(std::declval<const S&>().size())>>
    : std::bool_constant<!std::is_pointer_v<S> && !std::is_array_v<S> &&
                         (std::is_same_v<std::decay_t<decltype(*std::declval<const S&>().data())>, char> ||
                          std::is_same_v<std::decay_t<decltype(*std::declval<const S&>().data())>, char16_t>)> {};

template <class S, std::enable_if_t<is_trace_text<S>::value, int> = 0>
TraceStream2& operator<<(TraceStream2& s, const S& text) noexcept
{
    stream_insert(s, "", 0, text.data(), static_cast<std::uint64_t>(text.size()));
    return s;
}

struct stream_width {
    std::int64_t value;
};
struct stream_fill_char {
    char value;
};
inline stream_width setw(std::int64_t width) noexcept { return {width}; }
inline stream_fill_char setfill(char c) noexcept { return {c}; }
inline TraceStream2& operator<<(TraceStream2& s, stream_width w) noexcept
{
    s.width = w.value;
    return s;
}
inline TraceStream2& operator<<(TraceStream2& s, stream_fill_char f) noexcept
{
    s.fill = f.value;
    return s;
}

// The tracer argument of the trace macros: a raw pointer, or anything with get().
inline ITracer* as_tracer(ITracer* tracer) noexcept { return tracer; }
template <class P, std::enable_if_t<std::is_class_v<P>, int> = 0>
ITracer* as_tracer(const P& pointer) noexcept
{
    return pointer.get();
}

// Builds the stream over a tester that said yes and submits when the statement ends.
class ScopedTraceMessage {
public:
    explicit ScopedTraceMessage(TraceLevelTester& tester) noexcept : m_stream(tester) {}
    ScopedTraceMessage(const ScopedTraceMessage&) = delete;
    ScopedTraceMessage& operator=(const ScopedTraceMessage&) = delete;
    ~ScopedTraceMessage() { m_stream.SubmitMessage(); }
    TraceStream2& stream() noexcept { return m_stream; }

private:
    TraceStream2 m_stream;
};

} // namespace detail
} // namespace uvo

// One trace message: UVO_TRACE(tracer, 800) << "text" << value;
// Nothing after the macro is evaluated when the tracer does not take the level. The
// insertions never throw; should evaluating a part throw, the message is still handed
// back before the exception goes on.
#define UVO_TRACE(tracer, level)                                                                  \
    if (::uvo::detail::TraceLevelTester _uvo_trace_tester;                                        \
        !_uvo_trace_tester.ShouldTrace(::uvo::detail::as_tracer(tracer), (level))) {                                      \
    } else                                                                                        \
        ::uvo::detail::ScopedTraceMessage(_uvo_trace_tester).stream()
