// What one client can take from the stand-in service: memory for what it announces,
// connections, time and subscriptions. Anyone may connect to the service, so none of this
// may let one local user shut out another user's program.

#include "stand_in_support.h"

#include "codec/json_io.h"
#include "remoting.h"
#include "server/remote_server.h"
#include "service_core.h"
#include "socket_service.h"
#include "wire/socket_io.h"

#include <types/services/backup_manager.h>
#include <types/services/event_storer.h>
#include <types/services/event_subscriber.h>
#include <types/services/product_info_provider.h>

#include <uvo/remoting/anyptr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace stand_in_test;
using product_service::ServiceCore;
using uvo::objptr_t;
using uvo::remoting::RemoteServer;
using uvo::remoting::wire::FrameReader;

constexpr char kRoleCall[] = R"({"k":"call","id":8,"if":2854642783,"op":"GetCurrentUserRole","a":{}})";

std::string Frame(const std::string& payload)
{
    std::string frame;
    uvo::remoting::wire::AppendFrame(frame, payload);
    return frame;
}

std::string Header(std::uint32_t size)
{
    return {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
            static_cast<char>(size)};
}

struct SocketPair {
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void Send(const std::string& bytes) { ASSERT_EQ(uvo::remoting::wire::SendAll(fds[1], bytes.data(), bytes.size()), uvo::sOk); }
    void CloseWriter()
    {
        ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// --- the frame reader -------------------------------------------------------------------

TEST(FrameReaderMemory, AnnouncedSizeCommitsNothingBeforeTheBodyArrives)
{
    SocketPair pair;
    pair.Send(Header(16u << 20) + std::string(100, 'x'));
    pair.CloseWriter();
    FrameReader reader(16u << 20);
    std::string_view payload;
    EXPECT_EQ(reader.Next(pair.fds[0], payload), FrameReader::Status::Failed);
    EXPECT_LE(reader.Capacity(), 128u * 1024u);
}

TEST(FrameReaderMemory, LargeFrameArrivesWholeInPiecesAndGivesItsRoomBack)
{
    SocketPair pair;
    std::string body(3u << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    std::thread writer([&] {
        const std::string bytes = Frame(body) + Frame("after");
        for (std::size_t at = 0; at < bytes.size(); at += 10000)
            uvo::remoting::wire::SendAll(pair.fds[1], bytes.data() + at, std::min<std::size_t>(10000, bytes.size() - at));
    });
    FrameReader reader(16u << 20);
    std::string_view payload;
    ASSERT_EQ(reader.Next(pair.fds[0], payload), FrameReader::Status::Frame);
    EXPECT_TRUE(payload == body) << payload.size();
    EXPECT_LE(reader.Capacity(), 2 * body.size() + 128u * 1024u);
    ASSERT_EQ(reader.Next(pair.fds[0], payload), FrameReader::Status::Frame);
    EXPECT_EQ(payload, "after");
    EXPECT_LE(reader.Capacity(), 256u * 1024u);
    writer.join();
}

TEST(FrameReaderTimeout, OnlyTheFirstFrameAndStartedFramesAreTimed)
{
    struct Case {
        const char* what;
        std::string first;    // sent at once
        std::string later;    // sent after twice the timeout, or once the reader gave up
        std::vector<FrameReader::Status> expected;
    };
    const std::vector<Case> cases = {
        {"silent peer", "", "", {FrameReader::Status::TimedOut}},
        {"header alone", Header(10), "", {FrameReader::Status::TimedOut}},
        {"half a first frame", Header(10) + "12345", "67890", {FrameReader::Status::TimedOut}},
        {"frame, then a frame later", Frame("one"), Frame("two"), {FrameReader::Status::Frame, FrameReader::Status::Frame}},
        {"frame, then half a frame", Frame("one") + Header(10) + "1", "", {FrameReader::Status::Frame, FrameReader::Status::TimedOut}},
    };
    constexpr std::uint32_t kTimeoutMs = 150;
    for (const auto& c : cases) {
        SocketPair pair;
        pair.Send(c.first);
        // Where the reader must give up, the rest comes only after it did: a reader started
        // late on a loaded machine would otherwise still see it in time.
        std::promise<void> readsDone;
        std::future<void> doneReading = readsDone.get_future();
        const bool lastTimesOut = c.expected.back() == FrameReader::Status::TimedOut;
        std::thread writer([&] {
            if (lastTimesOut)
                doneReading.wait();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTimeoutMs));
            if (!c.later.empty())
                uvo::remoting::wire::SendAll(pair.fds[1], c.later.data(), c.later.size());
        });
        FrameReader reader(1u << 20, kTimeoutMs);
        std::string_view payload;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(reader.Next(pair.fds[0], payload), c.expected[i]) << c.what << ", read " << i;
        readsDone.set_value();
        writer.join();
    }
}

TEST(FrameReaderTimeout, SilenceBetweenFramesIsNotTimedButAFrameBegunIs)
{
    struct Case {
        const char* what;
        int delayMs;         // silence after the first frame was read
        std::string later;   // sent after it
        FrameReader::Status second;
    };
    const std::vector<Case> cases = {
        {"a frame after silence longer than a frame's own time", 600, Frame("two"), FrameReader::Status::Frame},
        {"a frame begun and not finished", 50, Header(3) + "t", FrameReader::Status::TimedOut},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        pair.Send(Frame("one"));
        FrameReader reader(1u << 20, 300);
        std::string_view payload;
        ASSERT_EQ(reader.Next(pair.fds[0], payload), FrameReader::Status::Frame) << c.what;
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
            uvo::remoting::wire::SendAll(pair.fds[1], c.later.data(), c.later.size());
        });
        EXPECT_EQ(reader.Next(pair.fds[0], payload), c.second) << c.what;
        writer.join();
    }
}

// Another thread sees since when the reader has waited for a frame, and may claim it then:
// a frame that arrives after the claim is never handed out, and one begun is not claimed.
TEST(ConcurrentFrameReader, AQuietReaderIsClaimedOnlyBeforeAFrameBegins)
{
    using uvo::remoting::wire::QuietMark;
    struct Case {
        const char* what;
        std::string before;   // sent before the claim, once the reader waits
        FrameReader::Status second;
    };
    const std::vector<Case> cases = {
        {"nothing begun", "", FrameReader::Status::Claimed},
        {"a frame begun", Frame("two").substr(0, 5), FrameReader::Status::Frame},
    };
    for (const Case& c : cases) {
        SocketPair pair;
        pair.Send(Frame("one"));
        QuietMark mark;
        FrameReader reader(1u << 20);
        reader.SetQuietMark(&mark);
        std::string_view payload;
        ASSERT_EQ(reader.Next(pair.fds[0], payload), FrameReader::Status::Frame) << c.what;
        EXPECT_EQ(mark.QuietSinceMs(), -1) << c.what << ": quiet with a frame under way";
        auto second = std::async(std::launch::async, [&] { return reader.Next(pair.fds[0], payload); });
        ASSERT_TRUE(WaitUntil([&] { return mark.QuietSinceMs() >= 0; })) << c.what;
        const std::int64_t since = mark.QuietSinceMs();
        if (!c.before.empty()) {
            pair.Send(c.before);
            ASSERT_TRUE(WaitUntil([&] { return mark.QuietSinceMs() < 0; })) << c.what;
        }
        EXPECT_EQ(mark.Claim(since), c.before.empty()) << c.what;
        EXPECT_FALSE(mark.Claim(since)) << c.what << ": claimed twice";
        pair.Send(Frame("two").substr(c.before.size()));
        ASSERT_EQ(second.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.what;
        EXPECT_EQ(second.get(), c.second) << c.what;
        EXPECT_EQ(mark.IsClaimed(), c.before.empty()) << c.what;
    }
}

// --- the server -------------------------------------------------------------------------

int RawConnect(const std::string& address)
{
    int fd = -1;
    EXPECT_EQ(uvo::remoting::wire::ConnectUnixSocket(address, fd), uvo::sOk);
    return fd;
}

// True when the service closes the connection within `seconds` (what it sends is skipped).
bool ClosedWithin(int fd, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return true;
    }
    return false;
}

// Sends the role call and returns the reply's payload ("" when there is none).
std::string CallRole(int fd, std::uint32_t timeoutMs = 20000)
{
    const std::string call = Frame(kRoleCall);
    if (UVO_FAILED(uvo::remoting::wire::SendAll(fd, call.data(), call.size())))
        return {};
    FrameReader reader(1u << 20, timeoutMs);
    std::string_view payload;
    return reader.Next(fd, payload) == FrameReader::Status::Frame ? std::string(payload) : std::string();
}

class ServiceLimits : public ::testing::Test {
protected:
    void Start(RemoteServer::Options options, product_service::ServiceState state = {})
    {
        options.address = dir.File("service.sock");
        address = options.address;
        core = ServiceCore::Create(std::move(state));
        server = std::make_unique<RemoteServer>(options, [core = core](const uvo::remoting::PeerIdentity& peer,
                                                                        uvo::IServiceLocator** session) {
            product_service::ClientIdentity client;
            client.uid = peer.uid;
            client.pid = peer.pid;
            return core->OpenSession(client, session);
        });
        ASSERT_EQ(server->Start(), uvo::sOk);
    }
    // A client of the remoting's own, taking messages up to `maxMessageSize` (0: the default).
    objptr_t<uvo::IRemoteConnection> Client(std::uint32_t maxMessageSize = 0)
    {
        objptr_t<uvo::IRemoteConnectionFactory> factory;
        objptr_t<uvo::IRemoteConnection> connection;
        auto settings = Settings(address);
        if (maxMessageSize)
            settings.maxMessageSize = maxMessageSize;
        if (UVO_SUCCEEDED(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref())))
            factory->CreateRemoteRpc(uvo::utils::MakeAnyptr(settings), connection.Ref());
        return connection;
    }
    void TearDown() override
    {
        for (int fd : held)
            ::close(fd);
        if (core)
            core->Stop();
        server.reset();
    }

    TempDir dir;
    std::string address;
    std::shared_ptr<ServiceCore> core;
    std::unique_ptr<RemoteServer> server;
    std::vector<int> held;
};

// In a child process of a threaded one, so with no allocation: sends `call` and reads what
// comes back into `reply`, up to the end of the first (small) frame. The bytes read.
ssize_t CallInChild(int fd, const std::string& call, char (&reply)[512])
{
    ssize_t got = 0;
    if (UVO_FAILED(uvo::remoting::wire::SendAll(fd, call.data(), call.size())))
        return 0;
    pollfd entry{fd, POLLIN, 0};
    while (got < static_cast<ssize_t>(sizeof reply) && ::poll(&entry, 1, 5000) > 0) {
        const ssize_t n = ::read(fd, reply + got, sizeof reply - static_cast<std::size_t>(got));
        if (n <= 0)
            break;
        got += n;
        if (got >= 4 && got >= 4 + ((reply[2] & 0xff) << 8 | (reply[3] & 0xff)))
            break;
    }
    return got;
}

bool BecomeUser(uid_t uid)
{
    return ::setresgid(uid, uid, uid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

// As another user, in a child process: connects, calls, and reports the reply on a pipe.
std::string CallAs(uid_t uid, const std::string& address, const std::string& call)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        int fd = -1;
        char reply[512] = {};
        ssize_t got = 0;
        if (BecomeUser(uid) && UVO_SUCCEEDED(uvo::remoting::wire::ConnectUnixSocket(address, fd)))
            got = CallInChild(fd, call, reply);
        if (got > 4)
            (void)!::write(pipeFds[1], reply + 4, static_cast<std::size_t>(got - 4));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

std::string CallRoleAs(uid_t uid, const std::string& address)
{
    return CallAs(uid, address, Frame(kRoleCall));
}

// A call whose tree holds about `count` values: the removal of that many backup objects.
std::string RemoveIdsCall(std::size_t count)
{
    std::string ids;
    for (std::size_t i = 0; i < count; ++i)
        ids += i ? ",1" : "1";
    return R"({"a":{"ids":[)" + ids + R"(]},"id":3,"if":)" + std::to_string(qmx::IQmxBackupManager::iid) +
           R"(,"k":"call","op":"RemoveByIds"})";
}

bool ReadableWithin(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

// The one message the service sends on `fd` (within 20 s), parsed; null when none came.
Json::Value NextMessage(int fd)
{
    FrameReader reader(1u << 20, 20000);
    std::string_view payload;
    Json::Value message;
    std::string error;
    if (reader.Next(fd, payload) == FrameReader::Status::Frame)
        uvo::remoting::codec::JsonParser().Parse(payload, message, error);
    return message;
}

// What a message would cost as a tree is known from its bytes: one of too many values, or
// nested too deep, is answered with an error message and never parsed.
TEST_F(ServiceLimits, AMessageWhoseTreeWouldBeTooLargeIsRefusedUnparsed)
{
    RemoteServer::Options options;
    options.maxValuesPerMessage = 10000;
    Start(options);
    struct Case {
        const char* what;
        std::string call;
        bool served;
    };
    const std::vector<Case> cases = {
        {"below the limit", RemoveIdsCall(9000), true},
        {"over the limit", RemoveIdsCall(20000), false},
        {"nested deeper than any message",
         R"({"a":{"ids":)" + std::string(70, '[') + std::string(70, ']') + R"(},"id":3,"k":"call"})",
         false},
    };
    for (const Case& c : cases) {
        const int fd = RawConnect(address);
        const std::string frame = Frame(c.call);
        ASSERT_EQ(uvo::remoting::wire::SendAll(fd, frame.data(), frame.size()), uvo::sOk) << c.what;
        const Json::Value answer = NextMessage(fd);
        if (c.served) {
            EXPECT_EQ(answer["k"].asString(), "reply") << c.what;
            EXPECT_EQ(answer["r"].asInt(), 0) << c.what;
        } else {
            EXPECT_EQ(answer["k"].asString(), "error") << c.what;
            EXPECT_EQ(static_cast<std::uint32_t>(answer["r"].asInt()), 0x8000005Cu) << c.what;
            EXPECT_TRUE(ClosedWithin(fd, 20)) << c.what;
        }
        ::close(fd);
    }
    // The service goes on for the next client.
    const int fd = RawConnect(address);
    held.push_back(fd);
    EXPECT_NE(CallRole(fd).find(R"("k":"reply")"), std::string::npos);
}

// Its tests of what several clients do at once are run by the thread sanitizer's build too.
class ConcurrentServiceLimits : public ServiceLimits {};

// However many connections one user opens, its costly messages (past a light one's room or
// tree) are read one at a time; a light call of its own, and another user's costly one,
// do not wait for them.
TEST_F(ConcurrentServiceLimits, CostlyMessagesOfOneUserTakeTurns)
{
    RemoteServer::Options options;
    options.lightMessageBytes = 64 * 1024;
    options.incompleteMessageTimeoutMs = 20000;
    Start(options);
    const std::string costly = Frame(RemoveIdsCall(200000));
    ASSERT_GT(costly.size(), 4 * options.lightMessageBytes);

    // The first stops halfway through its message, holding its user's turn.
    const int first = RawConnect(address);
    held.push_back(first);
    ASSERT_EQ(uvo::remoting::wire::SendAll(first, costly.data(), costly.size() / 2), uvo::sOk);
    // All of it read, far past a light message's room: the turn is the first's.
    ASSERT_TRUE(WaitUntil([&] {
        int unread = -1;
        return ::ioctl(first, SIOCOUTQ, &unread) == 0 && unread == 0;
    }));
    // The second sends a whole one (on a thread: the service stops reading it meanwhile).
    const int second = RawConnect(address);
    held.push_back(second);
    std::thread sender([&] { uvo::remoting::wire::SendAll(second, costly.data(), costly.size()); });
    const int light = RawConnect(address);
    held.push_back(light);
    EXPECT_NE(CallRole(light).find(R"("k":"reply")"), std::string::npos);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
        EXPECT_NE(CallAs(4242, address, costly).find(R"("k":"reply")"), std::string::npos) << "another user waited";
    }
    EXPECT_FALSE(ReadableWithin(second, 300)) << "the second went ahead of the first";

    ASSERT_EQ(uvo::remoting::wire::SendAll(first, costly.data() + costly.size() / 2, costly.size() - costly.size() / 2),
              uvo::sOk);
    EXPECT_EQ(NextMessage(first)["k"].asString(), "reply");
    EXPECT_EQ(NextMessage(second)["k"].asString(), "reply");
    sender.join();
}

TEST_F(ServiceLimits, OneUserHoldingIdleConnectionsDoesNotShutOutAnother)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    Start({});
    // The other user reaches the socket through the test's folder.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    // More idle connections than the whole service took before.
    for (int i = 0; i < 64; ++i)
        held.push_back(RawConnect(address));
    const std::string reply = CallRoleAs(4242, address);
    EXPECT_NE(reply.find(R"("k":"reply")"), std::string::npos) << "reply to the other user: '" << reply << "'";
    // The holder's own connections beyond its share were refused.
    EXPECT_TRUE(ClosedWithin(held.back(), 20));
    EXPECT_TRUE(WaitUntil([&] { return server->ConnectionCount() == RemoteServer::Options().maxConnectionsPerUser; }));
}

// A service that no one connects to again after its clients left (the soak's last one)
// holds none of their descriptors.
TEST_F(ServiceLimits, ClientsThatLeaveTakeTheirDescriptorsWithThem)
{
    Start({});
    const auto openDescriptors = [] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
    };
    const std::size_t before = openDescriptors();
    for (int i = 0; i < 3; ++i) {
        const int fd = RawConnect(address);
        EXPECT_NE(CallRole(fd).find(R"("k":"reply")"), std::string::npos);
        ::close(fd);
    }
    EXPECT_TRUE(WaitUntil([&] { return openDescriptors() == before; }))
        << openDescriptors() << " descriptors open, " << before << " before the clients";
    EXPECT_EQ(server->ConnectionCount(), 0u);
}

TEST_F(ServiceLimits, ConnectionsThatSendNoCompleteMessageAreClosedInTime)
{
    RemoteServer::Options options;
    options.incompleteMessageTimeoutMs = 200;
    Start(options);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"nothing", ""},
        {"a header announcing the largest message", Header(16u << 20)},
        {"half a call", Frame(kRoleCall).substr(0, 20)},
    };
    for (const auto& c : cases) {
        const int fd = RawConnect(address);
        ASSERT_EQ(uvo::remoting::wire::SendAll(fd, c.bytes.data(), c.bytes.size()), uvo::sOk) << c.what;
        EXPECT_TRUE(ClosedWithin(fd, 20)) << c.what;
        ::close(fd);
    }
    // A client that has called may wait longer than that before its next call.
    const int fd = RawConnect(address);
    held.push_back(fd);
    EXPECT_NE(CallRole(fd).find(R"("k":"reply")"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_NE(CallRole(fd).find(R"("k":"reply")"), std::string::npos);
}

// A client may stay silent as long as it likes: the program's check sends nothing, and a
// user with no role has nothing more to call and no events to wait for.
TEST_F(ServiceLimits, QuietConnectionsStayOpenPastTheReclaimBound)
{
    RemoteServer::Options options;
    options.reclaimQuietAfterMs = 100;
    product_service::ServiceState state;
    state.roles.defaultRole = product_service::role::kNone;
    Start(options, std::move(state));
    const int raw = RawConnect(address);
    held.push_back(raw);
    ASSERT_NE(CallRole(raw).find(R"("k":"reply")"), std::string::npos);
    const auto client = Client();
    ASSERT_TRUE(client);
    auto info = Fetch<qmx::IProductInfoProvider>(client.get());
    ASSERT_TRUE(info);
    std::uint32_t role = 1;
    ASSERT_EQ(info->GetCurrentUserRole(role), uvo::sOk);
    EXPECT_EQ(role, product_service::role::kNone);

    std::this_thread::sleep_for(std::chrono::milliseconds(8 * options.reclaimQuietAfterMs));
    EXPECT_FALSE(ReadableWithin(raw, 0)) << "closed, or sent something unasked";
    EXPECT_NE(CallRole(raw).find(R"("k":"reply")"), std::string::npos);
    EXPECT_EQ(info->GetCurrentUserRole(role), uvo::sOk);
    EXPECT_EQ(server->ConnectionCount(), 2u);
}

// What one of a user's connections is doing while the user opens one more.
enum class Holding { Quiet, WaitingForEvents, InsideAMessage };

struct HeldConnection {
    Holding holding = Holding::Quiet;
    int fd = -1;   // raw ones
    objptr_t<uvo::IRemoteConnection> client;
    objptr_t<qmx::IEventSubscriber> subscriber;
    objptr_t<RecordingReceiver> receiver;
};

// A user at its share of connections that opens one more is served at the cost of its own
// connection quiet longest, if for the bound at least; one waiting for events or inside a
// message is not quiet. Otherwise the new one is refused, as before.
TEST_F(ConcurrentServiceLimits, AUserAtItsShareIsServedAtTheCostOfItsConnectionQuietLongest)
{
    using H = Holding;
    constexpr std::uint32_t kBoundMs = 250;
    // The oldest connections are this far apart, so that which is quiet longest is plain.
    constexpr auto kApart = std::chrono::milliseconds(100);
    const std::size_t share = RemoteServer::Options().maxConnectionsPerUser;
    struct Case {
        const char* what;
        std::uint32_t boundMs;
        std::vector<Holding> oldest;   // the rest of the share is quiet
        bool allWaitForEvents;
        // One new connection for each: the one closed for it (none: the new one is refused).
        std::vector<int> closedInTurn;
    };
    const std::vector<Case> cases = {
        {"all quiet past the bound", kBoundMs, {}, false, {0, 1}},
        {"all quiet, but not for the bound yet", 20000, {}, false, {-1}},
        {"the oldest waits for events", kBoundMs, {H::WaitingForEvents}, false, {1, 2}},
        {"the oldest is inside a message", kBoundMs, {H::InsideAMessage}, false, {1, 2}},
        {"all wait for events", kBoundMs, {}, true, {-1}},
    };
    const std::string call = Frame(kRoleCall);
    const std::string halfCall = call.substr(0, call.size() / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteServer::Options options;
        options.reclaimQuietAfterMs = c.boundMs;
        options.incompleteMessageTimeoutMs = 20000;
        Start(options);
        std::vector<HeldConnection> connections;
        for (std::size_t i = 0; i < share; ++i) {
            HeldConnection one;
            one.holding = c.allWaitForEvents ? H::WaitingForEvents : i < c.oldest.size() ? c.oldest[i] : H::Quiet;
            if (one.holding == H::WaitingForEvents) {
                one.client = Client();
                ASSERT_TRUE(one.client);
                one.subscriber = Fetch<qmx::IEventSubscriber>(one.client.get());
                ASSERT_TRUE(one.subscriber);
                one.receiver = objptr_t<RecordingReceiver>(new RecordingReceiver);
                ASSERT_EQ(one.subscriber->Subscribe(one.receiver.get(), qmx::EventFilter()), uvo::sOk);
            } else {
                one.fd = RawConnect(address);
                held.push_back(one.fd);
                ASSERT_NE(CallRole(one.fd).find(R"("k":"reply")"), std::string::npos) << i;
                if (one.holding == H::InsideAMessage) {
                    ASSERT_EQ(uvo::remoting::wire::SendAll(one.fd, halfCall.data(), halfCall.size()), uvo::sOk);
                }
            }
            connections.push_back(std::move(one));
            if (i < 2)
                std::this_thread::sleep_for(kApart);
        }
        if (c.boundMs < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(c.boundMs + 100));

        std::vector<int> closed;
        for (const int victim : c.closedInTurn) {
            const int fd = RawConnect(address);
            held.push_back(fd);
            const std::string reply = CallRole(fd);
            if (victim < 0) {
                EXPECT_EQ(reply, "") << "a new connection past the share was served";
            } else {
                EXPECT_NE(reply.find(R"("k":"reply")"), std::string::npos) << "the new connection was refused";
                closed.push_back(victim);
            }
            // The one closed for it goes before it is served; the others stay.
            for (std::size_t i = 0; i < connections.size(); ++i) {
                if (connections[i].fd < 0)
                    continue;
                const bool expected = std::find(closed.begin(), closed.end(), int(i)) != closed.end();
                EXPECT_EQ(ReadableWithin(connections[i].fd, 0), expected) << "connection " << i;
            }
        }
        // The others go on: events reach the waiting ones, a message begun is answered.
        const std::uint64_t id = core->PushEvent(MakeEvent(7));
        for (auto& one : connections) {
            if (one.holding == H::WaitingForEvents) {
                EXPECT_TRUE(one.receiver->WaitFor(1));
                EXPECT_EQ(one.receiver->Ids(), std::vector<std::uint64_t>{id});
                EXPECT_EQ(one.subscriber->Unsubscribe(one.receiver.get()), uvo::sOk);
            } else if (one.holding == H::InsideAMessage) {
                ASSERT_EQ(uvo::remoting::wire::SendAll(one.fd, call.data() + halfCall.size(),
                                                       call.size() - halfCall.size()),
                          uvo::sOk);
                EXPECT_EQ(NextMessage(one.fd)["k"].asString(), "reply");
            }
        }
        connections.clear();
        TearDown();
        held.clear();
    }
}

// A user in a child process that holds one connection quiet, and calls on it when asked.
class ForeignClient {
public:
    ForeignClient(uid_t uid, const std::string& address) : m_call(Frame(kRoleCall))
    {
        if (::pipe(m_commands) != 0 || ::pipe(m_answers) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_commands[1]);
            ::close(m_answers[0]);
            int fd = -1;
            const bool connected = BecomeUser(uid) && UVO_SUCCEEDED(uvo::remoting::wire::ConnectUnixSocket(address, fd));
            char command = 0;
            do {
                char reply[512];
                const char answer = connected && CallInChild(fd, m_call, reply) > 4 ? 'r' : 'n';
                (void)!::write(m_answers[1], &answer, 1);
            } while (::read(m_commands[0], &command, 1) == 1);
            ::_exit(0);
        }
        ::close(m_commands[0]);
        ::close(m_answers[1]);
        m_commands[0] = m_answers[1] = -1;
    }
    ~ForeignClient()
    {
        ::close(m_commands[1]);
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        ::close(m_answers[0]);
    }

    // True when its first call, and then each asked for, is answered.
    bool Answered()
    {
        char answer = 0;
        return ::read(m_answers[0], &answer, 1) == 1 && answer == 'r';
    }
    bool CallsAgain()
    {
        return ::write(m_commands[1], "c", 1) == 1 && Answered();
    }

private:
    const std::string m_call;
    int m_commands[2] = {-1, -1};
    int m_answers[2] = {-1, -1};
    pid_t m_pid = -1;
};

// A user at its share is never served at another user's cost, however long that one's
// connection has been quiet.
TEST_F(ConcurrentServiceLimits, AUserAtItsShareNeverClosesAnotherUsersConnection)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    RemoteServer::Options options;
    options.reclaimQuietAfterMs = 200;
    options.incompleteMessageTimeoutMs = 20000;
    Start(options);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
    ForeignClient other(4242, address);
    ASSERT_TRUE(other.Answered());
    // The test's own share: connections inside a message, none of them quiet.
    const std::string call = Frame(kRoleCall);
    const std::size_t half = call.size() / 2;
    for (std::size_t i = 0; i < RemoteServer::Options().maxConnectionsPerUser; ++i) {
        held.push_back(RawConnect(address));
        ASSERT_NE(CallRole(held.back()).find(R"("k":"reply")"), std::string::npos) << i;
        ASSERT_EQ(uvo::remoting::wire::SendAll(held.back(), call.data(), half), uvo::sOk);
    }
    const auto pastTheBound = std::chrono::milliseconds(2 * options.reclaimQuietAfterMs);
    std::this_thread::sleep_for(pastTheBound);
    const int refused = RawConnect(address);
    EXPECT_EQ(CallRole(refused), "");
    ::close(refused);
    EXPECT_TRUE(other.CallsAgain()) << "the other user's connection was closed";

    // Once one of its own is quiet, that one goes, though the other user's was quiet first.
    ASSERT_EQ(uvo::remoting::wire::SendAll(held[0], call.data() + half, call.size() - half), uvo::sOk);
    ASSERT_EQ(NextMessage(held[0])["k"].asString(), "reply");
    std::this_thread::sleep_for(pastTheBound);
    const int served = RawConnect(address);
    held.push_back(served);
    EXPECT_NE(CallRole(served).find(R"("k":"reply")"), std::string::npos);
    EXPECT_TRUE(ReadableWithin(held[0], 0)) << "its own quiet connection stayed";
    EXPECT_TRUE(other.CallsAgain()) << "the other user's connection was closed";
}

// A reply the client would take for a broken connection is refused with 0x8000005C: a
// shortened list answered as whole would be a failure reported as success. The pages the
// program asks for stay answered whole, and the connection goes on.
TEST_F(ServiceLimits, RepliesBeyondTheClientsLimitAreRefusedNeverShortened)
{
    constexpr std::uint32_t kLimit = 64 * 1024;
    RemoteServer::Options options;
    options.maxMessageSize = kLimit;
    product_service::ServiceState state;
    state.journal = product_service::GenerateJournal(2000, 1000, 1000 + 30 * 86400);
    for (std::uint64_t id = 1; id <= 2000; ++id) {
        product_service::BackupObject object;
        object.info.id = id;
        state.backup.objects.push_back(object);
    }
    Start(options, std::move(state));
    const auto connection = Client(kLimit);
    ASSERT_TRUE(connection);
    auto storer = Fetch<qmx::IEventStorer>(connection.get());
    ASSERT_TRUE(storer);

    struct Case {
        const char* what;
        std::uint32_t limit;
        bool oneType;   // only the events of one rare type
        result_t result;
        std::size_t count;
    };
    const Case cases[] = {
        {"the whole journal", qmx::query::kNoLimit, false, uvo::errors::eInvalidSize, 0},
        {"a page of 100", 100, false, uvo::sOk, 100},
        {"the newest one", 1, false, uvo::sOk, 1},
        {"every event of a rare type, unlimited", qmx::query::kNoLimit, true, uvo::sOk, 0},
    };
    std::size_t rare = 0;
    {
        uvo::types::vector_t<qmx::Event> all;
        qmx::QueryFilter everything;
        everything.order = qmx::query::kEventIdDescending;
        ASSERT_EQ(core->journal().Query(everything, all), uvo::sOk);
        for (const auto& event : all)
            rare += event.type == 74 ? 1 : 0;
    }
    ASSERT_GT(rare, 0u);
    for (const Case& c : cases) {
        qmx::QueryFilter filter;
        filter.order = qmx::query::kEventIdDescending;
        filter.limit = c.limit;
        if (c.oneType)
            filter.AddCondition(qmx::QueryCondition("EventType", "==", uvo::types::variant_t(std::uint32_t{74})));
        uvo::types::vector_t<qmx::Event> events;
        events.push_back(MakeEvent(1));
        uvo::optional_t<uvo::types::string16_t> info;
        EXPECT_EQ(storer->Query(filter, events, info), c.result) << c.what;
        if (UVO_SUCCEEDED(c.result))
            EXPECT_EQ(events.size(), c.oneType ? rare : c.count) << c.what;
        else
            EXPECT_EQ(events.size(), 1u) << c.what << ": the caller's list was touched";
    }

    // Any other answer too: the whole backup list does not fit either.
    auto backup = Fetch<qmx::IQmxBackupManager>(connection.get());
    ASSERT_TRUE(backup);
    qmx::BackupItems items;
    EXPECT_EQ(backup->Query(qmx::QueryFilter(), items), uvo::errors::eInvalidSize);
    EXPECT_TRUE(items.empty());
    auto role = Fetch<qmx::IProductInfoProvider>(connection.get());
    ASSERT_TRUE(role);
    std::uint32_t value = 0;
    EXPECT_EQ(role->GetCurrentUserRole(value), uvo::sOk);
}

TEST_F(ServiceLimits, SubscriptionsPerConnectionAreCapped)
{
    RemoteServer::Options options;
    options.maxSubscriptionsPerConnection = 3;
    Start(options);
    const auto connection = Client();
    ASSERT_TRUE(connection);
    auto subscriber = Fetch<qmx::IEventSubscriber>(connection.get());
    ASSERT_TRUE(subscriber);

    std::vector<objptr_t<RecordingReceiver>> receivers;
    for (int i = 0; i < 4; ++i)
        receivers.emplace_back(new RecordingReceiver);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(subscriber->Subscribe(receivers[i].get(), qmx::EventFilter()), uvo::sOk) << i;
    EXPECT_EQ(subscriber->Subscribe(receivers[3].get(), qmx::EventFilter()), uvo::errors::eInsufficientResources);
    // One given up makes room for another; the connection itself goes on.
    EXPECT_EQ(subscriber->Unsubscribe(receivers[0].get()), uvo::sOk);
    EXPECT_EQ(subscriber->Subscribe(receivers[3].get(), qmx::EventFilter()), uvo::sOk);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(subscriber->Unsubscribe(receivers[i].get()), uvo::sOk) << i;
}

} // namespace
