#pragma once
// The product installation around a process: installation and upgrade links, the upgrade
// description, the container marker, the product's executables, the management agent.

#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/types/string.h>

#include <types/product_constants.h>

#include <cstdint>
#include <string>

namespace qmx::tools {


// Where the entries are looked for; the defaults are the product's.
struct InstallationPaths {
    std::string current = paths::kInstallCurrentLink;
    std::string previous = paths::kInstallPreviousLink;
    std::string upgrade = paths::kInstallUpgradeLink;
    std::string failed = paths::kInstallFailedLink;
    std::string upgradeDescription = paths::kUpgradeDescriptionFile;
    std::string containerMarker = paths::kContainerMarker;
};

enum class InstallationState : std::uint32_t {
    NoCurrent = 0,
    CurrentOnly = 1,
    CurrentUpgrade = 2,
    CurrentUpgradePrevious = 3,
    CurrentPrevious = 4,
    FailedPreviousSame = 5,
    FailedPreviousDifferent = 6,
    FailedOnly = 7,
    FailedUpgrade = 8,
    UpgradeDescription = 9,
};

struct UpgradeInfo {
    std::string version;
    std::string restartCommand;
};

// Never fails: an unreadable entry counts as absent, an unreadable link target as no
// installation.
InstallationState GetInstallationState(const InstallationPaths& paths = InstallationPaths());
bool IsInContainer(const InstallationPaths& paths = InstallationPaths());
// Empty when the description is absent; Boost's ini_parser_error for an unreadable or
// malformed one.
uvo::optional_t<UpgradeInfo> ReadUpgradeInfo(const InstallationPaths& paths = InstallationPaths());

// One of the executables of the product or of the maker's agents (links followed).
bool IsProductExecutable(const uvo::types::string8_t& path);

// SIGHUP to the pid in the pid file: 0x80010102 without the file, 0x8000004B for a text
// that is not a process id (0 and negative numbers included, which would name process
// groups) or a failed signal.
result_t ReloadManagementAgent(const char* pidFile = paths::kManagementAgentPidFile);

} // namespace qmx::tools
