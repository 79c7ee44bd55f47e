// The one table of report sources and components, and each page's answer read from it.

#include <types/report_sources.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace sources = qmx::types::report_sources;
using uvo::types::string16_t;

std::vector<std::u16string> Texts(const std::vector<string16_t>& types)
{
    std::vector<std::u16string> texts;
    for (const auto& type : types)
        texts.emplace_back(type.data(), type.size());
    return texts;
}

// Where the pages map "Rollback" differently, each keeps its own answer: the updates'
// journal lists its events, no source owns its tasks, and its task rows report as scans.
TEST(ReportSources, RollbackAsEachPageReadsIt)
{
    const string16_t rollback(u"Rollback");
    EXPECT_EQ(Texts(sources::JournalTaskTypes(sources::Updates)),
              (std::vector<std::u16string>{u"Update", u"Rollback"}));
    EXPECT_FALSE(sources::SourceOfTaskType(rollback));
    EXPECT_EQ(sources::TaskReportType(rollback), static_cast<std::uint32_t>(sources::ODS));
    EXPECT_EQ(sources::TaskReportType(string16_t(u"Update")), static_cast<std::uint32_t>(sources::Updates));
}

TEST(ReportSources, EachPageReadsTheTableAsItsPartGives)
{
    struct Case {
        const char16_t* taskType;
        int source;       // -1: none
        int reportType;   // the task row's report source
    };
    const Case cases[] = {
        {u"Tressalock", 1, 11}, {u"OAFIM", 2, 11},      {u"Firewall", 3, 11},      {u"WTP", 4, 11},
        {u"AppControl", 5, 11}, {u"DeviceControl", 6, 11}, {u"RDS", 7, 11},        {u"NTP", 8, 11},
        {u"BehaviorDetection", 9, 11}, {u"OAS", 10, 11}, {u"ODS", 11, 11},        {u"MemoryScan", 11, 11},
        {u"BootScan", 11, 11},  {u"ContainerScan", 11, 11}, {u"Update", 12, 12},  {u"ODFIM", 13, 13},
        {u"Rollback", -1, 11},  {u"ods", -1, 11},       {u"", -1, 11},
    };
    for (const Case& c : cases) {
        const string16_t type(c.taskType);
        SCOPED_TRACE(std::string(type.begin(), type.end()));
        const auto source = sources::SourceOfTaskType(type);
        EXPECT_EQ(source ? static_cast<int>(*source) : -1, c.source);
        EXPECT_EQ(static_cast<int>(sources::TaskReportType(type)), c.reportType);
    }
    EXPECT_EQ(Texts(sources::JournalTaskTypes(sources::ODS)),
              (std::vector<std::u16string>{u"ODS", u"BootScan", u"MemoryScan", u"ContainerScan"}));
    EXPECT_EQ(Texts(sources::JournalTaskTypes(sources::ODFIM)), (std::vector<std::u16string>{u"ODFIM"}));
    for (std::uint32_t id = sources::SystemAudit; id <= sources::OAS; ++id)
        EXPECT_TRUE(sources::JournalTaskTypes(id).empty()) << id;
    EXPECT_TRUE(sources::JournalTaskTypes(sources::kLastSource + 1).empty());
}

// The protection components: sources 1 to 10, each its task's events and a row of the
// settings page with its own entry of the availability list.
TEST(ReportSources, TheProtectionComponentsHaveATaskARowAndAnAvailabilityEntry)
{
    std::set<qmx::core::TaskId> tasks;
    std::set<std::size_t> entries;
    for (const sources::Source& source : sources::kSources) {
        const bool component = source.id >= sources::Tressalock && source.id <= sources::OAS;
        EXPECT_EQ(source.taskId != 0, component) << source.id;
        EXPECT_EQ(source.settingsDescriptionId != nullptr, component) << source.id;
        if (component) {
            tasks.insert(source.taskId);
            entries.insert(source.availabilityEntry);
        }
    }
    EXPECT_EQ(tasks, (std::set<qmx::core::TaskId>{1, 11, 12, 13, 14, 15, 16, 17, 20, 21}));
    EXPECT_EQ(entries, (std::set<std::size_t>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

} // namespace
