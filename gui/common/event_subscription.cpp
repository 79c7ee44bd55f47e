/*
 * Moves events from the service's calling threads to one delivery thread through a mutex-protected
 * vector and a wake-up event. Subscribe stores the receiver, registers with the remote subscriber
 * and then starts the thread; OnMessageReceive appends and signals; RunThread takes the whole
 * queue at once and hands it over unlocked. Unsubscribe takes this down in a fixed order:
 * registration, running flag, wake-up, join, receiver. The receiver pointer is read by the
 * delivery thread without a lock, so it may change only while that thread does not exist.
 */
#include <gui/common/event_subscription.h>

#include <uvo/posix/result.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/trace.h>

#include <utility>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/common/event_subscription";
constexpr int kQueueEventLine = 43;
constexpr int kGetSubscriberLine = 87;
constexpr int kSubscribeLine = 90;
constexpr int kCreateThreadLine = 98;

constexpr char kFinalConstructSignature[] = "result_t qmx::gui::EventSubscription::FinalConstruct()";
constexpr char kFinalReleaseSignature[] = "result_t qmx::gui::EventSubscription::FinalRelease()";
constexpr char kSubscribeSignature[] =
    "result_t qmx::gui::EventSubscription::Subscribe(uvo::IServiceLocator*, qmx::gui::IGuiEventReceiver*, const "
    "qmx::EventFilter&)";
constexpr char kRunThreadSignature[] = "result_t qmx::gui::EventSubscription::RunThread()";
constexpr char kUnsubscribeSignature[] = "result_t qmx::gui::EventSubscription::Unsubscribe()";
constexpr char kOnMessageReceiveSignature[] =
    "virtual result_t qmx::gui::EventSubscription::OnMessageReceive(const qmx::Event&)";
constexpr char kGetReceiverNameSignature[] =
    "virtual result_t qmx::gui::EventSubscription::GetReceiverName(uvo::types::string16_t&) const";

// A failed system call reported the way the result checks report theirs.
void TraceSystemCheckFailure(uvo::ITracer* tracer, std::int32_t line, const char* expression, result_t result,
                             const char* text) noexcept
{
    UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::error, kSourceFile, line, tracer, expression, result) << text;
}

} // namespace

EventSubscription::EventSubscription(uvo::IServiceLocator* locator) : uvo::LocatorObjectRoot(locator) {}

EventSubscription::~EventSubscription() = default;

result_t EventSubscription::FinalConstruct()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kFinalConstructSignature;
    // The event reports a system error number, which is converted so that callers see one kind of
    // result code.
    const result_t result = uvo::posix::ResultCodeFromSystemError(static_cast<unsigned>(m_queueEvent.Create(true)));
    if (UVO_FAILED(result)) {
        TraceSystemCheckFailure(GetTracer(), kQueueEventLine, "m_queueEvent.Create(true)", result, "Cannot create queue event");
        return result;
    }
    return uvo::sOk;
}

result_t EventSubscription::FinalRelease()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kFinalReleaseSignature;
    // Also right for an object that was never subscribed: Unsubscribe then finds neither a
    // registration nor a thread to undo.
    Unsubscribe();
    return uvo::sOk;
}

result_t EventSubscription::QueryInterface(uvo::iid_t, void**)
{
    return uvo::errors::eNoInterface;
}

result_t EventSubscription::Subscribe(uvo::IServiceLocator* remoteSl, IGuiEventReceiver* receiver,
                                      const qmx::EventFilter& filter)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kSubscribeSignature;
    try {
        // The thread's existence is the subscribed state. A second call is refused before it can
        // replace the receiver that the running thread is using.
        if (m_thread.IsCreated())
            return uvo::errors::eUnexpected;

        // Set before the registration, because the service may ask for the receiver's name as soon
        // as it knows this object.
        m_receiver = receiver;

        result_t result = uvo::sOk;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kGetSubscriberLine, GetTracer(),
                               uvo::GetInterface(remoteSl, m_eventSubscriber.Ref()))
            << "Cannot get IEventSubscriber";
        if (UVO_FAILED(result))
            return result;

        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kSubscribeLine, GetTracer(), m_eventSubscriber->Subscribe(this, filter))
            << "Cannot subscribe";
        if (UVO_FAILED(result))
            return result;

        m_queueEvent.Reset();

        // Raised before the thread starts, so that an Unsubscribe before its first pass
        // still ends it.
        m_running.store(true);
        result = uvo::posix::ResultCodeFromSystemError(
            static_cast<unsigned>(m_thread.Create(&EventSubscription::RunThread, this)));
        if (UVO_FAILED(result)) {
            TraceSystemCheckFailure(GetTracer(), kCreateThreadLine, "m_thread.Create(&EventSubscription::RunThread, this)", result,
                                    "Cannot create event processing thread");
            // Nobody would ever take the events of a registration left behind: they would
            // pile up in the queue for the rest of the process.
            m_running.store(false);
            if (UVO_FAILED(m_eventSubscriber->Unsubscribe(this))) {
                UVO_TRACE(GetTracer(), uvo::trace_level::error) << kSubscribeSignature << "Cannot unsubscribe";
            }
            // Dropped so that a later Unsubscribe does not withdraw the same registration a second
            // time.
            m_eventSubscriber.reset();
            return result;
        }
        return uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), nullptr);
    }
}

// May be called repeatedly, since each part first checks that there is something to undo. It must
// not be called from a handler: the delivery thread would wait for its own end.
result_t EventSubscription::Unsubscribe()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kUnsubscribeSignature;

    // The registration goes first, since events arriving after the thread has ended would find
    // nobody to take them.
    if (m_eventSubscriber) {
        bool unsubscribed = false;
        // Caught here and not around the whole method: when the remote call throws, the thread
        // must still be stopped and the receiver released.
        try {
            unsubscribed = UVO_SUCCEEDED(m_eventSubscriber->Unsubscribe(this));
        } catch (...) {
            uvo::HandleCurrentException(GetTracer(), nullptr);
        }
        if (!unsubscribed) {
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << kUnsubscribeSignature << "Cannot unsubscribe";
        }
        m_eventSubscriber.reset();
    }

    // Cleared before the wake-up below. In the other order the thread could wake, still read true
    // and go back to waiting for a signal that may not come.
    m_running.store(false);

    if (m_thread.IsCreated()) {
        m_queueEvent.Set();
        // Joins: the pass in progress hands over its whole batch first.
        m_thread.Release();
    }

    // Only after the join, because the pass in progress still calls through this pointer.
    m_receiver.reset();
    return uvo::sOk;
}

result_t EventSubscription::OnMessageReceive(const qmx::Event& event)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kOnMessageReceiveSignature;
    try {
        {
            // The inner scope releases the mutex before the signal, so the woken thread does not
            // run straight into a lock held here. If the copy throws, nothing is signalled and the
            // service gets the mapped error.
            std::lock_guard<std::recursive_mutex> lock(m_queueMutex);
            m_queue.push_back(event);
        }
        m_queueEvent.Set();
        return uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), nullptr);
    }
}

result_t EventSubscription::GetReceiverName(uvo::types::string16_t& name) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetReceiverNameSignature;
    try {
        // The receiver's own result is ignored on purpose: EventsProcessor fills the name and
        // still answers with an error code. Without a receiver `name` stays as it was and the call
        // succeeds.
        if (m_receiver)
            m_receiver->GetReceiverName(name);
        return uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), nullptr);
    }
}

int EventSubscription::RunThread()
{
    try {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kRunThreadSignature << ": start";
        // The flag is tested only between passes, so a stop request never cuts a batch short.
        while (m_running.load()) {
            UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kRunThreadSignature << ": step";
            // A failed wait counts as a wake-up: the queue is looked at all the same.
            m_queueEvent.Wait();
            UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kRunThreadSignature << ": triggered";

            std::vector<qmx::Event> batch;
            {
                std::lock_guard<std::recursive_mutex> lock(m_queueMutex);
                // Swapping with an empty vector holds the lock briefly, whatever the queue's
                // length, and leaves the queue empty. If two events arrive while one is being
                // delivered, the next pass takes both together, in arrival order. A wake-up
                // without events gives an empty batch, which does no harm.
                batch.swap(m_queue);
                UVO_TRACE(GetTracer(), uvo::trace_level::detail)
                    << kRunThreadSignature << ": got " << static_cast<unsigned long>(batch.size()) << " events";
            }

            if (m_receiver) {
                // The result of OnEvent is not looked at. An exception leaving it would end the
                // loop and with it the delivery, so a receiver has to keep its handler's
                // exceptions to itself, as EventsProcessor does.
                for (const qmx::Event& event : batch)
                    m_receiver->OnEvent(event);
            }
            UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kRunThreadSignature << ": done";
        }
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kRunThreadSignature << ": finished";
        return 0;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), nullptr);
    }
}

} // namespace gui
} // namespace qmx
