#pragma once
// Described objects: a structure known only at run time, travelling as (object, structure
// descriptor record, allocator).
//
// Ownership rule: the object is owned exactly when the allocator is not null. Giving up an
// owned object destroys it through the record's helper and frees it through the
// allocator; an object without allocator is borrowed and is only forgotten.

#include <uvo/allocator.h>
#include <uvo/object.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/serialization/serid.h>

#include <type_traits>
#include <utility>

namespace uvo {

struct IServiceLocator;

template <class T>
struct anydescrptr_t {
    static_assert(std::is_void<T>::value, "described objects travel untyped");

    void* object = nullptr;
    const SerObjDescriptorRecord* descriptor = nullptr;
    intrusive_ptr<IAllocator> allocator;

    // 0 when there is no descriptor.
    types::serid_t serid() const noexcept { return descriptor ? descriptor->id : 0; }
};

// The serialization id of a described structure type: its `kSerId` unless specialised.
template <class T>
struct serid_traits {
    static constexpr types::serid_t value = T::kSerId;
};

template <class T>
constexpr types::serid_t serid_of() noexcept
{
    return serid_traits<T>::value;
}

namespace detail {

// The two framework-host interfaces through which a structure's registered record is
// found; the system implements neither.
struct IStructMetaInfoSource : IObject {
    UVO_DECLARE_IID(0xFE7DA4E6u);
    virtual result_t GetStructDescriptor(types::serid_t id, const SerObjDescriptorRecord** descriptor) = 0;

protected:
    ~IStructMetaInfoSource() = default;
};

struct IStructMetaInfoProvider : IObject {
    UVO_DECLARE_IID(0xA53230CBu);
    virtual result_t Reserved() = 0;
    virtual result_t GetStructDescriptor(types::serid_t id, const SerObjDescriptorRecord** descriptor) = 0;

protected:
    ~IStructMetaInfoProvider() = default;
};

// By the ownership rule; the fields are left as they were.
void GiveUpDescribedObject(const anydescrptr_t<void>& target) noexcept;

// Replaces target's object by a clone of source's made with `allocator`, or with source's
// allocator when none is given. std::bad_alloc when neither offers one or the clone cannot
// be made; target is unchanged on failure.
void CopyDescribedObjectFrom(anydescrptr_t<void>& target, const anydescrptr_t<void>& source,
                             intrusive_ptr<IAllocator> allocator);

// Takes source's three fields (leaving them null) and gives up what target held.
void MoveDescribedObjectFrom(anydescrptr_t<void>& target, anydescrptr_t<void>& source) noexcept;

[[noreturn]] void ThrowSerializableMismatch();

// The record registered for `id` at the framework host; uvo::InvalidResultException when
// there is none.
const SerObjDescriptorRecord* GetStructMetaInfo(IServiceLocator* locator, types::serid_t id);

} // namespace detail

template <class T>
class anydescrptr_holder_t : public anydescrptr_t<T> {
public:
    anydescrptr_holder_t() noexcept = default;

    anydescrptr_holder_t(const anydescrptr_t<T>& source) { CopyFrom(source); }
    anydescrptr_holder_t(const anydescrptr_holder_t& other)
        : anydescrptr_holder_t(static_cast<const anydescrptr_t<T>&>(other))
    {
    }
    anydescrptr_holder_t(anydescrptr_holder_t&& other) noexcept { detail::MoveDescribedObjectFrom(*this, other); }

    ~anydescrptr_holder_t() { detail::GiveUpDescribedObject(*this); }

    anydescrptr_holder_t& operator=(const anydescrptr_t<T>& source)
    {
        if (&source != static_cast<const anydescrptr_t<T>*>(this))
            CopyFrom(source);
        return *this;
    }
    anydescrptr_holder_t& operator=(const anydescrptr_holder_t& other)
    {
        return *this = static_cast<const anydescrptr_t<T>&>(other);
    }
    anydescrptr_holder_t& operator=(anydescrptr_holder_t&& other) noexcept
    {
        if (&other != this)
            detail::MoveDescribedObjectFrom(*this, other);
        return *this;
    }

    template <class U>
    void CopyFrom(const anydescrptr_t<U>& source, intrusive_ptr<IAllocator> allocator = {})
    {
        detail::CopyDescribedObjectFrom(*this, source, std::move(allocator));
    }

    // Descriptor and allocator stay until the next CopyFrom or destruction.
    void reset() noexcept
    {
        detail::GiveUpDescribedObject(*this);
        this->object = nullptr;
    }
};

using any_struct_t = anydescrptr_holder_t<void>;

// The object as T when the descriptor's serialization id is T's; otherwise
// uvo::InvalidArgumentException (an empty holder included).
template <class T>
T* anydescrptr_cast(anydescrptr_t<void>& source)
{
    if (source.descriptor && source.descriptor->id == serid_of<T>())
        return static_cast<T*>(source.object);
    detail::ThrowSerializableMismatch();
}

template <class T>
const T* anydescrptr_cast(const anydescrptr_t<void>& source)
{
    if (source.descriptor && source.descriptor->id == serid_of<T>())
        return static_cast<const T*>(source.object);
    detail::ThrowSerializableMismatch();
}

} // namespace uvo
