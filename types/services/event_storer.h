#pragma once
// The service's event journal: the stored product events, read by query. Slots are
// positions; the unnamed slot answers 0x80000043.

#include <types/event.h>
#include <types/query_filter.h>
#include <types/services/service_ids.h>

#include <uvo/object.h>
#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

namespace qmx {

struct IEventStorer : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kEventStorer);
    virtual result_t Reserved3() = 0;
    // The matching events in the filter's order, at most `limit` after skipping `offset`.
    // `info` may receive a text of the service's own.
    virtual result_t Query(const QueryFilter& filter, uvo::types::vector_t<Event>& events,
                           uvo::optional_t<uvo::types::string16_t>& info) = 0;

protected:
    ~IEventStorer() = default;
};

} // namespace qmx
