#pragma once
// What an event's additional field holds, read as the kind the caller needs. The service
// sends one number in more than one integer kind; each reader names the kinds it takes and
// answers false for any other value, so that the caller keeps its own failure code and
// trace for a missing or unreadable field.
//
//     std::uint64_t id = 0;
//     if (!event_fields::Read(event, AdditionalName::TaskId, id, &event_fields::AsUnsigned))
//         ...  // no TaskId field, or one of another kind
//
// No state; any thread.

#include <types/enum_names.h>
#include <types/event.h>

#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/variant.h>

#include <cstdint>

namespace qmx {
namespace gui {
namespace event_fields {

using Value = uvo::types::variant_t;

// Unsigned 64 or 32 bits (task ids travel as either).
bool AsUnsigned(const Value& value, std::uint64_t& number) noexcept;
// A 32-bit number: unsigned, or signed taken by its bit pattern.
bool AsNumber32(const Value& value, std::uint32_t& number) noexcept;
// As AsNumber32, or an unsigned 64-bit value that fits in 32 bits.
bool AsFittingNumber32(const Value& value, std::uint32_t& number) noexcept;
// An unsigned 32-bit value, no other kind.
bool AsUInt32(const Value& value, std::uint32_t& number) noexcept;
// Any integer kind holding a value that is not negative.
bool AsNonNegative(const Value& value, std::uint64_t& number) noexcept;
// The same within 32 unsigned bits.
bool AsNonNegative32(const Value& value, std::uint32_t& number) noexcept;
// A UTF-16 text.
bool AsText16(const Value& value, uvo::types::string16_t& text);

// The first field `name` of `event` as `as` reads it: false when the event has no such
// field, holds the empty value there, or `as` refuses it. `out` changes only on success.
template <class T>
bool Read(const qmx::Event& event, qmx::types::AdditionalName::Type name, T& out, bool (*as)(const Value&, T&))
{
    Value value;
    if (UVO_FAILED(event.GetAdditionalData(name, value)))
        return false;
    return as(value, out);
}

} // namespace event_fields
} // namespace gui
} // namespace qmx
