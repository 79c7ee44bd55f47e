/*
 * Gives callers in the same process a way to a service core without a socket. The factory hands
 * out connections stamped with the process's own user and process ids; a connection opens one
 * session on the first request and returns that same session to later ones. Factory and
 * connections share ownership of the core, so it lives as long as any of them. Once closed, a
 * connection answers as a gone service and does not reopen.
 */
#include "in_process_connection.h"

#include "service_session.h"

#include <uvo/posix/result.h>
#include <uvo/remoting/connection_settings.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>

#include <cerrno>
#include <mutex>
#include <new>

#include <unistd.h>

namespace product_service {

namespace {

class InProcessConnection final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::IRemoteConnection> {
public:
    InProcessConnection(std::shared_ptr<ServiceCore> core, ClientIdentity client)
        : m_core(std::move(core)), m_client(client)
    {
    }

    result_t Reserved3() override { return uvo::errors::eNotImplemented; }
    result_t Reserved5() override { return uvo::errors::eNotImplemented; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }

    result_t GetServiceLocator(uvo::IServiceLocator** locator) override
    {
        if (!locator)
            return uvo::errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested on each request, so a connection that already holds a session also stops handing
        // it out once the core has stopped.
        if (m_closed || m_core->IsStopped())
            return ServiceGoneResult();
        // Opened under the mutex, so two threads making the first request together cannot open two
        // sessions.
        if (!m_session) {
            const result_t result = m_core->OpenSession(m_client, m_session.Ref());
            if (UVO_FAILED(result))
                return result;
        }
        return m_session.CopyTo(locator);
    }

    result_t Close() override
    {
        uvo::objptr_t<uvo::IServiceLocator> session;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            // The session is moved out under the lock and closed after its release, so its Close
            // never runs with m_mutex held. A second Close finds a null pointer and still
            // succeeds.
            session.swap(m_session);
        }
        // The cast relies on OpenSession having supplied a ServiceSession.
        if (session)
            static_cast<ServiceSession*>(session.get())->Close();
        return uvo::sOk;
    }

private:
    // A connection released without a Close still closes its session here.
    ~InProcessConnection() override { Close(); }

    const std::shared_ptr<ServiceCore> m_core;
    const ClientIdentity m_client;
    std::mutex m_mutex;
    bool m_closed = false;
    uvo::objptr_t<uvo::IServiceLocator> m_session;
};

class InProcessConnectionFactory final
    : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::IRemoteConnectionFactory> {
public:
    explicit InProcessConnectionFactory(std::shared_ptr<ServiceCore> core) : m_core(std::move(core)) {}

    result_t CreateRemoteRpc(const uvo::anyptr_t& settings, uvo::IRemoteConnection** connection) override
    {
        if (!connection || !settings.as<uvo::remoting::ConnectionSettings>())
            return uvo::errors::eInvalidArgument;
        if (m_core->IsStopped())
            return uvo::posix::ResultCodeFromSystemError(ECONNREFUSED);
        ClientIdentity client;
        client.uid = ::getuid();
        client.pid = ::getpid();
        auto* created = new (std::nothrow) InProcessConnection(m_core, client);
        if (!created)
            return uvo::errors::eOutOfMemory;
        // This reference belongs to the caller, who must release it.
        created->AddRef();
        *connection = created;
        return uvo::sOk;
    }

private:
    const std::shared_ptr<ServiceCore> m_core;
};

} // namespace

result_t CreateInProcessConnectionFactory(std::shared_ptr<ServiceCore> core, uvo::IRemoteConnectionFactory** factory)
{
    if (!factory || !core)
        return uvo::errors::eInvalidArgument;
    auto* created = new (std::nothrow) InProcessConnectionFactory(std::move(core));
    if (!created)
        return uvo::errors::eOutOfMemory;
    created->AddRef();
    *factory = created;
    return uvo::sOk;
}

} // namespace product_service
