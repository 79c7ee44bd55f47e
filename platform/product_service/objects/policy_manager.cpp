/*
 * Reports the policy held by the core. When GetPolicy returns false the call answers sFalse
 * instead of sOk, so a caller that must tell the two apart has to compare the code itself.
 */
#include "objects/service_object.h"

#include <types/services/policy_provider.h>

namespace product_service {

namespace {

class PolicyManager final : public ServiceObject<qmx::IPolicyManager, service_contract::PolicyManagerOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t GetPolicy(qmx::QmxPolicy& policy) override
    {
        return Serve(op::kGetPolicy, [&] { return core().policy().GetPolicy(policy) ? uvo::sOk : uvo::sFalse; });
    }
};

} // namespace

result_t CreatePolicyManager(ServiceSession& session, void** object)
{
    return MakeServiceObject<PolicyManager>(session, object);
}

} // namespace product_service
