#include "qmx_common/tools/json_change_list.h"

#include "qmx_common/tools/settings_file.h"

#include <uvo/rtl/objptr.h>
#include <uvo/trace.h>

#include <boost/format.hpp>

#include <cstring>
#include <vector>

namespace qmx::tools::json {
namespace {

constexpr char kLoadChangeListJsonSignature[] =
    "result_t qmx::tools::json::LoadChangeListJson(uvo::IServiceLocator*, const qmx::NativePath&, "
    "qmx::settings::SettingsChangeList&)";
constexpr char kHiddenPrefix[] = "nodisplay_";

bool IsAllDigits(const std::string& text) noexcept
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string NamePart(const std::string& key)
{
    if (!IsAllDigits(key))
        return key;
    return (boost::format("item_%04d") % std::stoi(key)).str();
}

// Containers, nulls and hidden leaves give no change but cost a tree node each: as many
// again as the changes.
constexpr std::size_t kMaxDocumentValues = 2 * kMaxSettingsFileChanges;
// Deeper than the reader goes (it refuses past its own stack limit, some thousand levels).
constexpr std::size_t kMaxCountedDepth = 4096;

bool EndsWord(char c) noexcept { return c != '\0' && std::strchr(" \t\r\n/\"{}[],:", c) != nullptr; }

// Refuses, with SettingsFileTooLargeException, a text whose tree would pass the bounds,
// counted on the text before the reader builds that tree: the changes (leaves other than
// null, not hidden by their name) and all values below the root. Names count as written,
// so a repeated name or one spelt with escapes errs towards refusing. Text that is no
// JSON is counted as far as it goes; the reader refuses it afterwards.
void CheckDocumentSize(const std::string& text)
{
    struct Level {
        bool object;
        bool expectName;
        bool hiddenName;
    };
    std::vector<Level> levels;
    std::size_t changes = 0;
    std::size_t values = 0;
    const auto value = [&](bool leaf) {
        if (levels.empty())
            return;   // the root gives no change of its own
        if (++values > kMaxDocumentValues)
            throw SettingsFileTooLargeException("the file holds more than 200000 values");
        if (leaf && !(levels.back().object && levels.back().hiddenName) && ++changes > kMaxSettingsFileChanges)
            throw SettingsFileTooLargeException("the file holds more than 100000 settings");
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        switch (*p) {
        case '}':
        case ']':
            if (!levels.empty())
                levels.pop_back();
            ++p;
            break;
        case ',':
            if (!levels.empty())
                levels.back().expectName = levels.back().object;
            ++p;
            break;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case ':':
            ++p;
            break;
        case '/':
            if (end - p > 1 && p[1] == '*') {
                const char* close = static_cast<const char*>(::memmem(p + 2, end - p - 2, "*/", 2));
                p = close ? close + 2 : end;
            } else if (end - p > 1 && p[1] == '/') {
                while (p < end && *p != '\n' && *p != '\r')
                    ++p;
            } else {
                ++p;
            }
            break;
        case '"': {
            const char* const start = ++p;
            while (p < end && *p != '"')
                p += (*p == '\\' && end - p > 1) ? 2 : 1;
            if (!levels.empty() && levels.back().expectName) {
                levels.back().hiddenName = static_cast<std::size_t>(p - start) >= sizeof kHiddenPrefix - 1
                                           && std::memcmp(start, kHiddenPrefix, sizeof kHiddenPrefix - 1) == 0;
                levels.back().expectName = false;
            } else {
                value(true);
            }
            if (p < end)
                ++p;
            break;
        }
        case '{':
        case '[':
            value(false);
            if (levels.size() == kMaxCountedDepth)
                return;
            levels.push_back(Level{*p == '{', *p == '{', false});
            ++p;
            break;
        default: {
            // A number, true, false, null, or a word the reader refuses.
            const char* const start = p;
            do
                ++p;
            while (p < end && !EndsWord(*p));
            value(!(p - start == 4 && std::memcmp(start, "null", 4) == 0));
            break;
        }
        }
    }
}

} // namespace

void FlattenJson(const Json::Value& value, PrefixMap prefixes, qmx::settings::SettingsChangeList& list, int depth)
{
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string key = it.key().asString();
        const Json::Value& member = *it;
        if ((member.isObject() || member.isArray()) && !member.empty()) {
            prefixes[depth] = NamePart(key);
            FlattenJson(member, prefixes, list, depth + 1);
            continue;
        }
        if (member.isNull())
            continue;
        if (key.compare(0, sizeof kHiddenPrefix - 1, kHiddenPrefix) == 0)
            continue;
        std::string name;
        for (int d = 0; d < depth; ++d) {
            name += prefixes[d];
            name += '.';
        }
        name += NamePart(key);
        const std::string text = member.asString();
        list.AddChange(uvo::types::string8_t(name.data(), name.size()), uvo::types::string8_t(text.data(), text.size()));
    }
}

result_t LoadChangeListJson(uvo::IServiceLocator* locator, const qmx::NativePath& path,
                            qmx::settings::SettingsChangeList& list)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    if (locator && UVO_FAILED(uvo::GetInterface(locator, tracer.Ref())))
        tracer.reset();
    try {
        UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kLoadChangeListJsonSignature;
        Json::Value root;
        Json::Reader reader;
        list.replaceAll = true;
        SettingsFile file(path);
        std::string text;
        if (file.IsOpen()) {
            file.ReadAll(text);
            CheckDocumentSize(text);
        }
        // A file that cannot be opened, or is no regular file, reads as no JSON.
        if (!file.IsOpen() || !reader.parse(text.data(), text.data() + text.size(), root, true)) {
            UVO_TRACE(tracer.get(), uvo::trace_level::error) << "Invalid json file " << path.c_str();
            return uvo::errors::eUnspecified;
        }
        std::string().swap(text);
        FlattenJson(root, PrefixMap(), list, 0);
        return uvo::sOk;
    } catch (const std::exception& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error)
            << "Cannot read settings from file " << path.c_str() << ": " << e.what();
    }
    return uvo::errors::eUnspecified;
}

} // namespace qmx::tools::json
