#pragma once
// The report sources: the system audit, the ten protection components' tasks and the
// three groups of on-demand task types, numbered as ComponentsInfoModel::ComponentsID.

#include <cstdint>
#include <initializer_list>

namespace qmx {
namespace gui {
namespace report_sources {

constexpr std::uint64_t kSystemAudit = 0;
constexpr std::uint64_t kLastSource = 13;

struct Source {
    std::uint64_t id;
    const char* titleId;
    std::uint64_t taskId;                        // 0: none
    std::initializer_list<const char16_t*> taskTypes;
};

inline const Source kSources[] = {
    {0, "reports-System audit", 0, {}},
    {1, "reports-Tressa-Lock", 13, {}},
    {2, "reports-File Integrity Monitoring", 11, {}},
    {3, "reports-Firewall Management", 12, {}},
    {4, "reports-Web Threat Protection", 14, {}},
    {5, "reports-Application Control", 21, {}},
    {6, "reports-Device Control", 15, {}},
    {7, "reports-Removable drives scan", 16, {}},
    {8, "reports-Network Threat Protection", 17, {}},
    {9, "reports-Behavior Detection", 20, {}},
    {10, "reports-File Anti-Malware", 1, {}},
    {11, "reports-Scan tasks", 0, {u"ODS", u"BootScan", u"MemoryScan", u"ContainerScan"}},
    {12, "reports-Update", 0, {u"Update", u"Rollback"}},
    {13, "reports-Integrity check", 0, {u"ODFIM"}},
};

// The system audit's event types, in the order of their query conditions.
inline constexpr std::uint32_t kSystemAuditEventTypes[] = {
    0,  1,  2,  3,  4,  5,  21, 22, 23, 24,  25,  29,  30,  33,  34,  43,  49,  50,  51, 52,
    59, 60, 64, 65, 79, 80, 81, 82, 83, 84, 85, 108, 109, 116, 124, 125, 126, 127, 89,
};
static_assert(sizeof kSystemAuditEventTypes / sizeof kSystemAuditEventTypes[0] == 39, "the system audit's 39 types");

} // namespace report_sources
} // namespace gui
} // namespace qmx
