#pragma once
// The object the product's service calls with events. It registers itself with the
// service's event subscriber, queues what the service hands it (the service's thread only
// copies and returns), and delivers the queue in arrival order to one receiver on a
// thread of its own.
//
// Threads: OnMessageReceive and GetReceiverName come on the remoting's threads, several at
// once; RunThread is the delivery thread; Subscribe, Unsubscribe and the last Release come
// from the owner's thread. The queue mutex is never held while a handler runs.

#include <types/event.h>
#include <types/services/event_subscriber.h>

#include <uvo/event.h>
#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/rtl/objclient.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/thread.h>
#include <uvo/types/string.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace qmx {
namespace gui {

// Where a subscription hands its events: the events processor of a model.
struct IGuiEventReceiver : uvo::IObject {
    UVO_DECLARE_IID(0x00068860u);
    virtual result_t OnEvent(const qmx::Event& event) = 0;
    virtual result_t GetReceiverName(uvo::types::string16_t& name) const = 0;

protected:
    ~IGuiEventReceiver() = default;
};

class EventSubscription : public qmx::IRemoteEventsReceiver,
                          public uvo::LocatorObjectRoot,
                          public uvo::NonCopyable {
public:
    explicit EventSubscription(uvo::IServiceLocator* locator);

    result_t FinalConstruct();
    result_t FinalRelease();

    // 0x80000040 while subscribed. The receiver is held until Unsubscribe.
    result_t Subscribe(uvo::IServiceLocator* remoteSl, IGuiEventReceiver* receiver, const qmx::EventFilter& filter);
    // Returns once the batch being delivered has been handed over; always 0.
    result_t Unsubscribe();

    int RunThread();

    // Whether a delivery thread exists. For the owner's thread only.
    bool IsSubscribed() const noexcept { return m_thread.IsCreated(); }

    // The service is given the pointer directly; nothing is handed out here.
    result_t QueryInterface(uvo::iid_t iid, void** object) override;
    result_t OnMessageReceive(const qmx::Event& event) override;
    result_t GetReceiverName(uvo::types::string16_t& name) const override;

protected:
    ~EventSubscription();

private:
    void StopDelivery() noexcept;

    std::recursive_mutex m_queueMutex;
    std::vector<qmx::Event> m_queue;
    std::atomic<bool> m_running{false};
    uvo::objptr_t<qmx::IEventSubscriber> m_eventSubscriber;
    uvo::objptr_t<IGuiEventReceiver> m_receiver;
    uvo::SyncEvent m_queueEvent;
    uvo::Thread m_thread;
};

} // namespace gui
} // namespace qmx
