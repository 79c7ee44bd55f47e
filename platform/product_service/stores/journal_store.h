#pragma once
// The event journal: every stored product event, ids unique and increasing, with the
// query evaluator of the event store.
//
// Queries take only what the journal's readers send: "EventId" "<" (signed 64-bit),
// "Date" ">=" and "<" (signed 64-bit seconds), "TaskId" "==" (unsigned 64-bit; an event
// may carry its TaskId as 32 or 64 bits), "TaskType" "==" (UTF-16 text), "EventType" "=="
// (unsigned 32-bit); joiners "AND" and "OR", each run of "OR" conditions one bracketed
// group AND-ed with the rest; orders "EventID ASC" and "EventID DESC". Anything else is
// refused with 0x80000046.

#include "stores/store.h"

#include <types/event.h>
#include <types/query_filter.h>

#include <uvo/result.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace product_service {

// What a query compares, kept beside each event so that a scan does not walk fields.
struct JournalKey {
    std::uint64_t id = 0;
    std::int64_t date = 0;
    std::uint32_t type = 0;
    bool hasTaskId = false;
    std::uint64_t taskId = 0;
    std::int32_t taskType = -1;   // index into JournalState::taskTypes; -1: none
};

struct JournalState {
    std::vector<qmx::Event> events;   // ascending ids
    std::vector<JournalKey> keys;     // one per event, same order
    std::vector<std::u16string> taskTypes;
};

class JournalStore : public Store<JournalState> {
public:
    explicit JournalStore(std::vector<qmx::Event> seed = {});

    result_t Query(const qmx::QueryFilter& filter, uvo::types::vector_t<qmx::Event>& events) const;
    // Stores the event; an id of 0, or one not above the last stored id, gets the next
    // free id. Returns the id.
    std::uint64_t Append(qmx::Event event);
    std::uint64_t LastId() const;
    std::size_t Size() const;
};

// A journal of `count` events spread evenly over [from, to) (seconds), ids 1 to count,
// across every report source: the system audit's types, each protection component's task,
// the scan, update and integrity check tasks, with the fields their texts show. The same
// arguments give the same journal.
std::vector<qmx::Event> GenerateJournal(std::size_t count, std::int64_t from, std::int64_t to);

} // namespace product_service
