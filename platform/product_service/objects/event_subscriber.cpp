/*
 * Registers and unregisters a client's event receiver by forwarding to its session. Subscribing
 * passes the checks in Serve; unsubscribing goes round them.
 */
#include "objects/service_object.h"

#include <types/services/event_subscriber.h>

namespace product_service {

namespace {

class EventSubscriber final
    : public ServiceObject<qmx::IEventSubscriber, service_contract::EventSubscriberOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t Subscribe(qmx::IRemoteEventsReceiver* receiver, const qmx::EventFilter& filter,
                       uvo::optional_t<qmx::SubscriptionDetails>* details) override
    {
        return Serve(op::kSubscribe, [&] {
            const result_t result = session().Subscribe(receiver, filter);
            // Null is allowed for details; when given, it is left empty by a successful call.
            if (UVO_SUCCEEDED(result) && details)
                details->reset();
            return result;
        });
    }

    // Honoured also after a stop, so that a subscriber can always let go.
    result_t Unsubscribe(qmx::IRemoteEventsReceiver* receiver) override
    {
        // Serve would return early if EnterCall failed, so the session is called directly. The
        // catch takes over Serve's other duty of keeping exceptions from the caller.
        try {
            return session().Unsubscribe(receiver);
        } catch (...) {
            return uvo::errors::eUnexpected;
        }
    }
};

} // namespace

result_t CreateEventSubscriber(ServiceSession& session, void** object)
{
    return MakeServiceObject<EventSubscriber>(session, object);
}

} // namespace product_service
