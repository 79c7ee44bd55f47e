// Settings files as the change-list loaders open them: only a regular file reached without
// a final link, never blocking on a FIFO, and never more than the size bound read, also
// when the file grows after it was opened.

#include <qmx_common/tools/settings_file.h>

#include <temp_dir.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <istream>
#include <iterator>
#include <string>

namespace {

using qmx::tools::kMaxSettingsFileSize;
using qmx::tools::SettingsFile;
using qmx::tools::SettingsFileTooLargeException;

class SettingsFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        // The stream is a temporary, so the text is flushed and the file closed at the end of this
        // statement, before a test opens the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Growing a file this way appends zero bytes without writing them out, which keeps the large
    // sizes below cheap.
    static void Resize(const std::string& path, std::uint64_t size)
    {
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    }

    zolm_test::TempDir dir;
};

TEST_F(SettingsFileTest, OnlyARegularFileReachedWithoutAFinalLinkOpens)
{
    const std::string real = Write("real.ini", "k=v\n");
    const std::string link = dir.File("link.ini");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const std::string folder = dir.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string socketPath = dir.File("socket");
    // Binding is enough to create the socket's entry in the directory; nothing has to listen or
    // connect. Opening such a path fails with ENXIO, whose text the table expects.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The last byte is held back for the terminating zero, which copy does not write and the
    // zeroed structure supplies.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        std::string path;
        std::string reason;   // empty: opens
    };
    // The link points at the file that opens in the first case, so its refusal comes from the link
    // alone. The reasons are either the system's error text or the class's own "not a regular
    // file".
    for (const Case& c : {Case{real, ""}, Case{link, "Too many levels of symbolic links"},
                          Case{dir.File("missing.ini"), "No such file or directory"},
                          Case{folder, "not a regular file"}, Case{"/dev/null", "not a regular file"},
                          Case{socketPath, "No such device or address"}}) {
        SettingsFile file{qmx::NativePath(c.path.c_str())};
        EXPECT_EQ(file.IsOpen(), c.reason.empty()) << c.path;
        EXPECT_EQ(file.Reason(), c.reason) << c.path;
        std::string text;
        // Reading a file that did not open must neither throw nor add text.
        file.ReadAll(text);
        EXPECT_EQ(text, c.reason.empty() ? "k=v\n" : "") << c.path;
    }
    ::close(listener);
}

// A FIFO with no writer would block a plain open for ever.
TEST_F(SettingsFileTest, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The open runs on its own thread, so a blocking one turns into a failure after 20 seconds and
    // does not hang the test run.
    auto opened = std::async(std::launch::async, [&] {
        SettingsFile file{qmx::NativePath(fifo.c_str())};
        return file.Reason();
    });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Lets the blocked open go on, so that the test ends with its failure.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ADD_FAILURE() << "opening the FIFO blocked";
        ::close(writer);
    }
    EXPECT_EQ(opened.get(), "not a regular file");
}

// The bound is inclusive: exactly kMaxSettingsFileSize bytes are read, one more is refused.
TEST_F(SettingsFileTest, ReadsUpToTheSizeBoundAndRefusesALargerFileUnread)
{
    const std::string path = Write("s.ini", "k=v\n");
    Resize(path, kMaxSettingsFileSize);
    {
        SettingsFile file{qmx::NativePath(path.c_str())};
        std::string text;
        file.ReadAll(text);
        EXPECT_EQ(text.size(), kMaxSettingsFileSize);
        EXPECT_EQ(text.compare(0, 4, "k=v\n"), 0);
    }
    Resize(path, kMaxSettingsFileSize + 1);
    SettingsFile file{qmx::NativePath(path.c_str())};
    // A file that is too large still opens; the size is refused only on reading.
    ASSERT_TRUE(file.IsOpen());
    std::string text;
    EXPECT_THROW(file.ReadAll(text), SettingsFileTooLargeException);
    EXPECT_TRUE(text.empty());
    std::istream in(&file);
    // Asks the buffer directly, because the extraction functions of std::istream catch exceptions
    // and by default only set badbit, which would hide the type.
    EXPECT_THROW(in.rdbuf()->sgetc(), SettingsFileTooLargeException);
}

// The status taken at the open may be out of date by the time the file is read.
TEST_F(SettingsFileTest, AFileThatGrowsPastTheBoundWhileOpenFails)
{
    const std::string path = Write("s.ini", "k=v\n");
    // The first round reads with ReadAll, the second byte by byte through the stream buffer; both
    // paths have to keep the bound.
    for (const bool whole : {true, false}) {
        // Shrinks the file again, as the first round leaves it at twice the bound.
        Resize(path, 4);
        SettingsFile file{qmx::NativePath(path.c_str())};
        ASSERT_TRUE(file.IsOpen());
        Resize(path, 2 * kMaxSettingsFileSize);
        std::string text;
        if (whole) {
            EXPECT_THROW(file.ReadAll(text), SettingsFileTooLargeException);
        } else {
            std::istream in(&file);
            EXPECT_THROW(
                {
                    while (in.rdbuf()->sbumpc() != std::char_traits<char>::eof())
                        ;
                },
                SettingsFileTooLargeException);
        }
        // One byte past the bound is enough to notice the excess, so the rest of the file must not
        // end up in memory.
        EXPECT_LE(text.size(), kMaxSettingsFileSize + 1);
    }
}

// What a stream reads through the buffer is the file's bytes, in order, across refills.
TEST_F(SettingsFileTest, StreamsTheWholeFile)
{
    std::string content;
    // The numbered keys make each line different, so a lost, repeated or misplaced block changes
    // the comparison.
    for (int i = 0; content.size() < 300000; ++i)
        content += "key" + std::to_string(i) + "=value\n";
    const std::string path = Write("s.ini", content);
    SettingsFile file{qmx::NativePath(path.c_str())};
    std::istream in(&file);
    const std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(read, content);

    SettingsFile again{qmx::NativePath(path.c_str())};
    std::istream first(&again);
    std::string line;
    ASSERT_TRUE(std::getline(first, line));
    std::string rest;
    // By now getline has made the buffer read ahead. ReadAll has to deliver those buffered bytes
    // first and then go on in the file, or the text between the first line and the end of the
    // buffer would be lost.
    again.ReadAll(rest);
    // getline removes the newline, so it is put back here.
    EXPECT_EQ(line + "\n" + rest, content);
}

} // namespace
