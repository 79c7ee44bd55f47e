// What one settings file costs the change-list loaders: loads FILE as INI or JSON and
// prints the result code, the changes read, the time taken and the process's peak
// resident set (VmHWM), with the same figure before the load for the baseline.
//
//   change_list_peak ini|json FILE

#include <qmx_common/tools/ini_change_list.h>
#include <qmx_common/tools/json_change_list.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

long PeakKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "ini") != 0 && std::strcmp(argv[1], "json") != 0)) {
        std::fprintf(stderr, "usage: %s ini|json FILE\n", argv[0]);
        return 2;
    }
    const bool json = std::strcmp(argv[1], "json") == 0;
    const qmx::NativePath path(argv[2]);
    qmx::settings::SettingsChangeList list;
    const long before = PeakKib();
    const auto start = std::chrono::steady_clock::now();
    const result_t result = json ? qmx::tools::json::LoadChangeListJson(nullptr, path, list)
                                 : qmx::tools::LoadChangeList(nullptr, path, list);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("result 0x%08x, %zu changes, %.2f s, peak %ld KiB (before the load %ld KiB)\n",
                static_cast<unsigned>(result), list.changes.size(), seconds, PeakKib(), before);
    return 0;
}
