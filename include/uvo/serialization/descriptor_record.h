#pragma once
// Structure descriptor records: per described structure one constant record (id, name,
// size, field table, helper object) through which generic code creates, destroys, copies
// and moves instances without knowing their static type.

#include <uvo/allocator.h>
#include <uvo/serialization/serid.h>

#include <cstdint>
#include <new>
#include <utility>

namespace uvo {

struct SerObjFieldEntry {
    std::uint32_t type;
    const char* name;
    std::uint32_t marker;   // 0 in a field entry, kClosingMarker in the closing one
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t reserved0;
    const void* extra;      // null in every table of this system
    std::uint64_t reserved1;

    static constexpr std::uint32_t kClosingMarker = 0xFFFFFFFFu;
};

// The slot order is part of the contract with the framework host; there is deliberately no
// virtual destructor.
class SerObjDescriptorHelper {
public:
    // Copy of `source` in the raw storage at `destination`, or a default instance when
    // `source` is null.
    virtual void PlacementNew(void* destination, const void* source) = 0;
    // One instance in memory from `allocator`, built like PlacementNew; null when the
    // allocator gives no memory.
    virtual void* New(const void* source, IAllocator* allocator) = 0;
    // In place; frees no memory.
    virtual void Destroy(void* object) noexcept = 0;
    virtual void Copy(const void* source, void* destination) = 0;
    virtual bool Move(void* source, void* destination) = 0;

protected:
    SerObjDescriptorHelper() = default;
    SerObjDescriptorHelper(const SerObjDescriptorHelper&) = default;
    SerObjDescriptorHelper& operator=(const SerObjDescriptorHelper&) = default;
    ~SerObjDescriptorHelper() = default;
};

struct SerObjDescriptorRecord {
    types::serid_t id;
    const char* name;
    std::uint64_t size;
    const SerObjFieldEntry* fields;
    SerObjDescriptorHelper* helper;
};

// What a structure's moved-from instance is reset to after Move. The default leaves it as
// its move assignment left it; a structure overloads this in its own namespace (found by
// argument-dependent lookup) when its moved-from state must be something else.
template <class T>
void SerObjResetMovedFrom(T&) noexcept
{
}

template <class T>
class SerObjDescriptorImpl : public SerObjDescriptorHelper {
public:
    static const SerObjDescriptorRecord* descr;

    void PlacementNew(void* destination, const void* source) override
    {
        if (source)
            ::new (destination) T(*static_cast<const T*>(source));
        else
            ::new (destination) T();
    }

    void* New(const void* source, IAllocator* allocator) override
    {
        if (!allocator)
            return nullptr;
        void* block = allocator->Allocate(sizeof(T));
        if (!block)
            return nullptr;
        try {
            PlacementNew(block, source);
        } catch (...) {
            // The caller never sees the block, so nobody else could give it back.
            allocator->Free(block);
            throw;
        }
        return block;
    }

    void Destroy(void* object) noexcept override { static_cast<T*>(object)->~T(); }

    void Copy(const void* source, void* destination) override
    {
        *static_cast<T*>(destination) = *static_cast<const T*>(source);
    }

    bool Move(void* source, void* destination) override
    {
        if (source == destination)
            return true;
        T& from = *static_cast<T*>(source);
        *static_cast<T*>(destination) = std::move(from);
        using uvo::SerObjResetMovedFrom;
        SerObjResetMovedFrom(from);
        return true;
    }
};

template <class T>
const SerObjDescriptorRecord* SerObjDescriptorImpl<T>::descr = nullptr;

} // namespace uvo
