#pragma once
// Process and file-system routines that start-up needs. Free functions without state.

#include <uvo/result.h>
#include <uvo/types/string.h>

#include <sys/stat.h>

namespace qmx {

// Sets the locale of every category and records it in LC_ALL. None or an empty name
// means "C". On failure (0x8000004B) the locale and LC_ALL are as before.
result_t SetProcessLocale(const char* locale);

// The resolved path of the running executable; std::runtime_error when it cannot be read.
uvo::types::string8_t GetExecutablePath();

// The status of `path` itself (a final symbolic link is not followed), also for paths
// beyond the system's path length limit. 0 or the framework code of the errno value.
result_t StatPath(const char* path, struct stat* st);

// `directory`, one "/" unless it already ends with one or is empty, then `name`. An empty
// name gives the directory unchanged.
uvo::types::string16_t JoinPath(const uvo::types::string16_t& directory, const uvo::types::string16_t& name);
// The same, except that an empty name still gets the separator ("dir" and "" give "dir/"):
// the service manager's rule for its database and manifest paths.
uvo::types::string16_t JoinPathWithSeparator(const uvo::types::string16_t& directory,
                                             const uvo::types::string16_t& name);

// Creates the directory and its missing parents (mode 0777 under the creation mask).
// Silent: a caller learns of a failure only when it uses the directory.
void CreateDirectories(const uvo::types::string8_t& path);

} // namespace qmx
