#pragma once
// The product's own mask matcher: '*', '?' and the backslash, no bracket expressions, bytes
// compared exactly. The option bits carry the values of the POSIX fnmatch flags.

#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx::tools {

namespace wildcard_flags {
constexpr std::uint32_t PathName = 1;   // a '/' in the text only matches a '/' in the pattern
constexpr std::uint32_t NoEscape = 2;   // the backslash is an ordinary character
constexpr std::uint32_t Period = 4;     // a leading '.' must be matched by a '.'
} // namespace wildcard_flags

// 0 when `text` matches `pattern`, 1 when it does not. Allocates nothing; the recursion
// depth is bounded by the number of star runs in the pattern.
int WildcardMatch(const char* pattern, const char* text, std::uint32_t flags) noexcept;

// 0 on a match, 0x8000004B otherwise.
result_t MatchMask(const uvo::types::string8_t& mask, const uvo::types::string8_t& text) noexcept;
result_t MatchMaskAny(const uvo::types::string8_t& mask,
                      const uvo::types::vector_t<uvo::types::string8_t>& texts) noexcept;
// A relative mask gets a leading '/' first.
result_t MatchPathMask(const uvo::types::string8_t& mask, const uvo::types::vector_t<uvo::types::string8_t>& texts);

bool IsValidMask(const char* mask) noexcept;

} // namespace qmx::tools
