#include "objects/service_object.h"

#include <service_contract/journal_reader.h>

#include <types/services/event_storer.h>

namespace product_service {

namespace {

// The transport reads the journal event by event (IEventJournalReader), so that its
// answer is written as the events come and never held as a list.
class EventStorer final : public ServiceObject<qmx::IEventStorer, service_contract::EventStorerOperations,
                                               service_contract::IEventJournalReader> {
public:
    using ServiceObject::ServiceObject;

    result_t Reserved3() override { return uvo::errors::eNotImplemented; }

    result_t Query(const qmx::QueryFilter& filter, uvo::types::vector_t<qmx::Event>& events,
                   uvo::optional_t<uvo::types::string16_t>&) override
    {
        return Serve(op::kQuery, [&] { return core().journal().Query(filter, events); });
    }

    result_t Read(const qmx::QueryFilter& filter, Sink& sink) override
    {
        return Serve(op::kQuery, [&] {
            return core().journal().Query(filter, [&](const qmx::Event& event) { return sink.Take(event); });
        });
    }
};

} // namespace

result_t CreateEventStorer(ServiceSession& session, void** object)
{
    return MakeServiceObject<EventStorer>(session, object);
}

} // namespace product_service
