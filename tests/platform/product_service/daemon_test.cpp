// The stand-in service daemon as a process of its own, started and stopped by the test.

#include "stand_in_support.h"

#include "remoting.h"
#include "wire/socket_io.h"

#include <types/query_filter.h>
#include <types/services/event_storer.h>
#include <types/services/product_info_provider.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the daemon binary as a child process, reads its output through pipes and drives it with
// signals and socket clients. A test of a running daemon creates a TempDir, starts a Daemon and
// reads FirstLine() before it connects, because the constructor returns before the socket is known
// to listen. It ends with Terminate() and Wait(), which yield the exit status. Tests of refused
// arguments go straight to Wait(). The environ variable is declared outside the unnamed namespace
// so that it names the C library's own, which is passed on to the child.
extern char** environ;

namespace {

using namespace stand_in_test;
using uvo::objptr_t;

// Owns one child process and the read ends of its two output pipes. A positive m_pid means the
// child has not been reaped yet; Wait() sets it to -1, and the destructor kills and reaps whatever
// is still left.
class Daemon {
public:
    explicit Daemon(const std::vector<std::string>& arguments)
    {
        int out[2];
        int err[2];
        // Close-on-exec keeps the pipe descriptors themselves out of the daemon. The copies that
        // dup2 puts on 1 and 2 do not inherit the flag, so they are what stays open in the child.
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // All strings are in place before their addresses are taken for argv, since a vector that
        // grows later could move them. The program path goes first as argv[0], and a null pointer
        // ends the array.
        std::vector<std::string> all = {ZOLM_PRODUCT_SERVICE_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns the error number instead of setting errno, so the result can be kept
        // until the descriptors have been tidied up.
        const int rc = ::posix_spawn(&m_pid, ZOLM_PRODUCT_SERVICE_PATH, &actions, nullptr, argv.data(), environ);
        // The write ends closed next must not stay open in the parent: as long as it held one, a
        // read to the end in ErrorOutput() would never finish.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (rc != 0)
            throw std::runtime_error("spawn");
    }
    ~Daemon()
    {
        // The check matters because kill() with -1 addresses every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);   // our own child, should a test have failed before stopping it
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
        ::close(m_err);
    }

    // The first line on standard output, or empty when none came within the limit.
    std::string FirstLine(int timeoutMs = 10000)
    {
        std::string line;
        char c;
        // Reads byte by byte so that nothing after the newline is consumed, which lets the next
        // call return the next line. The time limit applies to each byte, not to the whole line. A
        // line cut short comes back without its newline and so fails a comparison with a full one.
        while (line.find('\n') == std::string::npos) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0 || ::read(m_out, &c, 1) != 1)
                break;
            line.push_back(c);
        }
        return line;
    }
    // Reads until end of file, which comes once the daemon has closed its side. It blocks while
    // the daemon runs, so call it after Wait().
    std::string ErrorOutput()
    {
        std::string all;
        char buffer[1024];
        ssize_t n;
        while ((n = ::read(m_err, buffer, sizeof buffer)) > 0)
            all.append(buffer, static_cast<std::size_t>(n));
        return all;
    }
    void Terminate() { ::kill(m_pid, SIGTERM); }
    void Signal(int signal) { ::kill(m_pid, signal); }
    // The exit status, or -1 for a process that did not exit normally.
    int Wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Tells the destructor that nothing is left to kill. Terminate() and Signal() must not be
        // called after this point, as they pass m_pid to kill() unchecked.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
};

void WriteFile(const std::string& path, const std::string& text)
{
    // The stream is a temporary, closed at the end of the statement, so a daemon started next
    // finds the whole text in the file.
    std::ofstream(path) << text;
}

// Opens a connection of its own on each call, so a correct answer also shows that the daemon still
// accepts new clients. 0xFFFF stands for a failure at any step and differs from the roles the
// tests expect.
std::uint32_t ReadRole(uvo::IRemoteConnectionFactory* factory, const std::string& address)
{
    objptr_t<uvo::IRemoteConnection> connection;
    if (UVO_FAILED(Connect(factory, address, connection)))
        return 0xFFFF;
    auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
    std::uint32_t role = 0xFFFF;
    if (!provider || UVO_FAILED(provider->GetCurrentUserRole(role)))
        return 0xFFFF;
    return role;
}

TEST(ConcurrentServiceDaemon, ServesTheScenarioSurvivesBrokenClientsAndStopsOnTerm)
{
    TempDir dir;
    const std::string address = dir.File("control.sock");
    // The daemon runs under the test's own user id, so the entry in roles applies and the expected
    // role is 2, not the general 1.
    WriteFile(dir.File("scenario.json"), R"({"role": 1, "roles": {")" + std::to_string(::getuid()) + R"(": 2}})");
    Daemon daemon({"--socket", address, "--scenario", dir.File("scenario.json")});
    ASSERT_EQ(daemon.FirstLine(), "listening on " + address + "\n");

    objptr_t<uvo::IRemoteConnectionFactory> factory;
    ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref()), uvo::sOk);
    // Opened before the broken clients and used again after them, to show that they do not disturb
    // a connection that already exists.
    objptr_t<uvo::IRemoteConnection> kept;
    ASSERT_EQ(Connect(factory.get(), address, kept), uvo::sOk);
    EXPECT_EQ(ReadRole(factory.get(), address), 2u);

    // The lengths are given explicitly because some of the texts contain zero bytes, at which a
    // string built from the bare literal would end.
    for (const std::string& garbage : {std::string("\0\0\0\x05hello", 9), std::string("\xff\xff\xff\xff", 4),
                                      std::string("\0\0\x10\0{\"k\"", 8)}) {
        int fd = -1;
        ASSERT_EQ(uvo::remoting::wire::ConnectUnixSocket(address, fd), uvo::sOk);
        uvo::remoting::wire::SendAll(fd, garbage.data(), garbage.size());
        ::shutdown(fd, SHUT_WR);
        char buffer[256];
        // Reading until end of file or an error waits for the daemon to finish with this client,
        // so the role read that follows tests the state after the bad input.
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
        EXPECT_EQ(ReadRole(factory.get(), address), 2u);
    }
    auto provider = Fetch<qmx::IProductInfoProvider>(kept.get());
    ASSERT_TRUE(provider);
    std::uint32_t role = 0;
    EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);

    daemon.Terminate();
    EXPECT_EQ(daemon.Wait(), 0);
    struct stat st;
    // A daemon that stops in order removes its socket file.
    EXPECT_NE(::lstat(address.c_str(), &st), 0);
    objptr_t<uvo::IServiceLocator> locator;
    // The client learns of the closed connection some time after the process has ended, so this is
    // polled. The provider fetched earlier must fail as well.
    EXPECT_TRUE(WaitUntil([&] { return UVO_FAILED(kept->GetServiceLocator(locator.Ref())); }));
    EXPECT_LT(provider->GetCurrentUserRole(role), 0);
}

// The soak's flood: each SIGUSR2 stores and pushes the whole flood, one date each.
TEST(ConcurrentServiceDaemon, FloodsOnSignalIntoTheJournal)
{
    TempDir dir;
    const std::string address = dir.File("s.sock");
    // As the checks below show, 500 is the number of events per flood and 1000 the first date, so
    // the dates run from 1000 to 1499.
    Daemon daemon({"--socket", address, "--flood", "500:1000"});
    ASSERT_EQ(daemon.FirstLine(), "listening on " + address + "\n");
    objptr_t<uvo::IRemoteConnectionFactory> factory;
    ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref()), uvo::sOk);
    objptr_t<uvo::IRemoteConnection> connection;
    // The whole journal comes back in one answer: on a loaded machine under the sanitizers
    // that takes longer than the product's call time limit.
    ASSERT_EQ(Connect(factory.get(), address, connection, 30000), uvo::sOk);
    auto storer = Fetch<qmx::IEventStorer>(connection.get());
    ASSERT_TRUE(storer);

    for (int round = 1; round <= 2; ++round) {
        daemon.Signal(SIGUSR2);
        // Just the beginning is compared, since the duration that follows varies. Reading the line
        // also makes the query wait until the flood has been reported done.
        EXPECT_EQ(daemon.FirstLine().rfind("flooded 500 events in ", 0), 0u);
        qmx::QueryFilter filter;
        filter.order = u"EventID ASC";
        uvo::types::vector_t<qmx::Event> events;
        uvo::optional_t<uvo::types::string16_t> info;
        ASSERT_EQ(storer->Query(filter, events, info), uvo::sOk);
        // Each flood adds to the journal: 500 events after the first round, 1000 after the second.
        ASSERT_EQ(events.size(), 500u * round);
        std::vector<int> perDate(500, 0);
        std::vector<std::uint32_t> types;
        for (const qmx::Event& event : events) {
            // These bounds also protect the index below: date 1000 counts in slot 0 and 1499 in
            // slot 499. They are assertions that stop the test, so no index outside the vector is
            // used.
            ASSERT_GE(event.date, 1000);
            ASSERT_LT(event.date, 1500);
            ++perDate[static_cast<std::size_t>(event.date - 1000)];
            // With ascending ids the first eight events are those of the first flood, so the
            // expected types are the same in both rounds.
            if (types.size() < 8)
                types.push_back(event.type);
        }
        for (int n : perDate)
            EXPECT_EQ(n, round);
        EXPECT_EQ(types, (std::vector<std::uint32_t>{1, 6, 12, 17, 22, 24, 30, 9}));
        // The fields a notification of a detection or a disinfection is made of: the file,
        // the detection's name and type.
        std::vector<std::uint32_t> names;
        // events[1] is the second oldest event, of type 6 according to the sequence just checked.
        for (const qmx::AdditionalField& field : events[1].additionalFields)
            names.push_back(field.name);
        for (std::uint32_t name : {0u, 11u, 19u})
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "field " << name;
    }
    daemon.Terminate();
    EXPECT_EQ(daemon.Wait(), 0);
}

// Live events for a client under test: each SIGUSR1 records the next cued batch, but only
// once one subscriber takes every event of it, so that the test can ask again until its
// client listens instead of guessing when it does.
TEST(ConcurrentServiceDaemon, PushesCuedBatchesOnSignalOnceOneSubscriberTakesThemAll)
{
    TempDir dir;
    const std::string address = dir.File("s.sock");
    // Two batches, of two events and of one. The first event carries date 5 so that the journal
    // check at the end can tell whether the date was replaced on pushing.
    WriteFile(dir.File("scenario.json"), R"({"cuedEvents": [
        [{"type": 6, "severity": 3, "date": 5, "fields": [[11, [15, "EICAR"]]]}, {"type": 89, "severity": 4}],
        [{"type": 74, "severity": 3}]
    ]})");
    Daemon daemon({"--socket", address, "--scenario", dir.File("scenario.json")});
    ASSERT_EQ(daemon.FirstLine(), "listening on " + address + "\n");
    objptr_t<uvo::IRemoteConnectionFactory> factory;
    ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref()), uvo::sOk);
    objptr_t<uvo::IRemoteConnection> connection;
    ASSERT_EQ(Connect(factory.get(), address, connection), uvo::sOk);
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);

    // Nobody is subscribed yet. The batch is not used up by this signal, and the later ones report
    // it as batch 1 again.
    daemon.Signal(SIGUSR1);
    EXPECT_EQ(daemon.FirstLine(), "cued batch 1 waits: no subscriber takes all of its 2 events\n");
    // Two subscribers that each take a part of the batch do not make it go.
    const auto filterOf = [](std::vector<std::uint32_t> types) {
        qmx::EventFilter filter;
        filter.eventTypes = uvo::types::vector_t<std::uint32_t>(types.data(), types.size());
        // The default types are cleared so that the listed ones alone decide what a subscriber
        // takes; otherwise the partial subscribers might take more than the test means them to.
        filter.defaultEventTypes.clear();
        return filter;
    };
    // Together these two cover types 6 and 89, but neither covers both, so the batch still has to
    // wait.
    objptr_t<RecordingReceiver> threats(new RecordingReceiver(u"threats"));
    objptr_t<RecordingReceiver> wun(new RecordingReceiver(u"wun"));
    ASSERT_EQ(subscriber->Subscribe(threats.get(), filterOf({6})), uvo::sOk);
    ASSERT_EQ(subscriber->Subscribe(wun.get(), filterOf({89})), uvo::sOk);
    daemon.Signal(SIGUSR1);
    EXPECT_EQ(daemon.FirstLine(), "cued batch 1 waits: no subscriber takes all of its 2 events\n");

    objptr_t<RecordingReceiver> all(new RecordingReceiver(u"all"));
    // Takes 74 as well, so this subscriber releases the second batch too.
    ASSERT_EQ(subscriber->Subscribe(all.get(), filterOf({6, 74, 89})), uvo::sOk);
    daemon.Signal(SIGUSR1);
    EXPECT_EQ(daemon.FirstLine(), "cued batch 1 pushed: 2 events\n");
    ASSERT_TRUE(all->WaitFor(2));
    EXPECT_EQ(all->Types(), (std::vector<std::uint32_t>{6, 89}));
    // Once released, the batch also reaches subscribers that take a part of it: this one gets type
    // 6 without 89.
    ASSERT_TRUE(threats->WaitFor(1));
    EXPECT_EQ(threats->Types(), std::vector<std::uint32_t>{6});

    daemon.Signal(SIGUSR1);
    EXPECT_EQ(daemon.FirstLine(), "cued batch 2 pushed: 1 events\n");
    ASSERT_TRUE(all->WaitFor(3));
    // The receiver keeps what it got before, so the new event of batch 2 comes third.
    EXPECT_EQ(all->Types(), (std::vector<std::uint32_t>{6, 89, 74}));
    daemon.Signal(SIGUSR1);
    EXPECT_EQ(daemon.FirstLine(), "no cued batch left\n");

    // Recorded as the product's own events: in the journal, ids increasing, dated when pushed.
    auto storer = Fetch<qmx::IEventStorer>(connection.get());
    ASSERT_TRUE(storer);
    qmx::QueryFilter filter;
    filter.order = u"EventID ASC";
    uvo::types::vector_t<qmx::Event> events;
    uvo::optional_t<uvo::types::string16_t> info;
    ASSERT_EQ(storer->Query(filter, events, info), uvo::sOk);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, 6u);
    // The scenario's date 5 has given way to a later one.
    EXPECT_GT(events[0].date, 5);
    EXPECT_EQ(events[2].type, 74u);
    // The ids sent to the subscriber are those in the journal, in the same order.
    EXPECT_EQ(all->Ids(), (std::vector<std::uint64_t>{events[0].id, events[1].id, events[2].id}));

    EXPECT_EQ(subscriber->Unsubscribe(all.get()), uvo::sOk);
    EXPECT_EQ(subscriber->Unsubscribe(wun.get()), uvo::sOk);
    EXPECT_EQ(subscriber->Unsubscribe(threats.get()), uvo::sOk);
    daemon.Terminate();
    EXPECT_EQ(daemon.Wait(), 0);
}

TEST(ConcurrentServiceDaemon, RefusesABadFloodArgument)
{
    TempDir dir;
    // In turn: no colon, a count that is no number, a count of zero, and an empty date. A bad
    // argument exits with 2, where a bad scenario or an unusable socket path exits with 1.
    for (const char* argument : {"500", "x:1", "0:1", "5:"}) {
        Daemon daemon({"--socket", dir.File("s.sock"), "--flood", argument});
        EXPECT_EQ(daemon.Wait(), 2) << argument;
    }
}

TEST(ConcurrentServiceDaemon, RefusesABadScenario)
{
    TempDir dir;
    WriteFile(dir.File("scenario.json"), R"({"role": 7})");
    Daemon daemon({"--socket", dir.File("s.sock"), "--scenario", dir.File("scenario.json")});
    EXPECT_EQ(daemon.Wait(), 1);
    // Read after Wait(), when the pipe has an end. The message must name the offending key.
    EXPECT_NE(daemon.ErrorOutput().find("role"), std::string::npos);
}

TEST(ConcurrentServiceDaemon, LeavesALiveServiceAndOtherFilesAlone)
{
    TempDir dir;
    const std::string address = dir.File("s.sock");
    Daemon first({"--socket", address});
    ASSERT_EQ(first.FirstLine(), "listening on " + address + "\n");
    // Same address as the first: the second daemon must give up without taking the socket over,
    // and the first must still answer. Role 1 is what it reports without a scenario.
    Daemon second({"--socket", address});
    EXPECT_EQ(second.Wait(), 1);
    objptr_t<uvo::IRemoteConnectionFactory> factory;
    ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref()), uvo::sOk);
    EXPECT_EQ(ReadRole(factory.get(), address), 1u);
    first.Terminate();
    EXPECT_EQ(first.Wait(), 0);

    // An ordinary file at the socket path must be neither replaced nor deleted, so its content is
    // read back afterwards.
    const std::string plain = dir.File("plain");
    WriteFile(plain, "keep me");
    Daemon third({"--socket", plain});
    EXPECT_EQ(third.Wait(), 1);
    std::ifstream in(plain);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}

} // namespace
