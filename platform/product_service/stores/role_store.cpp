/*
 * Keeps the users' roles by uid; a uid without an entry gets the default role of the moment, so
 * SetDefaultRole reaches such users at once.
 */
#include "stores/role_store.h"

namespace product_service {

void RoleStore::SetDefaultRole(std::uint32_t role)
{
    Update([&](RoleState& state) { state.defaultRole = role; });
}

void RoleStore::SetRoleFor(uid_t uid, std::uint32_t role)
{
    Update([&](RoleState& state) { state.byUser[uid] = role; });
}

std::uint32_t RoleStore::RoleOf(uid_t uid) const
{
    return Read([&](const RoleState& state) {
        auto it = state.byUser.find(uid);
        return it != state.byUser.end() ? it->second : state.defaultRole;
    });
}

} // namespace product_service
