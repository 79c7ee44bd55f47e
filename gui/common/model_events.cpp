/*
 * Carries events between two threads: Create makes the processor, Subscribe starts delivery on its
 * thread, and handlers pass work back through the relay, which lives on the owner's thread. Each
 * posted item is queued under the lock and paired with one wake-up event, so items are taken in
 * the order they were queued, one per event. Stop ends delivery before the processor is released.
 */
#include <gui/common/model_events.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/trace.h>

#include <QCoreApplication>

namespace qmx {
namespace gui {

namespace {

constexpr char kCannotCreateProcessor[] = "Cannot create EventsProcessor instance";

const QEvent::Type kWorkPosted = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

ModelEvents::ModelEvents(QObject* owner) noexcept
{
    // The relay's event() runs on the thread the relay belongs to; with a null owner that stays
    // the constructing thread.
    if (owner)
        m_relay.moveToThread(owner->thread());
}

void ModelEvents::Relay::Post(std::unique_ptr<Work> work)
{
    // Made before the hand-over, so that the lock also orders its making before its reading.
    auto wakeUp = std::make_unique<QEvent>(kWorkPosted);
    {
        ModelLock lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    QCoreApplication::postEvent(this, wakeUp.release());
}

bool ModelEvents::Relay::event(QEvent* event)
{
    // Moved out under the lock but run after its release: work that posts again would otherwise
    // lock the non-recursive mutex twice.
    std::unique_ptr<Work> work;
    bool posted = false;
    {
        // Taken before the event is read: see Post.
        ModelLock lock(m_mutex);
        posted = event->type() == kWorkPosted;
        if (posted && !m_queue.empty()) {
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
    }
    if (!posted)
        return QObject::event(event);
    // Last: the work may end the owner, and this with it.
    if (work)
        work->Run();
    return true;
}

ModelEvents::~ModelEvents()
{
    Stop();
}

bool ModelEvents::Create(uvo::IServiceLocator* rootSl, const char* operation)
{
    // A repeated call replaces the processor, while the tracer found first is kept.
    Stop();
    if (rootSl && !m_tracer)
        m_tracer = uvo::GetInterface<uvo::ITracer>(rootSl).object;
    EventsProcessor* created = nullptr;
    // A null locator takes the same failure path, traced through whatever Tracer() then gives.
    const result_t result = rootSl ? uvo::CreateInstance(rootSl, &created) : uvo::errors::eInvalidArgument;
    if (UVO_FAILED(result) || !created) {
        UVO_TRACE(Tracer(), uvo::trace_level::error) << operation << kCannotCreateProcessor;
        return false;
    }
    m_processor.Attach(created);
    return true;
}

result_t ModelEvents::Subscribe(uvo::IServiceLocator* remoteSl, const uvo::types::string16_t& name,
                                const qmx::EventFilter& filter, Handler handler)
{
    if (!m_processor)
        return uvo::errors::eUnexpected;
    return m_processor->Subscribe(remoteSl, name, filter, std::move(handler));
}

result_t ModelEvents::Unsubscribe()
{
    return m_processor ? m_processor->Unsubscribe() : uvo::sOk;
}

uvo::ITracer* ModelEvents::Tracer() const noexcept
{
    return m_tracer ? m_tracer.get() : GetTracer();
}

void ModelEvents::Stop() noexcept
{
    if (!m_processor)
        return;
    try {
        m_processor->Unsubscribe();
    } catch (...) {
        uvo::HandleCurrentException(Tracer(), "Unsubscribe");
    }
    // Released even when Unsubscribe throws, so Processor() is null after Stop in either case.
    m_processor.reset();
}

} // namespace gui
} // namespace qmx
