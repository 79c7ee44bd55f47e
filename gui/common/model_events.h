#pragma once
// What a live-data model holds of the product's events: its one events processor, created
// and subscribed in the model's construction (or subscribe step) and unsubscribed before
// anything else of the model goes, and the way back from the delivery thread to the
// model's own thread.
//
// Declare it as the model's last member, `ModelEvents m_events{this};`, and call Stop()
// first in the destructor: the delivery thread calls into the model until Unsubscribe has
// returned, so the subscription must end before the model's state does.
//
// Work reaches the model's thread by plain queued calls, never blocking-queued ones:
// Unsubscribe on the GUI thread joins the delivery thread, which must never wait for the
// GUI thread in turn.

#include <gui/common/entry_guard.h>
#include <gui/common/events_processor.h>
#include <gui/common/model_mutex.h>

#include <types/event.h>

#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>
#include <uvo/types/string.h>

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace qmx {
namespace gui {

class ModelEvents {
public:
    using Handler = EventsProcessor::Handler;

    // `owner` is the model: posted work runs on its thread and is dropped once it is gone.
    explicit ModelEvents(QObject* owner) noexcept;
    ~ModelEvents();
    ModelEvents(const ModelEvents&) = delete;
    ModelEvents& operator=(const ModelEvents&) = delete;

    // Creates the processor through the framework with `rootSl`. On failure traces (through
    // the locator's tracer) `operation` directly followed by "Cannot create EventsProcessor instance" at level
    // 300, keeps none and answers false: the model goes on without live events.
    bool Create(uvo::IServiceLocator* rootSl, const char* operation);

    // The processor's Subscribe; 0x80000040 while subscribed, eUnexpected without a
    // processor. `handler` runs on the delivery thread.
    result_t Subscribe(uvo::IServiceLocator* remoteSl, const uvo::types::string16_t& name,
                       const qmx::EventFilter& filter, Handler handler);
    // Ends the subscription; returns once no handler runs any more.
    result_t Unsubscribe();
    // Unsubscribes and releases the processor. Idempotent; never throws.
    void Stop() noexcept;

    // None when Create failed or after Stop.
    EventsProcessor* Processor() const noexcept { return m_processor.get(); }

    // From the delivery thread (or any thread the model stops before it goes): runs `work`
    // on the owner's thread by a queued call, under the entry guard with `context`. Work
    // still queued when the owner is destroyed is dropped with it.
    template <class Work>
    void Post(const char* context, Work&& work) const
    {
        m_relay.Post(std::make_unique<Posted<std::decay_t<Work>>>(Tracer(), context, std::forward<Work>(work)));
    }

    // The root locator's tracer once Create has run, else the application's.
    uvo::ITracer* Tracer() const noexcept;

private:
    struct Work {
        virtual ~Work() = default;
        virtual void Run() noexcept = 0;
    };
    template <class Body>
    struct Posted final : Work {
        Posted(uvo::ITracer* tracer, const char* context, Body body)
            : tracer(tracer), context(context), body(std::move(body))
        {
        }
        void Run() noexcept override { GuardEntry(tracer, context, body); }
        uvo::ITracer* tracer;
        const char* context;
        Body body;
    };

    // Work crosses to the owner's thread in a queue of its own, under a lock: one posted
    // event per item only wakes the owner's thread up. Qt's event queue orders the threads
    // too, but behind locks the thread sanitizer cannot see into.
    class Relay final : public QObject {
    public:
        // Any thread.
        void Post(std::unique_ptr<Work> work);

    protected:
        bool event(QEvent* event) override;

    private:
        ModelMutex m_mutex;
        std::deque<std::unique_ptr<Work>> m_queue;
    };

    uvo::objptr_t<uvo::ITracer> m_tracer;
    uvo::objptr_t<EventsProcessor> m_processor;
    // Destroyed with the owner, and the work still queued with it.
    mutable Relay m_relay;
};

// A model's handler table: event type to the member that handles it, built once per
// process. Its keys are the first list of the model's subscription filter
// (HandledEventTypes), so that the two never drift apart.
template <class Model>
using EventHandlers = std::map<std::uint32_t, result_t (Model::*)(const qmx::Event&)>;

// The handler of the event's type, called on `model`. A type the table lacks throws
// std::out_of_range ("map::at"), as the Parts' handler tables fail.
template <class Model>
result_t DispatchEvent(Model& model, const EventHandlers<Model>& handlers, const qmx::Event& event)
{
    return (model.*handlers.at(event.type))(event);
}

// The event types of a handler table, ascending.
template <class Handler>
std::vector<std::uint32_t> HandledEventTypes(const std::map<std::uint32_t, Handler>& handlers)
{
    std::vector<std::uint32_t> types;
    types.reserve(handlers.size());
    for (const auto& entry : handlers)
        types.push_back(entry.first);
    return types;
}

// The subscription filter of a handler table (the fixed second list less its types).
template <class Handler>
qmx::EventFilter FilterOf(const std::map<std::uint32_t, Handler>& handlers)
{
    return qmx::MakeEventFilter(HandledEventTypes(handlers));
}

} // namespace gui
} // namespace qmx
