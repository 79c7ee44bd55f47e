/*
 * Keeps the central policy and the users' task rights as one state, changed through Update and
 * read through Read, both under the store's lock. Getters copy what they need out of the state, so
 * a caller never holds a reference into it.
 */
#include "stores/policy_store.h"

namespace product_service {

void PolicyStore::SetPolicy(bool inForce, std::uint32_t type)
{
    // The policy texts are left as they are, so they survive switching the policy off and on.
    Update([&](PolicyState& state) {
        state.inForce = inForce;
        state.type = type;
    });
}

void PolicyStore::SetTaskManagementRights(bool local, bool group)
{
    Update([&](PolicyState& state) {
        state.allowUserManageLocalTasks = local;
        state.allowUserManageGroupTasks = group;
    });
}

bool PolicyStore::GetPolicy(qmx::QmxPolicy& policy) const
{
    qmx::detail::TextList texts;
    std::uint32_t type = 0;
    const bool inForce = Read([&](const PolicyState& state) {
        if (!state.inForce)
            return false;
        type = state.type;
        for (const auto& text : state.texts)
            texts.push_back(uvo::types::string8_t(std::string_view(text)));
        return true;
    });
    // `policy` is written only here, after the lock is released, from a type and texts that were
    // read together.
    if (inForce) {
        policy.policyType = type;
        policy.extraStrings = std::move(texts);
    }
    return inForce;
}

TaskRights PolicyStore::RightsOf(const uvo::types::string16_t& taskName) const
{
    const std::u16string name(taskName.data(), taskName.size());
    return Read([&](const PolicyState& state) {
        auto it = state.taskRights.find(name);
        return it != state.taskRights.end() ? it->second : TaskRights{};
    });
}

void PolicyStore::GetTaskManagementRights(bool& local, bool& group) const
{
    Read([&](const PolicyState& state) {
        local = state.allowUserManageLocalTasks;
        group = state.allowUserManageGroupTasks;
        return 0;
    });
}

} // namespace product_service
