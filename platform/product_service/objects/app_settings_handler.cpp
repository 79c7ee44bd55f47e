/*
 * Reads and changes the application settings on behalf of a session, as its role allows. A read
 * fills a typed structure and converts it to the described form the caller receives. A change is
 * checked against the role first, then handed to the store, and a successful one is pushed as an
 * event.
 */
#include "objects/service_object.h"

#include <types/services/app_settings_handler.h>

#include <types/event.h>

namespace product_service {

namespace {

constexpr std::uint32_t kApplicationSettingsChanged = 23;

class AppSettingsHandler final
    : public ServiceObject<qmx::IAppSettingsHandler, service_contract::AppSettingsHandlerOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t GetAppSettings(uvo::any_struct_t& settings) override
    {
        return Serve(op::kGetAppSettings, [&] {
            qmx::settings::AppSettings current;
            const result_t result = core().appSettings().ReadFor(session().Role(), current);
            // Only an exact sOk fills the output; with any other code the caller's settings stay
            // as they were.
            if (result == uvo::sOk)
                qmx::settings::CopyToDescribed(current, settings);
            return result;
        });
    }

    result_t SetAppSettings(const qmx::settings::SettingsChangeList& changes, qmx::ValidationMessages& messages,
                            const qmx::AppSettingsChangeOptions& options) override
    {
        return Serve(op::kSetAppSettings, [&] {
            const std::uint32_t role = session().Role();
            // The rule also weighs whether this role is refused reads. A refusal returns before
            // the store is touched, so messages gets nothing from it.
            const result_t allowed =
                access::CheckSettingsChange(role, core().appSettings().ReadRefusedFor(role), changes);
            if (UVO_FAILED(allowed))
                return allowed;
            const result_t result = core().appSettings().Change(changes, options, messages);
            // Pushed after the store has taken the change, so the event never precedes the new
            // settings.
            if (result == uvo::sOk) {
                qmx::Event changed;
                changed.type = kApplicationSettingsChanged;
                core().PushEvent(std::move(changed));
            }
            return result;
        });
    }
};

} // namespace

result_t CreateAppSettingsHandler(ServiceSession& session, void** object)
{
    return MakeServiceObject<AppSettingsHandler>(session, object);
}

} // namespace product_service
