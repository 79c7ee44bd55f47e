/*
 * Process and path helpers over POSIX calls: locale, executable path, file status, joining and
 * directory creation. StatPath is the common base for existence checks and copes with paths longer
 * than the system takes in one call by walking them directory by directory. CreateDirectories
 * normalizes its path, climbs with StatPath to the deepest existing part and then creates what is
 * missing on the way down. Failures surface in different ways: result codes, an exception, or for
 * CreateDirectories a silent return.
 */
#include <qmx_common/process_tools.h>

#include <uvo/posix/result.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qmx {

namespace {

constexpr std::size_t kPathBuffer = 4096;
constexpr std::size_t kMaxLocaleName = 1024;

result_t FromErrno(int error)
{
    return uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(error));
}

// Owns the directories opened on the way down a long path and closes them all on each way out of
// StatPath. While empty it stands for the working directory, which openat ignores when the path is
// absolute.
class DirectoryChain {
public:
    ~DirectoryChain()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    int current() const { return m_fds.empty() ? AT_FDCWD : m_fds.back(); }
    void push(int fd) { m_fds.push_back(fd); }

private:
    std::vector<int> m_fds;
};

bool IsDirectoryOrLinkToOne(const char* path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return true;
    if (!S_ISLNK(st.st_mode))
        return false;
    // The status passed in describes the link itself, so the target is looked up here; a dangling
    // link yields false.
    struct stat target {};
    return ::stat(path, &target) == 0 && S_ISDIR(target.st_mode);
}

// "." dropped, ".." takes the component before it, repeated "/" become one.
std::string NormalizePath(const std::string& path)
{
    // Works on the text alone and resolves no links. "/a/./b/../c//d" becomes "/a/c/d", "../x"
    // stays as it is, and "/.." becomes "/".
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A leading ".." of a relative path has nothing to cancel and must be kept; above the
            // root it is dropped.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            result += '/';
        result += parts[i];
    }
    return result;
}

} // namespace

result_t SetProcessLocale(const char* locale)
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    if (!current || std::strlen(current) >= kMaxLocaleName)
        return uvo::errors::eUnspecified;
    // Copied because the next setlocale call may overwrite the string behind the pointer.
    const std::string kept(current);

    const char* target = (locale && *locale) ? locale : "C";
    if (!std::setlocale(LC_ALL, target))
        return uvo::errors::eUnspecified;
    // The variable is set along with the locale so that child processes inherit the same choice.
    // If that fails, the former locale comes back and the two do not drift apart.
    if (::setenv("LC_ALL", target, 1) != 0) {
        std::setlocale(LC_ALL, kept.c_str());
        return uvo::errors::eUnspecified;
    }
    return uvo::sOk;
}

uvo::types::string8_t GetExecutablePath()
{
    char buffer[kPathBuffer];
    std::memset(buffer, 0, sizeof(buffer));
    // readlink adds no terminator, so the length has to come from its result.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (n <= 0)
        throw std::runtime_error("cannot read /proc/self/exe");
    return uvo::types::string8_t(buffer, static_cast<std::size_t>(n));
}

result_t StatPath(const char* path, struct stat* st)
{
    if (!path || !st)
        return uvo::errors::eInvalidArgument;
    std::size_t length = std::strlen(path);
    if (length < kPathBuffer) {
        if (::fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW) != 0)
            return FromErrno(errno);
        return uvo::sOk;
    }

    std::unique_ptr<char[]> chunk(new (std::nothrow) char[kPathBuffer + 1]);
    if (!chunk)
        return uvo::errors::eOutOfMemory;
    DirectoryChain chain;
    const char* rest = path;
    // A path of 5000 bytes whose last separator within the first 4096 is at index 4090 has 4091
    // bytes consumed; the remaining 909 are short enough for the final fstatat.
    while (length >= kPathBuffer) {
        std::memcpy(chunk.get(), rest, kPathBuffer);
        chunk[kPathBuffer] = '\0';
        // Cutting at the last separator keeps components whole. With none in the chunk, a single
        // name is longer than the buffer.
        char* slash = std::strrchr(chunk.get(), '/');
        if (!slash)
            return uvo::errors::eFileNotFound;
        const std::size_t consumed = static_cast<std::size_t>(slash - chunk.get()) + 1;
        // A separator at the very start is the root for the first chunk and an empty
        // component (this directory) after it.
        if (slash == chunk.get()) {
            if (chain.current() == AT_FDCWD) {
                slash[1] = '\0';
            } else {
                slash[0] = '.';
                slash[1] = '\0';
            }
        } else {
            *slash = '\0';
        }
        // Relative to the directory reached before. Links along the way are followed; only the
        // last component is examined as a link.
        const int fd = ::openat(chain.current(), chunk.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return FromErrno(errno);
        chain.push(fd);
        rest += consumed;
        length -= consumed;
    }
    // A path that ends with its separator names the directory reached last.
    const char* name = *rest ? rest : ".";
    if (::fstatat(chain.current(), name, st, AT_SYMLINK_NOFOLLOW) != 0)
        return FromErrno(errno);
    return uvo::sOk;
}

namespace {

uvo::types::string16_t Join(const uvo::types::string16_t& directory, const uvo::types::string16_t& name,
                            bool separatorForEmptyName)
{
    uvo::types::string16_t result(directory);
    // For the directory "/a" and an empty name, JoinPath gives "/a" and JoinPathWithSeparator
    // gives "/a/".
    if (name.empty() && !separatorForEmptyName)
        return result;
    // An empty directory adds no separator, as that would turn a relative name into an absolute
    // path.
    if (!directory.empty() && directory[directory.size() - 1] != u'/')
        result.push_back(u'/');
    result.append(name);
    return result;
}

} // namespace

uvo::types::string16_t JoinPath(const uvo::types::string16_t& directory, const uvo::types::string16_t& name)
{
    return Join(directory, name, false);
}

uvo::types::string16_t JoinPathWithSeparator(const uvo::types::string16_t& directory, const uvo::types::string16_t& name)
{
    return Join(directory, name, true);
}

void CreateDirectories(const uvo::types::string8_t& path)
{
    // After normalizing, each cut at a "/" names a real parent, with no empty or "." component to
    // create.
    const std::string normalized = NormalizePath(std::string(path.data(), path.size()));
    if (normalized.empty())
        return;

    // Deepest existing part.
    std::string existing = normalized;
    std::vector<std::string> missing;
    // For "/a/b/c" with only "/a" present, missing collects "/a/b/c" and then "/a/b"; the loop
    // below goes through it backwards, parents first.
    for (;;) {
        struct stat st {};
        const result_t r = StatPath(existing.c_str(), &st);
        if (UVO_SUCCEEDED(r)) {
            if (!IsDirectoryOrLinkToOne(existing.c_str(), st))
                return;
            break;
        }
        // Other errors, such as denied access, do not show that the directory is missing, so
        // nothing is created.
        if (r != uvo::errors::eFileNotFound && r != uvo::errors::ePathNotFound)
            return;
        const std::size_t slash = existing.rfind('/');
        // The first component of a relative path: its parent is the working directory, so the
        // climb ends.
        if (slash == std::string::npos) {
            missing.push_back(existing);
            existing.clear();
            break;
        }
        missing.push_back(existing);
        // Keeps the "/" itself when the parent is the root, where erasing from 0 would leave an
        // empty path.
        existing.erase(slash == 0 ? 1 : slash);
        if (existing == "/" && slash == 0)
            break;
    }

    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) == 0)
            continue;
        // EEXIST can mean that another process created it meanwhile, which is fine as long as
        // stat, following links, finds a directory.
        if (errno != EEXIST)
            return;
        struct stat st {};
        if (::stat(it->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return;
    }
}

} // namespace qmx
