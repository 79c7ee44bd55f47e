// The one table of the interfaces the remoting carries. A new interface: its binding
// header in this folder and one line here, in alphabetical order.

#include "bindings/app_info_provider.h"
#include "bindings/app_settings_handler.h"
#include "bindings/backup_manager.h"
#include "bindings/event_storer.h"
#include "bindings/event_subscriber.h"
#include "bindings/policy_manager.h"
#include "bindings/policy_provider.h"
#include "bindings/product_info_provider.h"
#include "bindings/task_manager.h"
#include "server/server_connection.h"

namespace uvo {
namespace remoting {

namespace bindings {

namespace {

// Lookup goes by iid, so the order of the lines changes no result as long as the iids differ; with
// a duplicate the earlier line would win.
constexpr BindingEntry kBindings[] = {
    Bind<AppInfoProviderBinding>(),
    Bind<AppSettingsHandlerBinding>(),
    Bind<BackupConfiguratorBinding>(),
    Bind<BackupManagerBinding>(),
    Bind<EventStorerBinding>(),
    Bind<EventSubscriberBinding>(),
    Bind<PolicyManagerBinding>(),
    Bind<PolicyProviderBinding>(),
    Bind<ProductInfoProviderBinding>(),
    Bind<TaskManagerBinding>(),
};

} // namespace

// Scans the table from the top and returns a pointer into it, valid for the life of the program.
// An unknown iid gives null, which CreateProxy and DispatchCall both turn into eNoInterface.
const BindingEntry* FindBinding(iid_t iid) noexcept
{
    for (const auto& entry : kBindings)
        if (entry.iid == iid)
            return &entry;
    return nullptr;
}

const BindingEntry* AllBindings(std::size_t& count) noexcept
{
    count = sizeof kBindings / sizeof kBindings[0];
    return kBindings;
}

} // namespace bindings

result_t CreateProxy(iid_t iid, const ChannelHandle& channel, void** object)
{
    if (!object)
        return errors::eInvalidArgument;
    const bindings::BindingEntry* binding = bindings::FindBinding(iid);
    if (!binding)
        return errors::eNoInterface;
    // Whatever a proxy's creation throws ends here and becomes eOutOfMemory, so the caller sees a
    // result code and no exception.
    try {
        return binding->createProxy(channel, object);
    } catch (...) {
        return errors::eOutOfMemory;
    }
}

result_t DispatchCall(ServerConnection& connection, iid_t iid, std::string_view operation, const Json::Value& arguments,
                      Json::Value& outputs, bindings::OutputsText* text)
{
    codec::RequireObject(arguments, "arguments");
    // Preset so that a null object is still answered with an error if the lookup leaves the result
    // untouched.
    result_t result = errors::eNoInterface;
    IObject* object = connection.GetServiceInterface(iid, result);
    if (!object)
        return result;
    // Looked up after the service object, so when both are missing the caller gets the
    // connection's result, not this one.
    const bindings::BindingEntry* binding = bindings::FindBinding(iid);
    if (!binding)
        return errors::eNoInterface;
    bindings::StubCall call{connection, arguments, outputs, text};
    return binding->dispatch(*object, operation, call);
}

} // namespace remoting
} // namespace uvo
