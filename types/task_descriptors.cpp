/*
 * Keeps one static descriptor record per task structure, tying its serialization id, name and size
 * to a helper object, and hands the records out by reference for DescriptorOf to select by type.
 */
#include <types/task_descriptors.h>

namespace qmx {

namespace {

uvo::SerObjDescriptorImpl<OxsStatistic> g_statisticHelper;
// Stores the helper's address, so the helper must live as long.
const uvo::SerObjDescriptorRecord g_statisticRecord{OxsStatistic::kSerId, "qmx::OxsStatistic", sizeof(OxsStatistic),
                                                    nullptr, &g_statisticHelper};

uvo::SerObjDescriptorImpl<OdsScanSettings> g_scanSettingsHelper;
const uvo::SerObjDescriptorRecord g_scanSettingsRecord{OdsScanSettings::kSerId, "qmx::OdsScanSettings",
                                                       sizeof(OdsScanSettings), nullptr, &g_scanSettingsHelper};

} // namespace

const uvo::SerObjDescriptorRecord& OxsStatisticDescriptor() noexcept
{
    return g_statisticRecord;
}

const uvo::SerObjDescriptorRecord& OdsScanSettingsDescriptor() noexcept
{
    return g_scanSettingsRecord;
}

} // namespace qmx
