/*
 * Builds a settings change list and sends it to the service in a single call. CreateSetAppSettings
 * makes the command and fills it through the setters; Exec then loads the file, if one is set,
 * into the list, traces the changes, calls the handler and turns the answer into a result or an
 * exception. Two locators take part: the command's own serves the file loaders, the one passed to
 * Exec leads to the service. The setters must run before Exec, which reads their fields.
 */
#include <remote_actions/set_app_settings.h>

#include <remote_actions/command_exceptions.h>

#include <qmx_common/process_tools.h>
#include <qmx_common/tools/ini_change_list.h>
#include <qmx_common/tools/json_change_list.h>

#include <types/localization.h>
#include <types/localized_messages.h>
#include <types/product_constants.h>
#include <types/services/app_settings_handler.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/object_factory.h>

#include <boost/algorithm/string/replace.hpp>

#include <sys/stat.h>

namespace qmx::remote_actions {
namespace {

constexpr char kSourceFile[] = "remote_actions/set_app_settings.cpp";
constexpr int kSettingsHandlerLine = 118;

constexpr char kConstructorSignature[] =
    "qmx::remote_actions::SetAppSettings::SetAppSettings(uvo::IServiceLocator*)";
constexpr char kSetFileSignature[] = "void qmx::remote_actions::SetAppSettings::SetFile(const std::string&)";
constexpr char kSetAcceptWunSignature[] = "void qmx::remote_actions::SetAppSettings::SetAcceptWun(bool)";
constexpr char kSetSettingsSignature[] =
    "void qmx::remote_actions::SetAppSettings::SetSettings(qmx::settings::SettingsChangeList&&)";
constexpr char kExecSignature[] =
    "qmx::CommandResult qmx::remote_actions::SetAppSettings::Exec(uvo::IServiceLocator*)";

constexpr uvo::types::serid_t kAppSettingsSerId = 0x6009A125u;

namespace msg {
constexpr qmx::Msg kNothingToChange{45};
constexpr qmx::Msg kCannotLoadFile{94};
constexpr qmx::Msg kOperationFailed{160};
constexpr qmx::Msg kNoSettingsFile{367};
constexpr qmx::Msg kWunNotAccepted{505};
} // namespace msg

std::string Text(qmx::Msg id) { return qmx::TranslationInnards::Tr(id, 0); }

bool IsRegularFile(const qmx::NativePath& path)
{
    struct stat st {};
    // A failed stat counts as not regular, as do directories and devices; st is read after a
    // successful stat alone.
    return qmx::StatPath(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string WunStatementPath(const std::string& language)
{
    return boost::algorithm::replace_all_copy(std::string(qmx::paths::kWunStatementPattern), "%LANG%", language);
}

// The locator base is initialised before the members, so GetAllocator() can already be used for
// m_file.
SetAppSettings::SetAppSettings(uvo::IServiceLocator* locator)
    : uvo::LocatorObjectRoot(locator), m_file(uvo::types::string8_t(GetAllocator()))
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kConstructorSignature;
}

result_t SetAppSettings::QueryInterface(uvo::iid_t iid, void** object)
{
    // Cleared first so that a failed lookup does not leave the caller with a stale pointer.
    if (object)
        *object = nullptr;
    return uvo::detail::QueryInterfaceFor<IAction>(this, iid, object);
}

void SetAppSettings::SetFile(const std::string& path)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kSetFileSignature;
    m_file = qmx::NativePath(path.data(), path.size(), GetAllocator());
}

void SetAppSettings::SetAcceptWun(bool accept)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kSetAcceptWunSignature;
    m_acceptWun = accept;
}

void SetAppSettings::SetSettings(qmx::settings::SettingsChangeList&& settings)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kSetSettingsSignature;
    // Replaces the whole list, settingsId included, which is why Exec sets that field itself.
    m_settings = std::move(settings);
}

void SetAppSettings::SetJsonFormat()
{
    m_json = true;
}

qmx::CommandResult SetAppSettings::Exec(uvo::IServiceLocator* remoteSl)
{
    qmx::CommandResult result;
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kExecSignature;
    m_settings.settingsId = kAppSettingsSerId;

    // With a file the empty-list test is skipped: a file that loads without any change is still
    // sent.
    if (!m_file.empty()) {
        if (!IsRegularFile(m_file))
            throw InvalidSettingsException(Text(msg::kNoSettingsFile));
        const result_t loaded = m_json ? qmx::tools::json::LoadChangeListJson(GetServiceLocator(), m_file, m_settings)
                                       : qmx::tools::LoadChangeList(GetServiceLocator(), m_file, m_settings);
        if (UVO_FAILED(loaded))
            throw InvalidSettingsException(
                qmx::detail::TrWithArgument(msg::kCannotLoadFile, 0, std::string(m_file.c_str(), m_file.size())));
    } else if (m_settings.changes.empty() && !m_settings.extraValues.has_value()) {
        throw InvalidSettingsException(Text(msg::kNothingToChange));
    }

    // Values reach this trace through MaskCredentials; any new trace of change.value needs the
    // same call.
    for (const auto& change : m_settings.changes)
        UVO_TRACE(GetTracer(), uvo::trace_level::detail)
            << change.name.c_str() << " : "
            << qmx::tools::MaskCredentials(std::string(change.value.c_str(), change.value.size()));

    uvo::objptr_t<qmx::IAppSettingsHandler> handler;
    // A null locator is treated as a lookup that failed with eInvalidArgument, so both cases leave
    // through the same exception, which is outside the CommandException family.
    if (const result_t found = remoteSl ? uvo::GetInterface(remoteSl, handler.Ref()) : uvo::errors::eInvalidArgument;
        UVO_FAILED(found))
        throw uvo::CheckResultFailedException(kSourceFile, kSettingsHandlerLine, uvo::detail::kExpressionFailed, found)
            << "Cannot get interface IAppSettingsHandler";

    qmx::AppSettingsChangeOptions options;
    options.acceptWun = m_acceptWun;
    qmx::ValidationMessages messages;
    result.code = handler->SetAppSettings(m_settings, messages, options);
    // Released before the code is examined, so the handler is not held while messages are
    // translated.
    handler.reset();

    // Four codes become exceptions; the rest, other failures included, come back in result.code,
    // which the caller must check. Both sides are cast to std::uint32_t so that they compare as
    // one type.
    switch (static_cast<std::uint32_t>(result.code)) {
    case static_cast<std::uint32_t>(qmx::app_settings_result::kSettingsInvalid):
        throw InvalidSettingsException(qmx::tr(messages));
    case static_cast<std::uint32_t>(qmx::app_settings_result::kBlockedByPolicy):
        throw SettingsBlockedByPolicyException(qmx::tr(messages));
    case static_cast<std::uint32_t>(uvo::errors::eAccessDenied):
        // The handler's messages are not used here; the text carries the code as an int.
        throw ActionInvalidResultException(
            qmx::detail::TrWithArgument(msg::kOperationFailed, 0, static_cast<int>(result.code)), result.code);
    case static_cast<std::uint32_t>(qmx::app_settings_result::kWunNotAccepted):
        throw WunNotAcceptedException(
            qmx::detail::TrWithArgument(msg::kWunNotAccepted, 0, WunStatementPath(qmx::GetLanguage())));
    default:
        break;
    }
    result.message = qmx::tr(messages);
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << "Calling AppSettingsHandler::SetAppSettings:\n" << result.message;
    return result;
}

uvo::objptr_t<IAction> CreateSetAppSettings(uvo::IServiceLocator* locator, const char* file, bool acceptWun,
                                            qmx::settings::SettingsChangeList&& settings, bool json)
{
    SetAppSettings* created = nullptr;
    const result_t result = uvo::CreateInstance(locator, &created);
    // The settings have not been moved yet, so a failed creation leaves the caller's list as it
    // was. Success without an object is reported as eUnspecified.
    if (UVO_FAILED(result) || !created)
        throw InternalUvoException("Cannot create instance", UVO_FAILED(result) ? result : uvo::errors::eUnspecified);
    uvo::objptr_t<SetAppSettings> command;
    // From here `command` owns the object, so a setter that throws does not leak it.
    command.Attach(created);
    command->SetFile(file ? std::string(file) : std::string());
    command->SetAcceptWun(acceptWun);
    command->SetSettings(std::move(settings));
    // m_json starts false, so a file is read as INI unless this is called.
    if (json)
        command->SetJsonFormat();
    // The returned pointer needs a reference of its own, because `command` drops its one on
    // return.
    return uvo::objptr_t<IAction>(static_cast<IAction*>(command.get()));
}

} // namespace qmx::remote_actions
