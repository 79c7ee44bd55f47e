/*
 * Reads named values out of an event, builds subscription filters and describes the two field
 * kinds to the serialization. The lookups are noexcept, so they turn exceptions into result codes.
 * A filter starts with the default types in its second list; MakeEventFilter sorts the handled
 * types, drops duplicates and moves each one to the first list, so no type ends up in both.
 */
#include <types/event.h>
#include <types/value_text.h>

#include <uvo/text/cast.h>

#include <algorithm>

namespace qmx {

result_t Event::GetAdditionalData(types::AdditionalName::Type fieldName, uvo::types::variant_t& data) const noexcept
{
    const auto found = std::find_if(additionalFields.begin(), additionalFields.end(),
                                    [fieldName](const AdditionalField& field) { return field.name == fieldName; });
    if (found == additionalFields.end())
        return uvo::errors::eNotFound;
    try {
        // Copying into a local first means that an exception here leaves the caller's data as it
        // was.
        uvo::types::variant_t value(found->data);
        if (value.empty())
            return uvo::errors::eNotFound;
        data = std::move(value);
        return uvo::sOk;
    } catch (...) {
        return uvo::errors::eUnspecified;
    }
}

result_t Event::GetAdditionalData(types::AdditionalName::Type fieldName, uvo::types::string16_t& text) const noexcept
{
    const auto found = std::find_if(additionalFields.begin(), additionalFields.end(),
                                    [fieldName](const AdditionalField& field) { return field.name == fieldName; });
    if (found == additionalFields.end() || found->data.empty())
        return uvo::errors::eNotFound;
    try {
        // A UTF-16 value skips the multibyte encoding. Any other kind goes through it, and both
        // conversions finish before text is assigned.
        if (const auto* wide = found->data.get_if<uvo::types::variant_kind::String16>())
            text = *wide;
        else
            text = uvo::text::Cast<uvo::types::string16_t>(::VariantToString(found->data));
        return uvo::sOk;
    } catch (...) {
        return uvo::errors::eUnspecified;
    }
}

// The count is taken from the array, 8 types now, so the list can change without an edit here.
EventFilter::EventFilter()
    : defaultEventTypes(kDefaultEventTypes, sizeof kDefaultEventTypes / sizeof kDefaultEventTypes[0])
{
}

void EventFilter::AddHandledType(std::uint32_t type)
{
    // Appending first: if it runs out of memory the filter is left as it was.
    eventTypes.push_back(type);
    // With 42, 47, 14 in the list, adding 47 leaves 42, 14. Adding the same type twice would
    // append it twice to eventTypes; the caller below prevents that.
    defaultEventTypes.erase(std::remove(defaultEventTypes.begin(), defaultEventTypes.end(), type),
                            defaultEventTypes.end());
}

EventFilter MakeEventFilter(std::initializer_list<std::uint32_t> handledTypes)
{
    return detail::MakeEventFilterFromTypes(uvo::types::vector_t<std::uint32_t>(handledTypes));
}

namespace detail {

EventFilter MakeEventFilterFromTypes(uvo::types::vector_t<std::uint32_t>&& types)
{
    // unique needs equal types side by side, hence the sort: 47, 5, 47 becomes 5, 47, and the
    // second list then loses its 47.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    EventFilter filter;
    for (std::uint32_t type : types)
        filter.AddHandledType(type);
    return filter;
}

} // namespace detail

int RegisterEventMetaType()
{
    return qRegisterMetaType<Event>("qmx::Event");
}

namespace AdditionalField_ser_description {
// The numbers 0, 4 and 8, 56 agree with a 4-byte name and with data filling the 64 bytes asserted
// in the header, so a change to the members must be made here too. The closing marker is the third
// row.
const uvo::SerObjFieldEntry ClassInfo<AdditionalField>::m_fields[3] = {
    {0x12, "name", 0, 0, 4, 0, nullptr, 0},
    {0x28, "data", 0, 8, 56, 0, nullptr, 0},
    {0, nullptr, uvo::SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0},
};
uvo::SerObjDescriptorImpl<AdditionalField> ClassInfo<AdditionalField>::g_objHelper;
const uvo::SerObjDescriptorRecord ClassInfo<AdditionalField>::g_objDescriptor = {
    AdditionalField::kSerId, "AdditionalField", sizeof(AdditionalField), m_fields, &g_objHelper};
} // namespace AdditionalField_ser_description

namespace RuntimeField_ser_description {
// Keep in step with the AdditionalField rows: both kinds inherit their members from
// BasicEventField.
const uvo::SerObjFieldEntry ClassInfo<RuntimeField>::m_fields[3] = {
    {0x12, "name", 0, 0, 4, 0, nullptr, 0},
    {0x28, "data", 0, 8, 56, 0, nullptr, 0},
    {0, nullptr, uvo::SerObjFieldEntry::kClosingMarker, 0, 0, 0, nullptr, 0},
};
uvo::SerObjDescriptorImpl<RuntimeField> ClassInfo<RuntimeField>::g_objHelper;
const uvo::SerObjDescriptorRecord ClassInfo<RuntimeField>::g_objDescriptor = {
    RuntimeField::kSerId, "RuntimeField", sizeof(RuntimeField), m_fields, &g_objHelper};
} // namespace RuntimeField_ser_description

} // namespace qmx

namespace uvo {
// The header declares these specializations, so units including it refer to the single definitions
// here.
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::AdditionalField>::descr =
    &qmx::AdditionalField_ser_description::ClassInfo<qmx::AdditionalField>::g_objDescriptor;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::RuntimeField>::descr =
    &qmx::RuntimeField_ser_description::ClassInfo<qmx::RuntimeField>::g_objDescriptor;
} // namespace uvo
