#include "qmx_common/tools/ini_change_list.h"

#include "qmx_common/tools/settings_file.h"

#include <uvo/rtl/objptr.h>

#include <limits>
#include <locale>
#include <stdexcept>
#include <utility>

namespace qmx::tools {
namespace {

constexpr char kLoadChangeListSignature[] =
    "result_t qmx::tools::LoadChangeList(uvo::IServiceLocator*, const qmx::NativePath&, "
    "qmx::settings::SettingsChangeList&)";
constexpr char kReadIniSignature[] =
    "void qmx::tools::ReadIni(uvo::ITracer*, const qmx::NativePath&, qmx::settings::SettingsChangeList&)";
constexpr char kReadIniImplSignature[] =
    "void qmx::tools::ReadIniImpl(uvo::ITracer*, std::istream&, std::string, qmx::settings::SettingsChangeList&)";

// White space as the global locale classifies it.
void Trim(std::string& text)
{
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    std::size_t end = text.size();
    while (end > 0 && ctype.is(std::ctype_base::space, text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && ctype.is(std::ctype_base::space, text[begin]))
        ++begin;
    text.erase(end);
    text.erase(0, begin);
}

void RemoveAll(std::string& text, char c)
{
    std::string::size_type out = 0;
    for (char k : text)
        if (k != c)
            text[out++] = k;
    text.resize(out);
}

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The next line of `in` as std::getline gives it, trimmed as Trim trims it, into `line`;
// false at the end of the text. White space at either end is counted but never kept, so
// memory follows the length limit however long the line is: std::out_of_range as soon as
// the trimmed line would pass kMaxSettingsLineLength.
bool ReadTrimmedLine(std::istream& in, const std::ctype<char>& ctype, std::string& line)
{
    using traits = std::istream::traits_type;
    line.clear();
    const std::istream::sentry ready(in, true);
    if (!ready)
        return false;
    std::streambuf& buffer = *in.rdbuf();
    const traits::int_type separator = traits::to_int_type(in.widen('\n'));
    bool extracted = false;
    bool spacesDropped = false;   // white space after the kept text that did not fit
    for (;;) {
        const traits::int_type next = buffer.sbumpc();
        if (traits::eq_int_type(next, traits::eof())) {
            in.setstate(extracted ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            break;
        }
        extracted = true;
        if (traits::eq_int_type(next, separator))
            break;
        const char c = traits::to_char_type(next);
        if (ctype.is(std::ctype_base::space, c)) {
            if (line.empty())
                continue;
            if (line.size() < kMaxSettingsLineLength)
                line.push_back(c);
            else
                spacesDropped = true;
            continue;
        }
        if (spacesDropped || line.size() >= kMaxSettingsLineLength)
            throw std::out_of_range("settings string is too long");
        line.push_back(c);
    }
    std::size_t end = line.size();
    while (end > 0 && ctype.is(std::ctype_base::space, line[end - 1]))
        --end;
    line.erase(end);
    return extracted;
}

// ReadIniImpl, failing with SettingsFileTooLargeException on the change past `maxChanges`.
void ReadIniLines(uvo::ITracer* tracer, std::istream& in, std::string section, qmx::settings::SettingsChangeList& list,
                  std::size_t maxChanges)
{
    const uvo::objptr_t<uvo::ITracer> held(tracer);
    UVO_TRACE(tracer, uvo::trace_level::detail) << kReadIniImplSignature;
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<char>>(locale);
    std::size_t added = 0;
    std::string line;
    // The length is checked while the line is read, before it is masked and traced: both
    // cost in proportion to the line.
    while (ReadTrimmedLine(in, ctype, line)) {
        UVO_TRACE(tracer, uvo::trace_level::detail) << MaskCredentials(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            RemoveAll(line, '[');
            RemoveAll(line, ']');
            section = line;
            continue;
        }
        std::string key;
        std::string value;
        SplitKeyValueOrThrow(line, key, value);
        RemoveAll(value, '"');
        if (added == maxChanges)
            throw SettingsFileTooLargeException("the file holds more than 100000 settings");
        const std::string name = section.empty() ? key : section + '.' + key;
        list.AddChange(uvo::types::string8_t(name.data(), name.size()),
                       uvo::types::string8_t(value.data(), value.size()));
        ++added;
    }
}

} // namespace

// The scan gives what replacing every match of "([^:]+):([^@]+)@([^:]+):(\d+)" by
// "$1:***@$3:$4" gives, without the regex engine's recursion, which overflows the stack on
// long texts. From a start that is not ':', group 1 runs to the next ':' (c1); group 2 from
// there to the next '@' (a, at least one character); group 3 from there to the next ':'
// (c2, at least one character); then at least one digit, taken greedily. None of the
// groups can end anywhere else, so a start either matches this way or not at all, and
// every start before the same c1 fails alike: the search goes on after c1. After a match
// it goes on where the match ended. The classes span line breaks.
std::string MaskCredentials(const std::string& text)
{
    const std::size_t n = text.size();
    std::string out;
    std::size_t copied = 0;   // text before this is in `out`
    std::size_t start = 0;
    // Next '@' / ':' found so far; each only moves forward, so the scan stays linear.
    std::size_t at = 0;
    std::size_t colon2 = 0;
    bool atKnown = false;
    bool colon2Known = false;
    while (start < n) {
        if (text[start] == ':') {
            ++start;
            continue;
        }
        const std::size_t c1 = text.find(':', start);
        if (c1 == std::string::npos)
            break;
        if (!atKnown || at < c1 + 1) {
            at = text.find('@', c1 + 1);
            atKnown = true;
        }
        if (at == std::string::npos)
            break;   // no '@' after any later ':' either
        bool matched = false;
        std::size_t end = 0;
        if (at > c1 + 1 && at + 1 < n && text[at + 1] != ':') {
            if (!colon2Known || (colon2 != std::string::npos && colon2 < at + 1)) {
                colon2 = text.find(':', at + 1);
                colon2Known = true;
            }
            if (colon2 != std::string::npos && colon2 + 1 < n && IsDigit(text[colon2 + 1])) {
                end = colon2 + 1;
                while (end < n && IsDigit(text[end]))
                    ++end;
                matched = true;
            }
        }
        if (!matched) {
            start = c1 + 1;
            continue;
        }
        out.append(text, copied, c1 - copied);
        out.append(":***@");
        out.append(text, at + 1, end - (at + 1));
        copied = end;
        start = end;
    }
    if (copied == 0)
        return text;
    out.append(text, copied, std::string::npos);
    return out;
}

bool SplitKeyValue(const std::string& line, std::string& key, std::string& value)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    key = line.substr(0, equals);
    value = line.substr(equals + 1);
    Trim(key);
    Trim(value);
    return true;
}

void SplitKeyValueOrThrow(const std::string& line, std::string& key, std::string& value)
{
    if (!SplitKeyValue(line, key, value))
        throw InvalidKeyValueException(line);
}

void ReadIniImpl(uvo::ITracer* tracer, std::istream& in, std::string section, qmx::settings::SettingsChangeList& list)
{
    ReadIniLines(tracer, in, std::move(section), list, std::numeric_limits<std::size_t>::max());
}

void ReadIni(uvo::ITracer* tracer, const qmx::NativePath& path, qmx::settings::SettingsChangeList& list)
{
    UVO_TRACE(tracer, uvo::trace_level::detail) << kReadIniSignature;
    SettingsFile file(path);
    if (!file.IsOpen())
        throw std::runtime_error(file.Reason());
    std::istream in(&file);
    ReadIniLines(tracer, in, std::string(), list, kMaxSettingsFileChanges);
}

result_t LoadChangeList(uvo::IServiceLocator* locator, const qmx::NativePath& path,
                        qmx::settings::SettingsChangeList& list)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    if (locator && UVO_FAILED(uvo::GetInterface(locator, tracer.Ref())))
        tracer.reset();
    try {
        UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kLoadChangeListSignature;
        list.replaceAll = true;
        ReadIni(tracer.get(), path, list);
        return uvo::sOk;
    } catch (const std::exception& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error)
            << "Cannot read settings from file " << path.c_str() << ": " << e.what();
    }
    return uvo::errors::eUnspecified;
}

} // namespace qmx::tools
