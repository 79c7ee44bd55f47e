#pragma once
// Event delivery from the service: a subscriber registers a receiver with a filter, and
// the service calls the receiver with every matching event on its own threads, possibly
// several at once, until the receiver is unsubscribed.

#include <types/event.h>
#include <types/services/service_ids.h>

#include <uvo/object.h>
#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/types/string.h>

namespace qmx {

// Implemented by the subscriber. The service is handed the pointer directly and never
// asks it for another interface.
struct IRemoteEventsReceiver : uvo::IObject {
    UVO_DECLARE_IID(0x5A3D92C6u);
    virtual result_t OnMessageReceive(const Event& event) = 0;
    virtual result_t GetReceiverName(uvo::types::string16_t& name) const = 0;

protected:
    ~IRemoteEventsReceiver() = default;
};

// What the service may tell about a subscription it accepted.
struct SubscriptionDetails {
    uvo::types::string16_t description;
};

struct IEventSubscriber : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kEventSubscriber);
    // An event is delivered when the filter's first list is empty or holds its type, and
    // its second list does not. `details`, when given, may be filled.
    virtual result_t Subscribe(IRemoteEventsReceiver* receiver, const EventFilter& filter,
                               uvo::optional_t<SubscriptionDetails>* details = nullptr) = 0;
    // Once it has returned, the receiver is not called again.
    virtual result_t Unsubscribe(IRemoteEventsReceiver* receiver) = 0;

protected:
    ~IEventSubscriber() = default;
};

} // namespace qmx
