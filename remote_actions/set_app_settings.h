#pragma once
// The settings-change command: sends a change list, built in memory or read from an INI or
// JSON settings file, to the service's application-settings handler, with the user's
// acceptance of the cloud network statement.

#include <remote_actions/action.h>

#include <types/native_path.h>
#include <types/settings_change_list.h>

#include <uvo/rtl/objclient.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <string>

namespace qmx::remote_actions {

class SetAppSettings : public IAction, public uvo::LocatorObjectRoot, public uvo::NonCopyable {
public:
    // The file loaders use `locator`, not the one given to Exec.
    explicit SetAppSettings(uvo::IServiceLocator* locator);

    result_t QueryInterface(uvo::iid_t iid, void** object) override;

    // An empty path: no file.
    void SetFile(const std::string& path);
    void SetAcceptWun(bool accept);
    // Takes the whole list; the moved-from list has no changes and no extra values.
    void SetSettings(qmx::settings::SettingsChangeList&& settings);
    void SetJsonFormat();

    // Throws the CommandException family for what the user must be told (a missing or
    // unreadable file, nothing to send, invalid or policy-blocked settings, access denied,
    // the statement not accepted) and uvo::CheckResultFailedException without a settings
    // handler; any other service code comes back in the result.
    qmx::CommandResult Exec(uvo::IServiceLocator* remoteSl) override;

    const qmx::settings::SettingsChangeList& Settings() const noexcept { return m_settings; }

protected:
    ~SetAppSettings() = default;

private:
    bool m_json = false;
    qmx::NativePath m_file;
    bool m_acceptWun = false;
    qmx::settings::SettingsChangeList m_settings;
};

// A new command configured with the arguments; InternalUvoException "Cannot create
// instance" with the code when it cannot be made.
uvo::objptr_t<IAction> CreateSetAppSettings(uvo::IServiceLocator* locator, const char* file, bool acceptWun,
                                            qmx::settings::SettingsChangeList&& settings, bool json);

// The statement file for a language: "%LANG%" in the pattern replaced by it.
std::string WunStatementPath(const std::string& language);

} // namespace qmx::remote_actions
