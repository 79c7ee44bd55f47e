/*
 * Reads application information and settings from the service and sends settings changes to it.
 * GetAvBasesReleaseDate builds on GetAppInfo, and ChangeTraceLevel builds on SetAppSettings. The
 * reads go through the caller's remote locator; a change command is created over the locator kept
 * in the object and executed over the remote one. Service codes are passed through, and the three
 * methods that catch exceptions return 1 for them.
 */
#include <gui/settings_manager/product_settings_actions.h>

#include <gui/common/tr_once.h>
#include <gui/protection_info/protection_state_info.h>
#include <gui/vrek_gui.h>

#include <remote_actions/set_app_settings.h>

#include <types/enum_registry.h>
#include <types/localized_messages.h>
#include <types/services/app_settings_handler.h>
#include <types/value_text.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/system/datetime/posix/datetime.h>

#include <QString>

#include <ctime>

namespace qmx::gui {
namespace {

constexpr char kSourceFile[] = "gui/settings_manager/product_settings_actions.cpp";
// Passed with kSourceFile as the position shown in traces and errors. They are plain constants and
// do not move when lines are added or removed.
constexpr int kAppInfoProviderLine = 57;
constexpr int kGetAppInfoLine = 62;
constexpr int kBasesDateLine = 79;
constexpr int kBasesLoadedLine = 84;
constexpr int kSettingsHandlerLine = 106;
constexpr int kGetSettingsLine = 112;
constexpr int kSettingsValidLine = 116;

constexpr char kGetAppInfoSignature[] =
    "result_t qmx::gui::ProductSettingsActions::GetAppInfo(uvo::IServiceLocator*, qmx::AppInfo&)";
constexpr char kGetAppSettingsSignature[] =
    "result_t qmx::gui::ProductSettingsActions::GetAppSettings(uvo::IServiceLocator*, qmx::settings::AppSettings&)";
constexpr char kSetAppSettingsSignature[] = "result_t qmx::gui::ProductSettingsActions::SetAppSettings("
                                            "uvo::IServiceLocator*, qmx::settings::SettingsChangeList&&)";

// Every code falls back to the general message with the code: the localisation library
// has no per-code texts for settings changes.
constexpr qmx::Msg kResultWithCode{160};

// The pattern is looked up as a translated text, so each language can have its own order of day,
// month and year.
const std::string& DateFormat()
{
    return TrOnceUtf8("datetime-format-min");
}

} // namespace

std::string SettingsResultMessage(result_t code)
{
    // The cast makes the code a signed 32-bit number before it is printed: the bits 0x80000001
    // appear as -2147483647.
    return qmx::detail::TrWithArgument(kResultWithCode, 0, std::to_string(static_cast<std::int32_t>(code)));
}

result_t ProductSettingsActions::GetAppInfo(uvo::IServiceLocator* remoteSl, qmx::AppInfo& appInfo)
{
    uvo::ITracer* tracer = GetTracer();
    UVO_TRACE(tracer, uvo::trace_level::detail) << kGetAppInfoSignature;
    try {
        return ProtectionStateInfoProvider::TraceAppInfo(remoteSl, appInfo,
                                                         {kSourceFile, kAppInfoProviderLine, kGetAppInfoLine}, tracer);
    } catch (...) {
        UVO_TRACE(tracer, uvo::trace_level::error) << "cannot get app info";
    }
    // Reached only from the catch block, since the try block returns on its normal path.
    return 1;
}

result_t ProductSettingsActions::GetAvBasesReleaseDate(uvo::IServiceLocator* remoteSl, std::string& text)
{
    uvo::ITracer* tracer = GetTracer();
    qmx::AppInfo appInfo;
    result_t result = uvo::sOk;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kBasesDateLine, tracer, GetAppInfo(remoteSl, appInfo));
    if (UVO_FAILED(result))
        return result;
    // Without loaded databases there is no date to show, so the method leaves before the
    // conversion and the caller's text keeps its old content.
    if (!IsBasesLoaded(appInfo.basesInfo)) {
        UVO_TRACE_UNLESS_AT(kSourceFile, kBasesLoadedLine, tracer, IsBasesLoaded(appInfo.basesInfo))
            << "AV bases is not loaded";
        return 1;
    }
    const std::string& format = DateFormat();
    std::tm local{};
    // The stored time is taken as UTC and shown in local time, so the day can differ by zone:
    // 23:30 UTC is already the next day at UTC+3.
    uvo::datetime::ToLocalBrokenDownTime(
        uvo::datetime::UtcToPosix(static_cast<std::int64_t>(appInfo.basesInfo.time)), local);
    text = qmx::utils::FormatTime(local, format.c_str());
    return uvo::sOk;
}

result_t ProductSettingsActions::GetAppSettings(uvo::IServiceLocator* remoteSl, qmx::settings::AppSettings& settings)
{
    uvo::ITracer* tracer = GetTracer();
    UVO_TRACE(tracer, uvo::trace_level::detail) << kGetAppSettingsSignature;
    try {
        uvo::objptr_t<qmx::IAppSettingsHandler> appSettingsHandler;
        result_t result = uvo::sOk;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kSettingsHandlerLine, tracer,
                               uvo::GetInterface(remoteSl, appSettingsHandler.Ref()))
            << "Cannot get interface IAppSettingsHandler";
        // The trace macro records the code but does not leave the method, so each service call
        // needs its own test before the next step uses its result.
        if (UVO_FAILED(result))
            return result;
        uvo::any_struct_t settingsAnyStruct;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kGetSettingsLine, tracer,
                               appSettingsHandler->GetAppSettings(settingsAnyStruct))
            << "Cannot get application settings";
        if (UVO_FAILED(result))
            return result;
        // A successful code does not prove that an object came back, and the pointer is
        // dereferenced below. The exception is caught in this method, so the caller sees 1.
        UVO_THROW_UNLESS_AT(kSourceFile, kSettingsValidLine, settingsAnyStruct.object != nullptr)
            << "Application settings are not valid";
        // Copied into the caller's object, because the local holder goes away with this block.
        settings = *uvo::anydescrptr_cast<qmx::settings::AppSettings>(settingsAnyStruct);
        return uvo::sOk;
    } catch (...) {
        UVO_TRACE(tracer, uvo::trace_level::error) << "cannot get app settings";
    }
    return 1;
}

result_t ProductSettingsActions::SetAppSettings(uvo::IServiceLocator* remoteSl,
                                                qmx::settings::SettingsChangeList&& changes)
{
    uvo::ITracer* tracer = GetTracer();
    UVO_TRACE(tracer, uvo::trace_level::detail) << kSetAppSettingsSignature;
    try {
        // The change list is moved into the command, so the caller must not expect its content
        // afterwards, whatever the result.
        auto command = qmx::remote_actions::CreateSetAppSettings(m_sl, "", false, std::move(changes), false);
        const qmx::CommandResult result = command->Exec(remoteSl);
        // Traced for success as well as failure; the code is returned unchanged.
        UVO_TRACE(tracer, uvo::trace_level::detail) << SettingsResultMessage(result.code) << "\n" << result.message;
        return result.code;
    } catch (...) {
        UVO_TRACE(tracer, uvo::trace_level::error) << "cannot set app settings";
    }
    return 1;
}

result_t ProductSettingsActions::ChangeTraceLevel(uvo::IServiceLocator* remoteSl, qmx::types::TraceLevel::Type level)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << "ChangeTraceLevel";
    qmx::settings::SettingsChangeList changes;
    // The level is sent by name, not by number. The string stays in a local because the next line
    // reads its pointer and length.
    const std::string name = qmx::types::ToString(level);
    changes.AddChange(uvo::types::string8_t("TraceLevel"), uvo::types::string8_t(name.data(), name.size()));
    return SetAppSettings(remoteSl, std::move(changes));
}

} // namespace qmx::gui
