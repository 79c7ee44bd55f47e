/*
 * Checks the helpers that load the application loader library and fill the trace and dump records
 * for it. The loading tests tell two failures with the same result code apart by the library
 * handle. The trace tests turn a level or a settings record into sinks and compare the fields. The
 * dump tests let the choice of directory run against real temporary directories, with the uid
 * passed in as an argument. The loader itself is not run here.
 */
#include <gui/loader/application_loader.h>

#include <types/app_settings.h>

#include <uvo/text/cast.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zolm_test::TempDir;

std::string Utf8(const uvo::types::string16_t& s) { return uvo::text::ToUtf8(s); }
std::string Text(const uvo::types::string8_t& s) { return std::string(s.data(), s.size()); }

TEST(CreateApplicationLoader, MissingLibraryLeavesTheHandleUnset)
{
    TempDir dir;
    void* handle = nullptr;
    app_core::loader::IApplicationLoader* loader = nullptr;
    EXPECT_EQ(qmx::loader::CreateApplicationLoader(uvo::types::string16_t(u"/nonexistent/lib64/"), &handle, &loader),
              static_cast<result_t>(0x80010100u));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(loader, nullptr);
}

// The library opens but lacks the entry point, so the result code is the same as for a missing
// file and only the handle shows the difference. The caller then has to close that handle, as the
// end of the test does.
TEST(CreateApplicationLoader, LibraryWithoutTheEntrySetsTheHandle)
{
    TempDir dir;
    // Any real library under the loader's name.
    const std::string library = dir.File("libapp_core_legacy.so");
    ASSERT_EQ(::symlink("/lib/x86_64-linux-gnu/libm.so.6", library.c_str()), 0);
    void* handle = nullptr;
    app_core::loader::IApplicationLoader* loader = nullptr;
    EXPECT_EQ(qmx::loader::CreateApplicationLoader(uvo::text::Cast<uvo::types::string16_t>(dir.Path()), &handle,
                                                   &loader),
              static_cast<result_t>(0x80010100u));
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(loader, nullptr);
    if (handle)
        ::dlclose(handle);
}

TEST(TraceSettings, LevelTable)
{
    struct Case {
        std::uint32_t level;
        std::uint32_t threshold;
        bool enabled;
    };
    // Thresholds do not simply rise with the level: 2 gives 800 but 3 gives 700. Levels 0 and 7
    // both give 0, so only the enabled flag separates them.
    const Case cases[] = {{0, 0, false}, {1, 300, true}, {2, 800, true}, {3, 700, true}, {7, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        qmx::settings::AppSettings settings;
        settings.TraceLevel = c.level;
        const auto trace = qmx::loader::MakeTraceSettings(settings, "zolm-gui");
        // This assertion ends the test on failure, since the lines below dereference the optional.
        ASSERT_TRUE(trace.FileSink.has_value()) << "the file sink is there even when off";
        EXPECT_EQ(trace.FileSink->Threshold, c.threshold);
        EXPECT_EQ(trace.FileSink->Enabled, c.enabled);

        const auto text = qmx::loader::MakeTextSinkTraceSettings(c.level, uvo::types::string16_t(u"channel"));
        ASSERT_TRUE(text.TextSink.has_value());
        EXPECT_FALSE(text.FileSink.has_value());
        EXPECT_EQ(text.TextSink->Threshold, c.threshold);
        EXPECT_EQ(text.TextSink->Enabled, c.enabled);
        EXPECT_EQ(Utf8(text.TextSink->Name), "channel");
        EXPECT_EQ(text.TextSink->Tag, 0x50BCFEFBu);
    }
}

TEST(TraceSettings, DefaultRecordGivesFiveFilesOf500MegabytesInTheProductFolder)
{
    qmx::settings::AppSettings settings;
    settings.TraceLevel = 2;
    const auto trace = qmx::loader::MakeTraceSettings(settings, "zolm-gui");
    EXPECT_EQ(Utf8(trace.TracerModulePath), "/opt/morvantis/zolm/lib64/libvarnelo_services.so");
    EXPECT_EQ(Text(trace.LineFormat), "%Y.%m.%d %X\t%I\t%p\t");
    // Each tab counts as one character, and no terminator is included in the length.
    EXPECT_EQ(trace.LineFormat.size(), 18u);
    EXPECT_FALSE(trace.TextSink.has_value());
    EXPECT_FALSE(trace.Reserved1.has_value());
    EXPECT_FALSE(trace.Reserved2.has_value());
    EXPECT_FALSE(trace.Reserved3.has_value());
    const auto& file = *trace.FileSink;
    EXPECT_EQ(file.Threshold, 800u);
    EXPECT_TRUE(file.Enabled);
    // For process 1234 this is "zolm-gui.1234.", so processes running side by side get different
    // prefixes.
    EXPECT_EQ(Utf8(file.NamePrefix), "zolm-gui." + std::to_string(::getpid()) + ".");
    EXPECT_EQ(Utf8(file.Directory), "/var/log/morvantis/zolm/");
    // 500 * 1024 * 1024 bytes, the limit for one file.
    EXPECT_EQ(file.MaxFileSize, 524288000u);
    EXPECT_EQ(file.MaxFileCount, 5u);
    EXPECT_EQ(file.Reserved1, 0u);
    EXPECT_EQ(file.Reserved2, 0u);
    EXPECT_FALSE(file.Reserved3);
}

class DumpSettingsTest : public ::testing::Test {
protected:
    std::string ExeName() const
    {
        char path[4096] = {};
        // readlink writes no terminator; the zeroed buffer and the one byte held back supply it.
        if (::readlink("/proc/self/exe", path, sizeof(path) - 1) <= 0)
            return {};
        const std::string text(path);
        return text.substr(text.rfind('/') + 1);
    }

    TempDir m_dir;
};

TEST_F(DumpSettingsTest, RootWithAWritableCommonDirectoryUsesIt)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "root only";
    const std::string common = m_dir.File("dumps/");
    ASSERT_EQ(::mkdir(common.c_str(), 0700), 0);
    app_core::loader::DumpSettings dump;
    qmx::loader::MakeDumpSettings(dump, common, m_dir.File("dumps-user/"), 0);
    // The common directory is taken as given, trailing slash included, whereas the user directory
    // in the next test ends in the uid without a slash.
    EXPECT_EQ(Text(dump.DumpDirectory), common);
    EXPECT_EQ(Text(dump.NamePattern), ExeName() + "_3.3.99.50_%d_%p.dmp");
    EXPECT_EQ(dump.Reserved1, 10u);
    EXPECT_EQ(dump.Reserved2, 0u);
    EXPECT_EQ(dump.Reserved3, 0u);
}

TEST_F(DumpSettingsTest, OtherwiseTheUserDirectoryIsCreatedPrivate)
{
    struct Case {
        uid_t uid;
        bool commonExists;
    };
    // Root without a common directory and an ordinary uid with one both fall back, to dumps-user/0
    // and dumps-user/1000. The process itself need not run as uid 1000.
    for (const Case c : {Case{0, false}, Case{1000, true}}) {
        SCOPED_TRACE(c.uid);
        TempDir dir;
        const std::string common = dir.File("dumps/");
        if (c.commonExists) {
            ASSERT_EQ(::mkdir(common.c_str(), 0777), 0);
        }
        // The mask is process-wide, so it is put back right after the call. Under it even a
        // directory requested with 0777 comes out as 0777 & ~077 = 0700.
        const mode_t old = ::umask(077);
        app_core::loader::DumpSettings dump;
        qmx::loader::MakeDumpSettings(dump, common, dir.File("dumps-user/"), c.uid);
        ::umask(old);
        const std::string expected = dir.File("dumps-user/") + std::to_string(c.uid);
        EXPECT_EQ(Text(dump.DumpDirectory), expected);
        struct stat st {};
        ASSERT_EQ(::stat(expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

} // namespace
