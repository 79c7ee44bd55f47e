// The settings-change command: what it sends, the service's codes to results and
// exceptions, and settings files (missing, links, directories, long paths, bad content).

#include <remote_actions/command_exceptions.h>
#include <remote_actions/set_app_settings.h>

#include <types/localization.h>
#include <types/localized_messages.h>
#include <types/services/app_settings_handler.h>

#include <case_name.h>
#include <counting_allocator.h>
#include <loader_objects.h>
#include <recording_tracer.h>
#include <temp_dir.h>

#include <uvo/rtl/exceptions.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace {

using qmx::remote_actions::ActionInvalidResultException;
using qmx::remote_actions::InternalUvoException;
using qmx::remote_actions::InvalidSettingsException;
using qmx::remote_actions::SettingsBlockedByPolicyException;
using qmx::remote_actions::WunNotAcceptedException;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Runs the settings-change command in-process against fakes and checks what reaches the service
// and what comes back. The command is created with one locator, which holds the tracer and
// allocator, and executed with a second, which hands out the settings handler. The fake handler
// records the call and answers with a preset code and messages. Tests prepare the fakes, call Run,
// then compare the recorded call with the returned result or the exception's text; a call count of
// 0 shows that a refusal came before the service.
class FakeSettingsHandler final : public zolm_test::StackObject<qmx::IAppSettingsHandler> {
public:
    result_t GetAppSettings(uvo::any_struct_t&) override { return uvo::errors::eNotImplemented; }
    result_t SetAppSettings(const qmx::settings::SettingsChangeList& changes, qmx::ValidationMessages& messages,
                            const qmx::AppSettingsChangeOptions& options) override
    {
        ++calls;
        sentId = changes.settingsId;
        // Only the latest call's changes are kept, so a test that runs twice compares the second
        // list alone, while calls keeps adding up.
        sent.clear();
        for (const auto& change : changes.changes)
            sent.emplace_back(change.name.c_str(), change.value.c_str());
        sentOptions = options;
        // The messages are filled in for failure codes as well, because some of the exceptions
        // take their text from them.
        messages = reply;
        return answer;
    }

    result_t answer = 0;
    qmx::ValidationMessages reply;
    int calls = 0;
    std::uint32_t sentId = 0;
    Pairs sent;
    qmx::AppSettingsChangeOptions sentOptions;
};

// Hands out the settings handler and no other interface. With handler set to null it answers
// eNoInterface for that one too.
class RemoteLocator final : public zolm_test::StackObject<uvo::IServiceLocator> {
public:
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid != qmx::IAppSettingsHandler::iid || !handler)
            return uvo::errors::eNoInterface;
        // The caller gets a reference of its own, so the count is raised before the pointer is
        // handed over.
        handler->AddRef();
        *object = static_cast<qmx::IAppSettingsHandler*>(handler);
        return uvo::sOk;
    }
    FakeSettingsHandler* handler = nullptr;
};

qmx::settings::SettingsChangeList OneChange(const char* name, const char* value)
{
    qmx::settings::SettingsChangeList list;
    list.AddChange(name, value);
    return list;
}

std::string Message(std::uint32_t id) { return qmx::TranslationInnards::Tr(qmx::Msg(id), 0); }

class SetAppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        locator.tracer = &tracer;
        locator.allocator = &allocator;
        remote.handler = &handler;
        // The refusal of an empty list uses the same message id, so tests look at the call count
        // as well to tell whether the service was reached.
        qmx::TrMessage why(qmx::Msg(45));
        handler.reply.push_back(why);
    }

    qmx::CommandResult Run(qmx::settings::SettingsChangeList list, const std::string& file = {}, bool json = false,
                           bool acceptWun = false)
    {
        // The two flags change places here: acceptWun goes before the list and json after it. Both
        // are bool, so a mix-up would still compile.
        auto command =
            qmx::remote_actions::CreateSetAppSettings(&locator, file.c_str(), acceptWun, std::move(list), json);
        return command->Exec(&remote);
    }

    // The unnamed stream is destroyed at the end of its statement, so the text is in the file
    // before the path is returned.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        std::ofstream(path) << text;
        return path;
    }

    // Hands back the text of an E for comparison. Another exception or no throw is recorded as a
    // failure here, and the empty string returned lets the test carry on.
    template <class E>
    std::string ThrownBy(const std::function<void()>& body)
    {
        try {
            body();
        } catch (const E& e) {
            return e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another exception: " << e.what();
            return {};
        }
        ADD_FAILURE() << "nothing thrown";
        return {};
    }

    zolm_test::TempDir dir;
    uvo_test::RecordingTracer tracer;
    uvo_test::CountingAllocator allocator;
    // Points to the tracer and allocator, which are declared before it and therefore destroyed
    // after it; remote and handler stand in the same order.
    zolm_test::Locator locator;
    FakeSettingsHandler handler;
    RemoteLocator remote;
};

TEST_F(SetAppSettingsTest, SendsTheListAsTheApplicationSettingsWithTheOptions)
{
    auto list = OneChange("TraceLevel", "Detailed");
    // The command must replace this id: the handler sees 0x6009A125 whatever the list carried.
    list.settingsId = 0x12345678u;
    const qmx::CommandResult result = Run(std::move(list), {}, false, true);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.message, qmx::tr(handler.reply));
    EXPECT_EQ(handler.sentId, 0x6009A125u);
    EXPECT_EQ(handler.sent, (Pairs{{"TraceLevel", "Detailed"}}));
    // The caller has no say in number or text; of the options, only acceptWun comes from the
    // arguments.
    EXPECT_EQ(handler.sentOptions.number, 1u);
    EXPECT_FALSE(handler.sentOptions.text.has_value());
    EXPECT_TRUE(handler.sentOptions.acceptWun);
}

TEST_F(SetAppSettingsTest, AnEmptyListIsSentOnlyWithItsExtraList)
{
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}); }), Message(45));
    EXPECT_EQ(handler.calls, 0);

    qmx::settings::SettingsChangeList withExtras;
    // An extra list that is present but empty is enough to have the command sent, even without a
    // single change.
    withExtras.extraValues.emplace();
    EXPECT_EQ(Run(std::move(withExtras)).code, 0);
    EXPECT_EQ(handler.calls, 1);
}

// The code is unsigned so that values with the top bit set can be written as plain hex; the test
// casts it to the signed result_t.
struct CodeCase {
    std::uint32_t code;
    enum { Returned, Invalid, Blocked, Denied, NotAccepted } outcome;
};

class ServiceCodes : public SetAppSettingsTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ServiceCodes, BecomeResultsOrTheirExceptions)
{
    const result_t code = static_cast<result_t>(GetParam().code);
    handler.answer = code;
    const auto run = [&] { Run(OneChange("UseWUN", "Basic")); };
    switch (GetParam().outcome) {
    // Failure codes can end here too: 0x8000004B is negative as a result_t, yet it is returned
    // with its messages and not thrown.
    case CodeCase::Returned: {
        const qmx::CommandResult result = Run(OneChange("UseWUN", "Basic"));
        EXPECT_EQ(result.code, code);
        EXPECT_EQ(result.message, qmx::tr(handler.reply));
        break;
    }
    case CodeCase::Invalid:
        EXPECT_EQ(ThrownBy<InvalidSettingsException>(run), qmx::tr(handler.reply));
        break;
    case CodeCase::Blocked:
        EXPECT_EQ(ThrownBy<SettingsBlockedByPolicyException>(run), qmx::tr(handler.reply));
        break;
    case CodeCase::Denied:
        try {
            run();
            FAIL() << "nothing thrown";
        } catch (const ActionInvalidResultException& e) {
            EXPECT_EQ(e.Code(), code);
            // The message shows the code as a signed decimal: 0x80000045 is -2147483648 + 69 =
            // -2147483579.
            EXPECT_EQ(e.what(), qmx::detail::TrWithArgument(qmx::Msg(160), 0, -2147483579));
            EXPECT_NE(std::string(e.what()).find("-2147483579"), std::string::npos) << e.what();
        }
        break;
    case CodeCase::NotAccepted: {
        const std::string path = qmx::remote_actions::WunStatementPath(qmx::GetLanguage());
        // The language is the file's extension, so the path named in the exception follows the
        // current language.
        EXPECT_EQ(path, "/opt/morvantis/zolm/doc/wun_license." + qmx::GetLanguage());
        EXPECT_EQ(ThrownBy<WunNotAcceptedException>(run), qmx::detail::TrWithArgument(qmx::Msg(505), 0, path));
        break;
    }
    }
    // Holds for the throwing outcomes as well: the exception comes from the service's answer, and
    // the command does not try again.
    EXPECT_EQ(handler.calls, 1);
}

// 0x2D280003 and 0xAD280003 differ only in the top bit but lead to different exceptions, so a code
// has to be compared whole.
INSTANTIATE_TEST_SUITE_P(Codes, ServiceCodes,
                         ::testing::Values(CodeCase{0u, CodeCase::Returned}, CodeCase{1u, CodeCase::Returned},
                                           CodeCase{0x8000004Bu, CodeCase::Returned},
                                           CodeCase{0x2D280004u, CodeCase::Returned},
                                           CodeCase{0x2D280003u, CodeCase::Invalid},
                                           CodeCase{0xAD280003u, CodeCase::Blocked},
                                           CodeCase{0x80000045u, CodeCase::Denied},
                                           CodeCase{0xAD280009u, CodeCase::NotAccepted}),
                         [](const auto& info) { return "Code" + zolm_test::HexName(info.param.code); });

TEST_F(SetAppSettingsTest, WithoutASettingsHandlerTheCheckFails)
{
    // The locator's eNoInterface must arrive unchanged in the exception, not turned into one of
    // the command's own.
    remote.handler = nullptr;
    try {
        Run(OneChange("k", "v"));
        FAIL() << "nothing thrown";
    } catch (const uvo::CheckResultFailedException& e) {
        EXPECT_EQ(e.GetResult(), uvo::errors::eNoInterface);
    }
}

TEST_F(SetAppSettingsTest, ALocatorWithoutAllocatorCannotCreateTheCommand)
{
    // The failure belongs to creation, before there is a command to execute.
    locator.allocator = nullptr;
    try {
        qmx::remote_actions::CreateSetAppSettings(&locator, "", false, OneChange("k", "v"), false);
        FAIL() << "nothing thrown";
    } catch (const InternalUvoException& e) {
        EXPECT_STREQ(e.what(), "Cannot create instance");
        // Only the sign is pinned: the code has to be a failure, whichever one it is.
        EXPECT_LT(e.Code(), 0);
    }
}

TEST_F(SetAppSettingsTest, ChangeValuesAreTracedWithTheirPasswordsMasked)
{
    Run(OneChange("Proxy", "admin:hunter2@proxy:3128"));
    // The password's absence alone would also hold if nothing were traced, so the masked line
    // itself must turn up.
    bool seen = false;
    for (const auto& text : tracer.Texts()) {
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        seen = seen || text == "Proxy : admin:***@proxy:3128";
    }
    EXPECT_TRUE(seen);
    // Masking is for the trace only; the service needs the value whole.
    EXPECT_EQ(handler.sent, (Pairs{{"Proxy", "admin:hunter2@proxy:3128"}}));
}

// ---- settings files ------------------------------------------------------------------

TEST_F(SetAppSettingsTest, FileChangesFollowTheInMemoryOnes)
{
    // A section's name becomes a prefix, so k under [S] arrives as "S.k"; in JSON the enclosing
    // object plays the same part.
    Run(OneChange("First", "1"), Write("s.ini", "[S]\nk=v\n"));
    EXPECT_EQ(handler.sent, (Pairs{{"First", "1"}, {"S.k", "v"}}));
    Run(OneChange("First", "1"), Write("s.json", R"({"S": {"k": "v"}})"), true);
    EXPECT_EQ(handler.sent, (Pairs{{"First", "1"}, {"S.k", "v"}}));
}

TEST_F(SetAppSettingsTest, AFileWithoutChangesIsSentEmpty)
{
    // An empty list on its own is refused, but with a file that loads the call is made even if
    // neither holds a change.
    Run({}, Write("blank.ini", "\n \n"));
    Run({}, Write("empty.json", "{}"), true);
    EXPECT_EQ(handler.calls, 2);
    EXPECT_TRUE(handler.sent.empty());
}

TEST_F(SetAppSettingsTest, TheJsonSwitchIsIgnoredWithoutAFile)
{
    EXPECT_EQ(Run(OneChange("k", "v"), {}, true).code, 0);
    EXPECT_EQ(handler.sent, (Pairs{{"k", "v"}}));
}

TEST_F(SetAppSettingsTest, OnlyRegularFilesAreRead)
{
    // The content is valid, so the link to this file can only be refused for being a link.
    const std::string real = Write("real.ini", "k=v\n");
    const std::string link = dir.File("link.ini");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const std::string folder = dir.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A missing file and one of the wrong kind get the same message, which does not name the path.
    for (const std::string& path : {dir.File("missing.ini"), link, folder, std::string("/dev/null")})
        EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, path); }), Message(367)) << path;
    // 4096 bytes without a '/' cannot be walked.
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, dir.Path() + "/" + std::string(4200, 'n')); }),
              Message(367));
    EXPECT_EQ(handler.calls, 0);
}

TEST_F(SetAppSettingsTest, AFileThatDoesNotLoadNamesItsPath)
{
    // This file passes the check for a regular file and fails in the loader, hence message 94 with
    // the path and not 367.
    const std::string bad = Write("bad.ini", "not a setting\n");
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, bad); }),
              qmx::detail::TrWithArgument(qmx::Msg(94), 0, bad));
    const std::string badJson = Write("bad.json", "{");
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, badJson, true); }),
              qmx::detail::TrWithArgument(qmx::Msg(94), 0, badJson));
    EXPECT_EQ(handler.calls, 0);
}

// The loaders' bounds end the command as any other failed load does, before the service.
TEST_F(SetAppSettingsTest, AFileOverTheLoadersBoundsIsNotSent)
{
    for (const bool json : {false, true}) {
        const std::string big = Write(json ? "big.json" : "big.ini", json ? R"({"k": 1})" : "k=1\n");
        // Grows the file to 33 MiB, 34603008 bytes, without writing them; the added part reads as
        // zeros.
        ASSERT_EQ(::truncate(big.c_str(), off_t{33} << 20), 0);
        EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, big, json); }),
                  qmx::detail::TrWithArgument(qmx::Msg(94), 0, big));
    }
    std::string many;
    // The bound is inclusive, which makes 100001 lines of 4 bytes. That is about 400 KB, far below
    // the 33 MiB above, so here the number of changes is what counts.
    for (int i = 0; i <= 100000; ++i)
        many += "k=v\n";
    const std::string manyPath = Write("many.ini", many);
    tracer.SetThreshold(300);   // a hundred thousand traced lines say nothing more
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, manyPath); }),
              qmx::detail::TrWithArgument(qmx::Msg(94), 0, manyPath));
    EXPECT_EQ(handler.calls, 0);
}

// The path is swapped between a settings file and a FIFO while the command runs, so that
// the status check may see the file and the loader the FIFO: every run ends, sending the
// file's change or refusing with message 367 or 94, and none waits for a writer.
TEST_F(SetAppSettingsTest, APathSwappedForAFifoNeverBlocks)
{
    const std::string path = Write("s.ini", "k=v\n");
    const std::string other = dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(other.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    // The exchange swaps both names in one step, so path exists at every moment, as either the
    // file or the FIFO. Two plain renames would leave gaps in which it is missing.
    std::thread swapper([&] {
        while (!stop)
            ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    });
    tracer.SetThreshold(300);
    // The runs get a thread of their own so that the test can stop waiting for them; called
    // directly, a blocked open would hang the test itself.
    auto runs = std::async(std::launch::async, [&] {
        std::map<std::string, int> outcomes;
        for (int run = 0; run < 1000; ++run) {
            try {
                Run({}, path);
                ++outcomes["sent"];
            } catch (const InvalidSettingsException& e) {
                // Any text other than message 367 is counted under "94" without being compared.
                ++outcomes[e.what() == Message(367) ? "367" : "94"];
            }
        }
        return outcomes;
    });
    const bool ended = runs.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // The swapping ends before the names are opened below, so that each of them stays put while a
    // blocked run is let go.
    stop = true;
    swapper.join();
    if (!ended) {
        // A writer on each name lets a blocked open go on, so that the test ends.
        for (const std::string& name : {path, other})
            ::close(::open(name.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "a run blocked on the FIFO";
    }
    // Waits for the last run, so the handler is read only after the other thread is done with it.
    // An exception the runs did not expect is rethrown here.
    const auto outcomes = runs.get();
    int total = 0;
    for (const auto& [outcome, count] : outcomes)
        total += count;
    EXPECT_EQ(total, 1000);
    // Each run counted as sent must match one call. The key is missing if no run was sent, and
    // at() would then throw.
    EXPECT_EQ(handler.calls, outcomes.count("sent") ? outcomes.at("sent") : 0);
    EXPECT_TRUE(handler.sent.empty() || handler.sent == (Pairs{{"k", "v"}}));
}

// A settings file deeper than one system call's path reach is found by the directory walk.
TEST_F(SetAppSettingsTest, ALongPathIsWalkedDirectoryByDirectory)
{
    // Each level adds 201 characters, a slash and 200 letters. The loop goes on until the path has
    // at least 4300, past the 4096 that Linux takes in one call, while each name stays within the
    // usual limit of 255.
    const std::string part(200, 'd');
    std::string path = dir.Path();
    // Each level's descriptor: the tree is made and removed relative to them.
    std::vector<int> levels{::open(dir.Path().c_str(), O_DIRECTORY | O_RDONLY)};
    ASSERT_GE(levels.back(), 0);
    while (path.size() < 4300) {
        ASSERT_EQ(::mkdirat(levels.back(), part.c_str(), 0700), 0);
        // Opening relative to the parent keeps the path given to each call at 200 characters; the
        // full path would be refused as too long.
        levels.push_back(::openat(levels.back(), part.c_str(), O_DIRECTORY | O_RDONLY));
        ASSERT_GE(levels.back(), 0);
        path += "/" + part;
    }
    const int file = ::openat(levels.back(), "s.ini", O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    const std::string text = "[Deep]\nk=v\n";
    EXPECT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(file);
    path += "/s.ini";

    // The file is found and checked; the loader's plain open cannot reach it.
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, path); }),
              qmx::detail::TrWithArgument(qmx::Msg(94), 0, path));
    // The same directories with a file name that does not exist: 367 here against 94 above shows
    // that the walk really reached the file.
    EXPECT_EQ(ThrownBy<InvalidSettingsException>([&] { Run({}, path + "x"); }), Message(367));

    ::unlinkat(levels.back(), "s.ini", 0);
    // Goes from the deepest level up, since a directory must be empty to be removed. The first
    // descriptor is the temporary directory itself, which is only closed.
    while (levels.size() > 1) {
        ::close(levels.back());
        // After the pop, back() is the parent, which the removal below needs.
        levels.pop_back();
        ::unlinkat(levels.back(), part.c_str(), AT_REMOVEDIR);
    }
    ::close(levels.back());
}

} // namespace
