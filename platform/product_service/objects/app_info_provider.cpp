/*
 * Answers the application information query by assigning the core's current value to the caller's
 * structure, once the checks in Serve have let the call through.
 */
#include "objects/service_object.h"

#include <types/app_info.h>

namespace product_service {

namespace {

class AppInfoProvider final
    : public ServiceObject<qmx::IAppInfoProvider, service_contract::AppInfoProviderOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t GetAppInfo(qmx::AppInfo& info) override
    {
        return Serve(op::kGetAppInfo, [&] {
            info = core().appInfo().Get();
            return uvo::sOk;
        });
    }
};

} // namespace

result_t CreateAppInfoProvider(ServiceSession& session, void** object)
{
    return MakeServiceObject<AppInfoProvider>(session, object);
}

} // namespace product_service
