// Task records to rows: names, buttons, report components, summaries, results and the
// scan counters, against the stand-in service for the statistics and the databases state,
// in English, so that a name made of a text and a path reads as the user sees it.

#include <gui/qml_helpers/text_tools.h>
#include <gui/task_manager/tasklist_model.h>
#include <gui/vrek_gui.h>

#include <types/ods_scan_settings.h>
#include <types/task_descriptors.h>

#include <app_session.h>
#include <stand_in_service.h>
#include <status_fixtures.h>

#include <uvo/system/datetime/posix/datetime.h>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::TaskListModel;
using Row = TaskListModel::OneTaskInfo;
using uvo::types::string16_t;

// Turns hand-made TaskInfo records into rows with TaskListModel::ToOneTaskInfo and checks the
// fields of each row. Record and CustomScan build the input, Statistics places counters in the
// service under a task's name, and WithModel supplies a model in the chosen mode within an English
// session. A row combines the record with what the service holds at that moment, so that state has
// to be in place before ToOneTaskInfo is called. Expected texts are looked up inside the same
// session, so they are in the same language as the row.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("task_rows_test"));

// 70 characters long, above the limit of 50 that ShortPath uses, so the expected names contain a
// path that really was shortened.
const std::string kLongPath = "/home/user/Documents/projects/2024/reports/quarterly/final/summary.odt";

// The default state, 6, is a task that is not running; the tests use 1 for a running one. Both
// rights are granted, so a hidden start button comes from the row's own rules and not from a
// missing right.
qmx::gui::TaskInfo Record(qmx::core::TaskId id, const char16_t* name, const char16_t* type, std::uint32_t state = 6)
{
    qmx::gui::TaskInfo info;
    info.taskId = id;
    info.taskName = string16_t(name);
    info.taskType = string16_t(type);
    info.state = state;
    info.startTime = static_cast<std::int64_t>(std::time(nullptr)) - 3 * 3600;
    info.cannotBeDeleted = true;
    info.canBeStarted = info.canBeStopped = true;
    return info;
}

qmx::gui::TaskInfo CustomScan(std::vector<std::string> paths, bool nameByScope)
{
    qmx::gui::TaskInfo info = Record(120, u"ODS_Custom_120", u"ODS");
    info.isTemporary = true;
    qmx::OdsScanSettings settings;
    for (const auto& path : paths)
        settings.scanScope.push_back({string16_t(std::u16string(path.begin(), path.end()).data(), path.size()), true});
    settings.nameByScope = nameByScope;
    info.settings = qmx::MakeDescribed(settings);
    return info;
}

QString Tr(const char* id)
{
    return qtTrId(id);
}

// Shortens with the same tool and limit that the row is expected to use; a different limit in the
// model would make the custom scan names differ.
QString ShortPath()
{
    return QString::fromStdString(qmx::tools::MakeShortPath(kLongPath, 50));
}

struct NamingCase {
    const char* name;
    // The record and the expected text are functions because the table is built before main, when
    // no translations are loaded. They run only inside the test.
    std::function<qmx::gui::TaskInfo()> record;
    std::function<QString()> expected;
    bool showStartButton;
};

class TaskRowsTest : public ::testing::Test {
protected:
    // The body runs in the event loop with a model in `scanMode`.
    void WithModel(bool scanMode, const std::function<void(TaskListModel&)>& body)
    {
        InEnglish(m_app, [&] {
            TaskListModel model;
            // Set before the body runs, so that every row in it is made in one mode.
            model.setScanTasksMode(scanMode);
            body(model);
        });
    }
    // Rows find these counters by the task name, not by the id, so the name must match the
    // record's exactly.
    void Statistics(const char16_t* name, std::uint64_t scanned, std::uint64_t threats)
    {
        qmx::OxsStatistic statistic;
        statistic.taskName = string16_t(name);
        statistic.counters.scannedObjects = scanned;
        statistic.counters.threatsFound = threats;
        m_service.Core().tasks().PutStatistic(statistic);
    }

    // The session is built on the service, so this order of members must stay.
    StandInService m_service;
    AppSession m_app{m_service};
};

class TaskNames : public TaskRowsTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(TaskNames, NameAndStartButtonFollowTheRecord)
{
    const NamingCase& c = GetParam();
    WithModel(true, [&](TaskListModel& model) {
        const Row row = model.ToOneTaskInfo(c.record());
        EXPECT_EQ(row.taskName, c.expected());
        EXPECT_EQ(row.showStartButton, c.showStartButton);
        // Hiding the start button must not take the stop button along.
        EXPECT_TRUE(row.showStopButton);
    });
}

// A predefined name comes before the group name, and the group name before the task's own. A
// temporary ODS task is named by its scope if its settings ask for that, and as a plain "Custom
// scan" if settings or scope are missing. Its start button is hidden even when it keeps its own
// name, whereas a temporary MemoryScan keeps both its name and the button.
const NamingCase kNamingCases[] = {
    {"PredefinedNameWinsOverGroupName",
     [] {
         auto r = Record(2, u"Scan_My_Computer", u"ODS");
         r.groupTaskName = string16_t(u"Group");
         return r;
     },
     [] { return QString("Scan my computer"); }, true},
    {"GroupNameWithoutPredefinedName",
     [] {
         auto r = Record(30, u"Weekly", u"ODS");
         r.groupTaskName = string16_t(u"Weekly documents");
         return r;
     },
     [] { return QString("Weekly documents"); }, true},
    {"TaskNameOtherwise", [] { return Record(30, u"Weekly", u"ODS"); }, [] { return QString("Weekly"); }, true},
    {"CustomScanOfOnePath", [] { return CustomScan({kLongPath}, true); },
     [] { return "Custom scan of " + ShortPath(); }, false},
    {"CustomScanOfManyPathsNamesTheFirst", [] { return CustomScan({kLongPath, "/tmp", "/srv"}, true); },
     [] { return "Custom scan of " + ShortPath() + " and other objects"; }, false},
    {"CustomScanWithoutScope", [] { return CustomScan({}, true); }, [] { return QString("Custom scan"); }, false},
    {"CustomScanNotNamedByScopeKeepsItsName", [] { return CustomScan({kLongPath}, false); },
     [] { return QString("ODS_Custom_120"); }, false},
    {"CustomScanWithoutSettings",
     [] {
         auto r = Record(120, u"ODS_Custom_120", u"ODS");
         r.isTemporary = true;
         return r;
     },
     [] { return QString("Custom scan"); }, false},
    {"TemporaryTaskOfAnotherTypeIsNoCustomScan",
     [] {
         auto r = Record(121, u"Memory_Once", u"MemoryScan");
         r.isTemporary = true;
         return r;
     },
     [] { return QString("Memory_Once"); }, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TaskNames, ::testing::ValuesIn(kNamingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A path with a zero inside names the custom scan whole, not cut at the zero.
TEST_F(TaskRowsTest, ACustomScanOfAPathWithAZeroIsNamedWhole)
{
    WithModel(true, [&](TaskListModel& model) {
        // Both lengths are explicit because a plain literal would stop at the zero: the path has 8
        // bytes, and with the 15 of "Custom scan of " the whole name has 23.
        const Row row = model.ToOneTaskInfo(CustomScan({std::string("/srv/a\0b", 8)}, true));
        EXPECT_EQ(row.taskName, QString::fromUtf8("Custom scan of /srv/a\0b", 23));
    });
}

TEST_F(TaskRowsTest, ReportComponentAndScheduleFollowTheType)
{
    WithModel(true, [&](TaskListModel& model) {
        // 11 is also what types without a component of their own get, as OAS and Rollback show;
        // only Update and ODFIM have different numbers.
        const std::vector<std::pair<const char16_t*, int>> cases = {
            {u"ODS", 11}, {u"MemoryScan", 11}, {u"BootScan", 11}, {u"ContainerScan", 11},
            {u"Update", 12}, {u"ODFIM", 13}, {u"OAS", 11},
            // The updates' journal lists the rollbacks' events, yet a rollback task belongs to no source.
            {u"Rollback", 11}};
        for (const auto& [type, component] : cases) {
            const Row row = model.ToOneTaskInfo(Record(30, u"T", type));
            EXPECT_EQ(row.taskReportType, component);
            EXPECT_EQ(row.scheduleInfo, QString("6"));
            EXPECT_TRUE(row.cannotBeDeleted);
        }
    });
}

TEST_F(TaskRowsTest, RunningTaskShowsNoCountersAndTheRunningSummary)
{
    // The counters exist before the running row is made, so its empty progress and result come
    // from the state and not from missing statistics.
    Statistics(u"Scan", 1500, 2);
    WithModel(true, [&](TaskListModel& model) {
        const auto record = Record(30, u"Scan", u"ODS", 1);
        const Row running = model.ToOneTaskInfo(record);
        EXPECT_TRUE(running.progressInfo.isEmpty());
        EXPECT_TRUE(running.resultInfo.isEmpty());
        EXPECT_EQ(running.summary, qmx::tools::GetLastRunTimeDescription(
                                       Tr("taskSummary-Running, started one"),
                                       uvo::datetime::FromPosix(record.startTime, 0)));

        // Only the state differs from the running record, so each difference between the two rows
        // is due to it.
        auto stopped = record;
        stopped.state = 6;
        const Row row = model.ToOneTaskInfo(stopped);
        EXPECT_EQ(row.progressInfo, (QStringList{Tr("tasklist-objects scanned: ") + "1500",
                                                 Tr("tasklist-threats detected: ") + "2"}));
        EXPECT_EQ(row.resultInfo, Tr("taskResult-Threat detected"));
        EXPECT_TRUE(row.resultIsError);
        EXPECT_EQ(row.summary, qmx::tools::GetLastRunTimeDescription(Tr("taskSummary-Last start time one"),
                                                                     uvo::datetime::FromPosix(record.startTime, 0)));
    });
}

TEST_F(TaskRowsTest, ResultLineFollowsTheThreatCount)
{
    // Zero and one threat lie on either side of the limit: a single threat already makes the
    // result an error.
    Statistics(u"Clean", 10, 0);
    Statistics(u"One", 10, 1);
    WithModel(true, [&](TaskListModel& model) {
        const Row clean = model.ToOneTaskInfo(Record(30, u"Clean", u"ODS"));
        EXPECT_EQ(clean.resultInfo, Tr("taskResult-Nothing detected"));
        EXPECT_FALSE(clean.resultIsError);
        const Row one = model.ToOneTaskInfo(Record(31, u"One", u"ODS"));
        EXPECT_EQ(one.resultInfo, Tr("taskResult-Threat detected"));
        EXPECT_TRUE(one.resultIsError);
        auto never = Record(32, u"Clean", u"ODS");
        // A start time of zero means that the task never ran, even though the service has counters
        // under this name.
        never.startTime = 0;
        EXPECT_EQ(model.ToOneTaskInfo(never).summary, Tr("taskSummary-Never run"));
    });
}

TEST_F(TaskRowsTest, OfflineStatisticsAreUsedAndUnreadableOnesLeaveANotice)
{
    WithModel(true, [&](TaskListModel& model) {
        auto offline = Record(101, u"Gone", u"ODS");
        qmx::OxsStatistic statistic;
        statistic.counters.scannedObjects = 7;
        // The service has nothing under the name "Gone", so the two progress lines can only come
        // from the statistics carried in the record.
        offline.statistics = statistic;
        EXPECT_EQ(model.ToOneTaskInfo(offline).progressInfo.size(), 2);

        const Row scan = model.ToOneTaskInfo(Record(30, u"NoStatistics", u"ODS"));
        // A scan without readable statistics says so in its progress, while the integrity task
        // below stays silent. Neither may show a result, since nothing is known about threats.
        EXPECT_EQ(scan.progressInfo, QStringList{Tr("tasklist-The previous start info is unavailable.")});
        EXPECT_TRUE(scan.resultInfo.isEmpty());
        const Row integrity = model.ToOneTaskInfo(Record(31, u"NoStatistics", u"ODFIM"));
        EXPECT_TRUE(integrity.progressInfo.isEmpty());
        EXPECT_TRUE(integrity.resultInfo.isEmpty());
    });
}

TEST_F(TaskRowsTest, UpdateRowsTellTheDatabasesState)
{
    // A null text marks the one state that is no error. State 9 is outside the known ones and must
    // still be flagged as an error, so an unknown value never passes for up to date.
    const std::vector<std::pair<std::uint32_t, const char*>> cases = {
        {0, "tasklist-AVBases are not loaded."},
        {1, nullptr},
        {2, "tasklist-Databases are out of date."},
        {3, "tasklist-Databases are totally out of date."},
        {9, ""}};
    WithModel(false, [&](TaskListModel& model) {
        for (const auto& [state, text] : cases) {
            SCOPED_TRACE(state);
            // The copy in the capture is needed because C++17 does not let a lambda capture a
            // structured binding directly. The same model serves every round, so the databases
            // state has to be read anew for each row.
            m_service.Core().appInfo().Update([state = state](qmx::AppInfo& info) { info.basesInfo.state = state; });
            const Row row = model.ToOneTaskInfo(Record(6, u"Update", u"Update"));
            EXPECT_EQ(row.resultInfo, text ? Tr(text) : QString());
            EXPECT_EQ(row.resultIsError, text != nullptr);
            if (text && *text == '\0') {
                EXPECT_TRUE(row.resultInfo.isEmpty());
            }
            EXPECT_TRUE(row.progressInfo.isEmpty());
        }
    });
}

} // namespace
