// The scan statistics columns against the stand-in task manager: what each source shows,
// full 64-bit counters, reloads on every write, and zeros (with one trace) when the service
// fails or cannot be reached.

#include <gui/reports_manager/statistics_provider_model.h>
#include <gui/vrek_gui.h>

#include <app_session.h>
#include <qt_test_app.h>
#include <stand_in_service.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using Model = qmx::gui::StatisticsProviderModel;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("statistics_provider_model_test"));

constexpr result_t kServiceFailure = static_cast<result_t>(0x8000004Bu);
// Equals 4294967303. Cut to 32 bits it would be 7, so a narrowing anywhere on the way to the model
// shows up in the comparison.
constexpr std::uint64_t kAbove32Bits = (std::uint64_t{1} << 32) + 7;

// Gives every counter its own value, base to base + 10, so two swapped rows cannot pass unnoticed.
qmx::ScanStatistic Counters(std::uint64_t base)
{
    qmx::ScanStatistic s;
    s.scannedObjects = base;
    s.threatsFound = base + 1;
    s.infectedObjects = base + 2;
    s.suspiciousObjects = base + 3;
    s.curedObjects = base + 4;
    s.backedUpObjects = base + 5;
    s.deletedObjects = base + 6;
    s.notCuredObjects = base + 7;
    s.scanErrors = base + 8;
    s.passwordProtectedObjects = base + 9;
    s.skippedObjects = base + 10;
    return s;
}

// Reads the rows the way a view does, through data(). The type is checked separately because
// toULongLong would also convert a narrower number without complaint.
std::vector<std::uint64_t> Values(const Model& model)
{
    std::vector<std::uint64_t> values;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant value = model.data(model.index(row), Model::statValue);
        EXPECT_EQ(value.userType(), QMetaType::ULongLong);
        values.push_back(value.toULongLong());
    }
    return values;
}

// Takes the counters by index, which fixes the rule the tests rely on: row k shows Counter(k).
std::vector<std::uint64_t> Expected(const qmx::ScanStatistic& s)
{
    std::vector<std::uint64_t> values;
    for (std::size_t k = 0; k < qmx::ScanStatistic::kCounterCount; ++k)
        values.push_back(s.Counter(k));
    return values;
}

class StatisticsProviderModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two sources get different numbers, so a model that reads the wrong one fails. The
        // first is stored as the record of a named task, the second as a single set in the task
        // manager's state.
        qmx::OxsStatistic oas;
        oas.taskId = 1;
        oas.taskName = u"File_Threat_Protection";
        oas.taskType = u"OAS";
        oas.counters = Counters(kAbove32Bits);
        m_core.tasks().PutStatistic(oas);
        m_core.tasks().Update([](product_service::TasksState& s) { s.odsStatistics = Counters(5'000'000'000'000ull); });
    }
    // Counts instead of answering yes or no, so a test can show that an action added exactly one
    // trace.
    std::size_t TracesWith(const std::string& text)
    {
        // Kept in a local variable so that begin and end belong to the same container.
        const auto texts = m_app.Tracer().Texts();
        return std::count_if(texts.begin(), texts.end(),
                             [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }

    StandInService m_service;
    // Bound to m_service when the fixture is built, so it must stay declared after it.
    product_service::ServiceCore& m_core = m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(StatisticsProviderModelTest, EachSourceShowsItsElevenCountersInFull)
{
    struct Case {
        Model::StatisticID source;
        qmx::ScanStatistic expected;
    };
    const Case cases[] = {{Model::OAS, Counters(kAbove32Bits)}, {Model::ODS, Counters(5'000'000'000'000ull)}};
    m_app.InEventLoop([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(int(c.source));
            Model model;
            // Attached before the source is set, so it also watches the reset that loads the rows.
            // In fatal mode a breach of the item model rules ends the program at once.
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.setComponentId(c.source);
            EXPECT_EQ(Values(model), Expected(c.expected));
            // The labels are compared as translation keys, since no translator is installed here.
            // First, fourth and last row are enough to catch a shifted list.
            EXPECT_EQ(model.data(model.index(0), Model::statName).toString(), "statistic-scanned objects:");
            EXPECT_EQ(model.data(model.index(3), Model::statName).toString(), "statistic-malicious objects:");
            EXPECT_EQ(model.data(model.index(10), Model::statName).toString(), "statistic-skipped objects:");
        }
    });
}

// Each source is loaded successfully, made to fail once and then loaded again, which shows that
// zeros replace the old numbers and that a failure does not stick to the model.
TEST_F(StatisticsProviderModelTest, FailingTaskManagerGivesElevenZerosAndOneTrace)
{
    struct Case {
        Model::StatisticID source;
        const char* operation;
        const char* trace;
    };
    const Case cases[] = {{Model::OAS, "GetStatistic", "Cannot load statistics of: File_Threat_Protection"},
                          {Model::ODS, "GetOdsStatistics", "Cannot load ODS statistics"}};
    m_app.InEventLoop([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.operation);
            Model model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.setComponentId(c.source);
            // Proves that counters were there, so the zeros further down come from the failure and
            // not from a model that never loaded.
            ASSERT_NE(Values(model), std::vector<std::uint64_t>(11, 0));
            // Traces pile up over the session, so only the difference from this count is
            // meaningful.
            const std::size_t before = TracesWith(c.trace);
            // Placed after the first load, which would otherwise use up the failure.
            m_core.FailNextCall(c.operation, kServiceFailure);
            model.loadStatistics();
            EXPECT_EQ(Values(model), std::vector<std::uint64_t>(11, 0));
            EXPECT_EQ(TracesWith(c.trace), before + 1);
            // The service is back: the next reload shows the counters again.
            model.loadStatistics();
            EXPECT_NE(Values(model), std::vector<std::uint64_t>(11, 0));
        }
    });
}

TEST_F(StatisticsProviderModelTest, NoStatisticsOfTheTaskGiveZeros)
{
    m_app.InEventLoop([&] {
        // No failure is arranged: the task simply has no record any more, and the model must still
        // show eleven rows of zeros instead of none.
        m_core.tasks().Update([](product_service::TasksState& s) { s.statistics.clear(); });
        Model model;
        model.setComponentId(Model::OAS);
        EXPECT_EQ(Values(model), std::vector<std::uint64_t>(11, 0));
    });
}

TEST_F(StatisticsProviderModelTest, ServiceGoneGivesZerosWithoutThrowing)
{
    m_app.InEventLoop([&] {
        // Stopped before the models exist, so their very first load already finds no service.
        m_service.Stop();
        for (auto source : {Model::OAS, Model::ODS}) {
            Model model;
            model.setComponentId(source);
            EXPECT_EQ(Values(model), std::vector<std::uint64_t>(11, 0));
        }
    });
    // Only a lower limit is set on the traces here, unlike the exact count for a single failed
    // call.
    EXPECT_GE(TracesWith("Cannot load statistics of: File_Threat_Protection"), 1u);
    EXPECT_GE(TracesWith("Cannot load ODS statistics"), 1u);
}

TEST_F(StatisticsProviderModelTest, EveryWriteReloadsAndNotifies)
{
    m_app.InEventLoop([&] {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The spy can record the signal's argument only if its type is known to the meta-object
        // system by name, so this has to come before the spies are created.
        qRegisterMetaType<Model::StatisticID>("StatisticID");
        QSignalSpy changed(&model, &Model::componentIdChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setComponentId(Model::ODS);
        // The numbers change between two writes of the same source. If the second write were
        // skipped because the value is the same, the model would still show the counters from
        // SetUp.
        m_core.tasks().Update([](product_service::TasksState& s) { s.odsStatistics = Counters(9); });
        model.setComponentId(Model::ODS);
        // One notification and one reset per write, even though the second write does not change
        // the source.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(resets.count(), 2);
        EXPECT_EQ(Values(model), Expected(Counters(9)));
        EXPECT_EQ(changed.at(1).at(0).value<Model::StatisticID>(), Model::ODS);
    });
}

TEST_F(StatisticsProviderModelTest, UndefinedSourceAndUnknownRolesChangeNothing)
{
    m_app.InEventLoop([&] {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(model.componentId(), Model::UNDEFINED);
        EXPECT_EQ(model.rowCount(), 0);
        // Without a source, a load leaves the model empty and only writes a trace with the
        // source's number, which is 2 for UNDEFINED.
        model.loadStatistics();
        EXPECT_EQ(model.rowCount(), 0);
        model.setComponentId(static_cast<Model::StatisticID>(7));
        EXPECT_EQ(model.rowCount(), 0) << "an unknown source changes nothing";

        // Fills the rows directly, without a source or a service call, so that the checks below
        // have valid rows to work on.
        model.UpdateStats(Counters(1));
        ASSERT_EQ(model.rowCount(), 11);
        EXPECT_FALSE(model.data(model.index(0), 259).isValid());
        // Row 11 is one past the end, so sibling returns an invalid index and data() must answer
        // with an invalid value.
        EXPECT_FALSE(model.data(model.index(0).sibling(11, 0), Model::statValue).isValid());
    });
    // Each message carries the offending number, so the counts stay exact even if other roles or
    // sources are traced in the same session.
    EXPECT_EQ(TracesWith("Invalid m_componentId: 2"), 1u);
    EXPECT_EQ(TracesWith("Invalid m_componentId: 7"), 1u);
    EXPECT_EQ(TracesWith("Invalid role: 259"), 1u);
}

} // namespace
