#pragma once
// The receiver object every live-data model owns: it carries the model's receiver name,
// owns the model's one subscription and turns each delivered event into a call of the
// model's handler, on the subscription's delivery thread.
//
// A model calls Unsubscribe before it lets its processor go: while subscribed the
// subscription holds the processor, and the handler calls into the model until
// Unsubscribe has returned. The handler must not touch view state: it posts to the GUI
// thread with a plain queued call or records the change under the model's own mutex.

#include <gui/common/event_subscription.h>

#include <types/event.h>

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/rtl/objclient.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/types/string.h>

#include <functional>

namespace qmx {
namespace gui {

class EventsProcessor : public IGuiEventReceiver, public uvo::LocatorObjectRoot, public uvo::NonCopyable {
public:
    using Handler = std::function<int(const qmx::Event&)>;

    explicit EventsProcessor(uvo::IServiceLocator* locator);

    result_t FinalConstruct();
    result_t FinalRelease();

    // `remoteSl` is the product's remote locator. Refused with 0x80000040 while
    // subscribed.
    result_t Subscribe(uvo::IServiceLocator* remoteSl, const uvo::types::string16_t& name,
                       const qmx::EventFilter& filter, Handler handler);
    result_t Unsubscribe();

    result_t QueryInterface(uvo::iid_t iid, void** object) override;
    result_t OnEvent(const qmx::Event& event) override;
    // Answers 0x80000043 even though it fills `name`; the subscription answers for it.
    result_t GetReceiverName(uvo::types::string16_t& name) const override;

protected:
    ~EventsProcessor();

private:
    uvo::objptr_t<EventSubscription> m_eventSubscription;
    uvo::types::string16_t m_name;
    Handler m_handler;
};

// The default name, until a model subscribes under its own.
constexpr char16_t kDefaultReceiverName[] = u"GuiEventsProcessor";

} // namespace gui
} // namespace qmx
