#pragma once
// The product event as the service pushes it and the event store returns it, and the
// filter a subscriber sends with its subscription.
//
// Member order, widths and kinds are the layout the remoting serializes; do not reorder.
// Copies are deep (every field value is copied, the field lists share the source lists'
// allocators); a moved-from event, field or filter is empty and may be reused.

#include <types/enum_names.h>

#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/serialization/serid.h>
#include <uvo/types/string.h>
#include <uvo/types/variant.h>
#include <uvo/types/vector.h>

#include <QMetaType>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <utility>

namespace qmx {

struct InitiatorInfo {
    std::uint32_t userId = 0;
    uvo::types::string16_t userName;
};

// One named value of an event. The two field kinds have the same shape and differ only in
// their serialization ids.
template <uvo::types::serid_t SerId>
struct BasicEventField {
    static constexpr uvo::types::serid_t kSerId = SerId;

    std::uint32_t name = 0;   // a types::AdditionalName::Type value
    uvo::types::variant_t data;

    BasicEventField() noexcept = default;
    BasicEventField(std::uint32_t fieldName, const uvo::types::variant_t& value) : name(fieldName), data(value) {}
    BasicEventField(std::uint32_t fieldName, uvo::types::variant_t&& value) noexcept
        : name(fieldName), data(std::move(value))
    {
        value.clear();
    }
    BasicEventField(const BasicEventField&) = default;
    BasicEventField& operator=(const BasicEventField&) = default;

    // The variant's own move leaves the source's kind behind; a moved-from field must
    // read as empty.
    BasicEventField(BasicEventField&& other) noexcept : name(other.name), data(std::move(other.data))
    {
        other.data.clear();
    }
    BasicEventField& operator=(BasicEventField&& other) noexcept
    {
        if (this != &other) {
            name = other.name;
            data = std::move(other.data);
            other.data.clear();
        }
        return *this;
    }
};

struct AdditionalField : BasicEventField<0x0EFA8E30u> {
    using BasicEventField::BasicEventField;
};

// Carried along with the event; the interface never reads it.
struct RuntimeField : BasicEventField<0xD1345CF5u> {
    using BasicEventField::BasicEventField;
};

static_assert(sizeof(AdditionalField) == 64 && sizeof(RuntimeField) == 64, "event field layout");

struct Event {
    using IdType = std::uint64_t;

    IdType id = 0;
    std::uint32_t type = 0xFFFFFFFFu;   // a types::EventName::Type value; all ones: no type
    std::uint32_t severity = 4;         // a types::DangerLevel::Type value
    std::uint32_t initiator = 2;        // a types::Initiator::Type value
    uvo::optional_t<InitiatorInfo> initiatorInfo;
    std::int64_t date;                  // seconds since 1970-01-01 UTC
    uvo::types::vector_t<AdditionalField> additionalFields;
    uvo::types::vector_t<RuntimeField> runtimeFields;

    Event() : date(static_cast<std::int64_t>(std::time(nullptr))) {}

    // The value of the first additional field named `fieldName`, moved into `data`:
    // 0 when found, 0x8000004C when there is none or it holds the empty value,
    // 0x8000004B when the value cannot be copied. `data` changes only on success.
    result_t GetAdditionalData(types::AdditionalName::Type fieldName, uvo::types::variant_t& data) const noexcept;
    // The same as text: a UTF-16 value as it is, any other rendered by VariantToString in
    // the process's multibyte encoding. 0x8000004C when missing or empty, 0x8000004B when
    // the value cannot be rendered; `text` changes only on success.
    result_t GetAdditionalData(types::AdditionalName::Type fieldName, uvo::types::string16_t& text) const noexcept;
};

// A condition on one field value, sent with the subscription; nothing here fills any.
struct FieldCondition {
    std::uint32_t name = 0;
    uvo::types::variant_t value;

    FieldCondition() noexcept = default;
    FieldCondition(const FieldCondition&) = default;
    FieldCondition& operator=(const FieldCondition&) = default;
    FieldCondition(FieldCondition&& other) noexcept : name(other.name), value(std::move(other.value))
    {
        other.value.clear();
    }
    FieldCondition& operator=(FieldCondition&& other) noexcept
    {
        if (this != &other) {
            name = other.name;
            value = std::move(other.value);
            other.value.clear();
        }
        return *this;
    }
};

struct EventFilter {
    // The fixed second list a filter starts with.
    static constexpr std::uint32_t kDefaultEventTypes[] = {42, 47, 14, 66, 38, 115, 159, 160};

    uvo::types::vector_t<std::uint32_t> eventTypes;
    uvo::types::vector_t<std::uint32_t> defaultEventTypes;
    uvo::types::vector_t<FieldCondition> conditions;

    EventFilter();

    // Moves `type` from the second list (every occurrence) to the end of the first.
    void AddHandledType(std::uint32_t type);
};

// The filter of a subscriber whose handler table holds `handledTypes`: the types in
// ascending order, each once, and the second list without them.
template <class Range>
EventFilter MakeEventFilter(const Range& handledTypes);
EventFilter MakeEventFilter(std::initializer_list<std::uint32_t> handledTypes);

// Registers the event with Qt under the name "qmx::Event", so that it can travel through
// queued connections. Returns the meta-type id; safe to call more than once.
int RegisterEventMetaType();

namespace detail {
EventFilter MakeEventFilterFromTypes(uvo::types::vector_t<std::uint32_t>&& types);
}

template <class Range>
EventFilter MakeEventFilter(const Range& handledTypes)
{
    uvo::types::vector_t<std::uint32_t> types;
    for (auto type : handledTypes)
        types.push_back(static_cast<std::uint32_t>(type));
    return detail::MakeEventFilterFromTypes(std::move(types));
}

// Structure descriptor records of the two field kinds.
namespace AdditionalField_ser_description {
template <class T>
struct ClassInfo;

template <>
struct ClassInfo<AdditionalField> {
    static const uvo::SerObjFieldEntry m_fields[3];
    static uvo::SerObjDescriptorImpl<AdditionalField> g_objHelper;
    static const uvo::SerObjDescriptorRecord g_objDescriptor;
};
} // namespace AdditionalField_ser_description

namespace RuntimeField_ser_description {
template <class T>
struct ClassInfo;

template <>
struct ClassInfo<RuntimeField> {
    static const uvo::SerObjFieldEntry m_fields[3];
    static uvo::SerObjDescriptorImpl<RuntimeField> g_objHelper;
    static const uvo::SerObjDescriptorRecord g_objDescriptor;
};
} // namespace RuntimeField_ser_description

} // namespace qmx

namespace uvo {
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::AdditionalField>::descr;
template <>
const SerObjDescriptorRecord* SerObjDescriptorImpl<qmx::RuntimeField>::descr;
} // namespace uvo

Q_DECLARE_METATYPE(qmx::Event)
