/*
 * Finds the report source number for a task type name. Names must match exactly, including case;
 * an unknown one gives an empty optional, and several scan types share number 11.
 */
#include <gui/reports_manager/report_sources.h>

#include <map>
#include <string>

namespace qmx {
namespace gui {

uvo::optional_t<std::uint32_t> GetComponentIdByTaskType(const uvo::types::string16_t& taskType)
{
    // Built once, on the first call, and only read afterwards.
    static const std::map<std::u16string, std::uint32_t> components = {
        {u"Tressalock", 1}, {u"OAFIM", 2},          {u"Firewall", 3},    {u"WTP", 4},
        {u"AppControl", 5}, {u"DeviceControl", 6},  {u"RDS", 7},         {u"NTP", 8},
        {u"BehaviorDetection", 9}, {u"OAS", 10},    {u"ODS", 11},        {u"MemoryScan", 11},
        {u"BootScan", 11},  {u"ContainerScan", 11}, {u"Update", 12},     {u"ODFIM", 13},
    };
    const auto it = components.find(std::u16string(taskType.data(), taskType.size()));
    if (it == components.end())
        return {};
    return it->second;
}

} // namespace gui
} // namespace qmx
