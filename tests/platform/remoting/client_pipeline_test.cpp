// The client's reading of a busy connection: a flood of events is parsed on several
// threads, yet takes effect as if read one by one, and nothing after a bad message does.

#include "stand_in_support.h"

#include "client/client_channel.h"
#include "codec/event_codec.h"
#include "codec/json_io.h"
#include "wire/socket_io.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace stand_in_test;
namespace codec = uvo::remoting::codec;
namespace wire = uvo::remoting::wire;
using uvo::objptr_t;
using uvo::remoting::ClientChannel;

// A service that the test scripts frame by frame.
class ScriptedService {
public:
    explicit ScriptedService(const std::string& address)
    {
        EXPECT_EQ(wire::ListenUnixSocket(address, 4, m_listener), uvo::sOk);
    }
    ~ScriptedService()
    {
        if (m_client >= 0)
            ::close(m_client);
        if (m_listener >= 0)
            ::close(m_listener);
    }

    void Accept() { m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC); }

    // The next call from the client.
    Json::Value ReadCall()
    {
        std::string_view payload;
        Json::Value call;
        if (m_reader.Next(m_client, payload) != wire::FrameReader::Status::Frame)
            return call;
        std::string error;
        EXPECT_TRUE(m_parser.Parse(payload, call, error)) << error;
        return call;
    }

    void Send(const std::string& bytes) { ASSERT_EQ(wire::SendAll(m_client, bytes.data(), bytes.size()), uvo::sOk); }
    // For a client that may hang up before it all went out.
    void SendWhileHeard(const std::string& bytes) { wire::SendAll(m_client, bytes.data(), bytes.size()); }

private:
    int m_listener = -1;
    int m_client = -1;
    wire::FrameReader m_reader{1 << 20};
    codec::JsonParser m_parser;
};

std::string Frame(const std::string& payload)
{
    std::string frame;
    wire::AppendFrame(frame, payload);
    return frame;
}

std::string Reply(std::uint64_t id)
{
    return Frame("{\"id\":" + std::to_string(id) + ",\"k\":\"reply\",\"r\":0}");
}

// Event frames with the ids first to last, each with a few fields so that parsing takes a while.
std::string Events(std::uint64_t subscription, std::uint64_t first, std::uint64_t last)
{
    std::string out;
    for (std::uint64_t id = first; id <= last; ++id) {
        qmx::Event event = MakeEvent(static_cast<std::uint32_t>(id % 5), EventId{id});
        event.additionalFields.push_back(qmx::AdditionalField(5, uvo::types::variant_t(uvo::types::string16_t(u"Scan"))));
        event.additionalFields.push_back(qmx::AdditionalField(8, uvo::types::variant_t(std::uint64_t(id))));
        std::string text = "{\"e\":";
        codec::AppendEvent(text, event);
        text += ",\"k\":\"event\",\"s\":" + std::to_string(subscription) + "}";
        wire::AppendFrame(out, text);
    }
    return out;
}

std::vector<std::uint64_t> Range(std::uint64_t first, std::uint64_t last)
{
    std::vector<std::uint64_t> ids;
    for (std::uint64_t id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

class ClientPipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        address = dir.File("service.sock");
        service = std::make_unique<ScriptedService>(address);
        ClientChannel::Options options;
        options.address = address;
        options.callTimeoutMs = 20000;
        options.maxMessageSize = 1 << 20;
        ASSERT_EQ(ClientChannel::Open(options, channel), uvo::sOk);
        service->Accept();
    }
    void TearDown() override
    {
        if (channel)
            channel->Shutdown();
    }

    // Subscribes the receiver and answers the subscription; its number comes back.
    std::uint64_t Subscribe(RecordingReceiver* receiver)
    {
        auto subscribed = std::async(std::launch::async, [&] {
            Json::Value outputs;
            return channel->Subscribe(qmx::IEventSubscriber::iid, receiver, Json::Value(Json::objectValue), outputs);
        });
        const Json::Value call = service->ReadCall();
        EXPECT_EQ(call["op"].asString(), "Subscribe");
        service->Send(Reply(call["id"].asUInt64()));
        EXPECT_EQ(subscribed.get(), uvo::sOk);
        return call["a"]["s"].asUInt64();
    }

    TempDir dir;
    std::string address;
    std::unique_ptr<ScriptedService> service;
    std::shared_ptr<ClientChannel> channel;
};

TEST_F(ClientPipeline, FloodOfEventsArrivesInOrder)
{
    objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
    const std::uint64_t subscription = Subscribe(receiver.get());
    // One write, so that the client finds many frames at a time.
    service->Send(Events(subscription, 1, 20000));
    ASSERT_TRUE(receiver->WaitFor(20000));
    EXPECT_EQ(receiver->Ids(), Range(1, 20000));
    EXPECT_FALSE(channel->IsBroken());
}

TEST_F(ClientPipeline, CallAnsweredAmidAFloodGetsItsAnswer)
{
    objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
    const std::uint64_t subscription = Subscribe(receiver.get());
    auto called = std::async(std::launch::async, [&] {
        Json::Value outputs;
        return channel->Call(1, "Anything", Json::Value(Json::objectValue), outputs);
    });
    const Json::Value call = service->ReadCall();
    service->Send(Events(subscription, 1, 5000) + Reply(call["id"].asUInt64()) + Events(subscription, 5001, 10000));
    EXPECT_EQ(called.get(), uvo::sOk);
    ASSERT_TRUE(receiver->WaitFor(10000));
    EXPECT_EQ(receiver->Ids(), Range(1, 10000));
}

TEST_F(ClientPipeline, NothingAfterABadMessageTakesEffect)
{
    for (const std::string& bad : {std::string("{\"k\":\"event\",\"s\":"), std::string("{\"k\":\"event\",\"s\":1,\"s\":1}"),
                                  std::string("{\"k\":\"surprise\"}")}) {
        SCOPED_TRACE(bad);
        TearDown();
        service.reset();
        channel.reset();
        SetUp();
        objptr_t<RecordingReceiver> receiver(new RecordingReceiver);
        const std::uint64_t subscription = Subscribe(receiver.get());
        auto called = std::async(std::launch::async, [&] {
            Json::Value outputs;
            return channel->Call(1, "Anything", Json::Value(Json::objectValue), outputs);
        });
        const Json::Value call = service->ReadCall();
        // The answer to the call comes after the bad message, among many events to parse.
        service->SendWhileHeard(Events(subscription, 1, 6000) + Frame(bad) + Events(subscription, 6001, 6100) +
                      Reply(call["id"].asUInt64()) + Events(subscription, 6101, 12000));
        EXPECT_EQ(called.get(), wire::ConnectionBrokenResult());
        EXPECT_TRUE(channel->IsBroken());
        ASSERT_TRUE(receiver->WaitFor(6000));
        // The dispatcher had everything it will ever get before the connection counted as broken.
        EXPECT_EQ(receiver->Ids(), Range(1, 6000));
    }
}

} // namespace
