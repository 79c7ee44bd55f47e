/*
 * Turns a variant into a plain number or text by asking it for one stored kind after another and
 * copying the first match. Readers that accept several widths widen without loss or check the
 * range before narrowing. `number` and `text` are written only once the value is accepted, which
 * lets event_fields::Read promise an unchanged `out` on refusal.
 */
#include <gui/common/event_fields.h>

#include <limits>

namespace qmx {
namespace gui {
namespace event_fields {

namespace kind = uvo::types::variant_kind;

bool AsUnsigned(const Value& value, std::uint64_t& number) noexcept
{
    if (const auto* wide = value.get_if<kind::UInt64>()) {
        number = *wide;
        return true;
    }
    if (const auto* narrow = value.get_if<kind::UInt32>()) {
        number = *narrow;
        return true;
    }
    return false;
}

bool AsNumber32(const Value& value, std::uint32_t& number) noexcept
{
    if (const auto* unsignedValue = value.get_if<kind::UInt32>()) {
        number = *unsignedValue;
        return true;
    }
    if (const auto* signedValue = value.get_if<kind::Int32>()) {
        // The conversion is modulo 2^32, so a negative value is accepted too: -1 arrives as
        // 4294967295.
        number = static_cast<std::uint32_t>(*signedValue);
        return true;
    }
    return false;
}

bool AsFittingNumber32(const Value& value, std::uint32_t& number) noexcept
{
    if (AsNumber32(value, number))
        return true;
    const auto* wide = value.get_if<kind::UInt64>();
    // The range is checked before the cast: 4294967295 passes, while 4294967296 is refused instead
    // of being cut down to 0.
    if (!wide || *wide > std::numeric_limits<std::uint32_t>::max())
        return false;
    number = static_cast<std::uint32_t>(*wide);
    return true;
}

bool AsUInt32(const Value& value, std::uint32_t& number) noexcept
{
    const auto* found = value.get_if<kind::UInt32>();
    if (!found)
        return false;
    number = *found;
    return true;
}

bool AsNonNegative(const Value& value, std::uint64_t& number) noexcept
{
    std::int64_t signedValue = -1;
    switch (value.kind()) {
    case kind::UInt64: number = *value.get_if<kind::UInt64>(); return true;
    case kind::UInt32: number = *value.get_if<kind::UInt32>(); return true;
    case kind::UInt16: number = *value.get_if<kind::UInt16>(); return true;
    case kind::UInt8: number = *value.get_if<kind::UInt8>(); return true;
    // Signed kinds only fetch their value here and leave the switch, so that one sign check below
    // serves all four widths.
    case kind::Int64: signedValue = *value.get_if<kind::Int64>(); break;
    case kind::Int32: signedValue = *value.get_if<kind::Int32>(); break;
    case kind::Int16: signedValue = *value.get_if<kind::Int16>(); break;
    case kind::Int8: signedValue = *value.get_if<kind::Int8>(); break;
    default: return false;
    }
    // Without this test an Int8 holding -1 would come out as 18446744073709551615.
    if (signedValue < 0)
        return false;
    number = static_cast<std::uint64_t>(signedValue);
    return true;
}

bool AsNonNegative32(const Value& value, std::uint32_t& number) noexcept
{
    std::uint64_t wide = 0;
    if (!AsNonNegative(value, wide) || wide > std::numeric_limits<std::uint32_t>::max())
        return false;
    number = static_cast<std::uint32_t>(wide);
    return true;
}

bool AsText16(const Value& value, uvo::types::string16_t& text)
{
    const auto* found = value.get_if<kind::String16>();
    if (!found)
        return false;
    text = *found;
    return true;
}

} // namespace event_fields
} // namespace gui
} // namespace qmx
