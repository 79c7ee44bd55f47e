/*
 * Tells a caller what the policy allows: starting or stopping a named task, and the local and
 * group management rights. Each answer is read from the core's policy at the time of the call, and
 * nothing is kept here. A "no" is not an error: it comes back in the output parameter while the
 * call returns sOk.
 */
#include "objects/service_object.h"

#include <types/services/policy_provider.h>

namespace product_service {

namespace {

class PolicyProvider final : public ServiceObject<qmx::IPolicyProvider, service_contract::PolicyProviderOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t CanBeStarted(const uvo::types::string16_t& taskName, bool& allowed) override
    {
        return Serve(op::kCanBeStarted, [&] {
            allowed = core().policy().RightsOf(taskName).canStart;
            return uvo::sOk;
        });
    }
    result_t CanBeStopped(const uvo::types::string16_t& taskName, bool& allowed) override
    {
        return Serve(op::kCanBeStopped, [&] {
            // Start and stop are separate fields of the same rights record, so a task may be
            // startable and yet not stoppable.
            allowed = core().policy().RightsOf(taskName).canStop;
            return uvo::sOk;
        });
    }
    result_t Reserved5() override { return uvo::errors::eNotImplemented; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Reserved7() override { return uvo::errors::eNotImplemented; }

    result_t GetTaskManagementRights(bool& local, bool& group) override
    {
        return Serve(op::kGetTaskManagementRights, [&] {
            core().policy().GetTaskManagementRights(local, group);
            return uvo::sOk;
        });
    }
};

} // namespace

result_t CreatePolicyProvider(ServiceSession& session, void** object)
{
    return MakeServiceObject<PolicyProvider>(session, object);
}

} // namespace product_service
