#pragma once
// Central management: what the user may do with tasks, and the policy in force.
// Slots are positions; unnamed slots answer 0x80000043.

#include <types/policy.h>
#include <types/services/service_ids.h>

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/types/string.h>

namespace qmx {

struct IPolicyProvider : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kPolicyProvider);
    virtual result_t CanBeStarted(const uvo::types::string16_t& taskName, bool& allowed) = 0;
    virtual result_t CanBeStopped(const uvo::types::string16_t& taskName, bool& allowed) = 0;
    virtual result_t Reserved5() = 0;
    virtual result_t Reserved6() = 0;
    virtual result_t Reserved7() = 0;
    virtual result_t GetTaskManagementRights(bool& allowUserManageLocalTasks, bool& allowUserManageGroupTasks) = 0;

protected:
    ~IPolicyProvider() = default;
};

struct IPolicyManager : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kPolicyManager);
    // Exactly 0 when a policy is in force; `policy` then tells its kind.
    virtual result_t GetPolicy(QmxPolicy& policy) = 0;

protected:
    ~IPolicyManager() = default;
};

} // namespace qmx
