#pragma once
// The start-up configuration record: the product's fixed paths and addresses, the locale,
// and limits and switches that the product configuration files may override. Built once
// by main, filled before the application object exists, then only read.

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
    uvo::types::string8_t WatchdogSocket{"/var/run/wdserver.sock"};
    bool CoreDumps = true;
    bool StartupTraces = false;
    bool RevealSensitiveInfoInTraces = false;
    uvo::types::string8_t PackageType;
    uvo::types::string8_t ServiceAddress{"/var/run/bl4control"};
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
    uvo::types::string8_t VersionNumber{"3.3.99.50"};
    uvo::types::string8_t CaCertificateFile{"/etc/opt/morvantis/zolm/ca.crt"};
    uvo::types::string8_t CaPemFile{"/etc/opt/morvantis/zolm/ca.pem"};
    uvo::types::string8_t SetupScript{"/opt/morvantis/zolm/bin/zolm-setup.pl"};
    uvo::types::string16_t DataDirectory{u"/var/opt/morvantis/zolm/"};
    uvo::types::string16_t UpdatesDirectory{u"/var/opt/morvantis/zolm/common/updates/"};
    uvo::types::string16_t UpdateDataDirectory{u"/var/opt/morvantis/zolm/common/updates/data/data/"};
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
