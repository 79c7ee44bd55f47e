/*
 * Checks which files CleanUpLogFiles deletes, using real files in a temporary directory. Make
 * gives a file a chosen age, CleanUp runs the function with a prefix and a number of files to
 * keep, and Remaining reads back the names left on disk. The result code is checked along with the
 * names: 0 after something was removed, 1 when nothing was there to remove, and a negative value
 * on failure.
 */
#include "qmx_common/tools/log_cleanup.h"

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace {

using uvo::types::string8_t;
using zolm_test::TempDir;

class LogCleanUpTest : public testing::Test {
protected:
    // A file whose modification time is `age` seconds before now (negative: in the future).
    std::string Make(const std::string& name, long age)
    {
        const std::string path = m_dir.File(name);
        // The temporary stream closes at the end of this statement, so a late flush cannot
        // overwrite the modification time set below.
        std::ofstream(path) << "log";
        struct utimbuf times {};
        times.actime = times.modtime = std::time(nullptr) - age;
        EXPECT_EQ(::utime(path.c_str(), &times), 0);
        return path;
    }

    // Lists direct entries only, subdirectories included; the set makes the order of the listing
    // irrelevant.
    std::set<std::string> Remaining() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    result_t CleanUp(const std::string& prefix, unsigned keep)
    {
        return qmx::tools::CleanUpLogFiles(string8_t(m_dir.Path().c_str()), prefix, keep);
    }

    TempDir m_dir;
};

TEST_F(LogCleanUpTest, KeepsTheNewestAndRemovesTheOldest)
{
    for (int i = 0; i < 5; ++i)
        Make("zolm-gui." + std::to_string(100 + i) + ".trace.log", 1000 - i * 100);
    // Ages run from 1000 s for 100 down to 600 s for 104. Keeping 5 of 5 removes nothing and gives
    // 1; keeping 3 then drops 100 and 101.
    EXPECT_EQ(CleanUp("zolm-gui", 5), 1);
    EXPECT_EQ(Remaining().size(), 5u);
    EXPECT_EQ(CleanUp("zolm-gui", 3), 0);
    EXPECT_EQ(Remaining(), (std::set<std::string>{"zolm-gui.102.trace.log", "zolm-gui.103.trace.log",
                                                   "zolm-gui.104.trace.log"}));
    EXPECT_EQ(CleanUp("zolm-gui", 0), 0);
    EXPECT_TRUE(Remaining().empty());
}

TEST_F(LogCleanUpTest, FutureFilesGoFirst)
{
    for (int i = 0; i < 5; ++i)
        Make("p." + std::to_string(i) + ".x.log", 500 - i * 100);
    // Six files match and 4 may stay, so two go: this one, although its time is the latest, and
    // p.0, the oldest at 500 s.
    Make("p.9.future.log", -100000);
    EXPECT_EQ(CleanUp("p", 4), 0);
    EXPECT_EQ(Remaining(), (std::set<std::string>{"p.1.x.log", "p.2.x.log", "p.3.x.log", "p.4.x.log"}));
}

TEST_F(LogCleanUpTest, OnlyMatchingRegularFilesAreTouched)
{
    Make("p.1.a.log", 100);
    const std::set<std::string> untouched = {
        "other.1.a.log",   // another prefix
        "p.abc.a.log",     // not a pid
        "p.1.a.log.1",     // goes on after ".log"
        "p.1.log",         // no text part
        "pp.1.a.log",      // longer prefix
        "xp.1.a.log",
    };
    // At 5000 s these are older than p.1.a.log, so a pattern that is too loose would delete them
    // as well.
    for (const auto& name : untouched)
        Make(name, 5000);
    std::filesystem::create_directory(m_dir.File("p.2.dir.log"));
    std::filesystem::create_directory(m_dir.File("sub"));
    std::ofstream(m_dir.File("sub/p.3.a.log")) << "x";
    EXPECT_EQ(CleanUp("p", 0), 0);
    std::set<std::string> expected = untouched;
    expected.insert("p.2.dir.log");
    expected.insert("sub");
    EXPECT_EQ(Remaining(), expected);
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("sub/p.3.a.log")));
}

// The prefix is a name: its regular-expression characters mean themselves.
TEST_F(LogCleanUpTest, PrefixIsTakenLiterally)
{
    // Read as a pattern, "a.b" would also match "aXb"; that file has to survive.
    Make("a.b.1.x.log", 100);
    Make("aXb.1.x.log", 100);
    Make("g++.7.x.log", 100);
    Make("gg.7.x.log", 100);
    EXPECT_EQ(CleanUp("a.b", 0), 0);
    EXPECT_EQ(CleanUp("g++", 0), 0);
    EXPECT_EQ(Remaining(), (std::set<std::string>{"aXb.1.x.log", "gg.7.x.log"}));
    // Two files are still there, so a result of 1 shows that neither prefix matched them as a
    // pattern.
    EXPECT_EQ(CleanUp("(", 0), 1);
    EXPECT_EQ(CleanUp(".*", 0), 1);
}

TEST_F(LogCleanUpTest, LinkCountsAsFileAndIsRemovedItself)
{
    const std::string target = m_dir.File("target.data");
    std::ofstream(target) << "keep me";
    // The link's name fits the prefix but its target's does not, so losing target.data would mean
    // the link had been followed.
    std::filesystem::create_symlink(target, m_dir.File("p.1.link.log"));
    EXPECT_EQ(CleanUp("p", 0), 0);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(Remaining(), (std::set<std::string>{"target.data"}));
}

TEST(LogCleanUp, MissingDirectoryIsAFailure)
{
    const result_t r = qmx::tools::CleanUpLogFiles(string8_t("/nonexistent/zolm-log-dir"), "p", 0);
    EXPECT_LT(r, 0);
}

} // namespace
