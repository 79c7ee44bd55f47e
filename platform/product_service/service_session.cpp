/*
 * Keeps one client's session: it hands out interface objects by id, admits or refuses their calls
 * and remembers the receivers subscribed through it. A request first passes the session's own
 * closed flag and then the core, which can be stopped independently. The mutex guards the closed
 * flag and the receiver list, which change together, so that no subscription outlives Close. Calls
 * to the core that may wait for a delivery are made after the mutex is released.
 */
#include "service_session.h"

#include <types/app_info.h>
#include <types/services/app_settings_handler.h>
#include <types/services/backup_manager.h>
#include <types/services/event_storer.h>
#include <types/services/event_subscriber.h>
#include <types/services/policy_provider.h>
#include <types/services/product_info_provider.h>
#include <types/services/task_manager.h>

#include <algorithm>
#include <new>

namespace product_service {

namespace {

struct InterfaceEntry {
    uvo::iid_t iid;
    result_t (*create)(ServiceSession& session, void** object);
};

// What the service offers. A new interface gets its creator and one line here
// (alphabetical); the remoting carries it once it also has a binding.
constexpr InterfaceEntry kInterfaces[] = {
    {qmx::IAppInfoProvider::iid, &CreateAppInfoProvider},
    {qmx::IAppSettingsHandler::iid, &CreateAppSettingsHandler},
    {qmx::IQmxBackupConfigurator::iid, &CreateBackupConfigurator},
    {qmx::IQmxBackupManager::iid, &CreateBackupManager},
    {qmx::IEventStorer::iid, &CreateEventStorer},
    {qmx::IEventSubscriber::iid, &CreateEventSubscriber},
    {qmx::IPolicyManager::iid, &CreatePolicyManager},
    {qmx::IPolicyProvider::iid, &CreatePolicyProvider},
    {qmx::IProductInfoProvider::iid, &CreateProductInfoProvider},
    {qmx::IQmxTaskManager::iid, &CreateTaskManager},
};

} // namespace

result_t ServiceSession::Create(std::shared_ptr<ServiceCore> core, const ClientIdentity& client,
                                uvo::IServiceLocator** session)
{
    // The constructor is private, which makes this the way to get a session. The caller receives
    // the one reference added below.
    auto* created = new (std::nothrow) ServiceSession(std::move(core), client);
    if (!created)
        return uvo::errors::eOutOfMemory;
    created->AddRef();
    *session = created;
    return uvo::sOk;
}

// Covers a session that is released without being closed. Closing twice does no harm, as the
// second call finds an empty list.
ServiceSession::~ServiceSession()
{
    Close();
}

result_t ServiceSession::GetInterface(uvo::iid_t iid, std::uint32_t, void** object)
{
    if (!object)
        return uvo::errors::eInvalidArgument;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return ServiceGoneResult();
    }
    // Checked apart from m_closed: the core may have stopped while this session is still open.
    if (m_core->IsStopped())
        return ServiceGoneResult();
    // The session answers for these two ids itself; the object returned is the session with one
    // more reference, not a new one.
    if (iid == uvo::IServiceLocator::iid || iid == uvo::IObject::iid) {
        AddRef();
        *object = static_cast<uvo::IServiceLocator*>(this);
        return uvo::sOk;
    }
    for (const auto& entry : kInterfaces)
        if (entry.iid == iid)
            return entry.create(*this, object);
    return uvo::errors::eNoInterface;
}

void ServiceSession::Close()
{
    std::vector<qmx::IRemoteEventsReceiver*> receivers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        // The flag and the list change under one lock. A concurrent Subscribe has either recorded
        // its receiver already and is dropped below, or sees the closed flag and is refused.
        receivers.swap(m_receivers);
    }
    // Done without the lock, because the core waits for a running delivery, and that delivery
    // could need this session's mutex.
    for (auto* receiver : receivers)
        m_core->Unsubscribe(receiver);
}

std::uint32_t ServiceSession::Role() const
{
    return m_core->roles().RoleOf(m_client.uid);
}

result_t ServiceSession::EnterCall(uvo::iid_t iid, const char* operation)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return ServiceGoneResult();
    }
    return m_core->EnterCall(iid, operation);
}

result_t ServiceSession::Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter)
{
    // Held across both the core's Subscribe and the recording. Released in between, a Close could
    // take the list without this receiver and leave it subscribed in the core.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed)
        return ServiceGoneResult();
    const result_t result = m_core->Subscribe(receiver, filter);
    if (UVO_SUCCEEDED(result))
        m_receivers.push_back(receiver);
    return result;
}

result_t ServiceSession::Unsubscribe(qmx::IRemoteEventsReceiver* receiver)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A receiver that was not subscribed through this session is refused, so one client cannot
        // remove another's. If it was recorded twice, one call removes one entry.
        auto it = std::find(m_receivers.begin(), m_receivers.end(), receiver);
        if (it == m_receivers.end())
            return uvo::errors::eNotFound;
        m_receivers.erase(it);
    }
    // Waits for a delivery under way, so no lock of ours is held.
    return m_core->Unsubscribe(receiver);
}

} // namespace product_service
