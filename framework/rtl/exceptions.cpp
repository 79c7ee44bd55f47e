/*
 * Implements the exception classes that carry a UTF-16 message, and the text written about them to
 * callers and traces. GetDescription gives the message, to which the result-code classes add the
 * code and its name. GetExceptionFullText surrounds that with what(), file and line, and the
 * stream operator writes the outcome. TraceExceptionDetails serves the root class instead: it
 * prints the properties and call stack from the shared block and returns the result code.
 */
#include <uvo/rtl/exceptions.h>

#include <uvo/text/cast.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace uvo {

namespace {

// Eight digits padded on the left with zeros and no prefix, so 0x2A prints as "0000002a". Callers
// write "0x" themselves, because with this alignment the zeros would land in front of it.
stream::format_options HexDigits8() noexcept
{
    stream::format_options options;
    options.width = 8;
    options.base = 16;
    options.precision = -1;
    options.alignment = 1;
    options.fill = L'0';
    options.showbase = false;
    return options;
}

stream::format_options PlainText() noexcept
{
    stream::format_options options;
    // Width 0 means no padding and precision -1 means no limit on length.
    options.width = 0;
    options.base = 10;
    options.precision = -1;
    options.alignment = 1;
    options.fill = L' ';
    options.showbase = false;
    return options;
}

// Narrow text in the locale's encoding; what the locale rejects is read as lenient UTF-8.
void AppendNarrow(types::string16_t& text, const char* narrow)
{
    if (!narrow)
        narrow = "(null)";
    // The conversion finishes before anything is appended, so when it throws the text is unchanged
    // and the fallback starts from a clean end.
    try {
        text.append(text::Cast<types::string16_t>(narrow));
    } catch (const std::bad_cast&) {
        detail::AppendUtf8Lenient(text, narrow, std::strlen(narrow));
    }
}

} // namespace

// --- Exception ---------------------------------------------------------------------------

Exception::Exception(const char* file, std::int32_t line, const types::string16_t& message)
    : exception(file, line), m_message(message)
{
}

Exception::Exception(const char* file, std::int32_t line) noexcept : exception(file, line) {}

Exception::Exception(detail::check_construct_t, const char* file, std::int32_t line, const char* what,
                     result_t result)
    : exception(file, line, what, result)
{
}

Exception::Exception(const Exception& other) : exception(other), m_message(other.m_message) {}

Exception& Exception::operator=(const Exception& other)
{
    if (this != &other) {
        // The copy can throw, so it is made first; the base assignment after it is noexcept and
        // the message is then swapped in. A failed copy leaves this object as it was.
        types::string16_t message(other.m_message);
        exception::operator=(other);
        m_message.swap(message);
    }
    return *this;
}

Exception::~Exception() = default;

types::string16_t Exception::GetDescription() const { return m_message; }

// --- result-code classes -----------------------------------------------------------------

ResultCodeException::ResultCodeException(const char* file, std::int32_t line, const types::string16_t& message,
                                         result_t result)
    : ExceptionBase(file, line, message)
{
    // Creates the information block if the base constructor made none, and can therefore throw. No
    // call stack is captured on this path, unlike the one taking check_construct.
    SetResult(result);
}

ResultCodeException::ResultCodeException(detail::check_construct_t, const char* file, std::int32_t line,
                                         const char* what, result_t result)
    : ExceptionBase(detail::check_construct, file, line, what, result)
{
}

ResultCodeException::ResultCodeException(const char* file, std::int32_t line, result_t result)
    : ExceptionBase(file, line)
{
    SetResult(result);
}

types::string16_t ResultCodeException::GetDescription() const
{
    // The code is read back from the property, so a later SetResult changes this text.
    return detail::ResultCodeDescription(m_message, GetResult());
}

types::string16_t GetInterfaceException::GetDescription() const
{
    // Produces, for example, "0x80000001 (Interface not supported): iid:0x0000002a" when there is
    // no message.
    types::string16_t text = detail::ResultCodeDescription(m_message, GetResult());
    if (!text.empty())
        text.append(u": ");
    detail::AppendFormattedText(text, "iid:", PlainText());
    detail::AppendFormattedText(text, "0x", PlainText());
    detail::AppendFormattedUInt(text, m_interfaceId, 16, HexDigits8());
    return text;
}

namespace detail {

// Joins message, code and name: "Load" with 0x80000046 gives "Load: 0x80000046 (Invalid
// argument)". An empty message drops the leading separator as well.
types::string16_t ResultCodeDescription(const types::string16_t& message, result_t result)
{
    types::string16_t text(message);
    if (!text.empty())
        text.append(u": ");
    text.append(u"0x");
    AppendFormattedUInt(text, static_cast<std::uint32_t>(result), 16, HexDigits8());
    text.append(u" (");
    const std::string_view name = result_code_message(result);
    const std::size_t start = text.size();
    // The names are plain ASCII, so one UTF-16 unit per character is exact and the room can be set
    // in advance.
    text.resize(start + name.size());
    std::transform(name.begin(), name.end(), text.data() + start,
                   [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
    text.append(u")");
    return text;
}

// --- message parts -----------------------------------------------------------------------

void AppendMessagePart(types::string16_t& message, const char* text)
{
    // A null pointer adds nothing. Narrow parts are read as UTF-8 whatever the locale, and
    // malformed bytes turn into question marks.
    if (text)
        AppendUtf8Lenient(message, text, std::strlen(text));
}

void AppendMessagePart(types::string16_t& message, std::string_view text)
{
    AppendUtf8Lenient(message, text.data(), text.size());
}

void AppendMessagePart(types::string16_t& message, const char16_t* text)
{
    if (text)
        message.append(text);
}

void AppendMessagePart(types::string16_t& message, std::u16string_view text)
{
    message.append_by_traits(text.data(), text.size());
}

void AppendMessagePart(types::string16_t& message, const types::string16_t& text)
{
    message.append_by_traits(text.data(), text.size());
}

void AppendMessageNumber(types::string16_t& message, std::uint64_t magnitude, bool negative)
{
    // The largest 64-bit value, 18446744073709551615, has 20 digits, and one more place is kept
    // for the sign.
    char16_t digits[21];
    char16_t* const end = digits + 21;
    char16_t* first = end;
    do {
        *--first = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // The sign comes separately, so the magnitude of the lowest signed 64-bit value still fits in
    // the unsigned parameter.
    if (negative)
        *--first = u'-';
    message.append_by_traits(first, static_cast<std::size_t>(end - first));
}

} // namespace detail

// --- texts -------------------------------------------------------------------------------

types::string16_t GetExceptionFullText(const Exception& exception) noexcept
{
    // Builds "what - description. At file(line) ", with a space at the end. The function is
    // noexcept, so a failure while building must end in the handler below.
    try {
        types::string16_t text;
        AppendNarrow(text, exception.what());
        text.append(u" - ");
        text.append(exception.GetDescription());
        text.append(u". At ");
        AppendNarrow(text, exception.GetFile());
        text.append(u"(");
        detail::AppendFormattedInt(text, exception.GetLine(), 10, PlainText());
        text.append(u") ");
        return text;
    } catch (...) {
        // Out of memory (or a description that failed): no text, the code still counts.
        return types::string16_t();
    }
}

namespace detail {

TraceStream2& operator<<(TraceStream2& stream, const Exception& exception) noexcept
{
    const types::string16_t text = GetExceptionFullText(exception);
    stream_insert(stream, "", 0, text.data(), text.size());
    return stream;
}

namespace {

void WritePropertyValue(TraceStream2& stream, const ExceptionProperty& property) noexcept
{
    const DescribedValue& value = property.value;
    // A missing value counts as size 0, so it fails the size checks and ends at the type-number
    // fallback.
    const std::uint64_t size = value.value ? value.descriptor.size : 0;
    switch (value.kind) {
    case 7:
        // The kind tells which C++ type lies behind the untyped pointer, and the size must cover
        // that type before it is read.
        if (size >= sizeof(types::string8_t)) {
            const auto& text = *static_cast<const types::string8_t*>(value.value);
            stream_insert(stream, "", 0, text.data(), text.size());
            return;
        }
        break;
    case 20:
        if (size >= 4) {
            std::int32_t v;
            // Copied out, so the stored bytes need not be aligned for the integer type.
            std::memcpy(&v, value.value, sizeof v);
            stream << static_cast<int>(v);
            return;
        }
        break;
    case 21:
        if (size >= 4) {
            std::uint32_t v;
            std::memcpy(&v, value.value, sizeof v);
            stream << static_cast<unsigned int>(v);
            return;
        }
        break;
    case 22:
        if (size >= 8) {
            std::int64_t v;
            std::memcpy(&v, value.value, sizeof v);
            stream << static_cast<long>(v);
            return;
        }
        break;
    case 23:
        if (size >= 8) {
            std::uint64_t v;
            std::memcpy(&v, value.value, sizeof v);
            stream << static_cast<unsigned long>(v);
            return;
        }
        break;
    default:
        break;
    }
    // Reached for other kinds and for values that are too small; it prints the kind, such as
    // "<typeid=23>".
    stream << "<typeid=" << static_cast<unsigned int>(value.kind) << ">";
}

void WriteFrame(TraceStream2& stream, const ExceptionInfo& info, const void* frame) noexcept
{
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(frame));
    stream::format_options hex;
    hex.width = 0;
    hex.base = 16;
    // The search needs the modules sorted by address and not overlapping. It finds the first one
    // that does not end below the address; the test after it rules out an address in the gap
    // before that module. With base 0x1000 and size 0x200, address 0x1010 prints the module name,
    // "!" and offset 0x10.
    const auto module = std::lower_bound(info.modules.begin(), info.modules.end(), address,
                                         [](const ExceptionModule& m, std::uint64_t a) { return m.base + m.size < a; });
    if (module != info.modules.end() && address >= module->base) {
        stream_insert(stream, "", 0, module->name.data(), module->name.size());
        stream.write("!", 1);
        stream_insert_uint_base(stream, hex, static_cast<unsigned long>(address - module->base), 16, nullptr, 0);
    } else {
        // An address in no known module is printed as it is.
        stream_insert_uint_base(stream, hex, static_cast<unsigned long>(address), 16, nullptr, 0);
    }
}

} // namespace

result_t TraceExceptionDetails(TraceStream2& stream, const exception& exception) noexcept
{
    stream << exception.GetFile() << "(" << static_cast<int>(exception.GetLine()) << ")" << ": " << exception.what()
           << ".";
    const ExceptionInfo* info = exception.GetInfo();
    // Also decides below whether the stack heading starts on a new line or follows the first
    // sentence.
    const bool withProperties = info && !info->properties.empty();
    if (withProperties) {
        stream << " Properties:";
        for (const ExceptionProperty& property : info->properties) {
            stream << "\n" << property.name << "=";
            WritePropertyValue(stream, property);
        }
    }
    if (info) {
        stream << (withProperties ? "\n" : " ") << "Call stack:\n";
        stream::format_options number;
        // Pads the frame number to two places, so the first ten entries line up with the next
        // ninety.
        number.width = 2;
        number.base = 10;
        number.alignment = 1;
        number.fill = L' ';
        unsigned int index = 0;
        for (const void* frame : info->call_stack) {
            stream_insert_uint_base(stream, number, index++, 10, nullptr, 0);
            stream << "# ";
            WriteFrame(stream, *info, frame);
            stream << "\n";
        }
    }
    // Returned from here so that ResultFromException can trace and classify in one call.
    return exception.GetResult();
}

} // namespace detail
} // namespace uvo
