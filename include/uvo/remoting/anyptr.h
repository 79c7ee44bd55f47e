#pragma once
// A typed pointer: an object's address with the serialization id of its structure, for
// interfaces that take records of more than one kind. The allocator is set only when the
// receiver is to own the object; a borrowed object travels without one.

#include <uvo/allocator.h>
#include <uvo/serialization/serid.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <cstddef>

namespace uvo {

struct anyptr_t {
    void* object = nullptr;
    types::serid_t serid = 0;
    abi_v1_allocator allocator;

    // The object as T when it is one, otherwise null.
    template <class T>
    T* as() const noexcept
    {
        return object && serid == serid_of<T>() ? static_cast<T*>(object) : nullptr;
    }
};

static_assert(sizeof(anyptr_t) == 24 && offsetof(anyptr_t, serid) == 8 && offsetof(anyptr_t, allocator) == 16,
              "typed pointer layout");

namespace utils {

// Borrows `object`: the pointer carries no allocator.
template <class T>
anyptr_t MakeAnyptr(T& object) noexcept
{
    anyptr_t pointer;
    pointer.object = &object;
    pointer.serid = serid_of<T>();
    return pointer;
}

} // namespace utils
} // namespace uvo
