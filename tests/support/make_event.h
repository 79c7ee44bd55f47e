#pragma once
// Product events for tests. The id is a type of its own, so that an event type and an id
// can no longer be passed in each other's place.
//
//   qmx::Event e = MakeEvent(5);                 // type 5, id 0 (the service numbers it)
//   qmx::Event f = MakeEvent(47, EventId{9});
//   AddField(f, 8, uvo::types::variant_t(std::uint64_t{3}));   // TaskId

#include <types/event.h>

#include <uvo/types/variant.h>

#include <cstdint>
#include <utility>

namespace zolm_test {

struct EventId {
    std::uint64_t value = 0;
};

// A fixed date, so that texts built from it do not depend on when the test runs.
inline constexpr std::int64_t kEventDate = 1700000000;

inline qmx::Event MakeEvent(std::uint32_t type, EventId id = EventId{})
{
    qmx::Event event;
    event.id = id.value;
    event.type = type;
    event.date = kEventDate;
    return event;
}

inline qmx::Event& AddField(qmx::Event& event, std::uint32_t name, uvo::types::variant_t value)
{
    event.additionalFields.push_back(qmx::AdditionalField(name, std::move(value)));
    return event;
}

} // namespace zolm_test
