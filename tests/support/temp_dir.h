#pragma once
// A directory of its own under /tmp for one test, removed with everything in it.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zolm_test {

class TempDir {
public:
    // Named after the test program, so that a directory left by a crash says whose it is.
    TempDir()
    {
        std::string pattern = std::string("/tmp/") + program_invocation_short_name + ".XXXXXX";
        const char* dir = ::mkdtemp(&pattern[0]);
        if (!dir)
            throw std::runtime_error("mkdtemp failed");
        m_path = dir;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The whole file; empty when it cannot be read.
inline std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace zolm_test
