/*
 * Tells a caller its own role, looked up by the user id of the session's client. It uses
 * ServeAnyone because Serve would turn away a caller without a role, who could then not learn
 * that.
 */
#include "objects/service_object.h"

#include <types/services/product_info_provider.h>

namespace product_service {

namespace {

class ProductInfoProvider final
    : public ServiceObject<qmx::IProductInfoProvider, service_contract::ProductInfoProviderOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t GetCurrentUserRole(std::uint32_t& role) override
    {
        return ServeAnyone(op::kGetCurrentUserRole, [&] {
            role = core().roles().RoleOf(session().client().uid);
            return uvo::sOk;
        });
    }
};

} // namespace

result_t CreateProductInfoProvider(ServiceSession& session, void** object)
{
    return MakeServiceObject<ProductInfoProvider>(session, object);
}

} // namespace product_service
