/*
 * Matches text against a mask by walking both strings side by side and recursing where a star
 * needs several end positions tried. The public functions are layers over one matcher: the list
 * forms call the single-text form, which runs it with no flags and turns its 0 or 1 into a result
 * code. Nothing is kept between calls.
 */
#include "qmx_common/tools/wildcard.h"

namespace qmx::tools {
namespace {

bool IsLeadingPeriod(const char* text, const char* start, std::uint32_t flags) noexcept
{
    if (*text != '.' || (flags & wildcard_flags::Period) == 0)
        return false;
    // The start test comes first, so text[-1] is not read before the beginning of the string.
    return text == start || ((flags & wildcard_flags::PathName) != 0 && text[-1] == '/');
}

int Match(const char* p, const char* t, std::uint32_t flags) noexcept
{
    const char* const start = t;
    const bool pathName = (flags & wildcard_flags::PathName) != 0;
    for (;;) {
        const char c = *p;
        if (c == '*') {
            while (*p == '*')
                ++p;
            const char next = *p;
            if (IsLeadingPeriod(t, start, flags))
                return 1;
            if (next == '\0') {
                if (!pathName)
                    return 0;
                // A trailing star may not cross a '/' here, so a slash left in the text is a
                // mismatch.
                for (const char* s = t; *s; ++s)
                    if (*s == '/')
                        return 1;
                return 0;
            }
            if (next == '/' && pathName) {
                while (*t && *t != '/')
                    ++t;
                if (*t == '\0')
                    return 1;
                continue;
            }
            if (*t == '\0')
                return 1;
            for (;;) {
                // Tries the rest of the pattern at each position: for "a*c" and "abc" the tail "c"
                // fails at "bc" and matches at "c". Period is dropped because the recursive call
                // takes its own start as the text's start, and a '.' in mid-name would then count
                // as leading.
                if (Match(p, t, flags & ~wildcard_flags::Period) == 0)
                    return 0;
                if (*t == '/' && pathName)
                    return 1;
                ++t;
                if (*t == '\0')
                    return 1;
            }
        }
        if (c == '\0')
            return *t == '\0' ? 0 : 1;
        if (c == '?') {
            if (*t == '\0')
                return 1;
            if (*t == '/' && pathName)
                return 1;
            if (IsLeadingPeriod(t, start, flags))
                return 1;
            ++p;
            ++t;
            continue;
        }
        // A backslash that ends the pattern fails the p[1] test and is compared literally below.
        if (c == '\\' && (flags & wildcard_flags::NoEscape) == 0 && p[1] != '\0') {
            if (p[1] != *t)
                return 1;
            p += 2;
            ++t;
            continue;
        }
        if (*t != c)
            return 1;
        ++p;
        ++t;
    }
}

} // namespace

int WildcardMatch(const char* pattern, const char* text, std::uint32_t flags) noexcept
{
    if (!pattern || !text)
        return 1;
    return Match(pattern, text, flags);
}

result_t MatchMask(const uvo::types::string8_t& mask, const uvo::types::string8_t& text) noexcept
{
    return WildcardMatch(mask.c_str(), text.c_str(), 0) == 0 ? uvo::sOk : uvo::errors::eUnspecified;
}

result_t MatchMaskAny(const uvo::types::string8_t& mask,
                      const uvo::types::vector_t<uvo::types::string8_t>& texts) noexcept
{
    for (const auto& text : texts)
        if (MatchMask(mask, text) == uvo::sOk)
            return uvo::sOk;
    return uvo::errors::eUnspecified;
}

result_t MatchPathMask(const uvo::types::string8_t& mask, const uvo::types::vector_t<uvo::types::string8_t>& texts)
{
    // An empty mask stays empty and so matches empty text alone.
    if (mask.empty() || mask[0] == '/')
        return MatchMaskAny(mask, texts);
    uvo::types::string8_t absolute("/");
    absolute.append(mask.view());
    return MatchMaskAny(absolute, texts);
}

bool IsValidMask(const char* mask) noexcept
{
    const int result = WildcardMatch(mask, "/dummy/path", wildcard_flags::NoEscape);
    return result == 0 || result == 1;
}

} // namespace qmx::tools
