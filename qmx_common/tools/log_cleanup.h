#pragma once
// Keeps a directory from filling up with the log files of one program.

#include <uvo/result.h>
#include <uvo/types/string.h>

#include <string>

namespace qmx::tools {

// Files named prefix, '.', decimal pid, '.', text, ".log" directly in `directory`: keeps
// the newest `keep` whose times are not in the future and removes the others (those
// stamped in the future first). The prefix is taken literally. 0 when files were
// removed, 1 when there was nothing to remove, else the code of the failure (files
// removed before it stay removed).
result_t CleanUpLogFiles(const uvo::types::string8_t& directory, const std::string& prefix, unsigned int keep);

} // namespace qmx::tools
