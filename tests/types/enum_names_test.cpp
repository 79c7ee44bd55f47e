/*
 * Checks the fixed tables that pair enumeration values with their texts, as read through NameArray
 * and EnumTypeName. kShapes holds the expected size and both ends of each array, and the first
 * test compares it with the real ones. The later tests walk the arrays by numeric id, or through
 * ValuesOf and NameAt, to pin order, unique names, placeholders, gaps and repeated values. They
 * share only constant data, so they can run in any order.
 */
#include <types/enum_names.h>

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace qmx::types {
namespace {

// Describes one expected array by its type text, row count and two end rows. The count is listed
// separately because it does not follow from the end values: DeviceClass runs from 0 to 21 but has
// 20 rows, as 8 and 12 are absent, while ThreatAction runs from 0 to 5 and has 7 rows, with 0 held
// twice.
struct ArrayShape {
    EnumId id;
    const char* typeName;
    std::size_t count;
    std::uint32_t firstValue;
    const char* firstName;
    std::uint32_t lastValue;
    const char* lastName;
};

// Every name array in the order the product defines them.
const ArrayShape kShapes[] = {
    {EnumId::EventName, "EventName", 150, 0, "IntegrityCheckFailed", 160, "DriveUnblocked"},
    {EnumId::AdditionalName, "AdditionalName", 145, 0, "FileName", 148, "ServerAddress"},
    {EnumId::Bool, "bool", 2, 0, "No", 1, "Yes"},
    {EnumId::DangerLevel, "DangerLevel", 6, 0, "Critical", 5, "Error"},
    {EnumId::DetectCertainty, "DetectCertainty", 4, 0, "Unknown", 3, "Suspicion"},
    {EnumId::DetectSource, "DetectSource", 2, 0, "Local", 1, "WUN"},
    {EnumId::DetectType, "DetectType", 10, 0, "Other", 9, "SuspiciousUrl"},
    {EnumId::DetectionMethod, "DetectionMethod", 3, 0, "Database", 2, "Cloud"},
    {EnumId::TaskState, "TaskState", 8, 0, "Starting", 7, "Unknown"},
    {EnumId::ObjectType, "ObjectType", 5, 0, "Quarantine", 4, "Unknown"},
    {EnumId::ObjectName, "ObjectName", 14, 0, "File", 13, "URL"},
    {EnumId::ThreatAction, "ThreatAction", 7, 0, "Disinfect", 5, "Allow"},
    {EnumId::HeuristicLevel, "HeuristicLevel", 4, 0, "Light", 3, "Recommended"},
    {EnumId::InterceptorType, "InterceptorType", 3, 0, "kernel", 2, "pluginfs"},
    {EnumId::ScanByAccessType, "ScanByAccessType", 3, 0, "SmartCheck", 2, "OpenAndModify"},
    {EnumId::MailerType, "MailerType", 2, 0, "Internal", 1, "Sendmail"},
    {EnumId::LocalGlobalScope, "LocalGlobalScope", 3, 0, "Local", 2, "Both"},
    {EnumId::RotatePeriod, "RotatePeriod", 4, 0, "Daily", 3, "Never"},
    {EnumId::RotateMethod, "RotateMethod", 2, 0, "Erase", 1, "Move"},
    {EnumId::TraceLevel, "TraceLevel", 4, 0, "None", 3, "MediumDetailed"},
    {EnumId::AddressingMode, "AddressingMode", 3, 0, "Multicast", 2, "List"},
    {EnumId::ObjectNotDisinfectedReason, "ObjectNotDisinfectedReason", 20, 0, "None", 19, "AlreadyProcessed"},
    {EnumId::FilesystemType, "FilesystemType", 8, 0, "Local", 7, "Invalid"},
    {EnumId::NetworkFilesystemType, "NetworkFilesystemType", 4, 0, "Any", 3, "Custom"},
    {EnumId::TaskNotStartedReason, "TaskNotStartedReason", 6, 0, "InternalSettingsError", 5, "InternalError"},
    {EnumId::ApplicationStopReason, "ApplicationStopReason", 4, 0, "NormalExit", 3, "CannotImportPreviousVersionSettings"},
    {EnumId::FimErrorReason, "FimErrorReason", 3, 0, "Unknown", 2, "Cancelled"},
    {EnumId::SourceType, "SourceType", 3, 0, "ZQServers", 2, "Custom"},
    {EnumId::FileModificationType, "FileModificationType", 15, 0, "Ignore", 14, "Unknown"},
    {EnumId::IpVersion, "IpVersion", 2, 0, "IPv4", 1, "IPv6"},
    {EnumId::FirewallAction, "FirewallAction", 2, 0, "Allow", 1, "Block"},
    {EnumId::Direction, "Direction", 6, 0, "IncomingOutgoing", 5, "OutgoingPacket"},
    {EnumId::Protocol, "Protocol", 7, 0, "Any", 6, "GRE"},
    {EnumId::FileObjectType, "FileObjectType", 7, 0, "File", 6, "Socket"},
    {EnumId::ApplicationUpdateMode, "ApplicationUpdateMode", 3, 0, "Disabled", 2, "DownloadAndInstall"},
    {EnumId::Importance, "Importance", 2, 0, "Normal", 1, "Critical"},
    {EnumId::PatchState, "PatchState", 3, 0, "Applicable", 2, "InstallFailed"},
    {EnumId::UpgradeState, "UpgradeState", 10, 0, "NotInstalled", 9, "UpgradeWithRenaming"},
    {EnumId::ProductUpdateStatus, "ProductUpdateStatus", 7, 0, "Unknown", 6, "PatchFilesCorrupted"},
    {EnumId::WunUsage, "WunUsage", 3, 0, "No", 2, "Basic"},
    {EnumId::WunState, "WunState", 3, 0, "Off", 2, "Basic"},
    {EnumId::WunAcceptance, "WunAcceptance", 2, 0, "Accepted", 1, "Denied"},
    {EnumId::Initiator, "Initiator", 4, 0, "Tarvacon", 3, "Scheduler"},
    {EnumId::DeviceAccess, "DeviceAccess", 3, 0, "Allow", 2, "DependsOnBus"},
    {EnumId::DriveAccess, "DriveAccess", 4, 0, "Allow", 3, "ByRule"},
    {EnumId::RulesAction, "RulesAction", 2, 0, "TestRules", 1, "ApplyRules"},
    {EnumId::NetworkAdapterAccess, "NetworkAdapterAccess", 2, 0, "Allow", 2, "DependsOnBus"},
    {EnumId::BusAccess, "BusAccess", 2, 0, "Allow", 1, "Block"},
    {EnumId::Access, "Access", 2, 0, "Block", 1, "Allow"},
    {EnumId::YesNoByBases, "YesNoByBases", 3, 0, "No", 2, "DependsOnBases"},
    {EnumId::ActionOnDetect, "ActionOnDetect", 2, 0, "Notify", 1, "Block"},
    {EnumId::EncryptedConnectionsScanErrorAction, "EncryptedConnectionsScanErrorAction", 2, 0, "AddToAutoExclusions", 1, "Disconnect"},
    {EnumId::MonitorNetworkPorts, "MonitorNetworkPorts", 2, 0, "Selected", 1, "All"},
    {EnumId::DeviceClass, "DeviceClass", 20, 0, "UnknownDevice", 21, "SoundAdapter"},
    {EnumId::DeviceBus, "DeviceBus", 3, 0, "UnknownBus", 2, "Firewire"},
    {EnumId::DriveScanMode, "DriveScanMode", 3, 0, "NoScan", 2, "DetailedScan"},
    {EnumId::ScanObjectsType, "ScanObjectsType", 3, 0, "AllInfectable", 2, "AllExtension"},
    {EnumId::RoleKind, "RoleKind", 3, 1, "Admin", 3, "Auditor"},
    {EnumId::ScanPriority, "ScanPriority", 3, 1, "Idle", 3, "High"},
    {EnumId::NetworkAttackAction, "NetworkAttackAction", 4, 0, "IpNotBlocked", 3, "IpBlockIsNotRequired"},
    {EnumId::InterceptorProtectionMode, "InterceptorProtectionMode", 2, 0, "Block", 1, "Notify"},
    {EnumId::ContainerScanAction, "ContainerScanAction", 3, 0, "Skip", 2, "StopContainerIfFailed"},
    {EnumId::ImageAction, "ImageAction", 2, 0, "Skip", 1, "Delete"},
    {EnumId::UntrustedCertificateAction, "UntrustedCertificateAction", 2, 0, "Allow", 1, "Block"},
    {EnumId::CertificateStatus, "CertificateStatus", 22, 0, "TrustIsRevoked", 21, "UnknownError"},
    {EnumId::InternetProtocol, "InternetProtocol", 11, 0, "ICMP", 10, "ICMPv6"},
    {EnumId::CertificateVerificationPolicy, "CertificateVerificationPolicy", 2, 0, "LocalCheck", 1, "FullCheck"},
    {EnumId::FileType, "FileType", 3, 0, "Unknown", 2, "Script"},
    {EnumId::AppControlMode, "AppControlMode", 2, 0, "AllowList", 1, "DenyList"},
    {EnumId::AppControlRulesAction, "AppControlRulesAction", 2, 0, "TestRules", 1, "ApplyRules"},
    {EnumId::AppControlRuleStatus, "AppControlRuleStatus", 3, 0, "On", 2, "Test"},
    {EnumId::RuleAccess, "RuleAccess", 2, 0, "Block", 1, "Allow"},
    {EnumId::MdrStatus, "MdrStatus", 3, 0, "Inactive", 2, "NotCertified"},
    {EnumId::MdrStatusChangeReason, "MdrStatusChangeReason", 3, 0, "AccordingToSettings", 3, "InvalidCertificate"},
    {EnumId::TaskMode, "TaskMode", 2, 0, "Block", 1, "Notify"},
};

std::string Upper(std::string_view text)
{
    std::string result(text);
    // std::toupper is undefined for negative values other than EOF, and plain char may be signed,
    // so each byte passes through unsigned char first.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Keeps array order and repeats, so one comparison with a literal list checks gaps, order and
// duplicates together.
std::vector<std::uint32_t> ValuesOf(EnumId id)
{
    std::vector<std::uint32_t> values;
    for (const EnumNameEntry& entry : NameArray(id))
        values.push_back(entry.value);
    return values;
}

// Stops at the first row with the value, so a value held twice gives its earlier text:
// ThreatAction 0 gives Disinfect, and Cure cannot be reached this way.
std::string NameAt(EnumId id, std::uint32_t value)
{
    for (const EnumNameEntry& entry : NameArray(id))
        if (entry.value == value)
            return std::string(entry.name);
    return "<none>";
}

TEST(EnumNameArrays, EveryArrayHasItsCountAndEnds)
{
    // An enumeration added without a row in kShapes stops the test here; the loop below would pass
    // over it silently.
    ASSERT_EQ(std::size(kShapes), kEnumCount);
    for (const ArrayShape& shape : kShapes) {
        SCOPED_TRACE(shape.typeName);
        EXPECT_EQ(EnumTypeName(shape.id), shape.typeName);
        const EnumNameRange names = NameArray(shape.id);
        // Has to be an ASSERT, because the next lines index the first and last rows and
        // names.size() - 1 would wrap around for an empty array. The counts in kShapes are at
        // least 2, so both rows exist past this point.
        ASSERT_EQ(names.size(), shape.count);
        EXPECT_EQ(names[0].value, shape.firstValue);
        EXPECT_EQ(names[0].name, shape.firstName);
        EXPECT_EQ(names[names.size() - 1].value, shape.lastValue);
        EXPECT_EQ(names[names.size() - 1].name, shape.lastName);
    }
}

TEST(EnumNameArrays, ValuesAscendAndNamesAreUniqueIgnoringCase)
{
    for (std::size_t i = 0; i < kEnumCount; ++i) {
        // The cast reaches every enumeration only if the EnumId values run from 0 to kEnumCount -
        // 1 without a gap.
        const auto id = static_cast<EnumId>(i);
        SCOPED_TRACE(std::string(EnumTypeName(id)));
        // Starts empty for each enumeration, since a text may recur across them: Unknown is in
        // both TaskState and ObjectType.
        std::set<std::string> seen;
        std::uint32_t previous = 0;
        for (const EnumNameEntry& entry : NameArray(id)) {
            // Equality is allowed because ThreatAction holds 0 twice. Equal values must still be
            // neighbours, which the registry's row test relies on to recognise a repeat.
            EXPECT_GE(entry.value, previous);
            previous = entry.value;
            EXPECT_TRUE(seen.insert(Upper(entry.name)).second) << entry.name;
        }
    }
}

// A placeholder is recognised by its leading underscore and must spell its own value, so value 7
// can only be _unused7. Other texts may hold letters and digits only, and a space or hyphen in one
// fails.
TEST(EnumNameArrays, TextsAreIdentifiersAndOnlyRetiredEventValuesArePlaceholders)
{
    for (std::size_t i = 0; i < kEnumCount; ++i) {
        const auto id = static_cast<EnumId>(i);
        const bool mayHavePlaceholders = id == EnumId::EventName || id == EnumId::AdditionalName;
        for (const EnumNameEntry& entry : NameArray(id)) {
            SCOPED_TRACE(std::string(EnumTypeName(id)) + " " + std::string(entry.name));
            // Comes before front(), which is undefined on an empty text.
            ASSERT_FALSE(entry.name.empty());
            if (entry.name.front() == '_') {
                EXPECT_TRUE(mayHavePlaceholders);
                EXPECT_EQ(entry.name, "_unused" + std::to_string(entry.value));
                continue;
            }
            for (char c : entry.name)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
        }
    }
}

TEST(EnumNameArrays, RetiredValuesKeepPlaceholderEntries)
{
    // Seven is the length of _unused. For a shorter name such as No, substr returns the whole name
    // and does not throw, because position 0 is never past the end.
    const auto placeholders = [](EnumId id) {
        std::vector<std::uint32_t> values;
        for (const EnumNameEntry& entry : NameArray(id))
            if (entry.name.substr(0, 7) == "_unused")
                values.push_back(entry.value);
        return values;
    };
    EXPECT_EQ(placeholders(EnumId::EventName), (std::vector<std::uint32_t>{7, 44, 45, 46, 129, 132}));
    EXPECT_EQ(placeholders(EnumId::AdditionalName), (std::vector<std::uint32_t>{44, 46, 47, 49, 72, 73, 84, 87, 89}));
}

// Unassigned values have no row at all, unlike retired ones such as 44, which keep a placeholder.
// The 161 values from 0 to 160 less the 11 listed here give the 150 rows expected in kShapes.
TEST(EnumNameArrays, EventTypesSkipOnlyTheUnassignedValues)
{
    std::vector<std::uint32_t> missing;
    const auto values = ValuesOf(EnumId::EventName);
    // Steps v through every value and moves k along the sorted rows only on a match. At v = 53 the
    // next row holds 59, so 53 to 58 are recorded while k waits. A repeated value would leave k
    // stuck and report everything after it as missing. The size check keeps the read in bounds
    // once the rows run out.
    for (std::uint32_t v = 0, k = 0; v <= 160; ++v) {
        if (k < values.size() && values[k] == v)
            ++k;
        else
            missing.push_back(v);
    }
    EXPECT_EQ(missing, (std::vector<std::uint32_t>{53, 54, 55, 56, 57, 58, 61, 62, 63, 87, 128}));
    EXPECT_EQ(NameAt(EnumId::EventName, 50), "DenylistCorrupted");
    EXPECT_EQ(NameAt(EnumId::EventName, 52), "IllegalUpdate");
    EXPECT_EQ(NameAt(EnumId::EventName, 92), "DenylistGracePeriod");
}

// Pins the arrays that do not simply count up from 0 with one row per value. Renumbering them
// would change the meaning of numbers already in use.
TEST(EnumNameArrays, OddEntriesAreKeptAsListed)
{
    // Read by index because NameAt would never show the second row for 0. Disinfect has to stay in
    // front, as it is the text a lookup of 0 returns.
    const EnumNameRange threatAction = NameArray(EnumId::ThreatAction);
    EXPECT_EQ(threatAction[0].value, 0u);
    EXPECT_EQ(threatAction[0].name, "Disinfect");
    EXPECT_EQ(threatAction[1].value, 0u);
    EXPECT_EQ(threatAction[1].name, "Cure");

    EXPECT_EQ(ValuesOf(EnumId::DeviceClass),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
    EXPECT_EQ(ValuesOf(EnumId::NetworkAdapterAccess), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(ValuesOf(EnumId::RoleKind), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(EnumId::ScanPriority), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(EnumId::MdrStatusChangeReason), (std::vector<std::uint32_t>{0, 1, 3}));
    EXPECT_EQ(NameAt(EnumId::RoleKind, 3), "Auditor");
    // These numbers are positions in this enumeration, not the protocol numbers of IP headers,
    // where TCP is 6 and UDP is 17.
    EXPECT_EQ(NameAt(EnumId::InternetProtocol, 3), "TCP");
    EXPECT_EQ(NameAt(EnumId::InternetProtocol, 5), "UDP");
    EXPECT_EQ(NameAt(EnumId::DeviceBus, 2), "Firewire");
    EXPECT_EQ(NameAt(EnumId::InterceptorType, 0), "kernel");
    EXPECT_EQ(NameAt(EnumId::InterceptorType, 1), "fanotify");
    EXPECT_EQ(NameAt(EnumId::InterceptorType, 2), "pluginfs");

    // Block and Allow swap places between these enumerations.
    for (EnumId id : {EnumId::Access, EnumId::RuleAccess}) {
        // Here 1 permits, while in the group below 1 refuses, so a raw number carried from one
        // group to the other reverses the decision.
        EXPECT_EQ(NameAt(id, 0), "Block");
        EXPECT_EQ(NameAt(id, 1), "Allow");
    }
    for (EnumId id : {EnumId::FirewallAction, EnumId::BusAccess, EnumId::UntrustedCertificateAction}) {
        EXPECT_EQ(NameAt(id, 0), "Allow");
        EXPECT_EQ(NameAt(id, 1), "Block");
    }

    // The same text names different values in different enumerations.
    EXPECT_EQ(NameAt(EnumId::EventName, 0), "IntegrityCheckFailed");
    EXPECT_EQ(NameAt(EnumId::ApplicationStopReason, 2), "IntegrityCheckFailed");
}

// Ties the C++ enumerators to the numbers in the arrays. The static_asserts are evaluated by the
// compiler, so a changed enumerator stops this program from building instead of failing a test.
TEST(EnumNameArrays, EnumeratorsCarryTheirArrayValues)
{
    static_assert(EventName::IntegrityCheckFailed == 0);
    static_assert(EventName::_unused7 == 7);
    static_assert(EventName::DenylistGracePeriod == 92);
    static_assert(EventName::DriveUnblocked == 160);
    static_assert(AdditionalName::TaskName == 5);
    static_assert(AdditionalName::ServerAddress == 148);
    static_assert(ThreatAction::Disinfect == ThreatAction::Cure);
    static_assert(DeviceClass::MultifuncDevice == 9);
    static_assert(Role::Auditor == 3);
    static_assert(std::is_same_v<ListMode, AddressingMode>);
    static_assert(std::is_same_v<ShareProtocol, NetworkFilesystemType>);
    static_assert(std::is_same_v<AppControlRuleAccess, RuleAccess>);
    static_assert(sizeof(TaskState::Type) == 4);
    EXPECT_EQ(NameAt(EnumId::TaskState, TaskState::Stopped), "Stopped");
}

// Count is the first id past the end and 1000 lies far beyond it. Both give an empty result here,
// whereas EnumNameRegistry::Table throws std::out_of_range for Count.
TEST(EnumNameArrays, OutOfRangeIdGivesNothing)
{
    EXPECT_TRUE(NameArray(EnumId::Count).empty());
    EXPECT_TRUE(NameArray(static_cast<EnumId>(1000)).empty());
    EXPECT_TRUE(EnumTypeName(EnumId::Count).empty());
}

} // namespace
} // namespace qmx::types
