/*
 * Checks the conversion between numbers and texts at three levels: a single EnumTable over a list
 * of rows, the EnumNameRegistry that hands out one table per enumeration, and free functions that
 * start from a setting name. For the last group the setting name decides whether a text is looked
 * up, checked as a number or passed through, and the TypeNameIndex tests pin which names lead
 * where. Value texts match regardless of case, setting names only exactly. Most single lookups are
 * rows of kLookupCases, run by one loop.
 */
#include <types/enum_registry.h>
#include <types/type_name_index.h>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>

namespace qmx::types {
namespace {

// Stores the call and not its result, so that an expected exception is raised inside the test that
// catches it and not while the table is being built.
struct LookupCase {
    const char* label;
    std::function<std::string()> call;
    const char* expected;  // the result, or the whole message when `throws`
    bool throws;
};

// Turns numeric results into decimal text so they fit the same table as text results. Enumerators
// and bool convert to a number on the way in, so a true result becomes 1.
std::string Text(std::uint32_t value) { return std::to_string(value); }

// A value without a name gives an empty text if the enumeration is known, but its digits if the
// setting name is not: TraceLevel 9 gives nothing, NoSuchSetting 7 gives 7. The lower-case
// tracelevel counts as unknown too. A numeric setting returns an accepted text unchanged, so +80
// keeps its sign, and the limit is 32 bits: 4294967295 passes, 4294967296 throws. PortNumber is
// not a numeric setting, so its -1 passes through. MapOneBasedCode lowers 1 to 7 by one and gives
// 7 for the tested codes outside that range, 0 and 8.
const LookupCase kLookupCases[] = {
    // The text of a value of a known enumeration.
    {"TaskState 7", [] { return ToString(TaskState::Type(7)); }, "Unknown", false},
    {"TaskState 8", [] { return ToString(TaskState::Type(8)); }, "", false},
    {"DeviceClass 8", [] { return ToString(DeviceClass::Type(8)); }, "", false},
    {"DeviceClass 12", [] { return ToString(DeviceClass::Type(12)); }, "", false},
    {"ScanPriority 0", [] { return ToString(ScanPriority::Type(0)); }, "", false},
    {"ThreatAction 0", [] { return ToString(ThreatAction::Disinfect); }, "Disinfect", false},
    {"bool true", [] { return ToString(true); }, "Yes", false},
    {"bool 0u", [] { return ToString(0u); }, "No", false},
    {"bool 2u", [] { return ToString(2u); }, "", false},
    // The text of a value by setting name.
    {"TraceLevel 2", [] { return ToString("TraceLevel", 2); }, "Detailed", false},
    {"TraceLevel 9", [] { return ToString("TraceLevel", 9); }, "", false},
    {"tracelevel 2", [] { return ToString("tracelevel", 2); }, "2", false},
    {"NoSuchSetting 7", [] { return ToString("NoSuchSetting", 7); }, "7", false},
    {"NoSuchSetting max", [] { return ToString("NoSuchSetting", 4294967295u); }, "4294967295", false},
    {"EventType 160", [] { return ToString("EventType", 160); }, "DriveUnblocked", false},
    // The value of a text of a known enumeration.
    {"TaskState stopped", [] { return Text(FromString<TaskState>("stopped")); }, "6", false},
    {"TaskState STOPPED", [] { return Text(FromString<TaskState>("STOPPED")); }, "6", false},
    {"TaskState Halted", [] { return Text(FromString<TaskState>("Halted")); },
     "There is no such 'TaskState::Type' value: Halted", true},
    {"TaskState prefix", [] { return Text(FromString<TaskState>("Stop")); },
     "There is no such 'TaskState::Type' value: Stop", true},
    {"TaskState empty", [] { return Text(FromString<TaskState>("")); }, "There is no such 'TaskState::Type' value: ",
     true},
    {"bool yes", [] { return Text(FromString<bool>("yes")); }, "1", false},
    {"bool NO", [] { return Text(FromString<bool>("NO")); }, "0", false},
    {"bool true", [] { return Text(FromString<bool>("true")); }, "There is no such 'bool' value: true", true},
    {"EventName _UNUSED7", [] { return Text(FromString<EventName>("_UNUSED7")); }, "7", false},
    // The value text of a setting.
    {"FirstAction cure", [] { return FromString("FirstAction", "cure"); }, "0", false},
    {"ScanPriority HIGH", [] { return FromString("ScanPriority", "HIGH"); }, "3", false},
    {"TraceLevel Verbose", [] { return FromString("TraceLevel", "Verbose"); },
     "Invalid value provided: Verbose for type TraceLevel", true},
    {"Access allow", [] { return FromString("Access", "allow"); }, "1", false},
    {"UseScanArea yes", [] { return FromString("UseScanArea", "yes"); }, "1", false},
    {"Port 8080", [] { return FromString("Port", "8080"); }, "8080", false},
    {"Port +80", [] { return FromString("Port", "+80"); }, "+80", false},
    {"Port 4294967295", [] { return FromString("Port", "4294967295"); }, "4294967295", false},
    {"Port -1", [] { return FromString("Port", "-1"); }, "Invalid value provided: -1 for type Port", true},
    {"Port 80x", [] { return FromString("Port", "80x"); }, "Invalid value provided: 80x for type Port", true},
    {"Port empty", [] { return FromString("Port", ""); }, "Invalid value provided:  for type Port", true},
    {"Port blank 80", [] { return FromString("Port", " 80"); }, "Invalid value provided:  80 for type Port", true},
    {"Port overflow", [] { return FromString("Port", "99999999999"); },
     "Invalid value provided: 99999999999 for type Port", true},
    {"Port 4294967296", [] { return FromString("Port", "4294967296"); },
     "Invalid value provided: 4294967296 for type Port", true},
    {"PortNumber", [] { return FromString("PortNumber", "-1"); }, "-1", false},
    {"Comment", [] { return FromString("Comment", "anything at all"); }, "anything at all", false},
    // The display form of a stored value.
    {"TraceLevel 3", [] { return ValueTextToName("TraceLevel", "3"); }, "MediumDetailed", false},
    {"TraceLevel abc", [] { return ValueTextToName("TraceLevel", "abc"); }, "abc", false},
    {"TraceLevel blank 3", [] { return ValueTextToName("TraceLevel", " 3"); }, " 3", false},
    {"TraceLevel empty", [] { return ValueTextToName("TraceLevel", ""); }, "", false},
    {"Port 8080 shown", [] { return ValueTextToName("Port", "8080"); }, "8080", false},
    {"NoSuchSetting -1", [] { return ValueTextToName("NoSuchSetting", "-1"); }, "4294967295", false},
    // One-based codes.
    {"code 1", [] { return Text(MapOneBasedCode(1)); }, "0", false},
    {"code 7", [] { return Text(MapOneBasedCode(7)); }, "6", false},
    {"code 0", [] { return Text(MapOneBasedCode(0)); }, "7", false},
    {"code 8", [] { return Text(MapOneBasedCode(8)); }, "7", false},
};

TEST(EnumNameRegistry, LookupsGiveTheirTextsAndErrors)
{
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.label);
        if (!c.throws) {
            EXPECT_EQ(c.call(), c.expected);
            continue;
        }
        try {
            const std::string result = c.call();
            // Reached only when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << "no exception, result " << result;
        } catch (const std::runtime_error& e) {
            // Compares the whole message, so the quoted type name and the rejected text are both
            // fixed. Only std::runtime_error is caught, and an exception of another kind fails the
            // test.
            EXPECT_STREQ(e.what(), c.expected);
        }
    }
}

// Turns the exception of FromString for E into a return value. Its signature does not depend on E,
// which lets the test below keep the instances as plain function pointers in one array.
template <class E>
std::string MessageFor(const std::string& text)
{
    try {
        FromString<E>(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(EnumNameRegistry, EveryTypedFromStringNamesItsEnumeration)
{
    // The messages name the nested Type of an enumeration, while bool stands alone. Each entry
    // also requires that FromString can be built for its type.
    const std::pair<std::string (*)(const std::string&), const char*> cases[] = {
        {MessageFor<AdditionalName>, "There is no such 'AdditionalName::Type' value: "},
        {MessageFor<AppControlMode>, "There is no such 'AppControlMode::Type' value: "},
        {MessageFor<AppControlRuleStatus>, "There is no such 'AppControlRuleStatus::Type' value: "},
        {MessageFor<AppControlRulesAction>, "There is no such 'AppControlRulesAction::Type' value: "},
        {MessageFor<ApplicationStopReason>, "There is no such 'ApplicationStopReason::Type' value: "},
        {MessageFor<ContainerScanAction>, "There is no such 'ContainerScanAction::Type' value: "},
        {MessageFor<CertificateStatus>, "There is no such 'CertificateStatus::Type' value: "},
        {MessageFor<DangerLevel>, "There is no such 'DangerLevel::Type' value: "},
        {MessageFor<DetectCertainty>, "There is no such 'DetectCertainty::Type' value: "},
        {MessageFor<DeviceClass>, "There is no such 'DeviceClass::Type' value: "},
        {MessageFor<DetectSource>, "There is no such 'DetectSource::Type' value: "},
        {MessageFor<DetectType>, "There is no such 'DetectType::Type' value: "},
        {MessageFor<EncryptedConnectionsScanErrorAction>,
         "There is no such 'EncryptedConnectionsScanErrorAction::Type' value: "},
        {MessageFor<FileModificationType>, "There is no such 'FileModificationType::Type' value: "},
        {MessageFor<FileObjectType>, "There is no such 'FileObjectType::Type' value: "},
        {MessageFor<FimErrorReason>, "There is no such 'FimErrorReason::Type' value: "},
        {MessageFor<ImageAction>, "There is no such 'ImageAction::Type' value: "},
        {MessageFor<Initiator>, "There is no such 'Initiator::Type' value: "},
        {MessageFor<InterceptorProtectionMode>, "There is no such 'InterceptorProtectionMode::Type' value: "},
        {MessageFor<InternetProtocol>, "There is no such 'InternetProtocol::Type' value: "},
        {MessageFor<WunState>, "There is no such 'WunState::Type' value: "},
        {MessageFor<WunUsage>, "There is no such 'WunUsage::Type' value: "},
        {MessageFor<MdrStatus>, "There is no such 'MdrStatus::Type' value: "},
        {MessageFor<MdrStatusChangeReason>, "There is no such 'MdrStatusChangeReason::Type' value: "},
        {MessageFor<MonitorNetworkPorts>, "There is no such 'MonitorNetworkPorts::Type' value: "},
        {MessageFor<ObjectName>, "There is no such 'ObjectName::Type' value: "},
        {MessageFor<TaskState>, "There is no such 'TaskState::Type' value: "},
        {MessageFor<TaskNotStartedReason>, "There is no such 'TaskNotStartedReason::Type' value: "},
        {MessageFor<TraceLevel>, "There is no such 'TraceLevel::Type' value: "},
        {MessageFor<EventName>, "There is no such 'EventName::Type' value: "},
        {MessageFor<FilesystemType>, "There is no such 'FilesystemType::Type' value: "},
        {MessageFor<bool>, "There is no such 'bool' value: "},
    };
    // Nonesuch must not become a name in any enumeration listed above, or that lookup would
    // succeed and no message would come back.
    for (const auto& [messageFor, prefix] : cases)
        EXPECT_EQ(messageFor("Nonesuch"), std::string(prefix) + "Nonesuch");
}

// Swaps the case of every letter, so Stopped becomes sTOPPED, and leaves digits and underscores
// alone. The result differs from any name that has a letter, so an exact match cannot find it.
std::string Flip(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                        : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

TEST(EnumNameRegistry, EveryRowIsFoundBothWays)
{
    const EnumNameRegistry& registry = EnumNameRegistry::Instance();
    for (std::size_t i = 0; i < kEnumCount; ++i) {
        const auto id = static_cast<EnumId>(i);
        const EnumTable& table = registry.Table(id);
        std::uint32_t previousValue = 0;
        // Needed because previousValue starts at 0, a value that most arrays really begin with.
        // Without this flag their first row would be taken for a repeat and its NameOf check
        // skipped.
        bool first = true;
        for (const EnumNameEntry& row : NameArray(id)) {
            SCOPED_TRACE(std::string(EnumTypeName(id)) + " " + std::string(row.name));
            // A value held twice names its first row.
            if (first || row.value != previousValue) {
                EXPECT_EQ(table.NameOf(row.value), row.name);
            }
            first = false;
            previousValue = row.value;
            for (const std::string& text : {std::string(row.name), Flip(row.name)}) {
                const EnumNameEntry* found = table.Find(text);
                ASSERT_NE(found, nullptr) << text;
                // Compares addresses, not contents: Find must return the very row of the static
                // array. For a value held twice this also shows that Cure leads to its own row,
                // though NameOf gives Disinfect.
                EXPECT_EQ(found, &row);
            }
        }
    }
}

// Two texts share one value, so a round trip may change the text: CURE becomes 0, and 0 is shown
// as Disinfect.
TEST(EnumNameRegistry, BothThreatActionTextsStandForZero)
{
    EXPECT_EQ(FromString("Action", "Disinfect"), "0");
    EXPECT_EQ(FromString("Action", "CURE"), "0");
    EXPECT_EQ(ToString("SecondAction", 0), "Disinfect");
}

// Uses values too far apart for an array indexed by value, including the largest 32-bit one, where
// adding 1 would wrap to 0. It also covers a repeated value and two names that differ only in
// case.
TEST(EnumTable, SparseValuesAndRepeatedNames)
{
    // Static storage keeps the rows alive longer than the table, which matters because Find
    // returns pointers into the rows it was given.
    static constexpr EnumNameEntry kRows[] = {
        {0, "First"}, {0, "Second"}, {1000, "abc"}, {2000, "ABC"}, {0xFFFFFFFF, "Last"},
    };
    const EnumTable table(EnumNameRange(kRows, std::size(kRows)));
    EXPECT_EQ(table.NameOf(0), "First");
    EXPECT_EQ(table.NameOf(1000), "abc");
    // The row stays reachable by value although its name is hidden behind the earlier abc.
    EXPECT_EQ(table.NameOf(2000), "ABC");
    EXPECT_EQ(table.NameOf(0xFFFFFFFF), "Last");
    // 999 is just below an existing value and 1 lies between two, so a search that settles for the
    // nearest row would fail here.
    EXPECT_EQ(table.NameOf(999), "");
    EXPECT_EQ(table.NameOf(1), "");
    ASSERT_NE(table.Find("SECOND"), nullptr);
    EXPECT_EQ(table.Find("SECOND")->value, 0u);
    // A name equal to an earlier one ignoring case is not indexed: the earlier row answers.
    ASSERT_NE(table.Find("Abc"), nullptr);
    EXPECT_EQ(table.Find("Abc")->value, 1000u);
    // One letter short and one letter long: a match needs the full length, not a common prefix.
    EXPECT_EQ(table.Find("Las"), nullptr);
    EXPECT_EQ(table.Find("Lastt"), nullptr);

    // The braces matter: with round brackets the line would declare a function instead of an
    // object.
    const EnumTable empty{EnumNameRange()};
    EXPECT_EQ(empty.NameOf(0), "");
    EXPECT_EQ(empty.Find(""), nullptr);
}

TEST(EnumNameRegistry, UnknownIdIsAnError)
{
    // std::out_of_range derives from std::logic_error, so handlers for the std::runtime_error of a
    // failed text lookup do not catch it.
    EXPECT_THROW(EnumNameRegistry::Instance().Table(EnumId::Count), std::out_of_range);
}

// Keys are setting names, which need not equal the name of their enumeration: EventType leads to
// EventName, while EventName itself is no key. Several keys may share an enumeration, as USB and
// FireWire do. Case counts, so Firewire, spelled as in DeviceBus, finds nothing.
TEST(TypeNameIndex, KeysMatchExactly)
{
    const std::pair<const char*, std::optional<EnumId>> cases[] = {
        {"Access", EnumId::Access},
        {"access", std::nullopt},
        {"Access ", std::nullopt},
        {"", std::nullopt},
        {"FireWire", EnumId::BusAccess},
        {"Firewire", std::nullopt},
        {"USB", EnumId::BusAccess},
        {"EventType", EnumId::EventName},
        {"EventName", std::nullopt},
        {"AdditionalName", std::nullopt},
        {"TaskState", EnumId::TaskState},
        {"PrevTaskState", EnumId::TaskState},
        {"UseWUN", EnumId::WunUsage},
        {"WunStatisticsAcceptance", EnumId::WunAcceptance},
        {"ScanOpticalDrives", EnumId::DriveScanMode},
        {"SoundAdapter", EnumId::DeviceAccess},
        {"OpticalDrive", EnumId::DriveAccess},
        {"NetworkAdapter", EnumId::NetworkAdapterAccess},
        {"DefaultIncomingPacketAction", EnumId::FirewallAction},
        {"OnAccessContainerScanAction", EnumId::ContainerScanAction},
        {"Verdict", EnumId::DetectType},
        {"MdrStatusChangeReason", EnumId::MdrStatusChangeReason},
        {"TaskMode", EnumId::TaskMode},
        {"UseScanArea", EnumId::Bool},
        {"nodisplay_TqvCASTask", EnumId::Bool},
        {"EnableTelemetry", EnumId::Bool},
        {"Port", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(FindEnumByTypeName(key), expected);
    }
}

// A key dropped from the index would show up here, because an unknown setting gives 0 instead of
// No and returns YES unchanged.
TEST(TypeNameIndex, SwitchSettingsUseTheYesNoTexts)
{
    for (const char* key : {"UseScanArea", "SystemDrive", "EncryptedConnectionsScan", "ManageExclusions", "Active"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ToString(key, 0), "No");
        EXPECT_EQ(ToString(key, 1), "Yes");
        EXPECT_EQ(FromString(key, "YES"), "1");
    }
}

TEST(TypeNameIndex, NumericSettingNamesMatchExactly)
{
    for (const char* name : {"ConnectionTimeout", "Port", "RequestTimeout", "BlockFilesGreaterMaxFileNamePath",
                             "SynchronizationPeriod", "TraceMaxFileSize"})
        EXPECT_TRUE(IsNumericSettingName(name)) << name;
    // Covers a prefix, an extension, a change of case and a trailing space. TraceLevel is refused
    // because its texts are names, not numbers. A setting wrongly left out of the numeric group
    // would have its text passed through unchecked, as PortNumber does with -1.
    for (const char* name : {"", "PortX", "port", "Por", "TraceLevel", "ConnectionTimeout "})
        EXPECT_FALSE(IsNumericSettingName(name)) << name;
}

} // namespace
} // namespace qmx::types
