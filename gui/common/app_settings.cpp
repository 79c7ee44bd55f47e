#include <gui/common/app_settings.h>

#include <gui/common/remote_locator.h>

#include <types/app_settings.h>
#include <types/enum_registry.h>
#include <types/services/app_settings_handler.h>

#include <uvo/rtl/check.h>

namespace qmx::gui::app_settings {
namespace {

constexpr char kSourceFile[] = "gui/common/app_settings.cpp";
constexpr int kNoConnectionLine = 21;
constexpr int kChangeLine = 44;
constexpr int kReadLine = 55;

constexpr char kChangeSignature[] = "void qmx::gui::app_settings::ChangeWUNState(qmx::types::WunUsage::Type)";
constexpr char kGetSignature[] = "qmx::types::WunUsage::Type qmx::gui::app_settings::GetWUNState()";

uvo::objptr_t<qmx::IAppSettingsHandler> Handler()
{
    return RemoteInterface<qmx::IAppSettingsHandler>(kSourceFile, kNoConnectionLine);
}

} // namespace

void ChangeWUNState(qmx::types::WunUsage::Type mode)
{
    const std::string name = qmx::types::ToString(mode);
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kChangeSignature << " " << name;
    const auto handler = Handler();
    qmx::settings::SettingsChangeList changes;
    changes.settingsId = qmx::settings::AppSettings::kSerId;
    changes.AddChange(uvo::types::string8_t("UseWUN"), uvo::types::string8_t(name.data(), name.size()));
    qmx::AppSettingsChangeOptions options;
    options.acceptWun = true;
    qmx::ValidationMessages messages;
    UVO_THROW_IF_FAILED_AT(kSourceFile, kChangeLine, handler->SetAppSettings(changes, messages, options))
        << "Cannot change WUN state";
}

qmx::types::WunUsage::Type GetWUNState()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetSignature;
    const auto handler = Handler();
    uvo::any_struct_t settings;
    UVO_THROW_IF_FAILED_AT(kSourceFile, kReadLine, handler->GetAppSettings(settings))
        << "Cannot read application settings";
    return static_cast<qmx::types::WunUsage::Type>(
        uvo::anydescrptr_cast<qmx::settings::AppSettings>(settings)->WunUsage);
}

} // namespace qmx::gui::app_settings
