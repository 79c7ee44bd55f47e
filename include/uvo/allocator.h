#pragma once
// Allocator objects come from the framework host; a container that has none lives on the
// process heap. Storage always goes back through the handle that produced it.

#include <uvo/object.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace uvo {

struct IAllocator : IObject {
    UVO_DECLARE_IID(0x9CCA5603u);
    // Null when the memory cannot be had; never throws.
    virtual void* Allocate(std::uint64_t size) = 0;
    // Never called by this system.
    virtual void* Reallocate(void* block, std::uint64_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IAllocator() = default;
};

// The process heap as an allocator object, for described copies made where no locator
// offers one. Not reference-counted; it lives as long as the process.
IAllocator* ProcessHeapAllocator() noexcept;

inline void intrusive_ptr_add_ref(IAllocator* p) { p->AddRef(); }
inline std::uint32_t intrusive_ptr_release(IAllocator* p) { return p->Release(); }

// The handle every framework container keeps next to its storage.
struct abi_v1_allocator {
    intrusive_ptr<IAllocator> allocator;

    abi_v1_allocator() noexcept = default;
    abi_v1_allocator(IAllocator* a) noexcept : allocator(a) {}
    abi_v1_allocator(const abi_v1_allocator&) noexcept = default;
    abi_v1_allocator(abi_v1_allocator&&) noexcept = default;
    abi_v1_allocator& operator=(const abi_v1_allocator&) noexcept = default;
    abi_v1_allocator& operator=(abi_v1_allocator&&) noexcept = default;

    void swap(abi_v1_allocator& other) noexcept
    {
        abi_v1_allocator tmp(std::move(other));
        other = std::move(*this);
        *this = std::move(tmp);
    }

    // Both sources return memory aligned for any type, so the alignment is not passed on.
    void* try_allocate_bytes(std::size_t size, std::size_t /*alignment*/) const noexcept
    {
        return allocator ? allocator->Allocate(size) : std::malloc(size);
    }

    void deallocate_bytes(void* block) const noexcept
    {
        if (allocator)
            allocator->Free(block);
        else
            std::free(block);
    }

    IAllocator* get() const noexcept { return allocator.get(); }

    friend bool operator==(const abi_v1_allocator& a, const abi_v1_allocator& b) noexcept
    {
        return a.allocator.get() == b.allocator.get();
    }
    friend bool operator!=(const abi_v1_allocator& a, const abi_v1_allocator& b) noexcept { return !(a == b); }
};

inline void swap(abi_v1_allocator& a, abi_v1_allocator& b) noexcept { a.swap(b); }

} // namespace uvo
