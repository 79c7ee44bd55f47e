#pragma once
// Central management: the policy in force and what users may do with tasks.

#include "stores/store.h"

#include <types/policy.h>

#include <uvo/types/string.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace product_service {

struct TaskRights {
    bool canStart = true;
    bool canStop = true;
};

struct PolicyState {
    bool inForce = false;
    std::uint32_t type = 0;
    std::vector<std::string> texts;
    bool allowUserManageLocalTasks = true;
    bool allowUserManageGroupTasks = true;
    std::map<std::u16string, TaskRights> taskRights;   // tasks not listed may be started and stopped
};

class PolicyStore : public Store<PolicyState> {
public:
    using Store::Store;

    void SetPolicy(bool inForce, std::uint32_t type);
    void SetTaskManagementRights(bool local, bool group);

    // False when no policy is in force (`policy` is then left alone).
    bool GetPolicy(qmx::QmxPolicy& policy) const;
    TaskRights RightsOf(const uvo::types::string16_t& taskName) const;
    void GetTaskManagementRights(bool& local, bool& group) const;
};

} // namespace product_service
