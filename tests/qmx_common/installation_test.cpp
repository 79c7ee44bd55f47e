#include "qmx_common/tools/installation.h"

#include <case_name.h>
#include <temp_dir.h>

#include <gtest/gtest.h>

#include <boost/property_tree/ini_parser.hpp>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qmx::tools::InstallationState;
using zolm_test::TempDir;

class InstallationTest : public testing::Test {
protected:
    InstallationTest()
    {
        ::mkdir(m_dir.File("a").c_str(), 0700);
        ::mkdir(m_dir.File("b").c_str(), 0700);
        m_paths.current = m_dir.File("install-current");
        m_paths.previous = m_dir.File("install-previous");
        m_paths.upgrade = m_dir.File("install-upgrade");
        m_paths.failed = m_dir.File("install-failed");
        m_paths.upgradeDescription = m_dir.File("upgrade.ini");
        m_paths.containerMarker = m_dir.File(".containerenv");
    }
    void Link(const std::string& path, const char* target) { ASSERT_EQ(::symlink(m_dir.File(target).c_str(), path.c_str()), 0); }

    TempDir m_dir;
    qmx::tools::InstallationPaths m_paths;
};

struct StateCase {
    bool current, upgrade, previous, failed, description;
    const char* previousTarget;
    InstallationState expected;
};

class InstallationStateTable : public InstallationTest, public testing::WithParamInterface<StateCase> {};

TEST_P(InstallationStateTable, NamedByThePresentLinks)
{
    const StateCase& c = GetParam();
    if (c.current)
        Link(m_paths.current, "a");
    if (c.upgrade)
        Link(m_paths.upgrade, "b");
    if (c.previous)
        Link(m_paths.previous, c.previousTarget);
    if (c.failed)
        Link(m_paths.failed, "b");
    if (c.description)
        std::ofstream(m_paths.upgradeDescription) << "Version=1\n";
    EXPECT_EQ(qmx::tools::GetInstallationState(m_paths), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Links, InstallationStateTable,
    testing::Values(StateCase{false, true, true, true, true, "a", InstallationState::NoCurrent},
                    StateCase{true, false, false, false, false, "a", InstallationState::CurrentOnly},
                    StateCase{true, true, false, false, false, "a", InstallationState::CurrentUpgrade},
                    StateCase{true, true, true, false, false, "a", InstallationState::CurrentUpgradePrevious},
                    StateCase{true, false, true, false, false, "a", InstallationState::CurrentPrevious},
                    StateCase{true, false, true, true, false, "a", InstallationState::FailedPreviousSame},
                    StateCase{true, true, true, true, false, "b", InstallationState::FailedPreviousDifferent},
                    StateCase{true, false, false, true, false, "a", InstallationState::FailedOnly},
                    StateCase{true, true, false, true, false, "a", InstallationState::FailedUpgrade},
                    // The description is tested before every other link.
                    StateCase{true, false, false, true, true, "a", InstallationState::UpgradeDescription}),
    // By the links present; a previous link to another target than the current one's is
    // "OtherPrevious".
    [](const testing::TestParamInfo<StateCase>& info) {
        const StateCase& c = info.param;
        std::string name;
        const auto add = [&name](bool present, const char* part) {
            if (present)
                name += (name.empty() ? "" : "_") + std::string(part);
        };
        add(c.current, "Current");
        add(c.upgrade, "Upgrade");
        add(c.previous, std::strcmp(c.previousTarget, "a") == 0 ? "Previous" : "OtherPrevious");
        add(c.failed, "Failed");
        add(c.description, "Description");
        return name.empty() ? std::string("NoLinks") : name;
    });

TEST_F(InstallationTest, DirectoryInsteadOfLinkIsAbsent)
{
    ASSERT_EQ(::mkdir(m_paths.current.c_str(), 0700), 0);
    EXPECT_EQ(qmx::tools::GetInstallationState(m_paths), InstallationState::NoCurrent);
    ASSERT_EQ(::rmdir(m_paths.current.c_str()), 0);
    Link(m_paths.current, "a");
    ASSERT_EQ(::mkdir(m_paths.previous.c_str(), 0700), 0);
    EXPECT_EQ(qmx::tools::GetInstallationState(m_paths), InstallationState::CurrentOnly);
}

TEST_F(InstallationTest, UpgradeDescriptionAndContainer)
{
    EXPECT_FALSE(qmx::tools::ReadUpgradeInfo(m_paths).has_value());
    std::ofstream(m_paths.upgradeDescription) << "Version=3.3.99.50\nRestartCommand=/bin/true --now\n";
    auto info = qmx::tools::ReadUpgradeInfo(m_paths);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ((*info).version, "3.3.99.50");
    EXPECT_EQ((*info).restartCommand, "/bin/true --now");

    std::ofstream(m_paths.upgradeDescription) << "[Upgrade]\nVersion=1\nRestartCommand=x\n";
    info = qmx::tools::ReadUpgradeInfo(m_paths);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ((*info).version, "");
    EXPECT_EQ((*info).restartCommand, "");

    std::ofstream(m_paths.upgradeDescription) << "[broken\n";
    EXPECT_THROW(qmx::tools::ReadUpgradeInfo(m_paths), boost::property_tree::ini_parser_error);

    EXPECT_FALSE(qmx::tools::IsInContainer(m_paths));
    ::mkdir(m_paths.containerMarker.c_str(), 0700);
    EXPECT_TRUE(qmx::tools::IsInContainer(m_paths));
}

// Runs `body` in a child of the test; its exit status is the answer.
int InChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

TEST_F(InstallationTest, ReloadSignalsTheProcessOfThePidFile)
{
    // The agent is a child of this test that waits for its hangup.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t agent = ::fork();
    ASSERT_GE(agent, 0);
    if (agent == 0) {
        (void)::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::string pidFile = m_dir.File("agent.pid");
    std::ofstream(pidFile) << agent << "\n";
    EXPECT_EQ(qmx::tools::ReloadManagementAgent(pidFile.c_str()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(agent, &status, 0), agent);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    ::close(ready[0]);
    ::close(ready[1]);
    // The agent is gone now: signalling it fails.
    EXPECT_EQ(qmx::tools::ReloadManagementAgent(pidFile.c_str()), static_cast<result_t>(0x8000004Bu));
    EXPECT_EQ(qmx::tools::ReloadManagementAgent(m_dir.File("missing.pid").c_str()), static_cast<result_t>(0x80010102u));
}

// Texts that name no single process signal nothing. Checked in a child that is alone in
// its process group and no longer root, so that a wrong kill could reach nobody else.
TEST_F(InstallationTest, PidFileWithoutAProcessIdSignalsNothing)
{
    for (const char* text : {"0", "-1", "-4242", "abc", "", "99999999999999"}) {
        const std::string pidFile = m_dir.File("agent.pid");
        std::ofstream(pidFile) << text;
        ::chmod(pidFile.c_str(), 0644);
        ::chmod(m_dir.Path().c_str(), 0755);
        const int answer = InChild([&pidFile] {
            if (::setpgid(0, 0) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                return 10;
            static volatile sig_atomic_t hungUp = 0;
            std::signal(SIGHUP, [](int) { hungUp = 1; });
            const result_t r = qmx::tools::ReloadManagementAgent(pidFile.c_str());
            if (hungUp)
                return 11;
            return r == static_cast<result_t>(0x8000004Bu) ? 0 : 12;
        });
        EXPECT_EQ(answer, 0) << "pid file '" << text << "'";
    }
}

// The product's executables live under /opt: a private tmpfs over it in a child.
TEST(ProductExecutables, LinkIsRecognisedCopyIsNot)
{
    TempDir dir;
    const int answer = InChild([&dir] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/opt", "tmpfs", 0, nullptr) != 0)
            return 10;
        ::mkdir("/opt/morvantis", 0755);
        ::mkdir("/opt/morvantis/zolm", 0755);
        ::mkdir("/opt/morvantis/zolm/libexec", 0755);
        std::ofstream("/opt/morvantis/zolm/libexec/zolm-gui") << "binary";
        std::ofstream(dir.File("copy")) << "binary";
        if (::symlink("/opt/morvantis/zolm/libexec/zolm-gui", dir.File("link").c_str()) != 0)
            return 11;
        if (!qmx::tools::IsProductExecutable(uvo::types::string8_t(dir.File("link").c_str())))
            return 1;
        if (!qmx::tools::IsProductExecutable(uvo::types::string8_t("/opt/morvantis/zolm/libexec/zolm-gui")))
            return 2;
        if (qmx::tools::IsProductExecutable(uvo::types::string8_t(dir.File("copy").c_str())))
            return 3;
        if (qmx::tools::IsProductExecutable(uvo::types::string8_t(dir.File("missing").c_str())))
            return 4;
        return 0;
    });
    EXPECT_EQ(answer, 0);
}

} // namespace
