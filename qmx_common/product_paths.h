#pragma once
// Every fixed path and name of the installed product that this program uses. Nothing
// relocates them at run time: routines that tests exercise take them as parameters and
// the program passes these.

namespace qmx {
namespace paths {

// Installation.
constexpr char kInstalledExecutable[] = "/opt/morvantis/zolm/libexec/zolm-gui";
constexpr char16_t kLibraryDirectory16[] = u"/opt/morvantis/zolm/lib64/";
constexpr char kTranslationsDirectory[] = "/opt/morvantis/zolm/shared/loc/";

// Modules of the application loader library directory.
constexpr char16_t kApplicationLoaderModule[] = u"app_core_legacy";
constexpr char16_t kTracerModule[] = u"varnelo_services";

// Product configuration.
constexpr char kMainConfigurationFile[] = "/var/opt/morvantis/zolm/common/zolm.ini";
constexpr char kAgreementsFile[] = "/var/opt/morvantis/zolm/common/agreements.ini";
constexpr char kMachineIdFile[] = "/var/opt/morvantis/zolm/common/pcid";

// Per-user lock file: prefix, decimal user id, suffix.
constexpr char kPidFilePrefix[] = "/tmp/.zolm-gui-";
constexpr char kPidFileSuffix[] = ".pid";

// Traces and crash dumps. The user variants get the decimal user id appended.
constexpr char16_t kUserTraceDirectoryPrefix[] = u"/var/log/morvantis/zolm-user/";
constexpr char kCommonDumpsDirectory[] = "/var/opt/morvantis/zolm/common/dumps/";
constexpr char kUserDumpsDirectoryPrefix[] = "/var/opt/morvantis/zolm/common/dumps-user/";

// Framework storage handed to the service manager.
constexpr char16_t kStorageDirectory[] = u"/var/opt/morvantis/zolm/private/storage/kvdb-user/";
constexpr char16_t kSettingsDatabase[] = u"zolm-gui_settings.kvdb";
constexpr char16_t kDataDatabase[] = u"zolm-gui_storage.kvdb";
constexpr char16_t kManifest[] = u"zolm_gui.esm";

} // namespace paths
} // namespace qmx
