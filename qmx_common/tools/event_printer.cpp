/*
 * Writes one event to a stream as name and value items, in a layout picked by mode. PrintEvent
 * takes the format strings and punctuation from SettingsOf, writes the fixed items first and then
 * the additional fields in their stored order. Each field passes through FieldValueText, which
 * turns a failed conversion into a marker text, and some are then escaped, shortened or, for
 * settings text in mode 1, split into items by IniTextToPairs. Output goes out piece by piece, so
 * an exception midway leaves the earlier items in the stream.
 */
#include "qmx_common/tools/event_printer.h"

#include <types/enum_registry.h>
#include <types/value_text.h>

#include <uvo/text/cast.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <sstream>
#include <system_error>

namespace qmx::tools {
namespace {

// Twice kCutKeep, so the head and tail kept from a longer text never overlap and at least one byte
// is left out between them.
constexpr std::size_t kCutLimit = 2006;
constexpr std::size_t kCutKeep = 1003;
constexpr char kCorrupted[] = "<CORRUPTED>";
constexpr char kDateFormat[] = "%Y-%m-%d %H:%M:%S";

// A 0 character means that nothing is written in that place. The cut format takes name, head,
// number of bytes left out and tail; it is empty for mode 0, which never shortens a value.
struct ModeSettings {
    const char* item;
    const char* cut;
    char opening;
    char separator;
    char closing;
};

ModeSettings SettingsOf(int mode)
{
    switch (mode) {
    case 0:
        return {"%1%=%2%", "", 0, '\n', '\n'};
    case 1:
        return {"\"%1%\": \"%2%\"", "\"%1%\": \"%2%...<Cut out %3% bytes>...%4%\"", '{', ',', '}'};
    // An empty format has no placeholder, so the first value fed to it makes Boost.Format throw.
    // With opening at 0, that happens before anything reaches the stream.
    default:
        return {"", "", 0, 0, 0};
    }
}

// Turns control characters that have a short C escape into two visible characters, so a line break
// inside a name cannot split a mode 0 line. Everything else is copied unchanged.
std::string Escape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\a': escaped += "\\a"; break;
        case '\b': escaped += "\\b"; break;
        case '\t': escaped += "\\t"; break;
        case '\n': escaped += "\\n"; break;
        case '\v': escaped += "\\v"; break;
        case '\f': escaped += "\\f"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// A key line splits at its first '=' into a key and a value, both trimmed; a line without
// '=' or beginning with it is no key line.
bool SplitKeyValue(const std::string& line, std::string& key, std::string& value)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return true;
}

std::string LocalDate(std::int64_t date)
{
    const std::time_t time = static_cast<std::time_t>(date);
    struct tm local {};
    // An errno of 0 would make the exception carry a success code, so EOVERFLOW stands in for it.
    if (!::localtime_r(&time, &local))
        throw std::system_error(errno ? errno : EOVERFLOW, std::generic_category(), "localtime_r");
    return qmx::utils::FormatTime(local, kDateFormat);
}

// The field's name selects how its value is worded: numbers and strings go through lookups keyed
// by that name, other kinds through the plain conversion. Catching everything here keeps one bad
// field from stopping the rest of the event.
std::string FieldValueText(const std::string& name, const uvo::types::variant_t& value)
{
    using namespace uvo::types::variant_kind;
    try {
        if (const auto* number = value.get_if<UInt32>())
            return qmx::types::ToString(name, *number);
        if (value.kind() == String8 || value.kind() == String16)
            return qmx::types::ValueTextToName(name, VariantToString(value));
        return VariantToString(value);
    } catch (...) {
        return kCorrupted;
    }
}

} // namespace

std::string IniTextToPairs(const std::string& text, char separator, boost::format format)
{
    std::ostringstream out;
    std::istringstream lines(text);
    std::string section;
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty())
            continue;
        // Every bracket in the line is dropped, not just the outer pair, and the section holds
        // until the next such line. After "[net]", the line "port = 80" gives the key "net.port"
        // and the value "80".
        if (line[0] == '[') {
            section.clear();
            for (const char c : line)
                if (c != '[' && c != ']')
                    section += c;
            continue;
        }
        std::string key;
        std::string value;
        std::string pair;
        bool split = false;
        try {
            if (SplitKeyValue(line, key, value)) {
                const std::string fullKey = section.empty() ? key : section + "." + key;
                // The pair is built completely before any of it is written, so a formatting
                // failure leaves no half pair in the output and the line falls back to its raw
                // form.
                pair = (format % fullKey % value).str();
                split = true;
            }
        } catch (...) {
            split = false;
        }
        if (!split) {
            out << line;
            continue;
        }
        if (!first && separator != 0)
            out << separator;
        out << pair;
        first = false;
    }
    return out.str();
}

void PrintEvent(const qmx::Event& event, int mode, std::ostream& out)
{
    const ModeSettings settings = SettingsOf(mode);
    boost::format item(settings.item);
    // One format object serves all items: after str(), the next value fed to it starts a fresh
    // round of arguments.
    const auto writeItem = [&](const std::string& name, const std::string& value) {
        out << (item % name % value).str();
    };
    if (settings.opening)
        out << settings.opening;

    writeItem("EventType", qmx::types::ToString(static_cast<qmx::types::EventName::Type>(event.type)));
    // Separators are written ahead of each further item rather than after it, so none is left
    // dangling before the closing character.
    out << settings.separator;
    writeItem("EventId", std::to_string(event.id));
    out << settings.separator;
    writeItem("Initiator", qmx::types::ToString(static_cast<qmx::types::Initiator::Type>(event.initiator)));
    if (event.initiator == 1 && event.initiatorInfo.has_value()) {
        const qmx::InitiatorInfo& who = *event.initiatorInfo;
        out << settings.separator;
        writeItem("UserName", uvo::text::Cast<std::string>(who.userName));
        out << settings.separator;
        writeItem("UserId", std::to_string(who.userId));
    }
    out << settings.separator;
    writeItem("Date", LocalDate(event.date));
    out << settings.separator;
    writeItem("DangerLevel", qmx::types::ToString(static_cast<qmx::types::DangerLevel::Type>(event.severity)));

    using qmx::types::AdditionalName;
    for (const auto& field : event.additionalFields) {
        const std::string name = qmx::types::ToString(static_cast<AdditionalName::Type>(field.name));
        std::string value = FieldValueText(name, field.data);
        out << settings.separator;
        // Settings text carries many values, so it gets no item of its own name. Mode 0 writes it
        // as it is; mode 1 turns its key lines into members of the surrounding object, using the
        // same item format.
        if (field.name == AdditionalName::Settings) {
            if (mode == 1)
                value = IniTextToPairs(value, ',', boost::format(settings.item));
            out << value;
            continue;
        }
        if (field.name == AdditionalName::FileName || field.name == AdditionalName::UpdateSource ||
            field.name == AdditionalName::ModuleName || field.name == AdditionalName::Path)
            value = Escape(value);
        // The size is that of the escaped text. A value of 2500 bytes keeps its first 1003 and
        // last 1003 and reports 494 as cut out; one of exactly 2006 is written whole.
        if (mode == 1 && field.name == AdditionalName::FileName && value.size() > kCutLimit) {
            boost::format cut(settings.cut);
            out << (cut % name % value.substr(0, kCutKeep) % (value.size() - kCutLimit) %
                    value.substr(value.size() - kCutKeep))
                       .str();
            continue;
        }
        writeItem(name, value);
    }
    if (settings.closing)
        out << settings.closing;
}

} // namespace qmx::tools
