#pragma once
// The product service's state and behaviour, shared by the daemon (which serves it over
// the socket) and by the in-process connection that tests use.
//
// Clients reach it through sessions: one service locator per client identity, from which
// the interface objects (objects/) are fetched. Each area of the state is a store of its
// own (stores/), seeded from the scenario and steered by tests through it; the core keeps
// what is service-wide: the calls' gate (stop, injected failures, holds, slow operations)
// and the event publisher, whose thread pushes events, never from inside a call.

#include "stores/app_info_store.h"
#include "stores/app_settings_store.h"
#include "stores/backup_store.h"
#include "stores/journal_store.h"
#include "stores/policy_store.h"
#include "stores/role_store.h"
#include "stores/task_store.h"

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace product_service {

struct ClientIdentity {
    uid_t uid = static_cast<uid_t>(-1);
    pid_t pid = 0;
};

// The starting state of every area (alphabetical); the scenario file fills it.
struct ServiceState {
    qmx::AppInfo appInfo;
    AppSettingsState appSettings;
    BackupState backup;
    // Pushed once the service is up.
    std::vector<qmx::Event> initialEvents;
    // Pushed a batch at a time when asked (PushNextCuedBatch), as live events the product
    // raises while a client watches.
    std::vector<std::vector<qmx::Event>> cuedEvents;
    // The stored events, ids increasing.
    std::vector<qmx::Event> journal;
    PolicyState policy;
    RoleState roles;
    // Operations (by name, of any interface) that the service serves only after waiting
    // this many milliseconds, as a loaded product does: what a client shows meanwhile.
    std::map<std::string, std::uint32_t> slowCalls;
    TasksState tasks;
};

// The result of every call once the service has stopped: what a client sees of a
// service that went away.
result_t ServiceGoneResult() noexcept;

class ServiceCore : public std::enable_shared_from_this<ServiceCore> {
public:
    static std::shared_ptr<ServiceCore> Create(ServiceState state = {});
    ~ServiceCore();
    ServiceCore(const ServiceCore&) = delete;
    ServiceCore& operator=(const ServiceCore&) = delete;

    // --- the areas, each steered through its own store (alphabetical) -------------------
    AppInfoStore& appInfo() noexcept { return m_appInfo; }
    AppSettingsStore& appSettings() noexcept { return m_appSettings; }
    BackupStore& backup() noexcept { return m_backup; }
    JournalStore& journal() noexcept { return m_journal; }
    PolicyStore& policy() noexcept { return m_policy; }
    RoleStore& roles() noexcept { return m_roles; }
    TaskStore& tasks() noexcept { return m_tasks; }

    // --- control ------------------------------------------------------------------------
    // Queues the event for the subscribers; an id of 0 is replaced by the next free one.
    // Returns the event's id.
    std::uint64_t PushEvent(qmx::Event event);
    // What the product does with a new event: stores it in the journal under the next
    // free id and queues it for the subscribers. Returns the id.
    std::uint64_t RecordEvent(qmx::Event event);
    enum class CuedBatch { Pushed, NoSubscriber, NoneLeft };
    // Records the next batch of the scenario's cued events, in order, once one subscriber
    // takes every one of them; until then the batch stays (NoSubscriber), so that a test
    // can ask again rather than guess when its client has subscribed. `number` is the
    // batch's place (1, 2, ...) and `size` its events.
    CuedBatch PushNextCuedBatch(std::size_t& number, std::size_t& size);
    // The next call of `operation` (its name, such as "GetCurrentUserRole") fails with
    // `code` instead of running; with `iid`, only that interface's operation of the name.
    void FailNextCall(const std::string& operation, result_t code);
    void FailNextCall(uvo::iid_t iid, const std::string& operation, result_t code);
    // The next call of `operation` waits until ReleaseHeldCalls or Stop; a stop makes it
    // fail as a call to a vanished service does.
    void HoldNextCall(const std::string& operation);
    void HoldNextCall(uvo::iid_t iid, const std::string& operation);
    void ReleaseHeldCalls();
    // True once a held call is waiting.
    bool WaitForHeldCall(std::uint32_t timeoutMs);
    // Every call fails from now on and subscribers are dropped. Idempotent.
    void Stop();
    bool IsStopped() const;
    std::size_t SubscriberCount() const;

    // --- for the interface objects and the transports -----------------------------------
    result_t OpenSession(const ClientIdentity& client, uvo::IServiceLocator** session);
    // Every operation starts here: the stop, an injected failure or a hold apply.
    result_t EnterCall(uvo::iid_t iid, const char* operation);
    result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter);
    result_t Unsubscribe(qmx::IRemoteEventsReceiver* receiver);

private:
    struct Subscription {
        std::uint64_t serial = 0;
        uvo::objptr_t<qmx::IRemoteEventsReceiver> receiver;
        std::vector<std::uint32_t> eventTypes;   // empty: every type not excluded
        std::vector<std::uint32_t> excludedTypes;

        bool Accepts(std::uint32_t type) const noexcept;
    };

    // Injected failures and holds by interface and operation; interface 0: any.
    using CallKey = std::pair<uvo::iid_t, std::string>;

    explicit ServiceCore(ServiceState state);
    void PublisherLoop() noexcept;
    // On the task store's runner thread.
    void OnTaskRunFinished(const qmx::core::TaskInfo& task, bool completed);

    AppInfoStore m_appInfo;
    AppSettingsStore m_appSettings;
    BackupStore m_backup;
    JournalStore m_journal;
    PolicyStore m_policy;
    RoleStore m_roles;
    TaskStore m_tasks;

    // The calls' gate: stop, injected failures, holds, slow operations.
    const std::map<std::string, std::uint32_t> m_slowCalls;
    mutable std::mutex m_stateMutex;
    std::map<CallKey, std::deque<result_t>> m_failures;
    std::map<CallKey, int> m_holds;
    int m_heldWaiting = 0;
    std::uint64_t m_holdGeneration = 0;
    std::condition_variable m_holdChanged;
    bool m_stopped = false;

    mutable std::mutex m_eventsMutex;
    std::condition_variable m_eventsReady;
    std::condition_variable m_deliveryDone;
    std::deque<qmx::Event> m_events;
    std::deque<std::vector<qmx::Event>> m_cuedBatches;
    std::size_t m_cuedBatchesPushed = 0;
    std::vector<Subscription> m_subscriptions;
    const qmx::IRemoteEventsReceiver* m_delivering = nullptr;
    std::uint64_t m_nextEventId = 1;
    std::uint64_t m_nextSerial = 1;
    bool m_publisherStopping = false;
    std::thread::id m_publisherId;
    std::thread m_publisher;
};

} // namespace product_service
