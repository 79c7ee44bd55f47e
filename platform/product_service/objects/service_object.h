#pragma once
// The base of the service's interface objects: one per interface and session, serving
// the operations of the contract (service_contract/operations.h) from the core's stores.

#include "access_rules.h"
#include "service_session.h"

#include <service_contract/operations.h>

#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>

#include <new>

namespace product_service {

// `Also`: further interfaces the object answers beside its service interface.
template <class Interface, class Operations, class... Also>
class ServiceObject : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, Interface, Also...> {
public:
    using interface_type = Interface;
    using op = Operations;

    explicit ServiceObject(ServiceSession& session) : m_session(&session) {}

protected:
    ServiceSession& session() const noexcept { return *m_session; }
    ServiceCore& core() const noexcept { return m_session->core(); }

    // The operation's body runs only when the call may go ahead (no stop, no injected
    // failure, no hold left) and the caller has a role; nothing escapes.
    template <class Body>
    result_t Serve(const char* operation, Body&& body) noexcept
    {
        return ServeAnyone(operation, [&] {
            const result_t allowed = access::CheckAnyCall(m_session->Role());
            return UVO_FAILED(allowed) ? allowed : body();
        });
    }

    // The same for the one operation open to a caller without a role: the role query.
    template <class Body>
    result_t ServeAnyone(const char* operation, Body&& body) noexcept
    {
        try {
            const result_t entered = m_session->EnterCall(interface_type::iid, operation);
            if (UVO_FAILED(entered))
                return entered;
            return body();
        } catch (const std::bad_alloc&) {
            return uvo::errors::eOutOfMemory;
        } catch (...) {
            return uvo::errors::eUnexpected;
        }
    }

private:
    uvo::objptr_t<ServiceSession> m_session;
};

template <class T>
result_t MakeServiceObject(ServiceSession& session, void** object) noexcept
{
    auto* created = new (std::nothrow) T(session);
    if (!created)
        return uvo::errors::eOutOfMemory;
    created->AddRef();
    *object = static_cast<typename T::interface_type*>(created);
    return uvo::sOk;
}

} // namespace product_service
