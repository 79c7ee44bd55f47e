#pragma once
// The UI language from a POSIX locale text: the language the interface is translated
// into, "en" for everything else.

#include <uvo/result.h>

#include <string>
#include <vector>

namespace qmx {
namespace tools {

// "en_US.UTF-8" gives "en" and "en_US". 0x80000046 when the text is not of that shape;
// the outputs then keep what was taken before the failure.
result_t ParseLocale(const char* locale, std::string& language, std::string& languageWithCountry);

// The translated languages as listed ("En", "Ru").
std::vector<std::string> GetSupportedLangs();

// The matching lower-case supported language, compared exactly; "en" when none matches.
std::string ConvertToSupportedLang(const std::string& language);

} // namespace tools
} // namespace qmx
