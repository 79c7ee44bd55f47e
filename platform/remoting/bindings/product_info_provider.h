/*
 * Carries the query for the current user's role as one unsigned 32-bit number, which the stub
 * sends only on success.
 */
#pragma once
// IProductInfoProvider on the wire.

#include "bindings/binding.h"

#include <service_contract/operations.h>

#include <types/services/product_info_provider.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct ProductInfoProviderBinding {
    using Interface = qmx::IProductInfoProvider;
    static constexpr char kName[] = "IProductInfoProvider";

    using op = service_contract::ProductInfoProviderOperations;
    struct key {
        static constexpr char kRole[] = "role";
    };

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t GetCurrentUserRole(std::uint32_t& role) override
        {
            // The number is passed through as received, with no check that it is a known role. If
            // reading it fails, the caller's variable keeps its value.
            return Call(op::kGetCurrentUserRole, kNoArguments, [&](const Json::Value& outputs) {
                role = codec::ReadUInt32(codec::Member(outputs, key::kRole), key::kRole);
            });
        }
    };

    static constexpr Stub<Interface> kStubs[] = {
        {op::kGetCurrentUserRole,
         [](Interface& object, StubCall& call) {
             // Gives the service a defined starting value; a success that writes nothing is
             // therefore reported as role 0.
             std::uint32_t role = 0;
             const result_t result = object.GetCurrentUserRole(role);
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kRole] = role;
             return result;
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
