/*
 * Checks how a locale text such as en_US.UTF-8 is split into language and country, and how the
 * language is then reduced to one the interface supports. Unsupported or unparsable input ends as
 * English.
 */
#include <qmx_common/ui_language.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParseLocale, SplitsLanguageAndCountry)
{
    struct Case {
        const char* locale;
        result_t result;
        const char* language;
        const char* withCountry;
    };
    const result_t bad = static_cast<result_t>(0x80000046u);
    // A failed result does not mean empty outputs: en_us and en_US_X leave the language filled and
    // only the country form empty, while texts without an underscore leave both empty.
    const Case cases[] = {
        {"en_US.UTF-8", 0, "en", "en_US"},
        {"ru_RU", 0, "ru", "ru_RU"},
        {"zh_CN.UTF-8", 0, "zh-hans", "zh_CN"},
        {"de_DE.ISO-8859-15", 0, "de", "de_DE"},
        {"sr_RS@latin", 0, "sr", "sr_RS"},
        {"C", bad, "", ""},
        {"POSIX", bad, "", ""},
        {"C.UTF-8", bad, "", ""},
        {"en", bad, "", ""},
        {"", bad, "", ""},
        {"en_us", bad, "en", ""},
        {"en_US_X", bad, "en", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        std::string language;
        std::string withCountry;
        EXPECT_EQ(qmx::tools::ParseLocale(c.locale, language, withCountry), c.result);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(withCountry, c.withCountry);
    }
}

// What the application does with a locale text: parse, ignore the code, map.
std::string UiLanguageOf(const char* locale)
{
    std::string language;
    std::string withCountry;
    qmx::tools::ParseLocale(locale, language, withCountry);
    return qmx::tools::ConvertToSupportedLang(language);
}

TEST(UiLanguage, IsRussianExactlyForRuUnderscoreAndEnglishOtherwise)
{
    EXPECT_EQ(UiLanguageOf("ru_RU.UTF-8"), "ru");
    // Parsing fails on the lower-case country, but the language is already ru and the result code
    // is ignored. Plain ru below lacks the underscore, leaves the language empty and so gives
    // English.
    EXPECT_EQ(UiLanguageOf("ru_ru.UTF-8"), "ru");
    EXPECT_EQ(UiLanguageOf("ja_JP.UTF-8"), "en");
    EXPECT_EQ(UiLanguageOf("zh_TW.UTF-8"), "en");
    EXPECT_EQ(UiLanguageOf(""), "en");
    EXPECT_EQ(UiLanguageOf("ru"), "en");
}

TEST(ConvertToSupportedLang, ComparesExactly)
{
    EXPECT_EQ(qmx::tools::ConvertToSupportedLang("ru"), "ru");
    EXPECT_EQ(qmx::tools::ConvertToSupportedLang("en"), "en");
    EXPECT_EQ(qmx::tools::ConvertToSupportedLang("RU"), "en");
    EXPECT_EQ(qmx::tools::ConvertToSupportedLang("EN"), "en");
    EXPECT_EQ(qmx::tools::ConvertToSupportedLang("de"), "en");
    // These names are capitalised, unlike the lower-case codes that the conversion accepts.
    EXPECT_EQ(qmx::tools::GetSupportedLangs(), (std::vector<std::string>{"En", "Ru"}));
}

} // namespace
