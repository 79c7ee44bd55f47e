#pragma once
// Argument checks for command objects. Each throws its CommandException with the
// translated message the user is shown.

#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qmx::remote_actions {

// Not empty, not starting with a digit, only '_' and the locale's letters and digits;
// InvalidSyntaxException (106) otherwise.
void CheckIdentifier(const std::string& text);
// A text starting with a digit: digits only (383), at most 19 (434), no leading '0' (564);
// InvalidTaskIdentifierException. Any other text is a task name and passes.
void CheckTaskId(const char* text);
bool StartsWithNonZeroDigit(const uvo::types::string16_t& text) noexcept;

// Role names and their values ("admin" 1, "user" 2, "audit" 4).
const std::vector<std::pair<std::string, std::uint32_t>>& RoleTable();
// The role of a name, ignoring case; InvalidSyntaxException (82 with the text) otherwise.
std::uint32_t ParseRole(const std::string& text);

// Truncated, with exceptions on failure; InvalidPathException (161 with the path) when it
// cannot be opened.
std::ofstream OpenOutputFile(const std::string& path);
// 0 with the file's bytes, or 0x8000004B.
result_t ReadWholeFile(const std::string& path, uvo::types::vector_t<std::uint8_t>& bytes);

} // namespace qmx::remote_actions
