/*
 * Gates incoming calls and delivers events to subscribers on a publisher thread. A call passes
 * EnterCall, which under m_stateMutex may hold, delay or fail it, using up what was armed
 * beforehand. An event gets its id under m_eventsMutex and is queued for PublisherLoop, which
 * drops that lock around the receiver's callback. Stop ends the task runs, then frees waiting
 * calls, then discards queued events and ends the publisher. The two mutexes are not nested here,
 * so they have no lock order between them.
 */
#include "service_core.h"

#include "service_session.h"

#include <types/product_names.h>

#include <uvo/posix/result.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace product_service {

result_t ServiceGoneResult() noexcept
{
    return uvo::posix::ResultCodeFromSystemError(ECONNRESET);
}

std::shared_ptr<ServiceCore> ServiceCore::Create(ServiceState state)
{
    // The event lists are taken out before the state moves into the constructor, which does not
    // read them.
    std::vector<qmx::Event> initial = std::move(state.initialEvents);
    state.initialEvents.clear();
    std::deque<std::vector<qmx::Event>> cued(std::make_move_iterator(state.cuedEvents.begin()),
                                             std::make_move_iterator(state.cuedEvents.end()));
    state.cuedEvents.clear();
    std::shared_ptr<ServiceCore> core(new ServiceCore(std::move(state)));
    // Set before the thread starts and before the core is handed out, so no lock is needed yet.
    core->m_cuedBatches = std::move(cued);
    // The thread gets a raw pointer because a shared one would keep the core alive for as long as
    // the loop runs, and the destructor that stops the loop would not be reached.
    core->m_publisher = std::thread([raw = core.get()] { raw->PublisherLoop(); });
    // PushEvent, not RecordEvent: the initial events go to subscribers but are not stored in the
    // journal.
    for (auto& event : initial)
        core->PushEvent(std::move(event));
    return core;
}

ServiceCore::ServiceCore(ServiceState state)
    : m_appInfo(std::move(state.appInfo)),
      m_appSettings(std::move(state.appSettings)),
      m_backup(std::move(state.backup)),
      m_journal(std::move(state.journal)),
      m_policy(std::move(state.policy)),
      m_roles(std::move(state.roles)),
      m_tasks(std::move(state.tasks)),
      m_slowCalls(std::move(state.slowCalls))
{
    // Live ids continue after the stored ones: a journal ending at 40 makes 41 the next id.
    m_nextEventId = m_journal.LastId() + 1;
    // Runs end before the core does (Stop), so the raw pointer stays valid for them; their
    // events go to the journal as the product's own do.
    m_tasks.Connect([this](qmx::Event event) { RecordEvent(std::move(event)); },
                    [this](const qmx::core::TaskInfo& task, bool completed) { OnTaskRunFinished(task, completed); });
}

void ServiceCore::OnTaskRunFinished(const qmx::core::TaskInfo& task, bool completed)
{
    namespace names = qmx::types::task_names;
    // Updates and rollbacks take effect here whatever `completed` says; only the full scan's time
    // depends on it.
    if (task.taskType == qmx::types::task_types::kUpdate) {
        m_appInfo.Update([](qmx::AppInfo& info) {
            info.lastUpdateTime = static_cast<std::uint64_t>(TicksSince1601(std::time(nullptr)));
            info.basesInfo.state = qmx::bases_state::kUpToDate;
            info.rollbackAvailable = true;
        });
    } else if (task.taskName == names::kRollback) {
        m_appInfo.Update([](qmx::AppInfo& info) { info.rollbackAvailable = false; });
    } else if (task.taskName == names::kScanMyComputer && completed) {
        // Its unit is seconds since 1970, unlike the update time's ticks.
        m_appInfo.Update(
            [](qmx::AppInfo& info) { info.lastMyCompScanTime = static_cast<std::uint64_t>(std::time(nullptr)); });
    }
}

ServiceCore::~ServiceCore()
{
    Stop();
}

std::uint64_t ServiceCore::RecordEvent(qmx::Event event)
{
    // Under the events lock, so that a concurrent PushEvent cannot take the same id.
    {
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        // Any id the caller set is replaced. With m_nextEventId = 5 and a journal that has since
        // grown to id 9, the event gets 10.
        event.id = std::max(m_nextEventId, m_journal.LastId() + 1);
        m_journal.Append(event);
    }
    // Called after the lock is released, since PushEvent takes the same non-recursive mutex. The
    // id is no longer 0, so PushEvent keeps it.
    return PushEvent(std::move(event));
}

std::uint64_t ServiceCore::PushEvent(qmx::Event event)
{
    std::uint64_t id;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        // Live events follow the stored ones, whatever a test stored since the start.
        if (event.id == 0)
            event.id = std::max(m_nextEventId, m_journal.LastId() + 1);
        // An explicit id of 100 moves the counter to at least 101, while a lower one leaves it
        // alone, so the counter does not go back.
        m_nextEventId = std::max(m_nextEventId, event.id + 1);
        id = event.id;
        // Once stopping, the event still gets its id but is not queued, as the publisher will not
        // read it.
        if (m_publisherStopping)
            return id;
        wake = m_events.empty();
        m_events.push_back(std::move(event));
    }
    // The publisher waits only for an empty queue.
    if (wake)
        m_eventsReady.notify_one();
    return id;
}

ServiceCore::CuedBatch ServiceCore::PushNextCuedBatch(std::size_t& number, std::size_t& size)
{
    std::vector<qmx::Event> batch;
    {
        std::lock_guard<std::mutex> lock(m_eventsMutex);
        number = m_cuedBatchesPushed + 1;
        size = 0;
        if (m_cuedBatches.empty())
            return CuedBatch::NoneLeft;
        const std::vector<qmx::Event>& next = m_cuedBatches.front();
        size = next.size();
        // A single subscriber has to accept the whole batch; two that cover it only between them
        // do not count. An empty batch needs just some subscriber.
        const bool taken = std::any_of(m_subscriptions.begin(), m_subscriptions.end(), [&](const Subscription& s) {
            return std::all_of(next.begin(), next.end(), [&](const qmx::Event& e) { return s.Accepts(e.type); });
        });
        if (!taken)
            return CuedBatch::NoSubscriber;
        // Removed under the lock, so two concurrent callers cannot push the same batch. The events
        // are recorded after the block because RecordEvent locks the mutex itself.
        batch = std::move(m_cuedBatches.front());
        m_cuedBatches.pop_front();
        ++m_cuedBatchesPushed;
    }
    for (qmx::Event& event : batch) {
        event.date = std::time(nullptr);
        RecordEvent(std::move(event));
    }
    return CuedBatch::Pushed;
}

void ServiceCore::FailNextCall(const std::string& operation, result_t code)
{
    // Interface 0 is the key that FindCallEntry falls back to for any interface.
    FailNextCall(0, operation, code);
}

void ServiceCore::FailNextCall(uvo::iid_t iid, const std::string& operation, result_t code)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Codes queue up: two injected for one key fail the next two matching calls, in the order
    // given.
    m_failures[{iid, operation}].push_back(code);
}

void ServiceCore::HoldNextCall(const std::string& operation)
{
    HoldNextCall(0, operation);
}

void ServiceCore::HoldNextCall(uvo::iid_t iid, const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    ++m_holds[{iid, operation}];
}

void ServiceCore::ReleaseHeldCalls()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Each waiting call compares this number with the one it saw on arrival, so only calls
        // already waiting are let go; a hold not yet reached stays armed.
        ++m_holdGeneration;
    }
    m_holdChanged.notify_all();
}

bool ServiceCore::WaitForHeldCall(std::uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // Returns at once if a call is already waiting, and false if none arrives in time.
    return m_holdChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_heldWaiting > 0; });
}

void ServiceCore::Stop()
{
    // Runs go first because their callbacks still record events and update the application info.
    m_tasks.StopRuns();
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_stopped = true;
        // Changed together with m_stopped, so a held call wakes, sees the stop and fails instead
        // of carrying on.
        ++m_holdGeneration;
    }
    m_holdChanged.notify_all();

    std::vector<Subscription> dropped;
    {
        std::unique_lock<std::mutex> lock(m_eventsMutex);
        m_publisherStopping = true;
        m_events.clear();
        // The subscriptions move to a local list so that their receivers are released after the
        // lock is gone.
        dropped.swap(m_subscriptions);
        m_eventsReady.notify_all();
        // On the publisher's own thread, as when a receiver calls Stop, this wait would be for the
        // very delivery it is part of and would not end.
        if (std::this_thread::get_id() != m_publisherId)
            m_deliveryDone.wait(lock, [&] { return m_delivering == nullptr; });
    }
    if (m_publisher.joinable()) {
        // A thread cannot join itself.
        if (m_publisher.get_id() == std::this_thread::get_id())
            m_publisher.detach();
        else
            m_publisher.join();
    }
    // Receivers are let go with no lock held: their destruction may call back.
    dropped.clear();
}

bool ServiceCore::IsStopped() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_stopped;
}

std::size_t ServiceCore::SubscriberCount() const
{
    std::lock_guard<std::mutex> lock(m_eventsMutex);
    return m_subscriptions.size();
}

result_t ServiceCore::OpenSession(const ClientIdentity& client, uvo::IServiceLocator** session)
{
    // The argument is checked before the stop, so a null pointer gives eInvalidArgument even on a
    // stopped service.
    if (!session)
        return uvo::errors::eInvalidArgument;
    if (IsStopped())
        return ServiceGoneResult();
    // shared_from_this needs an owning shared_ptr, which Create provides.
    return ServiceSession::Create(shared_from_this(), client, session);
}

namespace {

// The entry for this interface's operation, else the one for the operation of any interface.
template <class Map, class Usable>
typename Map::iterator FindCallEntry(Map& entries, uvo::iid_t iid, const char* operation, Usable&& usable)
{
    if (entries.empty())
        return entries.end();
    const std::string name(operation);
    // Used-up entries stay in the map with a count of 0 or an empty queue. `usable` passes over
    // them, so a spent entry for the interface does not hide one for any interface.
    for (const uvo::iid_t key : {iid, uvo::iid_t(0)}) {
        auto it = entries.find({key, name});
        if (it != entries.end() && usable(it->second))
            return it;
    }
    return entries.end();
}

} // namespace

// The order is stop, hold, slow operation, failure. The failure is looked up after the waits, so
// one injected while the call is held still applies to it.
result_t ServiceCore::EnterCall(uvo::iid_t iid, const char* operation)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    if (m_stopped)
        return ServiceGoneResult();
    auto hold = FindCallEntry(m_holds, iid, operation, [](int count) { return count > 0; });
    if (hold != m_holds.end()) {
        --hold->second;
        // Noted before waiting, so a spurious wake-up or another call's arrival does not end the
        // hold; only a changed generation does.
        const std::uint64_t generation = m_holdGeneration;
        ++m_heldWaiting;
        // Wakes WaitForHeldCall, which shares this condition variable with the held and slow
        // calls; hence notify_all.
        m_holdChanged.notify_all();
        m_holdChanged.wait(lock, [&] { return m_holdGeneration != generation; });
        --m_heldWaiting;
        if (m_stopped)
            return ServiceGoneResult();
    }
    const auto slow = m_slowCalls.find(operation);
    // The wait tests m_stopped alone, so ReleaseHeldCalls does not cut a slow operation short.
    if (slow != m_slowCalls.end()) {
        // A stop ends the wait: the call fails as any call of a service that went away.
        if (m_holdChanged.wait_for(lock, std::chrono::milliseconds(slow->second), [&] { return m_stopped; }))
            return ServiceGoneResult();
    }
    auto failure =
        FindCallEntry(m_failures, iid, operation, [](const std::deque<result_t>& codes) { return !codes.empty(); });
    if (failure != m_failures.end()) {
        const result_t code = failure->second.front();
        failure->second.pop_front();
        return code;
    }
    return uvo::sOk;
}

bool ServiceCore::Subscription::Accepts(std::uint32_t type) const noexcept
{
    const auto contains = [type](const std::vector<std::uint32_t>& list) {
        return std::find(list.begin(), list.end(), type) != list.end();
    };
    // Exclusion wins: with eventTypes {1, 2} and excludedTypes {2}, only type 1 passes.
    return (eventTypes.empty() || contains(eventTypes)) && !contains(excludedTypes);
}

result_t ServiceCore::Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter)
{
    if (!receiver)
        return uvo::errors::eInvalidArgument;
    Subscription subscription;
    subscription.receiver = receiver;
    subscription.eventTypes.assign(filter.eventTypes.begin(), filter.eventTypes.end());
    // The filter's defaultEventTypes serve as the exclusion list here.
    subscription.excludedTypes.assign(filter.defaultEventTypes.begin(), filter.defaultEventTypes.end());
    std::lock_guard<std::mutex> lock(m_eventsMutex);
    if (m_publisherStopping)
        return ServiceGoneResult();
    // Receivers are told apart by address, and a second subscription does not change the first
    // one's filter.
    for (const auto& existing : m_subscriptions)
        if (existing.receiver.get() == receiver)
            return uvo::errors::eAlreadyDone;
    subscription.serial = m_nextSerial++;
    m_subscriptions.push_back(std::move(subscription));
    return uvo::sOk;
}

result_t ServiceCore::Unsubscribe(qmx::IRemoteEventsReceiver* receiver)
{
    // Declared outside the locked block so that the reference is dropped after the mutex is
    // released, as the receiver's destruction may call back.
    uvo::objptr_t<qmx::IRemoteEventsReceiver> removed;
    {
        std::unique_lock<std::mutex> lock(m_eventsMutex);
        auto it = std::find_if(m_subscriptions.begin(), m_subscriptions.end(),
                               [&](const Subscription& s) { return s.receiver.get() == receiver; });
        if (it == m_subscriptions.end())
            return uvo::errors::eNotFound;
        removed = std::move(it->receiver);
        m_subscriptions.erase(it);
        // Waits out a delivery to this receiver. A receiver that unsubscribes from its own
        // callback runs on the publisher thread and must skip this, or it would wait for itself.
        if (std::this_thread::get_id() != m_publisherId)
            m_deliveryDone.wait(lock, [&] { return m_delivering != receiver; });
    }
    return uvo::sOk;
}

// Receivers are used without a reference of their own: a subscription holds one, and
// Unsubscribe and Stop wait for the delivery under way before they let it go.
void ServiceCore::PublisherLoop() noexcept
{
    std::unique_lock<std::mutex> lock(m_eventsMutex);
    m_publisherId = std::this_thread::get_id();
    std::deque<qmx::Event> batch;
    // With the subscription's serial, so that a receiver that went and another that came
    // at the same address are not mixed up.
    std::vector<std::pair<qmx::IRemoteEventsReceiver*, std::uint64_t>> targets;
    for (;;) {
        // The condition is checked before sleeping, so events queued before the thread got here
        // are not missed.
        m_eventsReady.wait(lock, [&] { return m_publisherStopping || !m_events.empty(); });
        if (m_publisherStopping)
            return;
        // Taking the whole queue leaves m_events empty, so the next PushEvent notifies again.
        batch.swap(m_events);
        while (!batch.empty() && !m_publisherStopping) {
            const qmx::Event event = std::move(batch.front());
            batch.pop_front();
            // The subscribers of this moment, in subscription order.
            targets.clear();
            for (const auto& s : m_subscriptions)
                if (s.Accepts(event.type))
                    targets.emplace_back(s.receiver.get(), s.serial);
            // Goes through a copy because m_subscriptions can change while the lock is released
            // for a delivery.
            for (const auto& [target, serial] : targets) {
                if (m_publisherStopping)
                    break;
                // One that unsubscribed meanwhile is skipped.
                const bool stillSubscribed =
                    std::any_of(m_subscriptions.begin(), m_subscriptions.end(),
                                [&, serial = serial](const Subscription& s) { return s.serial == serial; });
                if (!stillSubscribed)
                    continue;
                // Set before unlocking, so Unsubscribe and Stop see the delivery as soon as they
                // get the lock.
                m_delivering = target;
                // With the lock released, the receiver may push events or change subscriptions
                // without deadlocking.
                lock.unlock();
                // An exception leaving this noexcept function would end the process; swallowing it
                // also lets the remaining subscribers get the event.
                try {
                    target->OnMessageReceive(event);
                } catch (...) {
                }
                lock.lock();
                m_delivering = nullptr;
                m_deliveryDone.notify_all();
            }
        }
        batch.clear();
    }
}

} // namespace product_service
