/*
 * Turns a locale text into a language code and narrows that to a language in a fixed list.
 * ParseLocale scans the text without consulting the list; ConvertToSupportedLang does the
 * narrowing, against a lower-case copy of it. So "zh_CN" parses to "zh-hans", which then converts
 * to "en".
 */
#include <qmx_common/ui_language.h>

#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/classification.hpp>

#include <cctype>
#include <string>
#include <vector>

namespace qmx {
namespace tools {

namespace {

constexpr char kSupportedLanguages[] = "En;Ru";
constexpr char kFallbackLanguage[] = "en";

const std::vector<std::string>& LowerCaseSupportedLangs()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const std::vector<std::string> languages = [] {
        std::vector<std::string> list = GetSupportedLangs();
        for (auto& language : list)
            for (auto& c : language)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return list;
    }();
    return languages;
}

} // namespace

result_t ParseLocale(const char* locale, std::string& language, std::string& languageWithCountry)
{
    if (!locale)
        return uvo::errors::eInvalidArgument;
    bool languageTaken = false;
    for (const char* p = locale;; ++p) {
        const char c = *p;
        if (!languageTaken) {
            if (c >= 'a' && c <= 'z')
                continue;
            // The end of the text lands here too, so "en" without a country fails.
            if (c != '_')
                return uvo::errors::eInvalidArgument;
            language.assign(locale, p);
            languageTaken = true;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            continue;
        if ((c >= 'a' && c <= 'z') || c == '_')
            return uvo::errors::eInvalidArgument;
        // Anything else after the capitals ends the scan: '.', '@', a digit or the terminator.
        languageWithCountry.assign(locale, p);
        break;
    }
    if (language == "zh")
        language = "zh-hans";
    return uvo::sOk;
}

std::vector<std::string> GetSupportedLangs()
{
    std::vector<std::string> list;
    const std::string text(kSupportedLanguages);
    boost::algorithm::split(list, text, boost::algorithm::is_any_of(";"));
    return list;
}

std::string ConvertToSupportedLang(const std::string& language)
{
    // The case must already be right: "RU" is not found and gives "en".
    for (const auto& supported : LowerCaseSupportedLangs())
        if (supported == language)
            return supported;
    return kFallbackLanguage;
}

} // namespace tools
} // namespace qmx
