// The role names every list model hands QML: exactly its role enumeration's keys by value,
// none of Qt's default roles. The delegates bind to these names, so one table holds them all.

#include <gui/backup_manager/backup_model.h>
#include <gui/popups/popup_events_model.h>
#include <gui/protection_info/protection_state_model.h>
#include <gui/reports_manager/components_info_model.h>
#include <gui/reports_manager/event_model.h>
#include <gui/reports_manager/events_list_model.h>
#include <gui/reports_manager/statistics_provider_model.h>
#include <gui/settings_manager/settings_model.h>
#include <gui/task_manager/tasklist_model.h>

#include <app_session.h>
#include <qt_test_app.h>
#include <stand_in_service.h>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("model_roles_test"));

// Gives a factory and not a model, because the table is filled before the service and the session
// exist. The lambda's pointer converts to the base type, and QObject's virtual destructor lets the
// model be deleted through it.
template <class Model>
std::function<std::unique_ptr<QAbstractItemModel>()> Make()
{
    return [] { return std::make_unique<Model>(nullptr); };
}

TEST(ModelRoles, EveryListModelNamesExactlyItsRoles)
{
    using namespace qmx::gui;
    struct Case {
        const char* model;
        std::function<std::unique_ptr<QAbstractItemModel>()> make;
        QHash<int, QByteArray> roles;
    };
    // The numbers start at 257, Qt::UserRole + 1, above the range Qt keeps for itself. Changing a
    // value breaks its case even when the name stays.
    const Case cases[] = {
        {"TaskListModel", Make<TaskListModel>(),
         {{257, "taskName"}, {258, "taskId"}, {259, "cannotBeDeleted"}, {260, "canBeStarted"}, {261, "canBeStopped"},
          {262, "showFullInfo"}, {263, "showStartButton"}, {264, "showStopButton"}, {265, "currentState"},
          {266, "taskReportType"}, {267, "progressValue"}, {268, "progressInfo"}, {269, "scheduleInfo"},
          {270, "summary"}, {271, "resultInfo"}, {272, "resultIsError"}}},
        {"ProtectionStateModel", Make<ProtectionStateModel>(),
         {{257, "issueId"}, {258, "issueTitle"}, {259, "issueDescription"}, {260, "actionsType"}, {261, "taskName"},
          {262, "available"}}},
        {"EventsListModel", Make<EventsListModel>(), {{257, "event"}}},
        {"EventModel", Make<EventModel>(), {{257, "eventId"}, {258, "field"}, {259, "description"}}},
        {"StatisticsProviderModel", Make<StatisticsProviderModel>(), {{257, "statName"}, {258, "statValue"}}},
        {"PopupEventsModel", Make<PopupEventsModel>(),
         {{257, "eventName"}, {258, "fieldName"}, {259, "fieldValue"}, {260, "fieldFormat"}}},
        {"ComponentsInfoModel", Make<ComponentsInfoModel>(), {{257, "groupId"}, {258, "componentId"}}},
        {"BackupModel", Make<BackupModel>(),
         {{257, "objectId"}, {258, "dangerLevel"}, {259, "detectName"}, {260, "errorInfo"}, {261, "additionalInfo"},
          {262, "toRemove"}}},
        {"SettingsModel", Make<SettingsModel>(),
         {{257, "settingId"}, {258, "settingName"}, {259, "settingDescription"}, {260, "settingStatus"},
          {261, "availabilityStatus"}, {262, "settingLock"}}},
    };
    // The session is built on the service, so the service comes first and is destroyed last.
    zolm_test::StandInService service;
    zolm_test::AppSession app(service);
    app.InEventLoop([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.model);
            const std::unique_ptr<QAbstractItemModel> model = c.make();
            // A failed assertion returns from the lambda, so the models after a null one are not
            // checked.
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->roleNames(), c.roles);
            EXPECT_EQ(model->roleNames(), c.roles) << "the second answer is the same";
        }
    });
}

} // namespace
