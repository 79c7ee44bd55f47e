/*
 * Answers questions about the installation from the file system and signals the management agent.
 * GetInstallationState reduces the presence of a few links and one description file to a single
 * state, and ReadUpgradeInfo reads that description. The remaining functions check the container
 * marker, compare a path with a fixed list of executables, and send SIGHUP to the process named in
 * a pid file. Nothing is cached between calls except the executable list, so each answer reflects
 * the disk at that moment.
 */
#include "qmx_common/tools/installation.h"

#include "qmx_common/process_tools.h"
#include "qmx_common/tools/long_path.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <csignal>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qmx::tools {
namespace {

constexpr std::size_t kLinkBufferSize = 4096;

// The list is built on the first call and shared afterwards. The index is not checked: it must
// stay below kExecutableCount, which has to be changed together with the array.
const uvo::types::string8_t& ExecutablePath(std::size_t index)
{
    static const uvo::types::string8_t paths[] = {
        uvo::types::string8_t(paths::kProductMainExecutable),
        uvo::types::string8_t(paths::kProductControlExecutable),
        uvo::types::string8_t(paths::kInstalledExecutable),
        uvo::types::string8_t(paths::kEndpointAgentExecutable),
        uvo::types::string8_t(paths::kShellComponentExecutable),
        uvo::types::string8_t(paths::kShellProbeExecutable),
        uvo::types::string8_t(paths::kShellRunnerExecutable),
        uvo::types::string8_t(paths::kManagementAgentExecutable),
    };
    return paths[index];
}
constexpr std::size_t kExecutableCount = 8;

bool IsPresent(const std::string& path)
{
    struct stat st {};
    return qmx::StatPath(path.c_str(), &st) == 0;
}

bool IsLinkPresent(const std::string& path)
{
    struct stat st {};
    // This relies on StatPath describing the link itself; a call that followed links would never
    // report S_ISLNK.
    return qmx::StatPath(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool ReadTarget(const std::string& path, std::string& target)
{
    char buffer[kLinkBufferSize];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof(buffer));
    if (n < 0)
        return false;
    // readlink adds no terminating zero, so the length has to come from its result.
    target.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

} // namespace

// The order of the checks decides: without the current link nothing else counts, and the
// description file outranks the other links. With both failed and previous present, the upgrade
// link no longer matters and the link targets decide.
InstallationState GetInstallationState(const InstallationPaths& paths)
{
    if (!IsLinkPresent(paths.current))
        return InstallationState::NoCurrent;
    if (IsPresent(paths.upgradeDescription))
        return InstallationState::UpgradeDescription;
    const bool upgrade = IsLinkPresent(paths.upgrade);
    const bool previous = IsLinkPresent(paths.previous);
    if (!IsLinkPresent(paths.failed)) {
        if (!upgrade)
            return previous ? InstallationState::CurrentPrevious : InstallationState::CurrentOnly;
        return previous ? InstallationState::CurrentUpgradePrevious : InstallationState::CurrentUpgrade;
    }
    if (!previous)
        return upgrade ? InstallationState::FailedUpgrade : InstallationState::FailedOnly;
    std::string current;
    std::string before;
    // A link can vanish between the check above and this read, hence the second failure path.
    if (!ReadTarget(paths.current, current) || !ReadTarget(paths.previous, before))
        return InstallationState::NoCurrent;
    // Targets are compared as text, so two spellings of one directory count as different.
    return current == before ? InstallationState::FailedPreviousSame : InstallationState::FailedPreviousDifferent;
}

bool IsInContainer(const InstallationPaths& paths) { return IsPresent(paths.containerMarker); }

uvo::optional_t<UpgradeInfo> ReadUpgradeInfo(const InstallationPaths& paths)
{
    uvo::optional_t<UpgradeInfo> result;
    if (!IsPresent(paths.upgradeDescription))
        return result;
    boost::property_tree::ptree tree;
    boost::property_tree::ini_parser::read_ini(paths.upgradeDescription, tree);
    // The result is filled even when both keys are missing; a missing key, an empty one and a
    // section of that name all give an empty string.
    UpgradeInfo info;
    // Top-level keys only: a key of a section is a child with children of its own.
    const auto top = [&tree](const char* key) {
        const auto found = tree.find(key);
        return found == tree.not_found() || !found->second.empty() ? std::string() : found->second.data();
    };
    info.version = top("Version");
    info.restartCommand = top("RestartCommand");
    result.emplace(std::move(info));
    return result;
}

bool IsProductExecutable(const uvo::types::string8_t& path)
{
    for (std::size_t i = 0; i < kExecutableCount; ++i)
        if (IsSameFile(path, ExecutablePath(i)))
            return true;
    return false;
}

result_t ReloadManagementAgent(const char* pidFile)
{
    std::ifstream file(pidFile);
    if (!file)
        return uvo::errors::eFileNotFound;
    // Read wider than pid_t so that the range check comes before narrowing: with a 32-bit pid_t,
    // 4294967297 would otherwise turn into 1. Text after the number is ignored.
    long long pid = 0;
    if (!(file >> pid))
        return uvo::errors::eUnspecified;
    // kill(2) reads 0 and negative numbers as process groups, -1 as every process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return uvo::errors::eUnspecified;
    if (::kill(static_cast<pid_t>(pid), SIGHUP) != 0)
        return uvo::errors::eUnspecified;
    return uvo::sOk;
}

} // namespace qmx::tools
