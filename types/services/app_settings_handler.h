#pragma once
// The service's application-settings handler: reads the application settings and takes
// change lists. Slots are positions.

#include <types/services/service_ids.h>
#include <types/settings_change_list.h>
#include <types/tr_message.h>

#include <uvo/object.h>
#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <cstdint>

namespace qmx {

// The third argument of a settings change.
struct AppSettingsChangeOptions {
    std::uint32_t number = 1;
    uvo::optional_t<uvo::types::string16_t> text;
    // The user accepted the cloud network statement.
    bool acceptWun = false;
};

// Codes the handler answers besides success and the framework's own.
namespace app_settings_result {
constexpr result_t kSettingsInvalid = static_cast<result_t>(0x2D280003u);   // failure bit clear
constexpr result_t kBlockedByPolicy = static_cast<result_t>(0xAD280003u);
constexpr result_t kWunNotAccepted = static_cast<result_t>(0xAD280009u);
} // namespace app_settings_result

struct IAppSettingsHandler : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kAppSettingsHandler);
    // `settings` holds a qmx::settings::AppSettings on success; 0x80000045 when the user
    // may not read them.
    virtual result_t GetAppSettings(uvo::any_struct_t& settings) = 0;
    // 0 or another non-negative code when the change is taken; the service publishes
    // ApplicationSettingsChanged then. `messages` say why a change was refused.
    virtual result_t SetAppSettings(const qmx::settings::SettingsChangeList& changes, qmx::ValidationMessages& messages,
                                    const AppSettingsChangeOptions& options) = 0;

protected:
    ~IAppSettingsHandler() = default;
};

} // namespace qmx
