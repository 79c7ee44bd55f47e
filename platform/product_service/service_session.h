#pragma once
// One client's view of the service: the locator that hands out the service interfaces,
// bound to the client's identity (its role), and the subscriptions made through it, so
// that closing the session drops them.

#include "service_core.h"

#include <uvo/rtl/object_base.h>

#include <memory>
#include <mutex>
#include <vector>

namespace product_service {

class ServiceSession final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::IServiceLocator> {
public:
    static result_t Create(std::shared_ptr<ServiceCore> core, const ClientIdentity& client,
                           uvo::IServiceLocator** session);

    result_t GetInterface(uvo::iid_t iid, std::uint32_t reserved, void** object) override;

    // Calls through the session fail from now on; its subscriptions are dropped.
    void Close();

    // For the interface objects.
    ServiceCore& core() const noexcept { return *m_core; }
    const ClientIdentity& client() const noexcept { return m_client; }
    // The client's role now (it may change while the session lasts).
    std::uint32_t Role() const;
    result_t EnterCall(uvo::iid_t iid, const char* operation);
    result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter);
    result_t Unsubscribe(qmx::IRemoteEventsReceiver* receiver);

private:
    ServiceSession(std::shared_ptr<ServiceCore> core, const ClientIdentity& client)
        : m_core(std::move(core)), m_client(client)
    {
    }
    ~ServiceSession() override;

    const std::shared_ptr<ServiceCore> m_core;
    const ClientIdentity m_client;
    std::mutex m_mutex;
    bool m_closed = false;
    std::vector<qmx::IRemoteEventsReceiver*> m_receivers;
};

// The interface objects, one creator per interface, each in objects/ (alphabetical).
result_t CreateAppInfoProvider(ServiceSession& session, void** object);
result_t CreateAppSettingsHandler(ServiceSession& session, void** object);
result_t CreateBackupConfigurator(ServiceSession& session, void** object);
result_t CreateBackupManager(ServiceSession& session, void** object);
result_t CreateEventStorer(ServiceSession& session, void** object);
result_t CreateEventSubscriber(ServiceSession& session, void** object);
result_t CreatePolicyManager(ServiceSession& session, void** object);
result_t CreatePolicyProvider(ServiceSession& session, void** object);
result_t CreateProductInfoProvider(ServiceSession& session, void** object);
result_t CreateTaskManager(ServiceSession& session, void** object);

} // namespace product_service
