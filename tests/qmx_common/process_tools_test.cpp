/*
 * Tests small process and path helpers: setting the locale, finding the running executable, stat
 * on paths of any length, joining path parts and creating directory chains. They work on real
 * process state and real files, so the locale tests restore what they change through LocaleGuard,
 * and the file tests use a TempDir. Directory results are read back with ModeOf, which checks both
 * type and permission bits.
 */
#include <qmx_common/process_tools.h>

#include <uvo/text/cast.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using zolm_test::TempDir;

// Uses lstat, so a link reports itself and not its target. 0 stands for "nothing there", which no
// existing entry returns because its type bits are set.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return st.st_mode;
}

// Keeps the process locale and LC_ALL as the test found them.
class LocaleGuard {
public:
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a string at once.
    LocaleGuard() : m_locale(std::setlocale(LC_ALL, nullptr))
    {
        if (const char* value = std::getenv("LC_ALL")) {
            m_hadEnv = true;
            m_env = value;
        }
    }
    ~LocaleGuard()
    {
        std::setlocale(LC_ALL, m_locale.c_str());
        if (m_hadEnv)
            ::setenv("LC_ALL", m_env.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    std::string m_locale;
    // Separates an unset LC_ALL from one set to an empty text, so the destructor can restore
    // either.
    bool m_hadEnv = false;
    std::string m_env;
};

TEST(SetProcessLocale, NoneOrEmptyMeansC)
{
    LocaleGuard guard;
    // For plain setlocale a null name is only a query and "" means "take it from the environment".
    // Here both select "C", and the value "something" in LC_ALL must be replaced, not consulted.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        ::setenv("LC_ALL", "something", 1);
        EXPECT_EQ(qmx::SetProcessLocale(name), 0);
        EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
        EXPECT_STREQ(std::getenv("LC_ALL"), "C");
    }
}

TEST(SetProcessLocale, UnknownLocaleChangesNothing)
{
    LocaleGuard guard;
    // Starts from a known locale, so the checks after the failed call can tell that neither the
    // locale nor LC_ALL moved.
    ASSERT_EQ(qmx::SetProcessLocale("C"), 0);
    ::setenv("LC_ALL", "kept", 1);
    EXPECT_EQ(qmx::SetProcessLocale("xx_NOWHERE.UTF-8"), static_cast<result_t>(0x8000004Bu));
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_STREQ(std::getenv("LC_ALL"), "kept");
}

TEST(SetProcessLocale, KnownLocaleIsSetAndRecorded)
{
    LocaleGuard guard;
    EXPECT_EQ(qmx::SetProcessLocale("C.UTF-8"), 0);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::getenv("LC_ALL"), "C.UTF-8");
}

TEST(GetExecutablePath, IsTheResolvedRunningFile)
{
    const auto path = qmx::GetExecutablePath();
    char expected[4096] = {};
    // readlink writes no terminating zero. The zeroed buffer and the size reduced by one make sure
    // there is one.
    ASSERT_GT(::readlink("/proc/self/exe", expected, sizeof(expected) - 1), 0);
    EXPECT_EQ(std::string(path.data(), path.size()), expected);
}

TEST(StatPath, ReportsTheLinkItselfAndMissingFiles)
{
    TempDir dir;
    const std::string link = dir.File("link");
    // The link's target does not exist, so a call that followed the link would fail here.
    ASSERT_EQ(::symlink(dir.File("missing").c_str(), link.c_str()), 0);
    struct stat st {};
    EXPECT_EQ(qmx::StatPath(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(qmx::StatPath(dir.File("missing").c_str(), &st), static_cast<result_t>(0x80010102u));
    std::ofstream(dir.File("file")) << "x";
    // "file" is a regular file used as a directory; this gives a different code from a name that
    // is simply missing.
    EXPECT_EQ(qmx::StatPath(dir.File("file/below").c_str(), &st), static_cast<result_t>(0x80010103u));
}

TEST(StatPath, WalksPathsBeyondTheSystemLimit)
{
    TempDir dir;
    // Directories of 200 bytes each until the path passes 5000 bytes.
    const std::string component(200, 'd');
    std::string relative;
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    // The tree is built by stepping into each new directory, since mkdir would refuse the full
    // path near the end. With a 20-byte temporary path, 24 levels give 20 + 24 * 201 = 4844, so a
    // 25th is made, giving 5045.
    while (dir.Path().size() + relative.size() < 5000) {
        ASSERT_EQ(::mkdir(component.c_str(), 0700), 0);
        ASSERT_EQ(::chdir(component.c_str()), 0);
        relative += "/" + component;
    }
    std::ofstream("target") << "12345";
    // Leaves the tree, so the long path below can only be found by its absolute form.
    ASSERT_EQ(::chdir("/"), 0);

    const std::string full = dir.Path() + relative + "/target";
    ASSERT_GT(full.size(), 5000u);
    struct stat st {};
    EXPECT_EQ(qmx::StatPath(full.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 5);
    // Doubled separators, some of them where one 4096-byte chunk ends and the next begins.
    std::string doubled = dir.Path();
    for (std::size_t i = 0; i < relative.size(); ++i)
        doubled += relative[i] == '/' ? std::string("//") : std::string(1, relative[i]);
    // The padding puts one to four slashes before the last name. Each form must reach the same
    // file, so a run of slashes counts as one wherever it falls.
    for (const std::string& padding : {std::string(), std::string("/"), std::string("//"), std::string("///")}) {
        const std::string path = doubled + padding + "/target";
        EXPECT_EQ(qmx::StatPath(path.c_str(), &st), 0) << path.size();
    }
    const std::string missing = dir.Path() + relative + "/absent";
    EXPECT_EQ(qmx::StatPath(missing.c_str(), &st), static_cast<result_t>(0x80010102u));
    // A single 5000-byte name gets the same code as a missing file, unlike Stat in the long path
    // tools, which reports a name that is too long.
    const std::string noSlash(5000, 'x');
    EXPECT_EQ(qmx::StatPath(noSlash.c_str(), &st), static_cast<result_t>(0x80010102u));
}

TEST(JoinPath, PutsExactlyOneSeparator)
{
    struct Case {
        const char16_t* directory;
        const char16_t* name;
        const char16_t* joined;
    };
    // A slash is added only between two non-empty parts that lack one. An empty directory leaves
    // the name relative, and an empty name adds no trailing slash.
    const Case cases[] = {
        {u"/opt/morvantis/zolm/lib64/", u"libx.so", u"/opt/morvantis/zolm/lib64/libx.so"},
        {u"/opt/dir", u"name", u"/opt/dir/name"},
        {u"", u"name", u"name"},
        {u"/opt/dir", u"", u"/opt/dir"},
    };
    for (const auto& c : cases) {
        const auto joined = qmx::JoinPath(uvo::types::string16_t(c.directory), uvo::types::string16_t(c.name));
        EXPECT_EQ(uvo::text::ToUtf8(joined), uvo::text::ToUtf8(uvo::types::string16_t(c.joined)));
    }
}

TEST(CreateDirectories, CreatesMissingParentsUnderTheMask)
{
    TempDir dir;
    const mode_t old = ::umask(077);
    // Once ".", the doubled slash and "x/.." are resolved, this is common/dumps-user/1000. With
    // mask 077 the new directories come out as 0777 & ~077 = 0700.
    qmx::CreateDirectories(uvo::types::string8_t((dir.Path() + "/common/./dumps-user//x/../1000").c_str()));
    ::umask(old);
    EXPECT_TRUE(S_ISDIR(ModeOf(dir.File("common/dumps-user/1000"))));
    EXPECT_EQ(ModeOf(dir.File("common")) & 0777, 0700u);
    EXPECT_EQ(ModeOf(dir.File("common/dumps-user")) & 0777, 0700u);
    EXPECT_EQ(ModeOf(dir.File("common/dumps-user/1000")) & 0777, 0700u);
    EXPECT_EQ(ModeOf(dir.File("common/dumps-user/x")), 0u) << "'..' is resolved before anything is made";
}

TEST(CreateDirectories, StopsSilentlyAtAFileAndFollowsLinksToDirectories)
{
    TempDir dir;
    std::ofstream(dir.File("plain")) << "x";
    // There is no result to check: the call must return without throwing and leave the file as it
    // was.
    qmx::CreateDirectories(uvo::types::string8_t(dir.File("plain/sub").c_str()));
    EXPECT_TRUE(S_ISREG(ModeOf(dir.File("plain"))));

    ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.File("real").c_str(), dir.File("alias").c_str()), 0);
    // "alias" already exists as a link to a directory, so it is accepted as a parent and "sub"
    // appears in "real".
    qmx::CreateDirectories(uvo::types::string8_t(dir.File("alias/sub").c_str()));
    EXPECT_TRUE(S_ISDIR(ModeOf(dir.File("real/sub"))));
}

} // namespace
