#pragma once
// The start-up configuration record: the product's fixed paths and addresses, the locale,
// and limits and switches that the product configuration files may override. Built once
// by main, filled before the application object exists, then only read.

#include <types/product_constants.h>

#include <uvo/types/string.h>

#include <array>
#include <cstdint>
#include <map>

namespace qmx {
namespace loader {

// The 16 bytes in the order of the hexadecimal pairs of the text.
using Guid = std::array<std::uint8_t, 16>;

using EnvironmentMap = std::map<uvo::types::string16_t, uvo::types::string16_t>;

struct StartupData {
    bool EulaAccepted = false;
    std::uint32_t ExecArgMax = 1;
    std::uint32_t ExecEnvMax = 0;
    bool UseFanotify = false;
    bool Reserved5 = true;
    uvo::types::string8_t WatchdogSocket{qmx::paths::kWatchdogSocket};
    bool CoreDumps = true;
    bool StartupTraces = false;
    bool RevealSensitiveInfoInTraces = false;
    uvo::types::string8_t PackageType;
    uvo::types::string8_t ServiceAddress{qmx::paths::kServiceSocket};
    bool LocaleApplied = false;
    uvo::types::string8_t Locale{"en_US.UTF-8"};
    uvo::types::string8_t Language{"en"};
    uvo::types::string8_t DefaultLanguage{"en"};
    std::uint64_t ScanMemoryLimit = 8192;
    std::int32_t WatchdogPingInterval = 2000;
    Guid PcId{};
    Guid MachineId{};
    std::uint32_t WtpFwMark = 0x100;
    std::uint32_t NtpFwMark = 0x200;
    std::uint32_t BypassFwMark = 0x400;
    std::uint32_t BypassNflogMark = 0x800;
    std::uint32_t ProxyRouteTable = 101;
    uvo::types::string8_t VersionNumber{qmx::product::kVersion};
    uvo::types::string8_t CaCertificateFile{qmx::paths::kCaCertificateFile};
    uvo::types::string8_t CaPemFile{qmx::paths::kCaPemFile};
    uvo::types::string8_t SetupScript{qmx::paths::kSetupScript};
    uvo::types::string16_t DataDirectory{qmx::paths::kDataDirectory16};
    uvo::types::string16_t UpdatesDirectory{qmx::paths::kUpdatesDirectory16};
    uvo::types::string16_t UpdateDataDirectory{qmx::paths::kUpdateDataDirectory16};
    uvo::types::string16_t WunDataFile{u"wun_dwik11.xms"};
    uvo::types::string16_t BasesSubdirectory{u"avbases/"};
    uvo::types::string16_t BasesBackupSubdirectory{u"avbases-backup/"};
    bool Reserved35 = false;
    bool AdditionalDnsLookup = false;
    EnvironmentMap Environment;
    std::uint64_t MaxInotifyWatches = 0;
    std::uint64_t MaxInotifyInstances = 0;
};

} // namespace loader
} // namespace qmx
