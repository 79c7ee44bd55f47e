/*
 * Formats trace messages straight into a buffer that the tracer lends. ShouldTrace asks the tracer
 * for that buffer with PrepareMsg, a stream built over the tester appends to it, and SubmitMessage
 * hands the text back through TraceMsg. Numbers and strings are reduced to a prefix and a text,
 * which insert_padded lays out by the stream's flags and width. The bytes land through reserve,
 * where the buffer also grows. The insertion operators report no errors: a piece that finds no
 * room is dropped.
 */
#include <uvo/trace.h>

#include <uvo/text/code_points.h>
#include <uvo/text/hex.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <limits>

namespace uvo {
namespace detail {

namespace {

namespace utf = ::uvo::text;

// ShouldTrace and IsNullTracer recognise this object by its address, so a second NullTracer would
// be asked like an ordinary tracer.
NullTracer g_nullTracer;

// Passed to PrepareMsg when reserve needs a larger buffer; the message's own level was already
// judged in ShouldTrace.
constexpr std::uint32_t kEnlargeLevel = 1000;
constexpr std::uint64_t kFirstBufferSize = 512;

// The table of the flag-driven insertions; the explicit-options ones use the 39-entry one.
constexpr char kNull[] = "(null)";

// Number of characters `value` takes in `base` (>= 2), written backwards into `end`.
template <class UInt>
char* format_digits(UInt value, unsigned base, const char* alphabet, char* end) noexcept
{
    // Filled from the end because the lowest digit comes out first, so the caller's array must
    // have room for the longest value. The do-while gives 0 its one digit. For 26 in base 16 the
    // digit for 10 is stored first, then the 1 in front of it, and the returned pointer is at the
    // 1.
    char* p = end;
    do {
        *--p = alphabet[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

// A wide character as exactly one narrow byte, or false.
bool narrow_one(wchar_t c, char& out) noexcept
{
    // ASCII skips the locale. Other characters are converted from a fresh shift state; one that
    // needs several bytes or cannot be converted gives false and leaves `out` untouched.
    if (c >= 0 && c < 0x80) {
        out = static_cast<char>(c);
        return true;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, c, &state) != 1)
        return false;
    out = bytes[0];
    return true;
}

std::uint64_t padding_for(std::int64_t width, std::uint64_t used) noexcept
{
    // A negative width has to be ruled out before the cast, which would turn it into a huge count.
    if (width <= 0 || static_cast<std::uint64_t>(width) <= used)
        return 0;
    return static_cast<std::uint64_t>(width) - used;
}

std::uint64_t utf8_length(const char16_t* text, std::uint64_t units) noexcept
{
    std::uint64_t bytes = 0;
    // write_utf8 repeats this walk into space of exactly this size, so the two must visit and
    // encode the code points alike.
    utf::ForEachCodePoint(text, units, [&](std::uint32_t cp, bool) noexcept {
        bytes += utf::Utf8Length(cp);
    });
    return bytes;
}

void write_utf8(char* out, const char16_t* text, std::uint64_t units) noexcept
{
    utf::ForEachCodePoint(text, units, [&](std::uint32_t cp, bool) noexcept { out = utf::PutUtf8(out, cp); });
}

// The flag-driven integer rules: base from the base field, sign only in base 10.
template <class UInt>
void insert_by_flags(TraceStream2& s, UInt magnitude, bool negative) noexcept
{
    // A base field that is neither hex nor oct, zero included, counts as decimal. `negative`
    // matters in decimal alone, and showbase in the other two.
    const std::uint32_t basefield = s.flags & trace_flags::basefield;
    const bool showbase = (s.flags & trace_flags::showbase) != 0;
    if (basefield == trace_flags::hex) {
        stream_insert_uint(s, magnitude, 16, showbase ? "0x" : "", showbase ? 2 : 0);
    } else if (basefield == trace_flags::oct) {
        stream_insert_uint(s, magnitude, 8, showbase ? "0" : "", showbase ? 1 : 0);
    } else {
        stream_insert_uint(s, magnitude, 10, negative ? "-" : "", negative ? 1 : 0);
    }
}

template <class Int, class UInt>
void insert_signed(TraceStream2& s, Int value) noexcept
{
    const std::uint32_t basefield = s.flags & trace_flags::basefield;
    const bool decimal = basefield != trace_flags::hex && basefield != trace_flags::oct;
    // Subtracting from an unsigned zero gives the magnitude without signed overflow: the 32-bit
    // -2147483648 becomes 2147483648. In hex and octal the bit pattern is shown instead, so an int
    // of -1 prints as eight f digits.
    if (decimal && value < 0)
        insert_by_flags(s, static_cast<UInt>(UInt(0) - static_cast<UInt>(value)), true);
    else
        insert_by_flags(s, static_cast<UInt>(value), false);
}

template <class UInt>
void insert_uint_flags(TraceStream2& s, UInt value, std::uint8_t base, const char* prefix,
                       std::uint64_t prefixLength) noexcept
{
    if (base < 2 || base > 16)
        base = 10;
    // One place per bit is enough for base 2, the longest form: 64 digits for a 64-bit type.
    char digits[std::numeric_limits<UInt>::digits];
    char* const end = digits + sizeof digits;
    const char* first = format_digits(value, base, text::kHexDigits, end);
    stream_insert(s, prefix ? prefix : "", prefix ? prefixLength : 0, first, static_cast<std::uint64_t>(end - first));
}

// Layout comes from `options` alone; the stream's own flags, fill and width are neither used nor
// reset.
template <class UInt>
void insert_uint_options(TraceStream2& s, const stream::format_options& options, UInt value, unsigned base,
                         const char* prefix, std::uint64_t prefixLength) noexcept
{
    // Bases below 2 have no digits; they are taken as decimal rather than looping.
    if (base < 2)
        base = 10;
    if (base > stream::formatting_tokens<char>::max_base)
        base = stream::formatting_tokens<char>::max_base;
    // A prefix from the caller wins over showbase, which supplies one for bases 16 and 8 and for
    // no other.
    if (!prefix || prefixLength == 0) {
        prefix = "";
        prefixLength = 0;
        if (options.showbase && base == 16) {
            prefix = "0x";
            prefixLength = 2;
        } else if (options.showbase && base == 8) {
            prefix = "0";
            prefixLength = 1;
        }
    }
    char digits[std::numeric_limits<UInt>::digits];
    char* const end = digits + sizeof digits;
    const char* first = format_digits(value, base, stream::formatting_tokens<char>::digits_lower, end);
    const std::uint64_t count = static_cast<std::uint64_t>(end - first);

    std::uint64_t pad = 0;
    if (options.width > prefixLength + count)
        pad = options.width - (prefixLength + count);
    char fill = ' ';
    // The width is counted in bytes, so a fill that is not a single byte cancels the padding.
    if (pad > 0 && !narrow_one(options.fill, fill))
        pad = 0;
    auto padding = [&] {
        if (char* at = s.reserve(pad))
            std::memset(at, fill, pad);
    };
    // Alignment above zero pads before the prefix, zero pads between prefix and digits, below zero
    // pads after the digits. For 255 in base 16 with prefix 0x and width 8, four characters are
    // used and pad is 4: ____0xff, 0x____ff or 0xff____, with _ standing for the fill.
    if (pad > 0 && options.alignment > 0)
        padding();
    s.write(prefix, prefixLength);
    if (pad > 0 && options.alignment == 0)
        padding();
    s.write(first, count);
    if (pad > 0 && options.alignment < 0)
        padding();
}

} // namespace

result_t NullTracer::QueryInterface(iid_t iid, void** object)
{
    if (!object)
        return errors::eInvalidArgument;
    // An unknown interface clears *object, so the caller is not left with an old pointer. A known
    // one goes out without an AddRef.
    if (iid != IObject::iid && iid != ITracer::iid) {
        *object = nullptr;
        return errors::eNoInterface;
    }
    *object = static_cast<ITracer*>(this);
    return sOk;
}

NullTracer* NullTracer::Instance() noexcept { return &g_nullTracer; }

bool IsNullTracer(const ITracer* tracer) noexcept { return tracer == &g_nullTracer; }

// Returns this if the message is wanted and null if not, so the result can serve as a condition.
// After a yes, `buffer` is the space lent by the tracer and `tracer` the one to submit to.
TraceLevelTester* TraceLevelTester::ShouldTrace(ITracer* tracer, std::uint32_t level) noexcept
{
    buffer = nullptr;
    // A stream built over a tester that said no must find no tracer to ask.
    this->tracer = nullptr;
    if (!tracer || tracer == &g_nullTracer)
        return nullptr;
    // A yes is a result of exactly 0 together with a buffer; other success codes count as a
    // refusal.
    const result_t r = tracer->PrepareMsg(level, &buffer, kFirstBufferSize);
    if (r != 0 || !buffer) {
        // A buffer stored alongside a refusal is not ours to hand back.
        buffer = nullptr;
        return nullptr;
    }
    this->tracer = tracer;
    return this;
}

result_t TraceStream2::SubmitMessage() noexcept
{
    // Both buffer pointers are dropped before TraceMsg runs, so a second submit finds no message
    // and returns sFalse. The text travels with its length and gets no terminating zero here.
    buffer = nullptr;
    char* const message = holder.buffer;
    if (!message || !holder.tracer)
        return sFalse;
    holder.buffer = nullptr;
    return holder.tracer->TraceMsg(message, length);
}

// Makes room for n more bytes and returns where they go, or null. The length advances at once, so
// the caller must fill the whole range. Growing can move the buffer, which makes pointers from
// earlier calls stale.
char* TraceStream2::reserve(std::uint64_t n) noexcept
{
    std::uint64_t needed = 0;
    if (__builtin_add_overflow(length, n, &needed))
        return nullptr;
    if (needed > capacity || !buffer) {
        if (n == 0)
            return nullptr;
        const std::uint64_t doubled =
            capacity > std::numeric_limits<std::uint64_t>::max() / 2 ? std::numeric_limits<std::uint64_t>::max()
                                                                     : capacity * 2;
        // Doubling keeps PrepareMsg calls rare over many small pieces, and a larger piece sets the
        // size itself. With capacity 512 and length 500, 20 more bytes ask for 1024, while 2000
        // more ask for 2500.
        const std::uint64_t size = std::max(doubled, needed);
        // The tracer gets the address of the held pointer and may replace it. Since `length` is
        // kept, the bytes written so far are expected at the start of the new buffer.
        const result_t r = holder.tracer ? holder.tracer->PrepareMsg(kEnlargeLevel, &holder.buffer, size)
                                         : errors::eUnexpected;
        if (r != 0 || !holder.buffer) {
            // What was written is lost; a later piece starts a new attempt from nothing.
            length = 0;
            capacity = 0;
            buffer = holder.buffer;
            return nullptr;
        }
        capacity = size;
        buffer = holder.buffer;
    }
    char* const at = buffer + length;
    length = needed;
    return at;
}

char* TraceStream2::write(const char* bytes, std::uint64_t n) noexcept
{
    // An empty piece yields the current end, and `bytes` is not read.
    if (n == 0)
        return buffer ? buffer + length : nullptr;
    char* const at = reserve(n);
    if (at)
        std::memcpy(at, bytes, n);
    return at;
}

void TraceStream2::grow(std::uint64_t n) noexcept
{
    if (n == 0)
        return;
    if (char* const at = reserve(n))
        std::memset(at, fill, n);
}

namespace {

// The padding up to the width goes before the prefix, between prefix and text or after
// the text, as the adjust field says; the width applies to this one insertion.
template <class WriteText>
void insert_padded(TraceStream2& s, const char* prefix, std::uint64_t prefixLength, std::uint64_t textLength,
                   WriteText write_text) noexcept
{
    std::uint64_t used = 0;
    const std::uint64_t pad =
        __builtin_add_overflow(prefixLength, textLength, &used) ? 0 : padding_for(s.width, used);
    // With width 6, prefix "-" and text "42", three characters are used and pad is 3: left gives
    // "-42   ", internal "-   42" and other values "   -42". Lengths whose sum overflows get no
    // padding.
    const std::uint32_t adjust = s.flags & trace_flags::adjustfield;
    if (pad > 0 && adjust != trace_flags::left && adjust != trace_flags::internal)
        s.grow(pad);
    s.write(prefix, prefixLength);
    if (pad > 0 && adjust == trace_flags::internal)
        s.grow(pad);
    write_text();
    if (pad > 0 && adjust == trace_flags::left)
        s.grow(pad);
    s.width = 0;
}

} // namespace

template <>
void stream_insert<TraceStream2, char>(TraceStream2& s, const char* prefix, std::uint64_t prefixLength,
                                       const char* text, std::uint64_t textLength) noexcept
{
    insert_padded(s, prefix, prefixLength, textLength, [&]() noexcept { s.write(text, textLength); });
}

template <>
void stream_insert<TraceStream2, char16_t>(TraceStream2& s, const char* prefix, std::uint64_t prefixLength,
                                           const char16_t* text, std::uint64_t textLength) noexcept
{
    // The width is compared with UTF-16 units, not with the bytes written: é counts as one though
    // it takes two bytes, and a surrogate pair counts as two.
    insert_padded(s, prefix, prefixLength, textLength, [&]() noexcept {
        if (textLength > 0) {
            // Measured first, so the buffer grows at most once for the whole text.
            if (char* const at = s.reserve(utf8_length(text, textLength)))
                write_utf8(at, text, textLength);
        }
    });
}

template <>
void stream_insert_uint<TraceStream2, unsigned int>(TraceStream2& s, unsigned int value, std::uint8_t base,
                                                    const char* prefix, std::uint64_t prefixLength) noexcept
{
    insert_uint_flags(s, value, base, prefix, prefixLength);
}

template <>
void stream_insert_uint<TraceStream2, unsigned long>(TraceStream2& s, unsigned long value, std::uint8_t base,
                                                     const char* prefix, std::uint64_t prefixLength) noexcept
{
    insert_uint_flags(s, value, base, prefix, prefixLength);
}

template <>
void stream_insert_uint_base<TraceStream2, unsigned int>(TraceStream2& s, const stream::format_options& options,
                                                         unsigned int value, unsigned base, const char* prefix,
                                                         std::uint64_t prefixLength) noexcept
{
    insert_uint_options(s, options, value, base, prefix, prefixLength);
}

template <>
void stream_insert_uint_base<TraceStream2, unsigned long>(TraceStream2& s, const stream::format_options& options,
                                                          unsigned long value, unsigned base, const char* prefix,
                                                          std::uint64_t prefixLength) noexcept
{
    insert_uint_options(s, options, value, base, prefix, prefixLength);
}

template <>
void stream_fill<TraceStream2, wchar_t>(TraceStream2& s, std::uint64_t n, wchar_t c) noexcept
{
    char byte = 0;
    // A fill without a one-byte form writes nothing rather than a substitute.
    if (n == 0 || !narrow_one(c, byte))
        return;
    if (char* const at = s.reserve(n))
        std::memset(at, byte, n);
}

TraceStream2& operator<<(TraceStream2& s, const char* text) noexcept
{
    if (!text)
        text = kNull;
    stream_insert(s, "", 0, text, std::strlen(text));
    return s;
}

TraceStream2& operator<<(TraceStream2& s, const char16_t* text) noexcept
{
    if (!text)
        return s << kNull;
    std::uint64_t units = 0;
    while (text[units] != 0)
        ++units;
    stream_insert(s, "", 0, text, units);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, char c) noexcept
{
    // Taking the string path lets width and fill apply to a single character too.
    stream_insert(s, "", 0, &c, 1);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, int value) noexcept
{
    insert_signed<int, unsigned int>(s, value);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, long value) noexcept
{
    insert_signed<long, unsigned long>(s, value);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, long long value) noexcept
{
    // The detour through long keeps the value where long has 64 bits, as on LP64 platforms.
    insert_signed<long, unsigned long>(s, static_cast<long>(value));
    return s;
}

TraceStream2& operator<<(TraceStream2& s, unsigned int value) noexcept
{
    insert_by_flags(s, value, false);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, unsigned long value) noexcept
{
    insert_by_flags(s, value, false);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, unsigned long long value) noexcept
{
    insert_by_flags(s, static_cast<unsigned long>(value), false);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, const void* address) noexcept
{
    // Base and prefix are fixed, so the stream's base flags do not change an address, but its
    // width still applies. Null prints as 0x0.
    stream_insert_uint(s, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(address)), 16, "0x", 2);
    return s;
}

TraceStream2& operator<<(TraceStream2& s, const result_formatter& result) noexcept
{
    // A pending width is spent on these two characters, because the digits and the message below
    // bypass it.
    stream_insert(s, "", 0, "0x", 2);
    stream::format_options digits;
    // The width covers the digits alone, as 0x is already out: code 5 becomes 0x00000005, and a
    // negative code shows its 32-bit pattern.
    digits.width = 8;
    digits.base = 16;
    digits.alignment = 1;
    digits.fill = L'0';
    stream_insert_uint_base(s, digits, static_cast<unsigned int>(result.code), 16, nullptr, 0);
    // The message function is optional, and an empty answer leaves out the parentheses as well.
    if (result.message) {
        const std::string_view text = result.message(result.code);
        if (!text.empty()) {
            s.write(" (", 2);
            s.write(text.data(), text.size());
            s.write(")", 1);
        }
    }
    return s;
}

TraceStream2& operator<<(TraceStream2& s, const file_line& location) noexcept
{
    return s << location.file << ":" << static_cast<int>(location.line);
}

TraceStream2& operator<<(TraceStream2& s, std::ios_base& (*manipulator)(std::ios_base&)) noexcept
{
    // The standard manipulators act on an ios_base; let them act on one that carries our
    // flags and take the flags back.
    struct FlagProbe : std::ios_base {
    } probe;
    // The cast carries the bits over as they are, which needs trace_flags to use the bit values of
    // std::ios_base. Only the flags come back: a width or precision set by a manipulator ends with
    // the probe.
    probe.flags(static_cast<std::ios_base::fmtflags>(s.flags));
    if (manipulator)
        manipulator(probe);
    s.flags = static_cast<std::uint32_t>(probe.flags());
    return s;
}

} // namespace detail
} // namespace uvo
