/*
 * Copies, moves and gives up objects whose type is known only through a descriptor record. The
 * record's helper clones and destroys, while the allocator carried beside the object frees its
 * memory. Copy and move both install the new object and let GiveUpDescribedObject dispose of the
 * old one.
 */
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <new>
#include <stdexcept>

namespace uvo {
namespace detail {

void GiveUpDescribedObject(const anydescrptr_t<void>& target) noexcept
{
    if (!target.object || !target.allocator)
        return;
    // Destroy has to come before Free, since it works on the object's memory. Without a helper the
    // memory is freed and no destructor work is done.
    if (target.descriptor && target.descriptor->helper)
        target.descriptor->helper->Destroy(target.object);
    target.allocator->Free(target.object);
}

void CopyDescribedObjectFrom(anydescrptr_t<void>& target, const anydescrptr_t<void>& source,
                             intrusive_ptr<IAllocator> allocator)
{
    if (!source.object) {
        // An empty source empties the target, which keeps its descriptor and allocator.
        GiveUpDescribedObject(target);
        target.object = nullptr;
        return;
    }
    // A clone is never made on the process heap: whoever gives it up frees it through
    // the allocator it carries.
    intrusive_ptr<IAllocator> chosen = allocator ? std::move(allocator) : source.allocator;
    if (!chosen)
        throw std::bad_alloc();
    const SerObjDescriptorRecord* descriptor = source.descriptor;
    if (!descriptor || !descriptor->helper)
        throw std::invalid_argument("uvo: a described object without descriptor cannot be copied");
    // The clone is made before the target is touched, so a failure leaves the target as it was,
    // and copying an object onto itself still reads a live source.
    void* clone = descriptor->helper->New(source.object, chosen.get());
    if (!clone)
        throw std::bad_alloc();
    GiveUpDescribedObject(target);
    target.object = clone;
    target.descriptor = descriptor;
    target.allocator = std::move(chosen);
}

void MoveDescribedObjectFrom(anydescrptr_t<void>& target, anydescrptr_t<void>& source) noexcept
{
    // Read both sides before writing either, so that a move onto itself changes nothing.
    anydescrptr_t<void> taken;
    taken.object = std::exchange(source.object, nullptr);
    taken.descriptor = std::exchange(source.descriptor, nullptr);
    taken.allocator = std::move(source.allocator);
    anydescrptr_t<void> previous;
    previous.object = target.object;
    previous.descriptor = target.descriptor;
    previous.allocator = std::move(target.allocator);
    target.object = taken.object;
    target.descriptor = taken.descriptor;
    target.allocator = std::move(taken.allocator);
    GiveUpDescribedObject(previous);
}

} // namespace detail
} // namespace uvo
