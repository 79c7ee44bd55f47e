#pragma once
// The support pages' service actions: application information and settings, the databases'
// release date as text, and settings changes (the trace level) through the settings-change
// command. Each call is synchronous on the caller's thread and takes the service's remote
// locator; failures are traced here and reported by the code.
//
// Results: 0 on success, the service's (negative) code when a call fails, 1 when an
// exception was caught (GetAppInfo, GetAppSettings, SetAppSettings).

#include <types/app_info.h>
#include <types/app_settings.h>
#include <types/enum_names.h>
#include <types/settings_change_list.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>

#include <string>

namespace qmx::gui {

class ProductSettingsActions {
public:
    // `sl` is the application's own locator; the settings-change command is made over it.
    explicit ProductSettingsActions(uvo::IServiceLocator* sl) noexcept : m_sl(sl) {}

    result_t GetAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo);
    // 1 when the databases are not loaded. Date conversion and formatting errors leave as
    // exceptions.
    result_t GetAvBasesReleaseDate(uvo::IServiceLocator* remoteSl, std::string& text);
    result_t GetAppSettings(uvo::IServiceLocator* remoteSl, qmx::settings::AppSettings& settings);
    // The command's code; 1 when it threw (a refused, blocked or unaccepted change).
    result_t SetAppSettings(uvo::IServiceLocator* remoteSl, qmx::settings::SettingsChangeList&& changes);
    result_t ChangeTraceLevel(uvo::IServiceLocator* remoteSl, qmx::types::TraceLevel::Type level);

private:
    uvo::IServiceLocator* m_sl;
};

// The text a settings change's code stands for in traces: message 160 with the code.
std::string SettingsResultMessage(result_t code);

} // namespace qmx::gui
