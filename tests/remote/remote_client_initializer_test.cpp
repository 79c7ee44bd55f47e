/*
 * Checks how the remote client connects, hands out the remote service locator and cleans up, with
 * fakes in place of the real services. The local locator supplies a tracer and a connection
 * factory, the factory supplies connections from a fixed array, and each connection supplies its
 * own stub locator. The factory, connections and stubs count references but never delete
 * themselves, so tests can read the counts after the client is gone. Flags and a preset answer
 * select the step that fails.
 */
#include <remote/remote_client_initializer.h>

#include <uvo/remoting/anyptr.h>
#include <uvo/remoting/connection_settings.h>
#include <uvo/rtl/exceptions.h>

#include "recording_tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using uvo::remoting::ConnectionSettings;

// A locator that counts its references and answers nothing.
class StubRemoteLocator final : public uvo::IServiceLocator {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t, std::uint32_t, void**) override { return uvo::errors::eNoInterface; }

    // Starts at zero and has no owner's reference in it, so zero means the client has given back
    // whatever it took.
    std::atomic<std::uint32_t> refs{0};
};

class FakeConnection final : public uvo::IRemoteConnection {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t Reserved3() override { return uvo::errors::eNotImplemented; }
    result_t GetServiceLocator(uvo::IServiceLocator** locator) override
    {
        ++locatorCalls;
        if (broken)
            return uvo::errors::eUnexpected;
        // The reference is taken on behalf of the receiver, who must release it; the tests see a
        // missing release as a count above zero.
        remoteSl.AddRef();
        *locator = &remoteSl;
        return uvo::sOk;
    }
    result_t Reserved5() override { return uvo::errors::eNotImplemented; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Close() override
    {
        ++closes;
        return uvo::sOk;
    }

    // Read on each call, so a test can break a connection before or after the client has
    // connected.
    bool broken = false;
    int locatorCalls = 0;
    int closes = 0;
    std::atomic<std::uint32_t> refs{0};
    StubRemoteLocator remoteSl;
};

class FakeFactory final : public uvo::IRemoteConnectionFactory {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t CreateRemoteRpc(const uvo::anyptr_t& settings, uvo::IRemoteConnection** connection) override
    {
        // A payload of another type gives null and leaves a marker text, which fails the address
        // comparison. The address is recorded even when the factory then refuses.
        const auto* record = settings.as<ConnectionSettings>();
        addresses.push_back(record ? std::string(record->address.data(), record->address.size()) : "<not settings>");
        if (answer < 0)
            return answer;
        if (created >= 3)
            return uvo::errors::eOutOfMemory;
        // Each successful call uses up a slot, even if the connection then yields no locator.
        // Three attempts therefore get slots 0, 1 and 2, and a test can prepare a slot before it
        // is handed out.
        FakeConnection* next = &connections[created++];
        next->AddRef();
        *connection = next;
        return uvo::sOk;
    }

    result_t answer = uvo::sOk;
    std::vector<std::string> addresses;
    FakeConnection connections[3];
    std::size_t created = 0;
    std::atomic<std::uint32_t> refs{0};
};

class LocalLocator final : public uvo::IServiceLocator {
public:
    // The counts are constant, so references to this locator itself are not tested.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::ITracer::iid && hasTracer) {
            tracer.AddRef();
            *object = static_cast<uvo::ITracer*>(&tracer);
            return uvo::sOk;
        }
        if (iid == uvo::IRemoteConnectionFactory::iid && hasFactory) {
            factory.AddRef();
            *object = static_cast<uvo::IRemoteConnectionFactory*>(&factory);
            return uvo::sOk;
        }
        return uvo::errors::eNoInterface;
    }

    bool hasTracer = true;
    bool hasFactory = true;
    uvo_test::RecordingTracer tracer;
    FakeFactory factory;
};

class RemoteClientTest : public ::testing::Test {
protected:
    bool Traced(const std::string& part) const
    {
        for (const auto& text : local.tracer.Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    LocalLocator local;
};

struct MissingService {
    bool hasTracer;
    bool hasFactory;
    const char* message;
};

TEST_F(RemoteClientTest, ConstructorNamesTheMissingServiceAndKeepsNothing)
{
    // The third row lacks both services and expects the tracer message, which fixes the order:
    // tracer first, factory second. In the second row the tracer has already been obtained when
    // the constructor throws.
    for (const MissingService& c : {MissingService{false, true, "Cannot get tracer"},
                                    MissingService{true, false, "Cannot create connection factory"},
                                    MissingService{false, false, "Cannot get tracer"}}) {
        SCOPED_TRACE(c.message);
        local.hasTracer = c.hasTracer;
        local.hasFactory = c.hasFactory;
        try {
            qmx::remote::UvoRemoteClientInitializer client(&local);
            FAIL() << "no exception";
        } catch (const uvo::CheckResultFailedException& e) {
            EXPECT_EQ(std::u16string(e.GetMessage().data(), e.GetMessage().size()),
                      std::u16string(c.message, c.message + std::char_traits<char>::length(c.message)));
            EXPECT_EQ(e.GetResult(), uvo::errors::eNoInterface);
            EXPECT_STREQ(e.GetFile(), "remote/remote_client_initializer");
        }
        // No client destructor runs after a throwing constructor, yet the tracer taken in the
        // second row must have been released.
        EXPECT_EQ(local.tracer.Refs(), 0u);
        EXPECT_EQ(local.factory.refs.load(), 0u);
    }
}

TEST_F(RemoteClientTest, ConnectHandsTheAddressOverAndYieldsCountedLocators)
{
    {
        qmx::remote::UvoRemoteClientInitializer client(&local);
        ASSERT_EQ(client.Initialize(uvo::string8_t("/tmp/some.sock")), uvo::sOk);
        ASSERT_EQ(local.factory.addresses, std::vector<std::string>{"/tmp/some.sock"});

        FakeConnection& connection = local.factory.connections[0];
        EXPECT_EQ(client.GetCachedRemoteServiceLocator(), &connection.remoteSl);
        // The client may hold references of its own, so the baseline is measured. Each returned
        // locator adds exactly one: two of them give held + 2, and leaving the block brings the
        // count back.
        const std::uint32_t held = connection.remoteSl.refs.load();
        {
            auto first = client.GetRemoteServiceLocator();
            auto second = client.GetRemoteServiceLocator();
            EXPECT_EQ(first.get(), &connection.remoteSl);
            EXPECT_EQ(connection.remoteSl.refs.load(), held + 2);
        }
        EXPECT_EQ(connection.remoteSl.refs.load(), held);
        EXPECT_EQ(connection.closes, 0);
    }
    // Destruction closes the connection and lets go of every reference.
    EXPECT_EQ(local.factory.connections[0].closes, 1);
    EXPECT_EQ(local.factory.connections[0].refs.load(), 0u);
    EXPECT_EQ(local.factory.connections[0].remoteSl.refs.load(), 0u);
    EXPECT_EQ(local.factory.refs.load(), 0u);
    EXPECT_EQ(local.tracer.Refs(), 0u);
}

TEST_F(RemoteClientTest, EmptyAddressIsPassedOnUnchanged)
{
    // The address comes through the constructor here, so Connect works without Initialize. An
    // empty address is no error for the client; judging it is left to the factory.
    qmx::remote::UvoRemoteClientInitializer client(&local, uvo::string8_t(""));
    EXPECT_EQ(client.Connect(), uvo::sOk);
    EXPECT_EQ(local.factory.addresses, std::vector<std::string>{""});
}

TEST_F(RemoteClientTest, RefusedConnectionIsTracedAndNothingIsClosed)
{
    local.factory.answer = uvo::errors::eFileNotFound;
    {
        qmx::remote::UvoRemoteClientInitializer client(&local);
        EXPECT_EQ(client.Initialize(uvo::string8_t("/nowhere")), uvo::errors::eFileNotFound);
        EXPECT_EQ(client.GetCachedRemoteServiceLocator(), nullptr);
        EXPECT_FALSE(client.GetRemoteServiceLocator());
    }
    // The trace holds the position and exact spelling of the checked call, so editing that call
    // changes this text. 0x80010102 is the value of eFileNotFound.
    EXPECT_TRUE(Traced("remote/remote_client_initializer:52(m_factory->CreateRemoteRpc( "
                       "utils::MakeAnyptr<uvo::remoting::ConnectionSettings>(m_settings), connection.Ref())),"
                       "(UVO_SUCCEEDED(_result)) failed: result = 0x80010102"));
    EXPECT_TRUE(Traced("Cannot create remote rpc"));
    for (const FakeConnection& c : local.factory.connections)
        EXPECT_EQ(c.closes, 0);
}

TEST_F(RemoteClientTest, ConnectionWithoutLocatorIsClosedBeforeTheCodeReturns)
{
    local.factory.connections[0].broken = true;
    qmx::remote::UvoRemoteClientInitializer client(&local);
    EXPECT_EQ(client.Initialize(uvo::string8_t("/s")), uvo::errors::eUnexpected);
    EXPECT_EQ(local.factory.connections[0].closes, 1);
    // Checked while the client is still alive, so the zero shows that it kept no reference to the
    // failed connection.
    EXPECT_EQ(local.factory.connections[0].refs.load(), 0u);
    EXPECT_TRUE(Traced(":61(connection->GetServiceLocator(remoteSl.Ref())),(UVO_SUCCEEDED(_result)) failed: "
                       "result = 0x80000040"));
    EXPECT_TRUE(Traced("Cannot get remote service locator"));
}

TEST_F(RemoteClientTest, SecondConnectKeepsTheOldConnectionOnFailureAndClosesItOnSuccess)
{
    qmx::remote::UvoRemoteClientInitializer client(&local);
    ASSERT_EQ(client.Initialize(uvo::string8_t("/s")), uvo::sOk);

    // Slot 1 goes to the second attempt, which fails at the locator. The client must then still
    // use slot 0; the third attempt gets slot 2, and only its success closes slot 0.
    local.factory.connections[1].broken = true;
    EXPECT_EQ(client.Connect(), uvo::errors::eUnexpected);
    EXPECT_EQ(local.factory.connections[0].closes, 0);
    EXPECT_EQ(client.GetCachedRemoteServiceLocator(), &local.factory.connections[0].remoteSl);

    EXPECT_EQ(client.Connect(), uvo::sOk);
    EXPECT_EQ(local.factory.connections[0].closes, 1);
    EXPECT_EQ(local.factory.connections[0].refs.load(), 0u);
    EXPECT_EQ(local.factory.connections[0].remoteSl.refs.load(), 0u);
    EXPECT_EQ(client.GetCachedRemoteServiceLocator(), &local.factory.connections[2].remoteSl);
}

TEST_F(RemoteClientTest, BrokenConnectionYieldsNoLocatorWithATrace)
{
    qmx::remote::UvoRemoteClientInitializer client(&local);
    ASSERT_EQ(client.Initialize(uvo::string8_t("/s")), uvo::sOk);
    // Drops earlier messages so that the search below sees only what the next call traces.
    local.tracer.Clear();
    // The client is connected and has a cached locator, yet GetRemoteServiceLocator asks the
    // connection again, so a connection that breaks later gives an empty result.
    local.factory.connections[0].broken = true;
    EXPECT_FALSE(client.GetRemoteServiceLocator());
    bool found = false;
    for (const auto& m : local.tracer.Messages())
        found = found || (m.level == 300 && m.text == "Cannot get remote service locator");
    EXPECT_TRUE(found);
}

} // namespace
