#pragma once
// The event journal: every stored product event, ids unique and increasing, with the
// query evaluator of the event store.
//
// Queries take only what the journal's readers send: "EventId" "<" (signed 64-bit),
// "Date" ">=" and "<" (signed 64-bit seconds), "TaskId" "==" (unsigned 64-bit; an event
// may carry its TaskId as 32 or 64 bits), "TaskType" "==" (UTF-16 text), "EventType" "=="
// (unsigned 32-bit); joiners "AND" and "OR", each run of "OR" conditions one bracketed
// group AND-ed with the rest; orders "EventID ASC" and "EventID DESC". Anything else is
// refused with 0x80000046, and so is a query of more than kMaxQueryConditions conditions.
//
// A query scans a snapshot: the events stored when it began, in blocks that never move or
// change once written. It holds the journal's lock only to take the snapshot, so that no
// query, however heavy, holds up the writers or another client's query.

#include <types/event.h>
#include <types/query_filter.h>

#include <uvo/result.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace product_service {

// Far above the program's largest query (the system audit's 39 event types, with its id,
// date and task conditions): what a scan costs is events times conditions.
constexpr std::size_t kMaxQueryConditions = 256;

// What a query compares, kept beside each event so that a scan does not walk fields.
struct JournalKey {
    std::uint64_t id = 0;
    std::int64_t date = 0;
    std::uint32_t type = 0;
    bool hasTaskId = false;
    std::uint64_t taskId = 0;
    std::int32_t taskType = -1;   // index into the journal's task types; -1: none
};

class JournalStore {
public:
    explicit JournalStore(std::vector<qmx::Event> seed = {});
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    // Hands each matching event, in the filter's order and page, to `take` until it
    // returns false.
    using Visitor = std::function<bool(const qmx::Event&)>;
    result_t Query(const qmx::QueryFilter& filter, const Visitor& take) const;
    // The matching events, copied.
    result_t Query(const qmx::QueryFilter& filter, uvo::types::vector_t<qmx::Event>& events) const;
    // Stores the event; an id of 0, or one not above the last stored id, gets the next
    // free id. Returns the id.
    std::uint64_t Append(qmx::Event event);
    std::uint64_t LastId() const;
    std::size_t Size() const;

private:
    struct Block;
    struct Snapshot;
    Snapshot Take() const;
    std::int32_t InternTaskType(const std::u16string& type);
    void AppendLocked(qmx::Event& event);

    mutable std::mutex m_mutex;   // the writers, and the taking of a snapshot
    std::vector<std::shared_ptr<Block>> m_blocks;
    std::size_t m_size = 0;
    std::uint64_t m_lastId = 0;
    std::vector<std::u16string> m_taskTypes;
};

// A journal of `count` events spread evenly over [from, to) (seconds), ids 1 to count,
// across every report source: the system audit's types, each protection component's task,
// the scan, update and integrity check tasks, with the fields their texts show. The same
// arguments give the same journal.
std::vector<qmx::Event> GenerateJournal(std::size_t count, std::int64_t from, std::int64_t to);

// The same journal with its last `recent` events spread over [split, to) and the others over
// [from, split): a journal that ends in the current day, whatever the hour.
std::vector<qmx::Event> GenerateJournal(std::size_t count, std::int64_t from, std::int64_t split, std::int64_t to,
                                        std::size_t recent);

} // namespace product_service
