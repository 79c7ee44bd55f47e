#pragma once
// The event journal read one event at a time, beside qmx::IEventStorer's whole list: a
// transport writes each event as it comes and stops once its answer would outgrow what
// the client accepts, so that no list of the journal is copied or built whole. The
// service's event storer offers it through QueryInterface.

#include <types/event.h>
#include <types/query_filter.h>

#include <uvo/object.h>
#include <uvo/result.h>

namespace service_contract {

struct IEventJournalReader : uvo::IObject {
    UVO_DECLARE_IID(0x5A0C7E11u);

    class Sink {
    public:
        // False: no more events are wanted.
        virtual bool Take(const qmx::Event& event) = 0;

    protected:
        ~Sink() = default;
    };

    // What IEventStorer::Query answers, with its checks and results; the matching events
    // go to `sink` in the filter's order and page until it wants no more.
    virtual result_t Read(const qmx::QueryFilter& filter, Sink& sink) = 0;

protected:
    ~IEventJournalReader() = default;
};

} // namespace service_contract
