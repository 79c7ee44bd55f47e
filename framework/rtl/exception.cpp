/*
 * Holds the shared state behind uvo::exception and the UTF-16 append functions used to build
 * messages. An exception points to a reference-counted block with its text, call stack and named
 * properties; the block is built by the checking constructor or on the first SetProperty. Copies
 * share that block, so a property set through one copy is seen through the others. The result code
 * is itself a property, written by SetResult and looked up by GetResult. The formatters work out
 * sign, prefix and digits, then hand them to AppendPadded.
 */
#include <uvo/rtl/exception.h>

#include <uvo/posix/result.h>
#include <uvo/text/code_points.h>

#include <execinfo.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <stdexcept>

namespace uvo {

namespace detail {

namespace {

namespace utf = ::uvo::text;

// Null means the system walker; CaptureCallStack reads this on each capture.
std::atomic<BacktraceFunction> g_backtrace{nullptr};

constexpr std::size_t kFirstCallStackSize = 64;

// Drops one reference and deletes the block with the last one. The release half of the ordering
// publishes this owner's writes, and the acquire half lets the deleting thread see them.
void ReleaseInfo(ExceptionInfo* info) noexcept
{
    if (info && info->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete info;
}

template <class T>
const T* ValueAs(const ExceptionProperty* property, std::uint32_t kind) noexcept
{
    // A property of another kind, without a value, or too small for T counts as absent, so the
    // cast below does not read past the stored value.
    if (!property || property->value.kind != kind || !property->value.value ||
        property->value.descriptor.size < sizeof(T))
        return nullptr;
    return static_cast<const T*>(property->value.value);
}

// UTF-8 sequence at `p` (`left` > 0 bytes): its code point and length, or '?' and 1.
std::size_t DecodeUtf8(const unsigned char* p, std::size_t left, std::uint32_t& cp) noexcept
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t length = 0;
    // Range allowed for the second byte. Narrowing it for some lead bytes rejects overlong forms,
    // surrogates and values past U+10FFFF before they are assembled.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    }
    // Length is still 0 for bytes that cannot start a sequence, such as 0x80 to 0xC1. The test of
    // left comes before p[1] is read. A failure consumes one byte, so a cut-off E2 82 yields two
    // question marks.
    if (length == 0 || left < length || p[1] < low || p[1] > high) {
        cp = '?';
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            cp = '?';
            return 1;
        }
        // Adds six bits per byte: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return length;
}

unsigned EffectiveBase(unsigned base) noexcept
{
    // Base 0 would divide by zero and base 1 would never finish the digit loop, so both fall back
    // to decimal.
    if (base < 2)
        return 10;
    return base > stream::formatting_tokens<char>::max_base ? stream::formatting_tokens<char>::max_base : base;
}

std::size_t Length16(const char16_t* text) noexcept
{
    std::size_t n = 0;
    if (text)
        while (text[n] != 0)
            ++n;
    return n;
}

// Prefix, digits and padding in one reservation, so a failure appends nothing.
std::size_t AppendPadded(types::string16_t& text, const char16_t* sign, std::size_t signLength,
                         const char16_t* prefix, std::size_t prefixLength, const char16_t* digits,
                         std::size_t count, const stream::format_options& options)
{
    const std::size_t used = signLength + prefixLength + count;
    // Width is a minimum: text that is already longer is not cut.
    std::size_t pad = options.width > used ? options.width - used : 0;
    // The fill must fit one UTF-16 unit; otherwise the text goes out unpadded.
    const bool fillable = options.fill >= 0 && static_cast<std::uint32_t>(options.fill) <= 0xFFFFu;
    if (!fillable)
        pad = 0;
    const std::size_t total = used + pad;
    text.reserve_extra(nullptr, total);
    const char16_t fill = static_cast<char16_t>(options.fill);
    if (pad > 0 && options.alignment > 0)
        text.append(pad, fill);
    text.append_by_traits(sign, signLength);
    text.append_by_traits(prefix, prefixLength);
    // Alignment 0 puts the fill between prefix and digits. With width 8, fill '0', prefix "0x" and
    // digits "2a", used is 4 and the result is "0x00002a". Positive alignment fills in front of
    // everything, negative fills at the end.
    if (pad > 0 && options.alignment == 0)
        text.append(pad, fill);
    text.append_by_traits(digits, count);
    if (pad > 0 && options.alignment < 0)
        text.append(pad, fill);
    return total;
}

// The caller's prefix, or with none the show-base one.
std::u16string_view ResolvePrefix(const char16_t* prefix, bool showbase, unsigned base) noexcept
{
    // Null and empty prefixes both count as none.
    const std::size_t length = Length16(prefix);
    if (length != 0)
        return {prefix, length};
    if (showbase && base == 16)
        return u"0x";
    if (showbase && base == 8)
        return u"0";
    return {};
}

template <class UInt>
std::size_t AppendUnsigned(types::string16_t& text, UInt value, unsigned base, const stream::format_options& options,
                           std::u16string_view sign, const char16_t* prefix)
{
    base = EffectiveBase(base);
    // Base 2 is the worst case: a 64-bit value then needs 64 digits.
    char16_t digits[64];
    char16_t* const end = digits + 64;
    char16_t* first = end;
    // Digits come out lowest first, so they are written from the end backwards. The body runs once
    // even for zero, which gives "0".
    do {
        *--first = static_cast<unsigned char>(stream::formatting_tokens<char>::digits_lower[value % base]);
        value /= base;
    } while (value != 0);
    const std::u16string_view resolved = ResolvePrefix(prefix, options.showbase, base);
    return AppendPadded(text, sign.data(), sign.size(), resolved.data(), resolved.size(), first,
                        static_cast<std::size_t>(end - first), options);
}

int SystemBacktrace(void** buffer, int size) { return ::backtrace(buffer, size); }

} // namespace

// --- properties and the information block ----------------------------------------------

ExceptionProperty::ExceptionProperty(const char* propertyName, DescribedValue&& propertyValue, std::uint32_t identity)
    : name{}, value(TakeDescribedValue(propertyValue)), type_identity(identity)
{
    // strncpy writes no terminator for a name of exactly kMaxPropertyName characters, so the
    // zeroed array has to supply it. SetProperty turns longer names away.
    std::strncpy(name, propertyName, kMaxPropertyName);
}

// Ownership of the value moves here. The source must be left with nothing to destroy, because its
// destructor still runs.
ExceptionProperty::ExceptionProperty(ExceptionProperty&& other) noexcept
    : value(TakeDescribedValue(other.value)), type_identity(other.type_identity)
{
    std::memcpy(name, other.name, sizeof name);
}

ExceptionProperty::~ExceptionProperty() { DestroyDescribedValue(value); }

void ExceptionProperty::ReplaceValue(DescribedValue&& newValue, std::uint32_t identity) noexcept
{
    // The old value is destroyed last, once the entry already holds the new one.
    DescribedValue old = value;
    value = TakeDescribedValue(newValue);
    type_identity = identity;
    DestroyDescribedValue(old);
}

const ExceptionProperty* ExceptionInfo::Find(const char* name) const noexcept
{
    if (!name)
        return nullptr;
    // Names are compared exactly, case included. SetProperty replaces an existing entry, so the
    // first match is the sole one.
    for (const ExceptionProperty& property : properties)
        if (std::strcmp(property.name, name) == 0)
            return &property;
    return nullptr;
}

ExceptionProperty* ExceptionInfo::Find(const char* name) noexcept
{
    // Casting const away is valid because this overload is called on a non-const object.
    return const_cast<ExceptionProperty*>(static_cast<const ExceptionInfo*>(this)->Find(name));
}

// --- call stack --------------------------------------------------------------------------

BacktraceFunction SetBacktraceFunction(BacktraceFunction function) noexcept
{
    // Returns the previous function so that a caller can put it back; null restores the system
    // walker.
    return g_backtrace.exchange(function);
}

// Returns the frames of the current thread without the innermost `skip` ones. It may throw when
// memory runs out.
types::vector_t<void*> CaptureCallStack(unsigned skip)
{
    BacktraceFunction walk = g_backtrace.load();
    if (!walk)
        walk = &SystemBacktrace;
    void* local[kFirstCallStackSize];
    std::unique_ptr<void*[]> heap;
    void** frames = local;
    int size = static_cast<int>(kFirstCallStackSize);
    int count = walk(frames, size);
    // A full buffer may have cut the stack short: try again with twice the room.
    while (count >= size && size <= INT_MAX / 2) {
        // A stack of exactly 64 frames also comes here, since it looks the same as a truncated
        // one; it is walked again with room for 128.
        size *= 2;
        heap.reset(new void*[static_cast<std::size_t>(size)]);
        frames = heap.get();
        count = walk(frames, size);
    }
    // A walker may report more frames than it was given room for, and those were not stored.
    if (count > size)
        count = size;
    types::vector_t<void*> stack;
    // The sign is tested before the cast, so a negative count gives an empty stack, as does a skip
    // that covers every frame.
    if (count > 0 && static_cast<unsigned>(count) > skip)
        stack.append(frames + skip, static_cast<std::size_t>(count) - skip);
    return stack;
}

// --- formatted appends -------------------------------------------------------------------

std::size_t AppendFormattedDigits(types::string16_t& text, const char16_t* digits, std::size_t count,
                                  const stream::format_options& options, const char16_t* prefix)
{
    const std::u16string_view resolved = ResolvePrefix(prefix, options.showbase, options.base);
    // Null digits count as zero digits, yet prefix and padding are still appended. The base in the
    // options serves here just to choose the prefix.
    return AppendPadded(text, nullptr, 0, resolved.data(), resolved.size(), digits, digits ? count : 0, options);
}

std::size_t AppendFormattedUInt(types::string16_t& text, std::uint32_t value, unsigned base,
                                const stream::format_options& options, const char16_t* prefix)
{
    return AppendUnsigned(text, value, base, options, {}, prefix);
}

std::size_t AppendFormattedUInt64(types::string16_t& text, std::uint64_t value, unsigned base,
                                  const stream::format_options& options, const char16_t* prefix)
{
    return AppendUnsigned(text, value, base, options, {}, prefix);
}

std::size_t AppendFormattedInt(types::string16_t& text, std::int32_t value, unsigned base,
                               const stream::format_options& options, const char16_t* prefix)
{
    // Negating as unsigned is defined for the lowest value too: INT32_MIN gives 2147483648 with a
    // "-" sign. In other bases the bit pattern is printed, so -1 in base 16 is "ffffffff".
    if (value < 0 && EffectiveBase(base) == 10)
        return AppendUnsigned(text, 0u - static_cast<std::uint32_t>(value), base, options, u"-", prefix);
    return AppendUnsigned(text, static_cast<std::uint32_t>(value), base, options, {}, prefix);
}

std::size_t AppendFormattedText(types::string16_t& text, const char* narrow, const stream::format_options& options)
{
    if (!narrow)
        return 0;
    char16_t local[64];
    std::unique_ptr<char16_t[]> heap;
    std::size_t limit = std::strlen(narrow);
    if (options.precision >= 0 && static_cast<std::size_t>(options.precision) < limit)
        limit = static_cast<std::size_t>(options.precision);
    char16_t* units = local;
    // One unit per byte is the upper limit, so `limit` units are enough.
    if (limit > sizeof local / sizeof local[0]) {
        heap.reset(new char16_t[limit]);
        units = heap.get();
    }
    std::size_t count = 0;
    for (; count < limit; ++count) {
        wchar_t wide = 0;
        std::mbstate_t state{};
        // A single byte with a fresh state is offered each time, so the text ends at the first
        // byte that is not a whole character in the current locale.
        const std::size_t r = std::mbrtowc(&wide, narrow + count, 1, &state);
        if (r != 1 || static_cast<std::uint32_t>(wide) > 0xFFFFu)
            break;
        units[count] = static_cast<char16_t>(wide);
    }
    stream::format_options padding = options;
    // Text has no prefix: "between" means after it.
    if (padding.alignment == 0)
        padding.alignment = -1;
    return AppendPadded(text, nullptr, 0, nullptr, 0, units, count, padding);
}

void AppendUtf8Lenient(types::string16_t& text, const char* narrow, std::size_t length)
{
    if (!narrow || length == 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(narrow);
    std::size_t units = 0;
    // The first pass counts units and the second writes them. Both must use the same decoder, or
    // the writes would not match the size reserved. Growing the string is the step that can fail,
    // and it comes before the first write.
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp = 0;
        i += DecodeUtf8(bytes + i, length - i, cp);
        units += utf::Utf16Length(cp);
    }
    const std::size_t start = text.size();
    text.resize(start + units);
    char16_t* out = text.data() + start;
    for (std::size_t i = 0; i < length;) {
        std::uint32_t cp = 0;
        i += DecodeUtf8(bytes + i, length - i, cp);
        out = utf::PutUtf16(out, cp);
    }
}

} // namespace detail

// --- the root ----------------------------------------------------------------------------

exception::exception(const char* file, std::int32_t line) noexcept : m_file(file), m_line(line), m_info(nullptr) {}

exception::exception(const char* file, std::int32_t line, const char* what, result_t result)
    : m_file(file), m_line(line), m_info(new detail::ExceptionInfo)
{
    // The destructor does not run for an object whose constructor throws, so the block has to be
    // released by hand.
    try {
        if (what)
            m_info->what = what;
        m_info->call_stack = detail::CaptureCallStack(detail::kCheckCallStackSkip);
        SetResult(result);
    } catch (...) {
        detail::ReleaseInfo(m_info);
        throw;
    }
}

exception::exception(const exception& other) noexcept
    : std::exception(other), m_file(other.m_file), m_line(other.m_line), m_info(other.m_info)
{
    // Relaxed order is enough, as the source's own reference keeps the block alive meanwhile.
    if (m_info)
        m_info->references.fetch_add(1, std::memory_order_relaxed);
}

exception& exception::operator=(const exception& other) noexcept
{
    // Taking the new reference before dropping the old one keeps self-assignment from deleting the
    // block.
    if (other.m_info)
        other.m_info->references.fetch_add(1, std::memory_order_relaxed);
    detail::ReleaseInfo(m_info);
    m_file = other.m_file;
    m_line = other.m_line;
    m_info = other.m_info;
    return *this;
}

exception::~exception() { detail::ReleaseInfo(m_info); }

// The pointer belongs to the shared block or is a literal, so do not keep it beyond the exception.
const char* exception::what() const noexcept { return m_info ? m_info->what.c_str() : "Unknown exception"; }

result_t exception::GetResult() const noexcept
{
    if (!m_info)
        return errors::eExceptionWithoutResult;
    // An explicit result wins over a system error, which is translated on reading. A module error
    // carries text and no number, so it gives a general code.
    if (const auto* code = detail::ValueAs<std::int32_t>(m_info->Find(detail::kResultProperty), 20))
        return *code;
    if (const auto* error = detail::ValueAs<std::uint32_t>(m_info->Find(detail::kOsResultProperty), 21))
        return posix::ResultCodeFromSystemError(*error);
    const detail::ExceptionProperty* module = m_info->Find(detail::kOsModuleResultProperty);
    if (module && module->value.kind == 7 && module->value.value)
        return errors::ePlatformUnspecified;
    return errors::eExceptionWithoutResult;
}

detail::ExceptionInfo& exception::EnsureInfo()
{
    if (!m_info)
        m_info = new detail::ExceptionInfo;
    return *m_info;
}

void exception::SetProperty(const char* name, DescribedValue&& value, std::uint32_t typeIdentity)
{
    // Taken over before the first throw, so the caller's value is consumed even when the call
    // fails.
    DescribedValue owned = detail::TakeDescribedValue(value);
    // Whatever path leaves, the value is either in an entry or destroyed here.
    struct Owner {
        DescribedValue& value;
        ~Owner() { detail::DestroyDescribedValue(value); }
    } owner{owned};
    if (!name)
        throw std::invalid_argument("uvo::exception::SetProperty");
    detail::ExceptionInfo& info = EnsureInfo();
    if (detail::ExceptionProperty* property = info.Find(name)) {
        property->ReplaceValue(std::move(owned), typeIdentity);
        return;
    }
    // An overlong name is refused rather than shortened, since two long names could otherwise
    // collapse into one entry.
    if (std::strlen(name) > detail::kMaxPropertyName)
        throw std::bad_alloc();
    info.properties.emplace_back(name, std::move(owned), typeIdentity);
}

void exception::SetResult(result_t result)
{
    SetProperty(detail::kResultProperty, detail::MakeResultCodeValue(result), detail::kResultPropertyTypeIdentity);
}

} // namespace uvo
