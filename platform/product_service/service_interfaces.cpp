/*
 * Turns a client's interface calls into reads of the service core's state and into changes of the
 * session's own subscriptions. The interface objects are thin shells around the session that
 * created them and hold nothing else, so what they answer is fetched at call time. A normal call
 * goes through Serve, which asks the session for admission, runs the body and turns exceptions
 * into result codes; unsubscribing and the reserved methods bypass it. The Create functions at the
 * end are the entry points, called through the session's table of interface ids.
 */
#include "service_session.h"

#include <types/app_info.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>

#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>

#include <new>

namespace product_service {

namespace {

// Interface is both the base class and, as interface_type, the pointer type that Make hands to the
// caller.
template <class Interface>
class ServiceObject : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, Interface> {
public:
    using interface_type = Interface;
    explicit ServiceObject(ServiceSession& session) : m_session(&session) {}

protected:
    ServiceSession& session() const noexcept { return *m_session; }
    ServiceCore& core() const noexcept { return m_session->core(); }

    // The operation's body runs only when the call may go ahead; nothing escapes.
    template <class Body>
    result_t Serve(const char* operation, Body&& body) noexcept
    {
        // The function is noexcept, so an exception that got past these handlers would end the
        // whole process, not just the call. Running out of memory gets its own code; the rest
        // becomes eUnexpected.
        try {
            // Admission comes before the body, so a refused call leaves the caller's output
            // arguments as they were.
            const result_t entered = m_session->EnterCall(operation);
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
    // A counted reference: the session outlives its interface objects, even when the client has
    // already released the locator itself.
    uvo::objptr_t<ServiceSession> m_session;
};

class ProductInfoProvider final : public ServiceObject<qmx::IProductInfoProvider> {
public:
    using ServiceObject::ServiceObject;

    result_t GetCurrentUserRole(std::uint32_t& role) override
    {
        return Serve("GetCurrentUserRole", [&] {
            // Looked up by uid on each call rather than kept from the session's start, so a
            // changed role shows in the next answer.
            role = core().RoleOf(session().client().uid);
            return uvo::sOk;
        });
    }
};

class EventSubscriber final : public ServiceObject<qmx::IEventSubscriber> {
public:
    using ServiceObject::ServiceObject;

    result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter,
                       uvo::optional_t<qmx::SubscriptionDetails>* details) override
    {
        return Serve("Subscribe", [&] {
            // Goes through the session, not straight to the core, because the session must record
            // the receiver to be able to drop it in Close.
            const result_t result = session().Subscribe(receiver, filter);
            // The details pointer may be null. On success the optional is emptied, which tells the
            // caller that there are none; on failure it keeps its old content.
            if (UVO_SUCCEEDED(result) && details)
                details->reset();
            return result;
        });
    }

    // Honoured also after a stop, so that a subscriber can always let go.
    result_t Unsubscribe(qmx::IRemoteEventsReceiver* receiver) override
    {
        // Serve would refuse this call on a closed session, so its protection against exceptions
        // is repeated here. After Close the session's list is empty and a late call simply gets
        // eNotFound.
        try {
            return session().Unsubscribe(receiver);
        } catch (...) {
            return uvo::errors::eUnexpected;
        }
    }
};

class PolicyProvider final : public ServiceObject<qmx::IPolicyProvider> {
public:
    using ServiceObject::ServiceObject;

    result_t CanBeStarted(const uvo::types::string16_t& taskName, bool& allowed) override
    {
        return Serve("CanBeStarted", [&] {
            // An unknown task name is no error: the call succeeds with the rights of a default
            // TaskRights.
            allowed = RightsOf(taskName).canStart;
            return uvo::sOk;
        });
    }
    result_t CanBeStopped(const uvo::types::string16_t& taskName, bool& allowed) override
    {
        return Serve("CanBeStopped", [&] {
            allowed = RightsOf(taskName).canStop;
            return uvo::sOk;
        });
    }
    // The reserved methods answer without entering the call, so their result is the same on a
    // closed session.
    result_t Reserved5() override { return uvo::errors::eNotImplemented; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Reserved7() override { return uvo::errors::eNotImplemented; }

    result_t GetTaskManagementRights(bool& local, bool& group) override
    {
        return Serve("GetTaskManagementRights", [&] {
            // Both flags are read from one snapshot, so they belong to the same moment.
            const ServiceState state = core().Snapshot();
            local = state.allowUserManageLocalTasks;
            group = state.allowUserManageGroupTasks;
            return uvo::sOk;
        });
    }

private:
    // Finds the rights by exact task name. The key is built from pointer and length, so a zero
    // character inside the name stays part of it instead of cutting it short.
    TaskRights RightsOf(const uvo::types::string16_t& taskName) const
    {
        const ServiceState state = core().Snapshot();
        auto it = state.taskRights.find(std::u16string(taskName.data(), taskName.size()));
        return it != state.taskRights.end() ? it->second : TaskRights{};
    }
};

class PolicyManager final : public ServiceObject<qmx::IPolicyManager> {
public:
    using ServiceObject::ServiceObject;

    result_t GetPolicy(qmx::QmxPolicy& policy) override
    {
        return Serve("GetPolicy", [&] {
            const ServiceState state = core().Snapshot();
            // Without a policy the caller's structure is left untouched. Callers must therefore
            // tell sFalse from sOk before they read it.
            if (!state.policyInForce)
                return uvo::sFalse;
            policy.policyType = state.policyType;
            qmx::detail::TextList texts;
            for (const auto& text : state.policyTexts)
                texts.push_back(uvo::types::string8_t(std::string_view(text)));
            // Replaces whatever list the caller's structure held; nothing is appended to it.
            policy.extraStrings = std::move(texts);
            return uvo::sOk;
        });
    }
};

class AppInfoProvider final : public ServiceObject<qmx::IAppInfoProvider> {
public:
    using ServiceObject::ServiceObject;

    result_t GetAppInfo(qmx::AppInfo& info) override
    {
        return Serve("GetAppInfo", [&] {
            info = core().Snapshot().appInfo;
            return uvo::sOk;
        });
    }
};

// Shared body of the creators. On failure *object is not written.
template <class T>
result_t Make(ServiceSession& session, void** object) noexcept
{
    auto* created = new (std::nothrow) T(session);
    if (!created)
        return uvo::errors::eOutOfMemory;
    // This reference belongs to the caller, who must release it. The cast to the interface type
    // has to happen before the pointer becomes void*, since the caller reads it back as that
    // interface and the base may lie at another address than the object.
    created->AddRef();
    *object = static_cast<typename T::interface_type*>(created);
    return uvo::sOk;
}

} // namespace

// The creators share one signature because the session's interface table stores them as plain
// function pointers.
result_t CreateProductInfoProvider(ServiceSession& session, void** object)
{
    return Make<ProductInfoProvider>(session, object);
}
result_t CreateEventSubscriber(ServiceSession& session, void** object)
{
    return Make<EventSubscriber>(session, object);
}
result_t CreatePolicyProvider(ServiceSession& session, void** object)
{
    return Make<PolicyProvider>(session, object);
}
result_t CreatePolicyManager(ServiceSession& session, void** object)
{
    return Make<PolicyManager>(session, object);
}
result_t CreateAppInfoProvider(ServiceSession& session, void** object)
{
    return Make<AppInfoProvider>(session, object);
}

} // namespace product_service
