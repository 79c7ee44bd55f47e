/*
 * Checks and converts command arguments, and opens or reads files for commands. A failed check
 * throws an exception whose text is already translated, so a caller can show what() as it is.
 * ReadWholeFile differs and reports failure by result code. The functions share no changing state.
 */
#include <remote_actions/argument_checks.h>

#include <remote_actions/command_exceptions.h>

#include <types/localization.h>
#include <types/localized_messages.h>

#include <cctype>
#include <iterator>
#include <locale>

namespace qmx::remote_actions {
namespace {

constexpr qmx::Msg kUnknownRole{82};
constexpr qmx::Msg kInvalidIdentifier{106};
constexpr qmx::Msg kCannotOpenForWriting{161};
constexpr qmx::Msg kTaskIdNotDigits{383};
constexpr qmx::Msg kTaskIdTooLong{434};
constexpr qmx::Msg kTaskIdLeadingZero{564};
constexpr std::size_t kMaxTaskIdDigits = 19;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

std::string Text(qmx::Msg id) { return qmx::TranslationInnards::Tr(id, 0); }

std::string Upper(const std::string& text)
{
    // A default-built locale is a copy of the global one, so case rules follow the process's
    // setting, byte by byte.
    const std::locale locale;
    std::string upper = text;
    for (char& c : upper)
        c = std::toupper(c, locale);
    return upper;
}

} // namespace

void CheckIdentifier(const std::string& text)
{
    bool valid = !text.empty() && !IsDigit(text.front());
    // The cast keeps bytes above 127 from reaching isalnum as negative values.
    for (char c : text)
        valid = valid && (c == '_' || std::isalnum(static_cast<unsigned char>(c)));
    if (!valid)
        throw InvalidSyntaxException(Text(kInvalidIdentifier));
}

void CheckTaskId(const char* text)
{
    const std::string id = text ? text : "";
    if (id.empty() || !IsDigit(id.front()))
        return;
    // The order of the tests picks the message: "12a" is not all digits, a 20-digit text starting
    // with '0' is too long, and "007" or a lone "0" has a leading zero.
    for (char c : id)
        if (!IsDigit(c))
            throw InvalidTaskIdentifierException(Text(kTaskIdNotDigits));
    if (id.size() > kMaxTaskIdDigits)
        throw InvalidTaskIdentifierException(Text(kTaskIdTooLong));
    if (id.front() == '0')
        throw InvalidTaskIdentifierException(Text(kTaskIdLeadingZero));
}

bool StartsWithNonZeroDigit(const uvo::types::string16_t& text) noexcept
{
    // Looks at the first character alone: "12x" passes, "012" does not.
    return !text.empty() && text.data()[0] >= u'1' && text.data()[0] <= u'9';
}

const std::vector<std::pair<std::string, std::uint32_t>>& RoleTable()
{
    static const std::vector<std::pair<std::string, std::uint32_t>> table = {{"admin", 1}, {"user", 2}, {"audit", 4}};
    return table;
}

std::uint32_t ParseRole(const std::string& text)
{
    // "Admin" and "admin" both become "ADMIN" and give 1; the error message quotes the text as it
    // was passed.
    const std::string wanted = Upper(text);
    for (const auto& [name, role] : RoleTable())
        if (Upper(name) == wanted)
            return role;
    throw InvalidSyntaxException(qmx::detail::TrWithArgument(kUnknownRole, 0, text));
}

std::ofstream OpenOutputFile(const std::string& path)
{
    try {
        std::ofstream out;
        // Set before open so that a failed open throws. The mask goes with the returned stream, so
        // a later failed write throws std::ios_base::failure in the caller, not
        // InvalidPathException.
        out.exceptions(std::ios::failbit | std::ios::badbit);
        out.open(path, std::ios::out | std::ios::trunc);
        return out;
    } catch (...) {
        throw InvalidPathException(qmx::detail::TrWithArgument(kCannotOpenForWriting, 0, path));
    }
}

result_t ReadWholeFile(const std::string& path, uvo::types::vector_t<std::uint8_t>& bytes)
{
    bytes.clear();
    try {
        std::ifstream in;
        in.exceptions(std::ios::failbit | std::ios::badbit);
        in.open(path, std::ios::in | std::ios::binary);
        // End of file sets failbit too; read until it, then stop watching for it.
        in.exceptions(std::ios::badbit);
        // Takes raw bytes from the stream buffer, so whitespace is kept; an empty file gives
        // success with no bytes.
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
            bytes.push_back(static_cast<std::uint8_t>(*it));
        return uvo::sOk;
    } catch (const std::exception&) {
        return uvo::errors::eUnspecified;
    }
}

} // namespace qmx::remote_actions
