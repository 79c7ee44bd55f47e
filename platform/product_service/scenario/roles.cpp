/*
 * Reads the default role and the roles by user id from the scenario. Both go through ReadRole, so
 * a value outside the known roles stops the seeding with an exception. Users named here overwrite
 * their earlier entry; others stay.
 */
#include "scenario/seeds.h"

#include "codec/json_io.h"

#include <string>

namespace product_service {

namespace codec = uvo::remoting::codec;

namespace {

std::uint32_t ReadRole(const Json::Value& value, const char* what)
{
    const std::uint32_t r = codec::ReadUInt32(value, what);
    if (r != role::kNone && r != role::kAdmin && r != role::kUser && r != role::kAuditor)
        throw codec::CodecError(std::string(what) + ": not a role (0, 1, 2 or 4)");
    return r;
}

} // namespace

void SeedFromScenario(const Json::Value& scenario, RoleState& state)
{
    if (const Json::Value* v = codec::OptionalMember(scenario, "role"))
        state.defaultRole = ReadRole(*v, "role");
    const Json::Value* roles = codec::OptionalMember(scenario, "roles");
    if (!roles)
        return;
    codec::RequireObject(*roles, "roles");
    for (auto it = roles->begin(); it != roles->end(); ++it) {
        const std::string key = it.name();
        std::size_t used = 0;
        unsigned long uid = 0;
        try {
            uid = std::stoul(key, &used, 10);
        } catch (...) {
            used = 0;
        }
        // "12x" leaves used at 2 of 3 characters and is refused. The limit shuts out 4294967295,
        // which as a uid_t is -1, the value ClientIdentity holds when no uid is set.
        if (used == 0 || used != key.size() || uid > 0xFFFFFFFEul)
            throw codec::CodecError("roles: \"" + key + "\" is not a user id");
        state.byUser[static_cast<uid_t>(uid)] = ReadRole(*it, "roles");
    }
}

} // namespace product_service
