#pragma once
// One query of the product's event journal: the filter record itself, filled with the
// conditions the event store expects, and the call that sends it. Filled on one thread,
// then handed over (queued) to the thread that queries; Query only reads it.

#include <types/event.h>
#include <types/query_filter.h>

#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx {
namespace gui {

class ReportsActions : public qmx::QueryFilter {
public:
    ReportsActions();
    ~ReportsActions();

    // Drops every condition and orders newest first; limit and offset stay.
    void Reset();
    void SetOrder(const uvo::types::string16_t& order);
    void SetLimitOffset(std::uint32_t limit, std::uint32_t offset);

    void AddEventIDFilter(qmx::Event::IdType id, const uvo::types::string16_t& op);
    // A bound of 0 or less adds nothing. Seconds.
    void AddDateRangeFilter(std::int64_t from, std::int64_t to);
    // A run of conditions on one field reads as alternatives.
    void AddTaskIDFilter(std::uint64_t taskId);
    void AddTaskTypeFilter(const uvo::types::string16_t& taskType);
    void AddEventTypeFilter(std::uint32_t eventType);

    // The matching events, in the service's order. A failure (no connection, no event
    // store, an error) is traced and leaves `events` as it was.
    void Query(uvo::types::vector_t<qmx::Event>& events) const;
};

} // namespace gui
} // namespace qmx
