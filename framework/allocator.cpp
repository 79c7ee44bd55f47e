/*
 * Gives the process one shared allocator over malloc, realloc and free, built on the first call
 * and kept until the process ends.
 */
#include <uvo/allocator.h>

#include <cstdlib>
#include <new>

namespace uvo {

namespace {

class HeapAllocator final : public IAllocator {
public:
    // The counts are constants: nothing is counted, and no Release destroys the object.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(iid_t iid, void** object) override
    {
        if (!object)
            return errors::eInvalidArgument;
        // An iid of 0 is accepted like IAllocator's own; for others the output is set to null.
        if (iid != 0 && iid != IAllocator::iid) {
            *object = nullptr;
            return errors::eNoInterface;
        }
        *object = static_cast<IAllocator*>(this);
        return sOk;
    }
    // A size of 0 becomes 1, so a null result means failure and not an empty block.
    void* Allocate(std::uint64_t size) override { return std::malloc(size ? size : 1); }
    void* Reallocate(void* block, std::uint64_t size) override { return std::realloc(block, size ? size : 1); }
    void Free(void* block) override { std::free(block); }
};

} // namespace

IAllocator* ProcessHeapAllocator() noexcept
{
    // Never destroyed: described copies held by other statics may be freed after it.
    alignas(HeapAllocator) static unsigned char storage[sizeof(HeapAllocator)];
    // Placement new into static storage registers no destructor, and the static pointer makes the
    // construction happen once, even with several threads.
    static HeapAllocator* const heap = new (storage) HeapAllocator;
    return heap;
}

} // namespace uvo
