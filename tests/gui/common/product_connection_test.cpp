/*
 * Drives ProductConnection through a small root locator that hands out a recording tracer and a
 * replaceable connection factory. Most tests use a service inside this process; the later ones go
 * over a Unix socket, to a daemon that is stopped and restarted and to a server that reclaims
 * quiet connections. The connection checks itself on a timer, so tests run the Qt event loop and
 * judge by signals, trace texts and counts of factory requests. At the end the service is stopped,
 * the factory dropped and the locator's reference count must be back at zero.
 */
#include <gui/common/product_connection.h>
#include <gui/common/user_role.h>

#include <types/services/product_info_provider.h>

#include "in_process_connection.h"
#include "remoting.h"
#include "server/remote_server.h"
#include "service_core.h"

#include <uvo/remoting/anyptr.h>
#include <uvo/remoting/connection_settings.h>
#include <uvo/remoting/remote_connection.h>

#include "recording_tracer.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <qt_test_app.h>
#include <temp_dir.h>
#include <wait.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qmx::gui::ProductConnection;
using qmx::gui::UserRole;

// Timers and queued signals need an application object, so it is registered before main starts the
// tests.
[[maybe_unused]] ::testing::Environment* const g_qt =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("gui_product_connection_test"));

// The root locator of the program as far as the connection needs it: a tracer and the
// remoting's connection factory, which a test may swap (a service that is restarted
// comes back as a new one).
class LocalLocator final : public uvo::IServiceLocator {
public:
    // The count never deletes anything, because the locator is a plain member or local of a test.
    // It is kept so that a test can check that every reference taken was given back.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::ITracer::iid) {
            // The pointer handed out carries a reference of its own, which the receiver has to
            // release.
            tracer.AddRef();
            *object = static_cast<uvo::ITracer*>(&tracer);
            return uvo::sOk;
        }
        if (iid == uvo::IRemoteConnectionFactory::iid) {
            // Requests may come from several threads while a test swaps the factory. The copy is
            // made under the same lock, so a swap cannot release the factory halfway through.
            std::lock_guard<std::mutex> lock(mutex);
            // Counted before the check for a factory, so attempts that find none show up as well.
            ++factoryRequests;
            if (!factory)
                return uvo::errors::eNoInterface;
            return factory.CopyTo(reinterpret_cast<uvo::IRemoteConnectionFactory**>(object));
        }
        return uvo::errors::eNoInterface;
    }

    void SetFactory(uvo::IRemoteConnectionFactory* created)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Takes over the pointer as it was created; callers do not release it afterwards. Passing
        // null leaves the locator without a factory.
        factory.Attach(created);
    }
    int FactoryRequests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return factoryRequests;
    }

    uvo_test::RecordingTracer tracer;
    std::mutex mutex;
    uvo::objptr_t<uvo::IRemoteConnectionFactory> factory;
    int factoryRequests = 0;
    std::atomic<std::uint32_t> refs{0};
};

// Short, so that tests waiting for several checks still end quickly.
constexpr int kTickMs = 40;

// Both property signals in the order they came.
struct Notifications {
    // The lambdas hold this and have no context object, so they stay connected until the
    // connection is destroyed. Nothing may be emitted once this object is gone; that a
    // connection's destructor announces no property is what lets tests declare this object after
    // the connection.
    explicit Notifications(ProductConnection& connection)
    {
        QObject::connect(&connection, &ProductConnection::isConnectedToProductChanged,
                         [this](bool value) { seen.push_back(std::string("connected=") + (value ? "1" : "0")); });
        QObject::connect(&connection, &ProductConnection::currentUserRoleChanged,
                         [this](int value) { seen.push_back("role=" + std::to_string(value)); });
    }
    std::vector<std::string> seen;
};

// Runs the event loop for `ticks` check intervals.
void RunTicks(int ticks, int tickMs = kTickMs)
{
    QElapsedTimer timer;
    timer.start();
    // Half an interval extra puts the end between two ticks: one tick of 40 ms runs for 60 ms,
    // past the tick at 40 and short of the one at 80.
    while (timer.elapsed() < ticks * tickMs + tickMs / 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

using zolm_test::WaitUntil;

// Counted at level 800 to learn how many ticks have passed.
const std::string kOnTimer = "void qmx::gui::ProductConnection::onTimer()()";

std::size_t CountTraces(const uvo_test::RecordingTracer& tracer, const std::string& text, std::uint32_t level)
{
    std::size_t n = 0;
    // The comparison yields 0 or 1, so n grows by one for a message that matches in both level and
    // whole text.
    for (const auto& m : tracer.Messages())
        n += m.level == level && m.text == text;
    return n;
}

// The stand-in service served in this process.
class ProductConnectionTest : public ::testing::Test {
protected:
    ProductConnectionTest() { StartService(product_service::role::kUser); }
    ~ProductConnectionTest() override
    {
        // Connections are locals of the test bodies and are already gone here. With the service
        // stopped and the factory dropped too, nobody should still hold the locator.
        core->Stop();
        local.SetFactory(nullptr);
        EXPECT_EQ(local.refs.load(), 0u);
    }

    // Builds a new core and a new factory, as a restarted service would appear, instead of
    // reviving the old ones. It returns void because ASSERT_EQ needs that, which also keeps the
    // assertion out of the constructor.
    void StartService(std::uint32_t role)
    {
        product_service::ServiceState state;
        state.roles.defaultRole = role;
        core = product_service::ServiceCore::Create(state);
        uvo::IRemoteConnectionFactory* factory = nullptr;
        ASSERT_EQ(product_service::CreateInProcessConnectionFactory(core, &factory), uvo::sOk);
        local.SetFactory(factory);
    }

    std::unique_ptr<ProductConnection> Make()
    {
        return std::make_unique<ProductConnection>(&local, address, nullptr, kTickMs);
    }

    std::size_t Traces(const std::string& text, std::uint32_t level) const
    {
        return CountTraces(local.tracer, text, level);
    }

    std::shared_ptr<product_service::ServiceCore> core;
    LocalLocator local;
    uvo::string8_t address{"/test/service.sock"};
};

TEST_F(ProductConnectionTest, NothingIsAttemptedBeforeTheFirstTick)
{
    // No events are processed between this line and the spy's wait, so the timer cannot have fired
    // yet and the checks see the untouched state.
    auto connection = Make();
    EXPECT_FALSE(connection->isConnectedToProduct());
    EXPECT_EQ(connection->currentUserRole(), UserRole::None);
    EXPECT_EQ(local.FactoryRequests(), 0);

    QSignalSpy connected(connection.get(), &ProductConnection::isConnectedToProductChanged);
    ASSERT_TRUE(connected.wait(20000));
    EXPECT_EQ(local.FactoryRequests(), 1);
    EXPECT_TRUE(connection->isConnectedToProduct());
}

// What is expected for a role: the signals in order, and how often the lack of access is traced.
struct RoleCase {
    std::uint32_t role;
    std::vector<std::string> notifications;
    std::size_t noAccessTraces;
};

TEST_F(ProductConnectionTest, EstablishedConnectionAnnouncesTheConnectionBeforeTheRole)
{
    // A connection starts with role None, so for None there is no role change to announce, just
    // the warning trace. User gives role=2 and Auditor role=4, after connected=1 in both cases.
    for (const RoleCase& c : {RoleCase{UserRole::None, {"connected=1"}, 1},
                              RoleCase{UserRole::User, {"connected=1", "role=2"}, 0},
                              RoleCase{UserRole::Auditor, {"connected=1", "role=4"}, 0}}) {
        SCOPED_TRACE(c.role);
        local.tracer.Clear();
        // Set before the connection exists, because the role is read when the connection is
        // established.
        core->roles().SetDefaultRole(c.role);
        auto connection = Make();
        Notifications notifications(*connection);
        QSignalSpy spy(connection.get(), &ProductConnection::isConnectedToProductChanged);
        ASSERT_TRUE(spy.wait(20000));
        // Later ticks only confirm.
        ASSERT_TRUE(WaitUntil([&] { return Traces("Connection with product successfully checked", 800) >= 2; }));
        EXPECT_EQ(notifications.seen, c.notifications);
        EXPECT_EQ(connection->currentUserRole(), static_cast<int>(c.role));
        EXPECT_EQ(Traces("GUI does not have access to the product", 300), c.noAccessTraces);
        EXPECT_EQ(Traces("Established connection with product", 700), 1u);
    }
}

TEST_F(ProductConnectionTest, RoleThatCannotBeReadCountsAsNone)
{
    // The connection itself still succeeds; only reading the role fails, so the outcome is that of
    // a user without a role.
    core->FailNextCall("GetCurrentUserRole", uvo::errors::eAccessDenied);
    auto connection = Make();
    Notifications notifications(*connection);
    QSignalSpy spy(connection.get(), &ProductConnection::isConnectedToProductChanged);
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_EQ(notifications.seen, std::vector<std::string>{"connected=1"});
    EXPECT_EQ(Traces("GUI does not have access to the product", 300), 1u);
}

TEST_F(ProductConnectionTest, LossIsAnnouncedOnceAndTheConnectionComesBackWithinTwoTicks)
{
    auto connection = Make();
    int disconnectedFired = 0;
    int connectedFired = 0;
    // Attached before the first connection, so the counters cover the whole test: one loss, and
    // two connects by the end.
    connection->DisconnectedSignal().connect([&] { ++disconnectedFired; });
    connection->ConnectedSignal().connect([&] { ++connectedFired; });
    QSignalSpy up(connection.get(), &ProductConnection::isConnectedToProductChanged);
    ASSERT_TRUE(up.wait(20000));
    RunTicks(1);

    // Created once the connection is up, so it records nothing but the loss and the return.
    Notifications notifications(*connection);
    local.tracer.Clear();
    core->Stop();
    // Two further ticks without a service must pass, which gives a repeated announcement the
    // chance to appear before the counts are checked.
    ASSERT_TRUE(WaitUntil([&] { return Traces("Still no connection to product service.", 800) >= 2; }));
    EXPECT_EQ(notifications.seen, (std::vector<std::string>{"connected=0", "role=0"}));
    EXPECT_EQ(disconnectedFired, 1);
    EXPECT_EQ(Traces("Connection to service lost!", 300), 1u);

    notifications.seen.clear();
    // Cleared just before the restart, so the ticks counted below are those the return took.
    local.tracer.Clear();
    StartService(product_service::role::kUser);
    ASSERT_TRUE(WaitUntil([&] { return notifications.seen.size() >= 2; }));
    EXPECT_LE(Traces(kOnTimer, 800), 2u);
    EXPECT_EQ(notifications.seen, (std::vector<std::string>{"connected=1", "role=2"}));
    EXPECT_EQ(connectedFired, 2);
}

TEST_F(ProductConnectionTest, DestructionFiresDisconnectedButAnnouncesNoProperty)
{
    auto connection = Make();
    QSignalSpy up(connection.get(), &ProductConnection::isConnectedToProductChanged);
    ASSERT_TRUE(up.wait(20000));

    Notifications notifications(*connection);
    int disconnectedFired = 0;
    connection->DisconnectedSignal().connect([&] { ++disconnectedFired; });
    // Destroyed while the recorder and the counter still live, so that whatever the destructor
    // emits is caught.
    connection.reset();
    EXPECT_TRUE(notifications.seen.empty());
    EXPECT_EQ(disconnectedFired, 1);
}

TEST_F(ProductConnectionTest, RequestThatNoticesTheLossReturnsTheOldLocatorAndTheNextNone)
{
    auto connection = Make();
    // The event loop has not run, so it is this request that connects, not a tick.
    auto first = connection->GetRemoteServiceLocator();
    ASSERT_TRUE(first);

    core->Stop();
    // The request finds the service gone but still returns the locator it had; the connection then
    // drops it, so the next request gets none.
    auto noticing = connection->GetRemoteServiceLocator();
    EXPECT_EQ(noticing.get(), first.get());
    EXPECT_EQ(Traces("Connection lost or can`t be established.", 300), 1u);
    EXPECT_FALSE(connection->GetRemoteServiceLocator());

    // The caller's own reference keeps the dropped locator usable: calls fail, nothing
    // is freed under it.
    qmx::IProductInfoProvider* provider = nullptr;
    EXPECT_LT(uvo::GetInterface(noticing.get(), &provider), 0);
    // Lets go of the old service's locator before a new service takes its place.
    first.reset();
    noticing.reset();

    StartService(product_service::role::kAdmin);
    // Connects to the new service without waiting for a tick, and reads its role afresh: Admin,
    // which is 1.
    auto back = connection->GetRemoteServiceLocator();
    ASSERT_TRUE(back);
    EXPECT_EQ(connection->GetUserRole(), 1);
}

TEST_F(ProductConnectionTest, MissingConnectionFactoryIsTracedAndRetried)
{
    local.SetFactory(nullptr);
    auto connection = Make();
    EXPECT_FALSE(connection->CheckConnection());
    EXPECT_FALSE(connection->GetRemoteServiceLocator());
    EXPECT_EQ(connection->GetUserRole(), 0);
    // Three questions were asked but two attempts were made, so not each of them tries to connect.
    EXPECT_EQ(local.FactoryRequests(), 2);
    StartService(product_service::role::kUser);
    EXPECT_TRUE(connection->CheckConnection());
}

TEST_F(ProductConnectionTest, ConcurrentRequestsWhileTheServiceFlaps)
{
    local.tracer.SetThreshold(uvo::trace_level::warning);
    auto connection = Make();
    std::atomic<bool> stop{false};
    std::atomic<int> got{0};
    std::vector<std::thread> requesters;
    // The threads share the connection by reference. Each keeps the locator it was given for one
    // round of the loop, so a service that stops in between makes its calls fail without freeing
    // the locator under it.
    for (int i = 0; i < 4; ++i)
        requesters.emplace_back([&] {
            while (!stop) {
                auto sl = connection->GetRemoteServiceLocator();
                if (sl) {
                    // Use what was handed out, as a model does.
                    qmx::IProductInfoProvider* provider = nullptr;
                    if (uvo::GetInterface(sl.get(), &provider) >= 0) {
                        std::uint32_t role = 0;
                        provider->GetCurrentUserRole(role);
                        provider->Release();
                    }
                    ++got;
                }
            }
        });
    for (int flap = 0; flap < 6; ++flap) {
        // Even turns stop the service and odd ones start it, so the sixth, number 5, leaves it
        // running.
        if (flap % 2 == 0)
            core->Stop();
        else
            StartService(product_service::role::kUser);
        RunTicks(1);
    }
    // The service is up after the last flap: on a loaded machine the requesters may not
    // have had their turn yet.
    EXPECT_TRUE(WaitUntil([&] { return got.load() > 0; }));
    // The threads must have ended before the connection they refer to is destroyed.
    stop = true;
    for (auto& t : requesters)
        t.join();
    EXPECT_GT(got.load(), 0);
    connection.reset();
}

// ---------------------------------------------------------------------------------------
// The same connection through the socket remoting to the stand-in daemon, which the test
// stops and starts again under the connection.

class ServiceDaemon {
public:
    ServiceDaemon()
    {
        // A writable array, because mkdtemp puts the real name in place of the X's. If it fails,
        // m_dir stays empty and Start returns false.
        char pattern[] = "/tmp/zolm-connection-test-XXXXXX";
        if (char* dir = ::mkdtemp(pattern))
            m_dir = dir;
        m_socket = m_dir + "/service.sock";
    }
    ~ServiceDaemon()
    {
        // The daemon goes first, then its socket file, then the directory, which can be removed
        // only when empty.
        Stop();
        ::unlink(m_socket.c_str());
        ::rmdir(m_dir.c_str());
    }

    // True once the daemon listens.
    bool Start()
    {
        if (m_dir.empty())
            return false;
        m_pid = ::fork();
        // The child silences its output and becomes the daemon. If exec fails, _exit leaves
        // without running the exit handlers or flushing the buffers copied from the test program,
        // and the parent sees the exit below.
        if (m_pid == 0) {
            const int devNull = ::open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                ::dup2(devNull, STDOUT_FILENO);
                ::dup2(devNull, STDERR_FILENO);
            }
            ::execl(ZOLM_SERVICE_DAEMON, ZOLM_SERVICE_DAEMON, "--socket", m_socket.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_pid < 0)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            // Accepting, not just there: the file is made before the daemon listens, and a
            // stopped daemon's file may be left behind.
            if (Accepts())
                return true;
            int status = 0;
            // The daemon ended before it listened, so there is no point in waiting on. The call
            // has reaped it, and m_pid is reset so that Stop cannot signal a process that later
            // gets the same id.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // On a timeout the daemon is still running; m_pid is kept so that Stop can end it.
        return false;
    }

    // Stops the daemon this test started, and only that one.
    void Stop()
    {
        // Needed also because kill with 0 or -1 would reach a whole group of processes instead of
        // one.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        // Waits until the process is gone, so callers can rely on the service being down when Stop
        // returns.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    const std::string& socket() const { return m_socket; }

private:
    bool Accepts() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path is 45 characters long with the directory pattern above, well within what
        // sun_path holds.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", m_socket.c_str());
        const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return accepted;
    }

    std::string m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
};

TEST(ProductConnectionThroughDaemon, GoesDownWithTheServiceAndComesBackWithinTwoTicks)
{
    constexpr int kSocketTickMs = 100;
    ServiceDaemon daemon;
    ASSERT_TRUE(daemon.Start());

    LocalLocator local;
    uvo::IRemoteConnectionFactory* factory = nullptr;
    ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(&local.tracer, &factory), uvo::sOk);
    local.SetFactory(factory);
    const uvo::string8_t address(daemon.socket().c_str());

    {
        // The inner scope ends the connection before the factory is dropped and the references are
        // counted.
        ProductConnection connection(&local, address, nullptr, kSocketTickMs);
        Notifications notifications(connection);
        const auto ticks = [&] { return CountTraces(local.tracer, kOnTimer, 800); };
        ASSERT_TRUE(WaitUntil([&] { return notifications.seen.size() >= 2; }));
        EXPECT_EQ(notifications.seen, (std::vector<std::string>{"connected=1", "role=1"}));
        notifications.seen.clear();

        // Cleared before the stop, so ticks() counts from the loss on.
        local.tracer.Clear();
        daemon.Stop();
        ASSERT_TRUE(WaitUntil([&] { return notifications.seen.size() >= 2; }));
        EXPECT_LE(ticks(), 2u);
        EXPECT_EQ(notifications.seen, (std::vector<std::string>{"connected=0", "role=0"}));
        notifications.seen.clear();

        // While the service is away the ticks go on: a connection attempt to an absent
        // socket fails at once instead of holding the GUI thread.
        ASSERT_TRUE(WaitUntil(
            [&] { return CountTraces(local.tracer, "Still no connection to product service.", 800) >= 3; }));
        EXPECT_FALSE(connection.GetRemoteServiceLocator());

        ASSERT_TRUE(daemon.Start());
        // Cleared after Start, which sleeps without running the event loop. The count therefore
        // begins once the daemon accepts, however long it took to come up.
        local.tracer.Clear();
        ASSERT_TRUE(WaitUntil([&] { return notifications.seen.size() >= 2; }));
        EXPECT_LE(ticks(), 2u);
        EXPECT_EQ(notifications.seen, (std::vector<std::string>{"connected=1", "role=1"}));
        EXPECT_EQ(connection.GetUserRole(), 1);
    }
    local.SetFactory(nullptr);
    EXPECT_EQ(local.refs.load(), 0u);
}

// A user with no role calls nothing after its role and waits for no events, and the check
// sends nothing: its connection stays quiet for as long as the program runs. The service
// keeps it, and the pages never blink to "no connection".
TEST(ProductConnectionThroughSocket, AQuietConnectionOfAUserWithNoRoleIsKept)
{
    constexpr int kSocketTickMs = 50;
    zolm_test::TempDir dir;
    product_service::ServiceState state;
    state.roles.defaultRole = UserRole::None;
    const auto core = product_service::ServiceCore::Create(state);
    uvo::remoting::RemoteServer::Options options;
    options.address = dir.File("service.sock");
    // Far below the program's check, so that a service that closes quiet connections would.
    options.reclaimQuietAfterMs = 2 * kSocketTickMs;
    // Each accepted peer gets its own session, opened under the user and process ids the server
    // reports for it. The lambda shares ownership of the core, so the core lives at least as long
    // as the server needs it.
    uvo::remoting::RemoteServer server(options, [core](const uvo::remoting::PeerIdentity& peer,
                                                       uvo::IServiceLocator** session) {
        product_service::ClientIdentity client;
        client.uid = peer.uid;
        client.pid = peer.pid;
        return core->OpenSession(client, session);
    });
    ASSERT_EQ(server.Start(), uvo::sOk);

    LocalLocator local;
    uvo::IRemoteConnectionFactory* factory = nullptr;
    ASSERT_EQ(uvo::remoting::CreateSocketConnectionFactory(&local.tracer, &factory), uvo::sOk);
    local.SetFactory(factory);
    const uvo::string8_t address(options.address.c_str());
    {
        ProductConnection connection(&local, address, nullptr, kSocketTickMs);
        Notifications notifications(connection);
        ASSERT_TRUE(WaitUntil([&] { return connection.isConnectedToProduct(); }));
        // The limit is 2 * 50 = 100 ms, so this runs 10 * 100 / 50 = 20 ticks, about a second or
        // ten times the limit.
        RunTicks(10 * static_cast<int>(options.reclaimQuietAfterMs) / kSocketTickMs, kSocketTickMs);
        EXPECT_EQ(notifications.seen, std::vector<std::string>{"connected=1"});
        // One establishment and no loss together show that the same connection was kept, not
        // closed and quickly made again.
        EXPECT_EQ(CountTraces(local.tracer, "Established connection with product", 700), 1u);
        EXPECT_EQ(CountTraces(local.tracer, "Connection to service lost!", 300), 0u);
        EXPECT_EQ(server.ConnectionCount(), 1u);
    }
    local.SetFactory(nullptr);
    server.Stop();
    core->Stop();
    EXPECT_EQ(local.refs.load(), 0u);
}

TEST(UserRoleGadget, KeysAreSingleBitsAndTheQmlTypeCannotBeCreated)
{
    const QMetaEnum type = QMetaEnum::fromType<UserRole::Type>();
    ASSERT_TRUE(type.isValid());
    EXPECT_FALSE(type.isFlag());
    const std::vector<std::pair<const char*, int>> expected{{"None", 0}, {"Admin", 1}, {"User", 2}, {"Auditor", 4}};
    // The counts are compared as well, so a key added to the enumeration fails the test until it
    // is listed here.
    ASSERT_EQ(type.keyCount(), static_cast<int>(expected.size()));
    for (const auto& [key, value] : expected)
        EXPECT_EQ(type.keyToValue(key), value) << key;
    EXPECT_GE(UserRole::RegisterQmlType(), 0);
}

} // namespace
