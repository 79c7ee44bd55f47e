// The mask matcher on any bytes, and against the system matcher where their rules agree
// (no '[', no trailing backslash, never path and period bits together, no escaped '/'
// with the path bit, C locale). Lengths are capped: star runs make the time grow steeply.

#include <qmx_common/tools/wildcard.h>

#include <fnmatch.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxPattern = 16;
constexpr std::size_t kMaxText = 24;
constexpr std::uint32_t kFlagChoices[] = {0, 1, 2, 4, 1 | 2, 2 | 4};

bool InAgreeingDomain(const std::string& pattern, std::uint32_t flags)
{
    if (pattern.find('[') != std::string::npos)
        return false;
    std::size_t run = 0;
    while (run < pattern.size() && pattern[pattern.size() - 1 - run] == '\\')
        ++run;
    if (run % 2 == 1 && (flags & 2) == 0)
        return false;
    if ((flags & 1) && (flags & 2) == 0 && pattern.find("\\/") != std::string::npos)
        return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    std::string pattern = rest.substr(0, split);
    std::string text = split == std::string::npos ? std::string() : rest.substr(split + 1);
    text = text.substr(0, text.find('\0'));
    if (pattern.size() > kMaxPattern || text.size() > kMaxText)
        return 0;
    // Any flag bits, any bytes: an answer, never a crash.
    const int any = qmx::tools::WildcardMatch(pattern.c_str(), text.c_str(), data[0]);
    if (any != 0 && any != 1)
        std::abort();
    const std::uint32_t flags = kFlagChoices[data[0] % (sizeof(kFlagChoices) / sizeof(kFlagChoices[0]))];
    if (!InAgreeingDomain(pattern, flags))
        return 0;
    const int ours = qmx::tools::WildcardMatch(pattern.c_str(), text.c_str(), flags);
    const int system = fnmatch(pattern.c_str(), text.c_str(), static_cast<int>(flags)) == 0 ? 0 : 1;
    if (ours != system)
        std::abort();
    return 0;
}
