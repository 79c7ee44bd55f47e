#pragma once
// One RPC connection from this process to the product's service, and the service's
// remote locator that it yields. The owner serialises every call (the class has no lock)
// and discards a client whose connection failed.

#include <uvo/remoting/connection_settings.h>
#include <uvo/remoting/remote_connection.h>
#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>
#include <uvo/types/string.h>

namespace qmx {
namespace remote {

class UvoRemoteClientInitializer {
public:
    // Takes the tracer and the connection factory from `localSl`; throws when either is
    // missing.
    explicit UvoRemoteClientInitializer(uvo::IServiceLocator* localSl);
    // The same, with the address to connect to later; does not connect.
    UvoRemoteClientInitializer(uvo::IServiceLocator* localSl, const uvo::string8_t& address);
    ~UvoRemoteClientInitializer();

    UvoRemoteClientInitializer(const UvoRemoteClientInitializer&) = delete;
    UvoRemoteClientInitializer& operator=(const UvoRemoteClientInitializer&) = delete;

    result_t Initialize(const uvo::string8_t& address);
    // Opens a new connection before the old one is let go, so a failure keeps the old one.
    result_t Connect();

    // Asks the open connection for its locator anew; none once it is broken. The pointer
    // carries the caller's own reference.
    uvo::objptr_t<uvo::IServiceLocator> GetRemoteServiceLocator();

    uvo::ITracer* GetTracer() const noexcept { return m_tracer.get(); }
    // The locator of the last successful Connect, without a reference of its own.
    uvo::IServiceLocator* GetCachedRemoteServiceLocator() const noexcept { return m_remoteSl.get(); }

private:
    // Members go in reverse order: settings, tracer, locator, connection, factory.
    uvo::objptr_t<uvo::IRemoteConnectionFactory> m_factory;
    uvo::objptr_t<uvo::IRemoteConnection> m_connection;
    uvo::objptr_t<uvo::IServiceLocator> m_remoteSl;
    uvo::intrusive_ptr<uvo::ITracer> m_tracer;
    uvo::remoting::ConnectionSettings m_settings;
};

} // namespace remote
} // namespace qmx
