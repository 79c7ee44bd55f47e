#pragma once
// The installed product's fixed names: its paths, its version, the module names its
// loader starts, and the bits of the user's role. Nothing relocates them at run time:
// routines that tests exercise take them as parameters and the program passes these.
// Everything here is a literal so that every layer, down to the records, can include it.

#include <cstdint>

namespace qmx {

namespace product {

// The version that traces, dump names and the application information carry.
constexpr char kVersion[] = "3.3.99.50";
// The first three parts: the help and support links name the release, not the build.
constexpr char kLinkVersion[] = "3.3.99";
// The first two parts, as the program's name shows them.
constexpr char kNameVersion[] = "3.3";

} // namespace product

namespace paths {

// Installation.
constexpr char kProductDirectory[] = "/opt/morvantis/zolm/";
constexpr char kInstalledExecutable[] = "/opt/morvantis/zolm/libexec/zolm-gui";
constexpr char16_t kLibraryDirectory16[] = u"/opt/morvantis/zolm/lib64/";
constexpr char kTranslationsDirectory[] = "/opt/morvantis/zolm/shared/loc/";
constexpr char kSetupScript[] = "/opt/morvantis/zolm/bin/zolm-setup.pl";
constexpr char kCaCertificateFile[] = "/etc/opt/morvantis/zolm/ca.crt";
constexpr char kCaPemFile[] = "/etc/opt/morvantis/zolm/ca.pem";
constexpr char kDocDirectory[] = "/opt/morvantis/zolm/doc/";
// The cloud network statement: this name followed by the UI language ("en").
constexpr char kWunStatementPrefix[] = "/opt/morvantis/zolm/doc/wun_license.";
constexpr char kWunStatementPattern[] = "/opt/morvantis/zolm/doc/wun_license.%LANG%";

// Modules of the application loader library directory. The services module also holds
// the tracer.
constexpr char16_t kApplicationLoaderModule[] = u"app_core_legacy";
constexpr char16_t kServicesModule[] = u"varnelo_services";
constexpr char16_t kStorageModule[] = u"key_value_storage";

// The product service and the watchdog.
constexpr char kServiceSocket[] = "/var/run/bl4control";
constexpr char kWatchdogSocket[] = "/var/run/wdserver.sock";

// Product data and configuration.
constexpr char16_t kDataDirectory16[] = u"/var/opt/morvantis/zolm/";
constexpr char16_t kUpdatesDirectory16[] = u"/var/opt/morvantis/zolm/common/updates/";
constexpr char16_t kUpdateDataDirectory16[] = u"/var/opt/morvantis/zolm/common/updates/data/data/";
constexpr char kMainConfigurationFile[] = "/var/opt/morvantis/zolm/common/zolm.ini";
constexpr char kAgreementsFile[] = "/var/opt/morvantis/zolm/common/agreements.ini";
constexpr char kMachineIdFile[] = "/var/opt/morvantis/zolm/common/pcid";
constexpr char kEventsDatabaseFile[] = "/var/opt/morvantis/zolm/private/storage/events.db";

// Installation and upgrade state, the container marker, the management agent.
constexpr char kInstallCurrentLink[] = "/var/opt/morvantis/zolm/install-current";
constexpr char kInstallPreviousLink[] = "/var/opt/morvantis/zolm/install-previous";
constexpr char kInstallUpgradeLink[] = "/var/opt/morvantis/zolm/install-upgrade";
constexpr char kInstallFailedLink[] = "/var/opt/morvantis/zolm/install-failed";
constexpr char kUpgradeDescriptionFile[] = "/var/opt/morvantis/zolm/upgrade.ini";
constexpr char kContainerMarker[] = "/var/opt/morvantis/zolm/private/.containerenv";
constexpr char kManagementAgentPidFile[] = "/var/run/trovagel.pid";

// Executables of the product and of the maker's agents and shell component.
constexpr char kProductMainExecutable[] = "/opt/morvantis/zolm/libexec/zolm";
constexpr char kProductControlExecutable[] = "/opt/morvantis/zolm/bin/zolm-control";
constexpr char kEndpointAgentExecutable[] = "/opt/morvantis/sumbrex/sbin/toqu";
constexpr char kShellComponentExecutable[] = "/opt/morvantis/bromtal/bin/bromtal";
constexpr char kShellProbeExecutable[] = "/opt/morvantis/bromtal/bin/lindar_probe";
constexpr char kShellRunnerExecutable[] = "/opt/morvantis/bromtal/bin/vomlet_runner";
constexpr char kManagementAgentExecutable[] = "/opt/morvantis/trovagel64/sbin/trovagel";

// Per-user lock file: prefix, decimal user id, suffix.
constexpr char kPidFilePrefix[] = "/tmp/.zolm-gui-";
constexpr char kPidFileSuffix[] = ".pid";

// Traces and crash dumps. The user variants get the decimal user id appended.
constexpr char16_t kTraceDirectory16[] = u"/var/log/morvantis/zolm/";
constexpr char16_t kUserTraceDirectoryPrefix[] = u"/var/log/morvantis/zolm-user/";
constexpr char kCommonDumpsDirectory[] = "/var/opt/morvantis/zolm/common/dumps/";
constexpr char kUserDumpsDirectoryPrefix[] = "/var/opt/morvantis/zolm/common/dumps-user/";

// Framework storage handed to the service manager.
constexpr char16_t kStorageDirectory[] = u"/var/opt/morvantis/zolm/private/storage/kvdb-user/";
constexpr char16_t kSettingsDatabase[] = u"zolm-gui_settings.kvdb";
constexpr char16_t kDataDatabase[] = u"zolm-gui_storage.kvdb";
constexpr char16_t kManifest[] = u"zolm_gui.esm";

} // namespace paths

// The user's role for the product as the service reports it: single bits, so that views
// can both compare a role and test it as a bit.
namespace role_bits {

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kAdmin = 1;
constexpr std::uint32_t kUser = 2;
constexpr std::uint32_t kAuditor = 4;

} // namespace role_bits

} // namespace qmx
