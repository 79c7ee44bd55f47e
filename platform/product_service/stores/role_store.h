#pragma once
// The users' roles for the product.

#include "stores/store.h"

#include <types/product_constants.h>

#include <sys/types.h>

#include <cstdint>
#include <map>

namespace product_service {

namespace role = qmx::role_bits;

struct RoleState {
    std::uint32_t defaultRole = role::kAdmin;   // of every user not listed
    std::map<uid_t, std::uint32_t> byUser;
};

class RoleStore : public Store<RoleState> {
public:
    using Store::Store;

    void SetDefaultRole(std::uint32_t role);
    void SetRoleFor(uid_t uid, std::uint32_t role);
    std::uint32_t RoleOf(uid_t uid) const;
};

} // namespace product_service
