/*
 * Checks how local accounts are turned into users with roles: the lowest ordinary uid is read from
 * login definitions, roles are worked out from group membership, and accounts and login sessions
 * are listed. The table tests call the functions directly on small inputs. Tests that need system
 * accounts go through WithAccounts, which forks a child, mounts prepared passwd and group files
 * over the real ones there, and sends the first mismatch back through a pipe. An empty report
 * means success, so code run in the child returns text instead of using GoogleTest assertions,
 * whose failures would stay in the child.
 */
#include "qmx_common/tools/local_users.h"

#include <case_name.h>
#include <temp_dir.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vector>

namespace {

using qmx::tools::LocalUser;
using qmx::tools::RoleGroups;
using zolm_test::TempDir;

struct UidMinCase {
    // Serves both as the file's content and, through SpelledName, as the source of the test's
    // name.
    const char* text;
    unsigned long expected;
};

class UidMinTable : public testing::TestWithParam<UidMinCase> {};

TEST_P(UidMinTable, ReadsTheLoginDefinitions)
{
    TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before GetUidMin opens it.
    std::ofstream(dir.File("login.defs")) << GetParam().text;
    EXPECT_EQ(qmx::tools::GetUidMin(dir.File("login.defs").c_str()), GetParam().expected) << GetParam().text;
}

// The first usable line wins, so 2000 is taken and the later 3000 ignored. A value with trailing
// letters makes only its own line unusable: after "500x" the search goes on and finds 600. The key
// is case-sensitive, may be indented, and may have further words after the number. Without a
// usable line the result is 1000.
INSTANTIATE_TEST_SUITE_P(
    Lines, UidMinTable,
    testing::Values(UidMinCase{"UID_MIN 500\n", 500}, UidMinCase{"UID_MIN\t\t  500   extra words\n", 500},
                    UidMinCase{"UID_MIN 500x\n", 1000}, UidMinCase{"UID_MIN 500x\nUID_MIN 600\n", 600},
                    UidMinCase{"#UID_MIN 500\n", 1000}, UidMinCase{"UID_MIN\n", 1000}, UidMinCase{"", 1000},
                    UidMinCase{"UID_MAX 60000\nUID_MIN 2000\nUID_MIN 3000\n", 2000},
                    UidMinCase{"\n\nuid_min 500\n", 1000}, UidMinCase{" UID_MIN 700\n", 700}),
    [](const auto& info) { return zolm_test::SpelledName(info.param.text); });

TEST(UidMin, MissingFileGivesTheDefault)
{
    EXPECT_EQ(qmx::tools::GetUidMin("/nonexistent/login.defs"), 1000u);
}

struct RoleCase {
    const char* name;
    std::uint32_t uid;
    // The role is a sum of bits: 1 for the admin group, 2 for users and 4 for auditors. 0 means
    // denied.
    std::uint32_t expected;
};

class UserRoleTable : public testing::TestWithParam<RoleCase> {};

TEST_P(UserRoleTable, CombinesTheGroups)
{
    RoleGroups groups;
    // The sample names spell out their groups: admaud is in admins and auditors and so gets 1 + 4
    // = 5, and denadm is in admins and denied and gets 0.
    groups.admins = {"adm", "admaud", "denadm", "admusr"};
    groups.users = {"usr", "admusr"};
    groups.auditors = {"aud", "admaud"};
    groups.denied = {"denadm", "den"};
    EXPECT_EQ(qmx::tools::GetUserRole(GetParam().name, GetParam().uid, groups), GetParam().expected)
        << GetParam().name;
}

// Denial outranks everything, even uid 0, as den shows. Root gets 1 without being in a group, and
// a name in no group gets 2. Being an auditor alone gives 4, without the user bit.
INSTANTIATE_TEST_SUITE_P(Groups, UserRoleTable,
                         testing::Values(RoleCase{"denadm", 1000, 0}, RoleCase{"den", 0, 0},
                                         RoleCase{"admaud", 1000, 5}, RoleCase{"admusr", 1000, 3},
                                         RoleCase{"adm", 1000, 1}, RoleCase{"usr", 1000, 2}, RoleCase{"aud", 1000, 4},
                                         RoleCase{"root", 0, 1}, RoleCase{"nobody", 1000, 2}),
                         [](const auto& info) { return std::string(info.param.name) + "_uid" + std::to_string(info.param.uid); });

TEST(UserRole, UnreadableDenyGroupDeniesEveryone)
{
    RoleGroups groups;
    groups.admins = {"adm"};
    // The denied list stays empty. The flag alone must bring the role to 0, for a listed admin and
    // for root, who would both get 1 otherwise.
    groups.deniedUnknown = true;
    EXPECT_EQ(qmx::tools::GetUserRole("adm", 1000, groups), 0u);
    EXPECT_EQ(qmx::tools::GetUserRole("root", 0, groups), 0u);
}

// Runs `body` in a child with its own mount namespace in which the given texts stand in
// for /etc/passwd and /etc/group. The child reports the first mismatch as text.
std::string WithAccounts(const std::string& passwd, const std::string& group, const std::function<std::string()>& body)
{
    TempDir dir;
    std::ofstream(dir.File("passwd")) << passwd;
    std::ofstream(dir.File("group")) << group;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    // The mounts are made in a child so that the test process keeps its own view of the account
    // files.
    const pid_t child = ::fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string result;
        // The new namespace is made private before the bind mounts, since with shared propagation
        // they would also appear outside it. These calls need mount privileges; without them the
        // report names the failed set-up.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.File("passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(dir.File("group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            result = std::string("namespace set-up failed: ") + std::strerror(errno);
        else
            result = body();
        // The exit status backs up the pipe: 0 for no mismatch, 1 for one reported as text, 3 when
        // the text could not be written. _exit skips destructors, so the child does not run the
        // clean-up of the TempDir it shares with the parent.
        if (!result.empty() && ::write(pipeFds[1], result.data(), result.size()) < 0)
            ::_exit(3);
        ::_exit(result.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[512];
    ssize_t n;
    // read reports the end only when no write end is left open, which is why the parent closed its
    // own copy first. Draining the pipe before waitpid also keeps a child with a long report from
    // blocking on a full pipe.
    while ((n = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return "child died";
    // Covers a child that failed without managing to send text. If there is text, it is returned
    // as the better explanation.
    if (WEXITSTATUS(status) != 0 && report.empty())
        return "child failed";
    return report;
}

// The uids lie on both sides of the limit of 1000 used below: sys at 999 is just under it and
// alice is exactly on it.
const char kPasswd[] =
    "root:x:0:0:root:/root:/bin/sh\n"
    "daemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n"
    "sys:x:999:999::/:/usr/sbin/nologin\n"
    "alice:x:1000:1000::/home/alice:/bin/sh\n"
    "bob:x:1001:2000::/home/bob:/bin/sh\n"
    "carol:x:1002:1002::/home/carol:/bin/sh\n"
    "dave:x:1500:1500::/home/dave:/bin/sh\n"
    "victim:x:1600:1600::/home/victim:/bin/sh\n";

// Each user becomes name:uid:gid:home:role followed by a space, so expected strings end in a space
// too.
std::string Describe(const uvo::types::vector_t<LocalUser>& users)
{
    std::string text;
    for (const auto& user : users)
        text += std::string(user.name.c_str()) + ":" + std::to_string(user.uid) + ":" + std::to_string(user.gid) + ":" +
                user.homeDirectory.c_str() + ":" + std::to_string(user.role) + " ";
    return text;
}

TEST(LocalUsers, ListsRootAndOrdinaryAccountsWithTheirRoles)
{
    const std::string group =
        "zolmadmin:x:2000:alice,erin\n"   // bob's primary group, but bob is not listed
        "zolmuser:x:2001:carol\n"
        "zolmaudit:x:2002:alice,dave\n"
        "nozolm:x:2003:carol\n";
    const std::string report = WithAccounts(kPasswd, group, [] {
        const std::string users = Describe(qmx::tools::GetLocalUsers(1000));
        // alice is admin and auditor, 1 + 4 = 5. carol is a user but also in nozolm, hence 0. bob
        // keeps 2, because having gid 2000 as primary group does not count as being listed in it.
        // erin has no account and daemon and sys are below 1000, so none of them appears.
        const std::string expected =
            "root:0:0:/root:1 alice:1000:1000:/home/alice:5 bob:1001:2000:/home/bob:2 carol:1002:1002:/home/carol:0 "
            "dave:1500:1500:/home/dave:4 victim:1600:1600:/home/victim:2 ";
        if (users != expected)
            return "GetLocalUsers: " + users;
        std::string name;
        if (qmx::tools::GetUserNameById(1000, name) != 0 || name != "alice")
            return "GetUserNameById(1000): " + name;
        // name still holds "alice" from the lookup before, so this also checks that a failed
        // lookup empties it.
        if (qmx::tools::GetUserNameById(4242, name) != static_cast<result_t>(0x8000004Cu) || !name.empty())
            return std::string("GetUserNameById(4242) found ") + name;
        if (qmx::tools::GetGroupMembers("nosuchgroup").size() != 0)
            return std::string("a missing group has members");
        return std::string();
    });
    EXPECT_EQ(report, "");
}

// A deny group whose entry does not fit the first buffer still denies its members.
TEST(LocalUsers, LargeDenyGroupStillDenies)
{
    std::string members;
    for (int i = 0; i < 4000; ++i)
        members += "member" + std::to_string(i) + ",";
    // The member that matters comes last, so a list cut off at a buffer's end would lose exactly
    // this one.
    members += "victim";
    const std::string group = "zolmadmin:x:2000:victim\nnozolm:x:2003:" + members + "\n";
    ASSERT_GT(group.size(), 16384u * 2);
    const std::string report = WithAccounts(kPasswd, group, [] {
        const RoleGroups groups = qmx::tools::LoadRoleGroups();
        if (groups.deniedUnknown)
            return std::string("deny group unreadable");
        if (groups.denied.size() != 4001)
            return "deny group has " + std::to_string(groups.denied.size()) + " members";
        // victim is in zolmadmin as well, so losing the deny entry would show up as an admin role.
        if (qmx::tools::GetUserRole("victim", 1600, groups) != 0)
            return std::string("victim is not denied");
        return std::string();
    });
    EXPECT_EQ(report, "");
}

TEST(LocalUsers, RootNeedsNoLookup)
{
    // Starts with other text to show that the name is really set.
    std::string name = "x";
    EXPECT_EQ(qmx::tools::GetUserNameById(0, name), 0);
    EXPECT_EQ(name, "root");
}

// Expects utmpname and setutent to have been called already, since pututline writes to whichever
// file is current.
void AddLoginRecord(short type, const char* user, const char* line, pid_t pid)
{
    utmp record {};
    record.ut_type = type;
    record.ut_pid = pid;
    std::strncpy(record.ut_line, line, sizeof(record.ut_line));
    // The id is the last two characters of the line, "11" for "pts/11". pututline replaces an
    // entry with a matching id, so each record needs its own, and line must have at least two
    // characters.
    std::strncpy(record.ut_id, line + std::strlen(line) - 2, sizeof(record.ut_id));
    std::strncpy(record.ut_user, user, sizeof(record.ut_user));
    ASSERT_NE(::pututline(&record), nullptr) << std::strerror(errno);
}

TEST(LocalUsers, LoggedInUsersOnceEachSortedByName)
{
    TempDir dir;
    const std::string records = dir.File("utmp");
    // Creates the empty file beforehand, because pututline does not create a missing one.
    std::ofstream(records).flush();
    ASSERT_EQ(::utmpname(records.c_str()), 0);
    ::setutent();
    // Only alice and dave should remain: alice's three sessions merge into one entry, bob's record
    // is a dead process, ghost has no account and carol's is just a login prompt.
    AddLoginRecord(USER_PROCESS, "dave", "pts/11", 101);
    AddLoginRecord(USER_PROCESS, "alice", "pts/12", 102);
    AddLoginRecord(USER_PROCESS, "alice", "pts/13", 103);
    AddLoginRecord(USER_PROCESS, "alice", "tty14", 104);
    AddLoginRecord(DEAD_PROCESS, "bob", "pts/15", 105);
    AddLoginRecord(USER_PROCESS, "ghost", "pts/16", 106);
    AddLoginRecord(LOGIN_PROCESS, "carol", "tty17", 107);
    ::endutent();

    // There is no nozolm group at all here, and alice still gets role 2: a missing deny group
    // denies nobody, unlike an unreadable one.
    const std::string group = "zolmaudit:x:2002:dave\n";
    const std::string report = WithAccounts(kPasswd, group, [&records] {
        uvo::types::vector_t<LocalUser> users;
        // A leftover entry that must be gone afterwards, as the call replaces the content of the
        // list.
        users.push_back(LocalUser{});
        if (qmx::tools::GetLoggedInUsers(users, records.c_str()) != 0)
            return std::string("GetLoggedInUsers failed");
        const std::string listed = Describe(users);
        if (listed != "alice:1000:1000:/home/alice:2 dave:1500:1500:/home/dave:4 ")
            return "listed: " + listed;
        return std::string();
    });
    EXPECT_EQ(report, "");
}

} // namespace
