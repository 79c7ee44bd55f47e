/*
 * Answers two questions about a setting or field name: which enumeration its values belong to, and
 * whether its values are plain numbers. The two hand-written tables stay in an order that suits
 * the reader, and SortedFirstWins turns each into a sorted vector without duplicates.
 * TypeNameIndex and NumericSettingNames build those vectors on first use and keep them for the
 * rest of the run. FindEnumByTypeName and IsNumericSettingName then do a binary search on them, so
 * the searches must compare names in the same order as the sort. The two tables are independent: a
 * hit or miss in one says nothing about the other.
 */
#include <types/type_name_index.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace qmx::types {
namespace {

// One row of the table and, copied, one element of the sorted index. Sorting, duplicate removal
// and search look at the key alone; the id is just carried along.
struct TypeNamePair {
    // A view, not an owned string. It points at a string literal, which lives as long as the
    // program, so copies in the index stay valid. A key taken from a temporary string would dangle
    // there.
    std::string_view key;
    EnumId id;
};

// Settings and event fields whose values are enumeration values. Where a key occurs
// twice the first pair wins.
constexpr TypeNamePair kTypeNamePairs[] = {
    {"UseScanArea", EnumId::Bool}, {"ReportPackedObjects", EnumId::Bool}, {"ScanArchived", EnumId::Bool},
    {"ScanSfxArchived", EnumId::Bool}, {"ScanMailBases", EnumId::Bool}, {"ScanPlainMail", EnumId::Bool},
    {"UseExcludeMasks", EnumId::Bool}, {"UseExcludeThreats", EnumId::Bool},
    {"ReportCleanObjects", EnumId::Bool}, {"UseAnalyzer", EnumId::Bool},
    {"ReportUnprocessedObjects", EnumId::Bool}, {"UseQuellor", EnumId::Bool},
    {"SkipPlainTextFiles", EnumId::Bool}, {"DetectOtherObjects", EnumId::Bool},
    {"NamespaceMonitoring", EnumId::Bool}, {"UseMDR", EnumId::Bool}, {"UseProxy", EnumId::Bool},
    {"UseSyslog", EnumId::Bool}, {"UseDocker", EnumId::Bool}, {"UsePodman", EnumId::Bool},
    {"UseCrio", EnumId::Bool}, {"UseRunc", EnumId::Bool}, {"ScanContainers", EnumId::Bool},
    {"ScanImages", EnumId::Bool}, {"DeepScan", EnumId::Bool}, {"EncryptedConnectionsScan", EnumId::Bool},
    {"ManageExclusions", EnumId::Bool}, {"Enabled", EnumId::Bool},
    {"UseZQServersWhenUnavailable", EnumId::Bool}, {"AutoPatchDownload", EnumId::Bool},
    {"DumpsEnable", EnumId::Bool}, {"SystemDrive", EnumId::Bool}, {"OpenDrumovPorts", EnumId::Bool},
    {"LogAttempts", EnumId::Bool}, {"RebuildBaseline", EnumId::Bool}, {"TrackDirectoryChanges", EnumId::Bool},
    {"TrackLastAccessTime", EnumId::Bool}, {"CheckFileHash", EnumId::Bool}, {"UseHostBlocker", EnumId::Bool},
    {"Active", EnumId::Bool}, {"UseRule", EnumId::Bool}, {"UseTrustedAddresses", EnumId::Bool},
    {"CheckMalicious", EnumId::Bool}, {"CheckPhishing", EnumId::Bool},
    {"UseHeuristicForPhishing", EnumId::Bool}, {"CheckAdware", EnumId::Bool}, {"CheckOther", EnumId::Bool},
    {"BlockDuringScan", EnumId::Bool}, {"BlockAttackingHosts", EnumId::Bool}, {"UseExcludeIPs", EnumId::Bool},
    {"ScanBinaries", EnumId::Bool}, {"ScanScripts", EnumId::Bool}, {"ScanAllExecutable", EnumId::Bool},
    {"CreateGoldenImage", EnumId::Bool}, {"nodisplay_TqvCASTask", EnumId::Bool}, {"ScanFiles", EnumId::Bool},
    {"ScanBootSectors", EnumId::Bool}, {"ScanComputerMemory", EnumId::Bool},
    {"ScanStartupObjects", EnumId::Bool}, {"UseExcludes", EnumId::Bool}, {"UseIncludes", EnumId::Bool},
    {"ApplyToDescendants", EnumId::Bool}, {"UseTrustedProgram", EnumId::Bool},
    {"UseExcludedForProgram", EnumId::Bool}, {"UseTrustedPrograms", EnumId::Bool},
    {"UseRequestCountLimits", EnumId::Bool}, {"UseClientPinnedCertificate", EnumId::Bool},
    {"EnableTelemetry", EnumId::Bool},
    {"FirstAction", EnumId::ThreatAction}, {"SecondAction", EnumId::ThreatAction},
    {"Action", EnumId::ThreatAction},
    {"HeuristicLevel", EnumId::HeuristicLevel},
    {"Verdict", EnumId::DetectType}, {"DetectType", EnumId::DetectType},
    {"DetectCertainty", EnumId::DetectCertainty},
    {"DetectSource", EnumId::DetectSource},
    {"TaskState", EnumId::TaskState}, {"PrevTaskState", EnumId::TaskState},
    {"ObjectType", EnumId::ObjectType},
    {"DangerLevel", EnumId::DangerLevel},
    {"ScanByAccessType", EnumId::ScanByAccessType},
    {"EventType", EnumId::EventName},
    {"TraceLevel", EnumId::TraceLevel},
    {"RotateMethod", EnumId::RotateMethod},
    {"RotatePeriod", EnumId::RotatePeriod},
    {"ObjectName", EnumId::ObjectName},
    {"ObjectNotDisinfectedReason", EnumId::ObjectNotDisinfectedReason},
    {"FilesystemType", EnumId::FilesystemType},
    {"ApplicationStopReason", EnumId::ApplicationStopReason},
    {"TaskNotStartedReason", EnumId::TaskNotStartedReason},
    {"SourceType", EnumId::SourceType},
    {"FileModificationType", EnumId::FileModificationType},
    {"DefaultIncomingAction", EnumId::FirewallAction},
    {"DefaultIncomingPacketAction", EnumId::FirewallAction}, {"FirewallAction", EnumId::FirewallAction},
    {"Direction", EnumId::Direction},
    {"Protocol", EnumId::Protocol},
    {"FileObjectType", EnumId::FileObjectType},
    {"Importance", EnumId::Importance},
    {"ProductUpdateStatus", EnumId::ProductUpdateStatus},
    {"FimErrorReason", EnumId::FimErrorReason},
    {"UpgradeState", EnumId::UpgradeState},
    {"ApplicationUpdateMode", EnumId::ApplicationUpdateMode},
    {"UseWUN", EnumId::WunUsage},
    {"WunStatisticsAcceptance", EnumId::WunAcceptance}, {"WunAcceptance", EnumId::WunAcceptance},
    {"Initiator", EnumId::Initiator},
    {"WunState", EnumId::WunState},
    {"Printer", EnumId::DeviceAccess}, {"Modem", EnumId::DeviceAccess}, {"TapeDrive", EnumId::DeviceAccess},
    {"MultifuncDevice", EnumId::DeviceAccess}, {"SmartCardReader", EnumId::DeviceAccess},
    {"PortableDevice", EnumId::DeviceAccess}, {"WiFiAdapter", EnumId::DeviceAccess},
    {"BluetoothDevice", EnumId::DeviceAccess}, {"ImagingDevice", EnumId::DeviceAccess},
    {"SerialPortDevice", EnumId::DeviceAccess}, {"ParallelPortDevice", EnumId::DeviceAccess},
    {"InputDevice", EnumId::DeviceAccess}, {"SoundAdapter", EnumId::DeviceAccess},
    {"RulesAction", EnumId::RulesAction},
    {"HardDrive", EnumId::DriveAccess}, {"RemovableDrive", EnumId::DriveAccess},
    {"FloppyDrive", EnumId::DriveAccess}, {"OpticalDrive", EnumId::DriveAccess},
    {"NetworkAdapter", EnumId::NetworkAdapterAccess},
    {"USB", EnumId::BusAccess}, {"FireWire", EnumId::BusAccess},
    {"Access", EnumId::Access},
    {"ActionOnDetect", EnumId::ActionOnDetect},
    {"MonitorNetworkPorts", EnumId::MonitorNetworkPorts},
    {"EncryptedConnectionsScanErrorAction", EnumId::EncryptedConnectionsScanErrorAction},
    {"DeviceClass", EnumId::DeviceClass},
    {"DeviceBus", EnumId::DeviceBus},
    {"ScanRemovableDrives", EnumId::DriveScanMode}, {"ScanOpticalDrives", EnumId::DriveScanMode},
    {"ScanPriority", EnumId::ScanPriority},
    {"DetectionMethod", EnumId::DetectionMethod},
    {"NetworkAttackAction", EnumId::NetworkAttackAction},
    {"InterceptorProtectionMode", EnumId::InterceptorProtectionMode},
    {"OnAccessContainerScanAction", EnumId::ContainerScanAction},
    {"ContainerScanAction", EnumId::ContainerScanAction},
    {"ImageAction", EnumId::ImageAction},
    {"UntrustedCertificateAction", EnumId::UntrustedCertificateAction},
    {"CertificateStatus", EnumId::CertificateStatus},
    {"InternetProtocol", EnumId::InternetProtocol},
    {"CertificateVerificationPolicy", EnumId::CertificateVerificationPolicy},
    {"FileType", EnumId::FileType},
    {"AppControlMode", EnumId::AppControlMode},
    {"AppControlRulesAction", EnumId::AppControlRulesAction},
    {"AppControlRuleStatus", EnumId::AppControlRuleStatus},
    // "Access" once more, for the app-control rules; the first pair with a key wins,
    // so this one never takes effect.
    {"Access", EnumId::RuleAccess},
    {"MdrStatus", EnumId::MdrStatus},
    {"MdrStatusChangeReason", EnumId::MdrStatusChangeReason},
    {"TaskMode", EnumId::TaskMode},
};

// Settings whose values are unsigned numbers ("ConnectionTimeout" is listed twice).
constexpr std::string_view kNumericSettingNames[] = {
    "BlockFilesGreaterMaxFileNamePath", "LimitNumberOfScanFileTasks", "MaxEventsNumber", "TraceMaxFileCount",
    "TraceMaxFileSize", "TimeLimit", "SizeLimit", "ConnectionTimeout", "DaysToLive", "BackupSizeLimit",
    "BlockDurationMinutes", "BlockTime", "Port", "MaximumDataTransferTime", "MaximumNumberOfEventsInHour",
    "EventLimitExceededPercentage", "SynchronizationPeriod", "ConnectionTimeout", "RequestTimeout",
};

// Copies the range into a vector, sorts it by key and drops later duplicates. keyOf maps an item
// to the value compared; the same function drives both the order and the equality test, so the two
// cannot disagree. Keys compare as string_view, that is byte by byte and independent of the
// locale, with capitals before small letters in ASCII.
template <class T, class KeyOf>
std::vector<T> SortedFirstWins(const T* first, const T* last, KeyOf keyOf)
{
    // The source tables are constexpr and cannot be reordered in place, so the work is done on a
    // copy.
    std::vector<T> items(first, last);
    // Stable, so that of two equal keys the earlier one stays in front and survives unique.
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
    // unique compares neighbours only, which is why the sort has to come first. It moves the kept
    // items to the front and returns where they end; erase then cuts off the leftovers. With the
    // two "Access" pairs, EnumId::Access is kept and EnumId::RuleAccess dropped, although their
    // ids differ, because only keys are compared. Putting the later pair first in the table would
    // change the result for every caller.
    items.erase(std::unique(items.begin(), items.end(), [&](const T& a, const T& b) { return keyOf(a) == keyOf(b); }),
                items.end());
    return items;
}

// Gives the sorted pairs by reference to a static object, so callers may hold the reference or
// iterators without copying.
const std::vector<TypeNamePair>& TypeNameIndex()
{
    // A local static is initialized once, on the first call, even if several threads arrive
    // together. Afterwards the vector is const, so readers need no lock. If building it throws,
    // for instance for lack of memory, the next call tries again.
    static const std::vector<TypeNamePair> index = SortedFirstWins(
        std::begin(kTypeNamePairs), std::end(kTypeNamePairs), [](const TypeNamePair& p) { return p.key; });
    return index;
}

const std::vector<std::string_view>& NumericSettingNames()
{
    // Built once, in the same way as the pair index. Here the item is its own key, so the 19 table
    // entries become 18 names.
    static const std::vector<std::string_view> names = SortedFirstWins(
        std::begin(kNumericSettingNames), std::end(kNumericSettingNames), [](std::string_view name) { return name; });
    return names;
}

} // namespace

// Gives nullopt for a name without an enumeration, including a numeric one: "Port" is a numeric
// setting, and the search for it here stops at a longer key that starts with the same letters.
std::optional<EnumId> FindEnumByTypeName(std::string_view typeName)
{
    const auto& index = TypeNameIndex();
    // Finds the first pair whose key is not less than the name, which need not be an equal one.
    // The comparison must match the order used by SortedFirstWins, or existing keys would be
    // missed.
    const auto it = std::lower_bound(index.begin(), index.end(), typeName,
                                     [](const TypeNamePair& p, std::string_view key) { return p.key < key; });
    // The end test must come first, since the end iterator may not be dereferenced. The key test
    // rejects near misses: "Acces" lands on "Access", and "access" lands on
    // "nodisplay_TqvCASTask", the one key that starts with a small letter; both give nullopt.
    if (it == index.end() || it->key != typeName)
        return std::nullopt;
    return it->id;
}

// True only for an exact match in the numeric table. False does not mean that the setting is an
// enumeration; the name may be in neither table.
bool IsNumericSettingName(std::string_view settingName)
{
    const auto& names = NumericSettingNames();
    // Relies on the default string_view order, the same one the names were sorted by.
    return std::binary_search(names.begin(), names.end(), settingName);
}

} // namespace qmx::types
