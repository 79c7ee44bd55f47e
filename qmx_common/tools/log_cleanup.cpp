/*
 * Deletes surplus log files of one program in two passes. The directory is first read to its end
 * and the matching files are sorted by modification time; only then are files removed, so the
 * listing never runs over a directory this call is changing.
 */
#include "qmx_common/tools/log_cleanup.h"

#include <uvo/rtl/error_handling.h>

#include <boost/filesystem.hpp>

#include <ctime>
#include <map>
#include <regex>

namespace qmx::tools {
namespace {

// A program name is a name, not an expression: "g++" or "a.b" must mean just that.
std::string EscapeForRegex(const std::string& text)
{
    static const std::string special = "\\^$.|?*+()[]{}";
    std::string escaped;
    escaped.reserve(text.size() * 2);
    for (const char c : text) {
        if (special.find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

result_t CleanUpLogFiles(const uvo::types::string8_t& directory, const std::string& prefix, unsigned int keep)
{
    try {
        // With the prefix "g++" the name "g++.123.trace.log" matches, and "g++.trace.log" does
        // not, for want of the number.
        const std::regex pattern("^" + EscapeForRegex(prefix) + "\\.([0-9]+)\\.(.*)\\.log$",
                                 std::regex_constants::ECMAScript);
        namespace fs = boost::filesystem;
        std::multimap<std::time_t, fs::path> files;
        for (fs::directory_iterator it(fs::path(directory.c_str())), end; it != end; ++it) {
            if (!fs::is_regular_file(it->status()))
                continue;
            const std::string name = it->path().filename().string();
            if (!std::regex_match(name, pattern))
                continue;
            files.emplace(fs::last_write_time(it->path()), it->path());
        }
        // Also keeps the unsigned subtraction below from wrapping.
        if (keep >= files.size())
            return uvo::sFalse;

        const std::time_t now = std::time(nullptr);
        std::size_t toRemove = files.size() - keep;
        const auto removeFrom = [&files, &toRemove](std::multimap<std::time_t, fs::path>::iterator it) {
            for (; it != files.end() && toRemove > 0; --toRemove) {
                fs::remove(it->second);
                it = files.erase(it);
            }
        };
        // Keeping 2 of files aged 30, 20 and 10 seconds and two stamped ahead, three must go: both
        // future ones, then the one aged 30.
        removeFrom(files.upper_bound(now));
        removeFrom(files.begin());
        return uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException();
    }
}

} // namespace qmx::tools
