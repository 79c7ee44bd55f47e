#include "objects/service_object.h"

#include "bindings/product_info_provider.h"

namespace product_service {

namespace {

class ProductInfoProvider final : public ServiceObject<uvo::remoting::bindings::ProductInfoProviderBinding> {
public:
    using ServiceObject::ServiceObject;

    result_t GetCurrentUserRole(std::uint32_t& role) override
    {
        return Serve(op::kGetCurrentUserRole, [&] {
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
