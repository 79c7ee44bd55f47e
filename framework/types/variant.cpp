/*
 * Copies, moves and destroys a value whose kind decides how its payload bytes are read. The
 * construct functions build a payload over storage that holds nothing left to destroy, and record
 * the kind last, so a throwing copy does not leave a kind without its payload. Assignment between
 * different kinds clears the target and builds it anew; between equal kinds it works on the
 * existing payload. A moved-from variant keeps its kind and a payload that can still be destroyed.
 */
#include <uvo/types/variant.h>

#include <cstring>

namespace uvo {
namespace types {
namespace {

using namespace variant_kind;

// Bytes of a plain kind's payload that carry its value; 0 for the kinds that own
// something and for numbers outside the table.
std::size_t plain_width(std::uint32_t kind) noexcept
{
    // Empty and Null report 1 although they carry no value, because 0 makes the construct
    // functions treat a kind as unknown and store nothing.
    switch (kind) {
    case Empty:
    case Null:
    case Bool:
    case Int8:
    case UInt8:
        return 1;
    case Int16:
    case UInt16:
        return 2;
    case Int32:
    case UInt32:
        return 4;
    case Int64:
    case UInt64:
    case Double:
    case DateTime:
        return 8;
    case Guid:
        return 16;
    default:
        // A reference kind is a bare pointer, so copying it shares the target without owning it.
        return is_reference(kind) ? sizeof(void*) : 0;
    }
}

} // namespace

void variant_t::destroy_payload() noexcept
{
    // m_kind stays as it was, so the caller must set a new value before the variant is used or
    // destroyed again; an owning payload would otherwise be destroyed twice.
    switch (m_kind) {
    case Object:
        if (IObject* p = *payload<IObject*>())
            p->Release();
        break;
    case String8:
        payload<string8_t>()->~string8_t();
        break;
    case String16:
        payload<string16_t>()->~string16_t();
        break;
    case Struct: {
        anydescrptr_t<void>& held = *payload<anydescrptr_t<void>>();
        // The described object is given up while the descriptor pointer still exists; the
        // destructor call then ends the pointer itself.
        uvo::detail::GiveUpDescribedObject(held);
        held.~anydescrptr_t<void>();
        break;
    }
    case Bytes:
        payload<byte_sequence_t>()->~byte_sequence_t();
        break;
    default:
        break;
    }
}

void variant_t::construct_object(IObject* object) noexcept
{
    ::new (static_cast<void*>(m_payload)) IObject*(object);
    // The variant takes its own reference, which destroy_payload releases. A null pointer is
    // stored under kind Object too.
    if (object)
        object->AddRef();
    m_kind = Object;
}

void variant_t::construct_struct(const anydescrptr_t<void>& source)
{
    auto* held = ::new (static_cast<void*>(m_payload)) anydescrptr_t<void>();
    try {
        uvo::detail::CopyDescribedObjectFrom(*held, source, {});
    } catch (...) {
        // A failed copy ends the unfinished holder and puts the empty value back before the
        // exception travels on, so the variant can still be destroyed.
        held->~anydescrptr_t<void>();
        move_init(empty_t{});
        throw;
    }
    m_kind = Struct;
}

void variant_t::construct_struct(anydescrptr_holder_t<void>&& source) noexcept
{
    auto* held = ::new (static_cast<void*>(m_payload)) anydescrptr_t<void>();
    uvo::detail::MoveDescribedObjectFrom(*held, source);
    m_kind = Struct;
}

void variant_t::copy_construct_from(const variant_t& other)
{
    switch (other.m_kind) {
    case Object:
        // construct_object and construct_struct set m_kind themselves, hence the return past the
        // shared assignment at the end.
        construct_object(*other.payload<IObject*>());
        return;
    case String8:
        ::new (static_cast<void*>(m_payload)) string8_t(*other.payload<string8_t>());
        break;
    case String16:
        ::new (static_cast<void*>(m_payload)) string16_t(*other.payload<string16_t>());
        break;
    case Struct:
        construct_struct(*other.payload<anydescrptr_t<void>>());
        return;
    case Bytes:
        ::new (static_cast<void*>(m_payload)) byte_sequence_t(*other.payload<byte_sequence_t>());
        break;
    default:
        if (const std::size_t width = plain_width(other.m_kind)) {
            std::memcpy(m_payload, other.m_payload, width);
            break;
        }
        return;   // never stored; the target stays empty
    }
    m_kind = other.m_kind;
}

void variant_t::move_construct_from(variant_t& other) noexcept
{
    switch (other.m_kind) {
    case Empty:
        move_init(empty_t{});
        return;
    // The reference changes hands without AddRef or Release, and the source remains an Object that
    // holds null.
    case Object:
        ::new (static_cast<void*>(m_payload)) IObject*(std::exchange(*other.payload<IObject*>(), nullptr));
        break;
    case String8:
        ::new (static_cast<void*>(m_payload)) string8_t(std::move(*other.payload<string8_t>()));
        break;
    case String16:
        ::new (static_cast<void*>(m_payload)) string16_t(std::move(*other.payload<string16_t>()));
        break;
    case Struct: {
        auto* held = ::new (static_cast<void*>(m_payload)) anydescrptr_t<void>();
        uvo::detail::MoveDescribedObjectFrom(*held, *other.payload<anydescrptr_t<void>>());
        break;
    }
    case Bytes:
        ::new (static_cast<void*>(m_payload)) byte_sequence_t(std::move(*other.payload<byte_sequence_t>()));
        break;
    default:
        if (const std::size_t width = plain_width(other.m_kind)) {
            std::memcpy(m_payload, other.m_payload, width);
            break;
        }
        return;
    }
    m_kind = other.m_kind;
}

variant_t::variant_t(const variant_t& other)
{
    // The payload starts as raw storage; the empty value gives the variant a valid kind in case
    // the copy stores nothing.
    move_init(empty_t{});
    copy_construct_from(other);
}

variant_t::variant_t(variant_t&& other) noexcept
{
    move_init(empty_t{});
    move_construct_from(other);
}

variant_t& variant_t::operator=(const variant_t& other)
{
    if (this == &other)
        return *this;
    if (m_kind != other.m_kind) {
        // The old value is given up first, so a failing copy leaves the target empty.
        clear();
        copy_construct_from(other);
        return *this;
    }
    switch (m_kind) {
    case Object: {
        IObject* incoming = *other.payload<IObject*>();
        // The new reference is taken before the old one is released: if both variants hold the
        // same object, releasing first could destroy it. The exchange comes before Release, so the
        // member does not point at an object that is going away.
        if (incoming)
            incoming->AddRef();
        IObject* previous = std::exchange(*payload<IObject*>(), incoming);
        if (previous)
            previous->Release();
        break;
    }
    case String8:
        // Same allocator: in place, reusing the buffer; otherwise the source's allocator
        // comes along with a copy built aside.
        *payload<string8_t>() = *other.payload<string8_t>();
        break;
    case String16:
        *payload<string16_t>() = *other.payload<string16_t>();
        break;
    case Struct:
        uvo::detail::CopyDescribedObjectFrom(*payload<anydescrptr_t<void>>(), *other.payload<anydescrptr_t<void>>(), {});
        break;
    case Bytes: {
        // The copy, which may throw, is made aside, so a failure leaves the old bytes in place.
        // After the swap, `copy` holds the old bytes and frees them.
        byte_sequence_t copy(*other.payload<byte_sequence_t>());
        payload<byte_sequence_t>()->swap(copy);
        break;
    }
    default:
        if (const std::size_t width = plain_width(m_kind))
            std::memcpy(m_payload, other.m_payload, width);
        break;
    }
    return *this;
}

variant_t& variant_t::operator=(variant_t&& other) noexcept
{
    // Bytes depends on this check: its target is cleared before the swap, which would erase the
    // value if both were the same variant.
    if (this == &other)
        return *this;
    if (m_kind != other.m_kind) {
        clear();
        move_construct_from(other);
        return *this;
    }
    switch (m_kind) {
    case Empty:
    case Null:
        break;
    case Object: {
        // The source's reference moves to the target, so the count changes for the previous object
        // alone.
        IObject* taken = std::exchange(*other.payload<IObject*>(), nullptr);
        IObject* previous = std::exchange(*payload<IObject*>(), taken);
        if (previous)
            previous->Release();
        break;
    }
    case String8:
        *payload<string8_t>() = std::move(*other.payload<string8_t>());
        break;
    case String16:
        *payload<string16_t>() = std::move(*other.payload<string16_t>());
        break;
    case Struct:
        uvo::detail::MoveDescribedObjectFrom(*payload<anydescrptr_t<void>>(), *other.payload<anydescrptr_t<void>>());
        break;
    case Bytes: {
        // The source gets the target's storage, emptied, and gives it back when cleared.
        byte_sequence_t& mine = *payload<byte_sequence_t>();
        mine.clear();
        mine.swap(*other.payload<byte_sequence_t>());
        break;
    }
    default:
        if (const std::size_t width = plain_width(m_kind))
            std::memcpy(m_payload, other.m_payload, width);
        break;
    }
    return *this;
}

// 48 bytes of payload plus 8 for the kind and its padding make 56. Payloads are built in that
// space by placement new, so a held type must fit its size and alignment.
static_assert(sizeof(variant_t) == 56, "variant layout: kind, then a 48-byte payload");
static_assert(alignof(variant_t) == 8, "variant alignment");

} // namespace types
} // namespace uvo
