// The pid file reader on any file content: a positive pid or its stoi exceptions, and a pid
// it gives is the number the first line starts with.

#include "fuzz_support.h"

#include <qmx_common/lock_file.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

const std::string& PidPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/pid_file_fuzz." + std::to_string(::getpid());
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = PidPath();
    ::unlink(path.c_str());
    // Another holder keeps the lock, so the reader leaves the content as it is.
    const int holder = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (holder < 0 || ::flock(holder, LOCK_EX | LOCK_NB) != 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(holder, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    {
        const qmx::PidFile pidFile(path, true);
        if (pidFile.IsLocked())
            std::abort();
        std::string line;
        pidFile.ReadFirstLine(line);
        const std::string text(fuzz::Text(data, size));
        if (line != text.substr(0, text.find('\n')))
            std::abort();
        try {
            const int pid = pidFile.ReadPid();
            if (pid <= 0 || pid != std::stoi(line))
                std::abort();
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        }
    }
    ::close(holder);
    ::unlink(path.c_str());
    return 0;
}
