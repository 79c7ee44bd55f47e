#include "objects/service_object.h"

#include <types/services/event_storer.h>

namespace product_service {

namespace {

class EventStorer final : public ServiceObject<qmx::IEventStorer, service_contract::EventStorerOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t Reserved3() override { return uvo::errors::eNotImplemented; }

    result_t Query(const qmx::QueryFilter& filter, uvo::types::vector_t<qmx::Event>& events,
                   uvo::optional_t<uvo::types::string16_t>&) override
    {
        return Serve(op::kQuery, [&] { return core().journal().Query(filter, events); });
    }
};

} // namespace

result_t CreateEventStorer(ServiceSession& session, void** object)
{
    return MakeServiceObject<EventStorer>(session, object);
}

} // namespace product_service
