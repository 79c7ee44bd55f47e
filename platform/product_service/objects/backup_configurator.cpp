/*
 * Hands out the backup storage settings held by the core, once Serve has let the call through.
 * Settings can be read here but not changed: the one other override answers not implemented.
 */
#include "objects/service_object.h"

#include <types/services/backup_manager.h>

namespace product_service {

namespace {

class BackupConfigurator final
    : public ServiceObject<qmx::IQmxBackupConfigurator, service_contract::BackupConfiguratorOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t Reserved3() override { return uvo::errors::eNotImplemented; }

    result_t GetSettings(qmx::settings::BackupSettings& settings) override
    {
        return Serve(op::kGetSettings, [&] {
            settings = core().backup().Settings();
            return uvo::sOk;
        });
    }
};

} // namespace

result_t CreateBackupConfigurator(ServiceSession& session, void** object)
{
    return MakeServiceObject<BackupConfigurator>(session, object);
}

} // namespace product_service
