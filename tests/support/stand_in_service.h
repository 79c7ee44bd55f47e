#pragma once
// The stand-in product service for a test: a service core, reached in the process or over
// a UNIX socket of a private directory, and a connection of the test's own to it. Tests
// steer the service through Core() (role, events, failures, stop) and hand Factory() to
// what connects the way the program does (the application object's root locator, a
// product connection).
//
//   class MyTest : public ::testing::TestWithParam<zolm_test::StandInTransport> {
//       zolm_test::StandInService service{GetParam()};
//   };
//   INSTANTIATE_TEST_SUITE_P(Transports, MyTest, zolm_test::kBothTransports, zolm_test::TransportName);
//
// Link `test_stand_in`.

#include <temp_dir.h>
#include <wait.h>

#include <in_process_connection.h>
#include <remoting.h>
#include <service_core.h>
#include <socket_service.h>

#include <uvo/remoting/anyptr.h>
#include <uvo/remoting/connection_settings.h>
#include <uvo/remoting/remote_connection.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace zolm_test {

enum class StandInTransport { kInProcess, kSocket };

inline std::ostream& operator<<(std::ostream& out, StandInTransport transport)
{
    return out << (transport == StandInTransport::kSocket ? "Socket" : "InProcess");
}

inline const auto kBothTransports = ::testing::Values(StandInTransport::kInProcess, StandInTransport::kSocket);

// Test names "InProcess" and "Socket": the last argument of INSTANTIATE_TEST_SUITE_P.
inline std::string TransportName(const ::testing::TestParamInfo<StandInTransport>& info)
{
    return info.param == StandInTransport::kSocket ? "Socket" : "InProcess";
}

class StandInService {
public:
    explicit StandInService(StandInTransport transport = StandInTransport::kInProcess,
                            product_service::ServiceState state = {})
        : m_transport(transport), m_core(product_service::ServiceCore::Create(std::move(state)))
    {
        uvo::IRemoteConnectionFactory* factory = nullptr;
        result_t result = 0;
        if (transport == StandInTransport::kSocket) {
            m_address = m_dir.File("service.sock");
            m_server = std::make_unique<product_service::SocketService>(m_core, m_address);
            result = m_server->Start();
            if (result >= 0)
                result = uvo::remoting::CreateSocketConnectionFactory(nullptr, &factory);
        } else {
            m_address = "in-process";
            result = product_service::CreateInProcessConnectionFactory(m_core, &factory);
        }
        if (result < 0 || !factory) {
            m_core->Stop();
            throw std::runtime_error("the stand-in service did not start");
        }
        m_factory.Attach(factory);
    }
    ~StandInService()
    {
        if (m_connection)
            m_connection->Close();
        m_connection.reset();
        m_remoteSl.reset();
        Stop();
        m_server.reset();
    }
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    StandInTransport Transport() const noexcept { return m_transport; }
    product_service::ServiceCore& Core() const noexcept { return *m_core; }
    const std::shared_ptr<product_service::ServiceCore>& CoreShared() const noexcept { return m_core; }
    // The factory that connects to this service; borrowed.
    uvo::IRemoteConnectionFactory* Factory() const noexcept { return m_factory.get(); }
    // The service's address for connection settings (the socket path, or a placeholder).
    const std::string& Address() const noexcept { return m_address; }

    // A new connection of the caller's own.
    uvo::objptr_t<uvo::IRemoteConnection> Connect() const
    {
        uvo::remoting::ConnectionSettings settings;
        settings.address = uvo::types::string8_t(m_address.c_str());
        uvo::objptr_t<uvo::IRemoteConnection> connection;
        if (m_factory->CreateRemoteRpc(uvo::utils::MakeAnyptr(settings), connection.Ref()) < 0)
            return {};
        return connection;
    }

    // The remote locator of this fixture's own connection, opened on first use; none
    // when the service cannot be reached.
    uvo::objptr_t<uvo::IServiceLocator> RemoteLocator()
    {
        if (!m_connection)
            m_connection = Connect();
        if (m_connection && !m_remoteSl && m_connection->GetServiceLocator(m_remoteSl.Ref()) < 0)
            m_remoteSl.reset();
        return m_remoteSl;
    }

    // The service goes away: every call fails, subscribers are dropped, and over the
    // socket the connections close (after the calls in flight are answered). Idempotent.
    void Stop()
    {
        m_core->Stop();
        if (m_server)
            m_server->Stop();
    }

    // Waits until `count` receivers are subscribed.
    bool WaitForSubscribers(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        return WaitUntil([&] { return m_core->SubscriberCount() == count; }, limit);
    }

private:
    StandInTransport m_transport;
    TempDir m_dir;
    std::string m_address;
    std::shared_ptr<product_service::ServiceCore> m_core;
    std::unique_ptr<product_service::SocketService> m_server;
    uvo::objptr_t<uvo::IRemoteConnectionFactory> m_factory;
    uvo::objptr_t<uvo::IRemoteConnection> m_connection;
    uvo::objptr_t<uvo::IServiceLocator> m_remoteSl;
};

} // namespace zolm_test
