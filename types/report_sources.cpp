/*
 * Maps task types to report sources and back by scanning kTaskTypes in order; a compile-time check
 * lets kSources be indexed by source id.
 */
#include <types/report_sources.h>

namespace qmx::types::report_sources {

namespace {

constexpr bool SourcesAreIndexedById()
{
    for (std::size_t i = 0; i < std::size(kSources); ++i)
        if (kSources[i].id != i)
            return false;
    return std::size(kSources) == kLastSource + 1;
}
static_assert(SourcesAreIndexedById(), "a source's index is its id");

} // namespace

uvo::optional_t<std::uint32_t> SourceOfTaskType(const uvo::types::string16_t& taskType)
{
    for (const TaskTypeOfSource& entry : kTaskTypes)
        if (entry.belongs && *entry.taskType == taskType)
            return entry.source;
    return {};
}

std::uint32_t TaskReportType(const uvo::types::string16_t& taskType)
{
    const auto source = SourceOfTaskType(taskType);
    // Updates gives 12, while Firewall (3) and an unmatched type both give 11.
    return source && *source >= ODS ? *source : static_cast<std::uint32_t>(ODS);
}

std::vector<uvo::types::string16_t> JournalTaskTypes(std::uint32_t source)
{
    std::vector<uvo::types::string16_t> types;
    // The range test comes first because it guards the kSources index.
    if (source > kLastSource || kSources[source].taskId != 0 || source == SystemAudit)
        return types;
    // The belongs flag is ignored here, so source 12 yields kUpdate, then kRollback.
    for (const TaskTypeOfSource& entry : kTaskTypes)
        if (entry.source == source)
            types.push_back(*entry.taskType);
    return types;
}

} // namespace qmx::types::report_sources
