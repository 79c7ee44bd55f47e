#pragma once
// Local accounts and the role each has for the product, decided by membership in the
// groups "zolmadmin", "zolmuser", "zolmaudit" and "nozolm".

#include <uvo/result.h>
#include <uvo/trace.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <types/product_constants.h>

#include <cstdint>
#include <string>
#include <unordered_set>

namespace qmx::tools {

constexpr char kAdminGroup[] = "zolmadmin";
constexpr char kUserGroup[] = "zolmuser";
constexpr char kAuditorGroup[] = "zolmaudit";
constexpr char kDeniedGroup[] = "nozolm";

constexpr char kLoginDefsPath[] = "/etc/login.defs";
constexpr char kLoginRecordsPath[] = "/var/run/utmp";

struct LocalUser {
    uvo::types::string8_t name;
    uvo::types::string8_t homeDirectory;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t role = 0;   // qmx::role_bits
};

struct RoleGroups {
    std::unordered_set<std::string> admins;
    std::unordered_set<std::string> users;
    std::unordered_set<std::string> auditors;
    std::unordered_set<std::string> denied;
    // The deny group could not be read: nobody can be shown not to be in it.
    bool deniedUnknown = false;
};

// UID_MIN of the login definitions; 1000 without a usable line.
unsigned long GetUidMin(const char* loginDefs = kLoginDefsPath);

// 0 found, 0x8000004C no such account, 0x8000004B lookup failure; `name` empty unless found.
result_t GetUserNameById(std::uint32_t uid, std::string& name);

// The names of the group's member list, each once; empty for a missing group. The buffer
// grows until the entry fits.
std::unordered_set<std::string> GetGroupMembers(const char* group);
// As above; false (members empty) when the lookup failed for another reason than a
// missing group.
bool GetGroupMembers(const char* group, std::unordered_set<std::string>& members);

// A failed lookup of the deny group denies everyone and is traced.
RoleGroups LoadRoleGroups(uvo::ITracer* tracer = nullptr);

std::uint32_t GetUserRole(const std::string& name, std::uint32_t uid, const RoleGroups& groups);

// The accounts of the users with a login record, sorted by name, each once. 0, or the code
// of a failed selection of the records file (`users` then unchanged).
result_t GetLoggedInUsers(uvo::types::vector_t<LocalUser>& users, const char* loginRecords = kLoginRecordsPath,
                          uvo::ITracer* tracer = nullptr);

// root and every account with a user id of at least `uidMin`, in database order.
uvo::types::vector_t<LocalUser> GetLocalUsers(unsigned long uidMin, uvo::ITracer* tracer = nullptr);

} // namespace qmx::tools
