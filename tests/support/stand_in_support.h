/*
 * Turns an address into connection settings, opens a connection through a factory and fetches
 * typed interfaces from that connection's service locator. Events come back through a receiver
 * that stores them under a mutex, while the test waits on a condition variable or takes copies.
 * The two atomics that track late deliveries stand outside that mutex.
 */
#pragma once
// Shared pieces of the stand-in tests: a private socket directory, a client connection,
// and a receiver that records what it is given.

#include <make_event.h>
#include <temp_dir.h>
#include <wait.h>

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/remoting/connection_settings.h>
#include <uvo/remoting/remote_connection.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace stand_in_test {

using zolm_test::TempDir;

inline uvo::remoting::ConnectionSettings Settings(const std::string& address, std::uint32_t callTimeoutMs = 0)
{
    uvo::remoting::ConnectionSettings settings;
    settings.address = uvo::types::string8_t(std::string_view(address));
    // Zero leaves the timeout that ConnectionSettings starts with; 200 would replace it with 200
    // ms.
    if (callTimeoutMs)
        settings.callTimeoutMs = callTimeoutMs;
    return settings;
}

// Passes on the factory's code unchanged, so that a test can check a refusal as well as a success.
inline result_t Connect(uvo::IRemoteConnectionFactory* factory, const std::string& address,
                        uvo::objptr_t<uvo::IRemoteConnection>& connection, std::uint32_t callTimeoutMs = 0)
{
    auto settings = Settings(address, callTimeoutMs);
    return factory->CreateRemoteRpc(uvo::utils::MakeAnyptr(settings), connection.Ref());
}

// An empty result can mean that the connection gave no locator or that the locator gave no such
// interface, so check it before use.
template <class I>
uvo::objptr_t<I> Fetch(uvo::IRemoteConnection* connection)
{
    uvo::objptr_t<uvo::IServiceLocator> locator;
    if (UVO_FAILED(connection->GetServiceLocator(locator.Ref())))
        return {};
    auto lookup = uvo::GetInterface<I>(locator.get());
    return lookup.object;
}

// Keeps the ids and types of the events it gets; can be told to block in a delivery.
class RecordingReceiver final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, qmx::IRemoteEventsReceiver> {
public:
    explicit RecordingReceiver(std::u16string name = u"recorder") : m_name(name) {}

    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }

    result_t OnMessageReceive(const qmx::Event& event) override
    {
        // Read before the lock is taken; a late event is counted here and still recorded below.
        if (afterUnsubscribe.load())
            lateCalls.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_mutex);
        ids.push_back(event.id);
        types.push_back(event.type);
        m_changed.notify_all();
        return uvo::sOk;
    }

    result_t GetReceiverName(uvo::types::string16_t& name) const override
    {
        name = uvo::types::string16_t(m_name.c_str());
        return uvo::sOk;
    }

    bool WaitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // `count` is the total since construction, since nothing clears the lists: after two
        // events, WaitFor(3) waits for one more.
        return m_changed.wait_for(lock, limit, [&] { return ids.size() >= count; });
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ids.size();
    }
    // A copy, so the test can read it while deliveries go on.
    std::vector<std::uint64_t> Ids()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ids;
    }
    std::vector<std::uint32_t> Types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return types;
    }

    std::atomic<bool> afterUnsubscribe{false};
    std::atomic<int> lateCalls{0};

private:
    std::u16string m_name;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint64_t> ids;
    std::vector<std::uint32_t> types;
};

using zolm_test::EventId;
using zolm_test::MakeEvent;
using zolm_test::WaitUntil;

} // namespace stand_in_test
