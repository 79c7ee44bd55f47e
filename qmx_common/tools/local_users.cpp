/*
 * Builds account records with a role from the system's user and group databases. LoadRoleGroups
 * reads the member lists of four groups up front, and GetUserRole then decides from those sets
 * alone, so GetLoggedInUsers and GetLocalUsers look up no group per account. Both make their
 * entries through MakeLocalUser. A role follows from the member lists and the user id; the
 * account's primary group is not looked at. The getpwent and utmp calls move cursors shared by the
 * whole process, so each scan has to be opened, read and closed in that order.
 */
#include "qmx_common/tools/local_users.h"

#include <uvo/posix/result.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sstream>
#include <utmp.h>
#include <vector>

namespace qmx::tools {
namespace {

constexpr unsigned long kDefaultUidMin = 1000;
constexpr std::size_t kLookupBufferSize = 16384;
constexpr std::size_t kLoginLookupBufferSize = 4096;
// One budget for all names of a call: 4096 bytes doubled at most four times gives 65536.
constexpr int kLoginLookupRetries = 4;
// A group entry larger than this is not a group but a broken database.
constexpr std::size_t kMaxGroupBuffer = std::size_t{64} << 20;

// Guards the process-wide cursor that setpwent, getpwent and endpwent share. It helps only against
// callers that take it too.
std::recursive_mutex& UserDatabaseLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Copies the strings, because the pointers in `entry` lead into storage that the next lookup
// overwrites. A null field becomes an empty string.
LocalUser MakeLocalUser(const passwd& entry, const RoleGroups& groups)
{
    LocalUser user;
    user.name = uvo::types::string8_t(entry.pw_name ? entry.pw_name : "");
    user.homeDirectory = uvo::types::string8_t(entry.pw_dir ? entry.pw_dir : "");
    user.uid = entry.pw_uid;
    user.gid = entry.pw_gid;
    user.role = GetUserRole(user.name.c_str(), entry.pw_uid, groups);
    return user;
}

} // namespace

unsigned long GetUidMin(const char* loginDefs)
{
    std::ifstream file(loginDefs);
    if (!file)
        return kDefaultUidMin;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        std::string value;
        words >> key >> value;
        if (key != "UID_MIN" || value.empty())
            continue;
        char* end = nullptr;
        const unsigned long number = std::strtoul(value.c_str(), &end, 10);
        // The whole word has to be a number: "500" is returned, while "500x" is passed over and
        // the search goes on with the later lines.
        if (end && *end == '\0')
            return number;
    }
    return kDefaultUidMin;
}

result_t GetUserNameById(std::uint32_t uid, std::string& name)
{
    // Answered without a lookup, so root has a name even when the database cannot be read.
    if (uid == 0) {
        name = "root";
        return uvo::sOk;
    }
    std::vector<char> buffer(kLookupBufferSize);
    passwd entry {};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    result_t result = uvo::sOk;
    if (found) {
        name = found->pw_name;
    } else {
        name.clear();
        // getpwuid_r reports a missing account as error 0 without an entry. Any other error is a
        // failed lookup, including ERANGE for an entry that does not fit in 16384 bytes.
        result = error == 0 ? uvo::errors::eNotFound : uvo::errors::eUnspecified;
    }
    std::fill(buffer.begin(), buffer.end(), '\0');
    return result;
}

bool GetGroupMembers(const char* group, std::unordered_set<std::string>& members)
{
    members.clear();
    std::vector<char> buffer(kLookupBufferSize);
    for (;;) {
        ::group entry {};
        ::group* found = nullptr;
        const int error = ::getgrnam_r(group, &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit. The buffer grows from 16 KiB to 64 MiB in twelve
        // doublings; ERANGE at that size falls through and is reported as a failure.
        if (error == ERANGE && buffer.size() < kMaxGroupBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (found) {
            for (char** member = found->gr_mem; member && *member; ++member)
                members.insert(*member);
            return true;
        }
        // No entry and no error: the group does not exist.
        if (error == 0 || error == ENOENT || error == ESRCH)
            return true;
        // LoadRoleGroups reads errno after a false return and puts it in its trace.
        errno = error;
        return false;
    }
}

std::unordered_set<std::string> GetGroupMembers(const char* group)
{
    std::unordered_set<std::string> members;
    if (!GetGroupMembers(group, members))
        members.clear();
    return members;
}

RoleGroups LoadRoleGroups(uvo::ITracer* tracer)
{
    RoleGroups groups;
    groups.admins = GetGroupMembers(kAdminGroup);
    groups.users = GetGroupMembers(kUserGroup);
    groups.auditors = GetGroupMembers(kAuditorGroup);
    if (!GetGroupMembers(kDeniedGroup, groups.denied)) {
        // Saved at once, since writing the trace may change errno.
        const int error = errno;
        groups.deniedUnknown = true;
        UVO_TRACE(tracer, uvo::trace_level::error)
            << "Cannot read the members of group " << kDeniedGroup << ", every account is denied (errno "
            << error << ")";
    }
    return groups;
}

std::uint32_t GetUserRole(const std::string& name, std::uint32_t uid, const RoleGroups& groups)
{
    // Denial is tested first and outweighs every other membership, for root too.
    if (groups.deniedUnknown || groups.denied.count(name) != 0)
        return qmx::role_bits::kNone;
    std::uint32_t role = qmx::role_bits::kNone;
    if (groups.admins.count(name) != 0)
        role |= qmx::role_bits::kAdmin;
    if (groups.users.count(name) != 0)
        role |= qmx::role_bits::kUser;
    if (groups.auditors.count(name) != 0)
        role |= qmx::role_bits::kAuditor;
    // The default is for accounts in none of the three groups. Root listed only among the auditors
    // gets the auditor bit and not the admin bit.
    if (role == qmx::role_bits::kNone)
        role = uid == 0 ? qmx::role_bits::kAdmin : qmx::role_bits::kUser;
    return role;
}

result_t GetLoggedInUsers(uvo::types::vector_t<LocalUser>& users, const char* loginRecords, uvo::ITracer* tracer)
{
    if (::utmpname(loginRecords) != 0)
        return uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(errno));
    std::set<std::string> names;
    ::setutent();
    utmp record {};
    utmp* current = nullptr;
    while (::getutent_r(&record, &current) == 0 && current) {
        if (current->ut_type != USER_PROCESS)
            continue;
        // ut_user has no terminating NUL when the name fills the field, so the length is bounded
        // by the field's size.
        names.insert(std::string(current->ut_user, ::strnlen(current->ut_user, sizeof(current->ut_user))));
    }
    ::endutent();

    const RoleGroups groups = LoadRoleGroups(tracer);
    uvo::types::vector_t<LocalUser> collected;
    std::vector<char> buffer(kLoginLookupBufferSize);
    int retriesLeft = kLoginLookupRetries;
    for (const auto& name : names) {
        passwd entry {};
        passwd* found = nullptr;
        int error;
        // The buffer stays grown for the names that follow. Once the retries are used up, a name
        // whose entry still does not fit is skipped like one without an account.
        while ((error = ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
               retriesLeft > 0) {
            --retriesLeft;
            buffer.resize(buffer.size() * 2);
        }
        if (error != 0 || !found)
            continue;
        collected.push_back(MakeLocalUser(*found, groups));
    }
    users = std::move(collected);
    return uvo::sOk;
}

uvo::types::vector_t<LocalUser> GetLocalUsers(unsigned long uidMin, uvo::ITracer* tracer)
{
    const RoleGroups groups = LoadRoleGroups(tracer);
    uvo::types::vector_t<LocalUser> users;
    std::lock_guard<std::recursive_mutex> lock(UserDatabaseLock());
    ::setpwent();
    // Building an entry may throw, and the database has to be closed on that way out as well.
    try {
        while (const passwd* entry = ::getpwent()) {
            if (entry->pw_uid != 0 && entry->pw_uid < uidMin)
                continue;
            users.push_back(MakeLocalUser(*entry, groups));
        }
    } catch (...) {
        ::endpwent();
        throw;
    }
    ::endpwent();
    return users;
}

} // namespace qmx::tools
