// The list of report sources: its rows and roles under QAbstractItemModelTester, and the
// report source of a task type.

#include <gui/reports_manager/components_info_model.h>

#include <qt_test_app.h>

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using qmx::gui::ComponentsInfoModel;

// The initializer runs before main, so the environment is registered before any test starts.
// GoogleTest takes ownership of the object, and the variable exists only to hold the call's
// result.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("components_info_model_test"));

TEST(ComponentsInfoModel, RowsAreTheSourcesByIdWithTheirGroups)
{
    ComponentsInfoModel model;
    // In Fatal mode a broken model rule aborts the program instead of being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 14);
    for (int row = 0; row < 14; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.data(index, ComponentsInfoModel::componentId).toULongLong(), static_cast<qulonglong>(row));
        // Row 0 has no group, rows 1 to 10 belong to group "1" and rows 11 to 13 to group "2".
        const QString group = row == 0 ? QString() : row <= 10 ? QString("1") : QString("2");
        EXPECT_EQ(model.data(index, ComponentsInfoModel::groupId).toString(), group);
    }
    EXPECT_TRUE(model.data(model.index(0), ComponentsInfoModel::groupId).toString().isEmpty());
    // An unknown role and row 14, one past the last, both give an invalid value.
    EXPECT_FALSE(model.data(model.index(3), Qt::UserRole + 3).isValid());
    EXPECT_FALSE(model.data(model.index(0).sibling(14, 0), ComponentsInfoModel::componentId).isValid());
    EXPECT_FALSE(model.getStatisticModel().isValid());
}

TEST(ComponentsInfoModel, TaskTypesMapToTheirSources)
{
    // Here -1 stands for no source at all. Four scan types share source 11, and names are matched
    // by case, so "ODS" is found but "ods" is not.
    const std::pair<const char16_t*, int> cases[] = {
        {u"Tressalock", 1}, {u"OAFIM", 2}, {u"Firewall", 3},   {u"WTP", 4},           {u"AppControl", 5},
        {u"DeviceControl", 6}, {u"RDS", 7}, {u"NTP", 8},       {u"BehaviorDetection", 9}, {u"OAS", 10},
        {u"ODS", 11},       {u"MemoryScan", 11}, {u"BootScan", 11}, {u"ContainerScan", 11}, {u"Update", 12},
        {u"ODFIM", 13},     {u"Rollback", -1}, {u"ods", -1},     {u"", -1},
    };
    for (const auto& [type, expected] : cases) {
        const auto id = qmx::gui::GetComponentIdByTaskType(uvo::types::string16_t(type));
        if (expected < 0) {
            EXPECT_FALSE(id.has_value());
        } else {
            // ASSERT stops the test before an empty optional is dereferenced.
            ASSERT_TRUE(id.has_value());
            EXPECT_EQ(*id, static_cast<std::uint32_t>(expected));
        }
    }
}

} // namespace
