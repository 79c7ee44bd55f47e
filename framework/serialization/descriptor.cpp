// Walkers over the descriptor byte code.
//
// Copies that fail undo what they built: a range or vector destroys the elements already
// complete, a structure the fields already copied, a described value frees its heap copy.
// Destroys never throw; a malformed part of a descriptor ends that part's walk.

#include <uvo/serialization/descriptor.h>
#include <uvo/serialization/descriptor_record.h>

#include <uvo/allocator.h>
#include <uvo/object.h>
#include <uvo/types/string.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace uvo {
namespace detail {
namespace {

using byte = std::uint8_t;

// A framework vector as the descriptors see it: begin, end, capacity end, allocator.
struct RawVector {
    // The bytes from begin to end hold the elements. No count is stored; it comes from dividing
    // that distance by the element size.
    byte* begin;
    byte* end;
    // A copy sets this equal to end, so it has no spare capacity even when its source had some.
    byte* limit;
    // Stays with the storage because the block has to go back through it. free_vector_storage
    // resets it only after the block is returned.
    abi_v1_allocator allocator;
};

using String32 = types::basic_string_t<char32_t>;

constexpr const char kMalformedRecord[] = "uvo: malformed length in a descriptor type record";
constexpr const char kMalformedField[] = "uvo: malformed length in a descriptor field entry";
constexpr const char kMissingType[] = "uvo: descriptor names a type it has no table entry for";
constexpr const char kMissingHelper[] = "uvo: descriptor names a structure record without helper";

byte* at(void* p, std::uint64_t offset) noexcept { return static_cast<byte*>(p) + offset; }
const byte* at(const void* p, std::uint64_t offset) noexcept { return static_cast<const byte*>(p) + offset; }

const byte* code_end(const CompactDescriptor& d) noexcept { return d.code + d.code_length; }

// Reads the op from the first code byte. Null code, empty code or a byte above Helper clears
// known, and the Trivial returned then is only a filler, so callers have to test known before they
// switch on the op.
DescriptorOp op_of(const CompactDescriptor& d, bool& known) noexcept
{
    known = d.code && d.code_length != 0 && d.code[0] <= static_cast<byte>(DescriptorOp::Helper);
    return known ? static_cast<DescriptorOp>(d.code[0]) : DescriptorOp::Trivial;
}

// A record is a varint length, then a flags byte, a size varint and the op code. The length counts
// everything after itself: with length 5 and a one-byte size, flags and size take 2 bytes and
// code_length is 3.
bool try_parse(const CompactTypeRecord* record, CompactDescriptor& out) noexcept
{
    if (!record || !record->code)
        return false;
    const byte* p = record->code;
    const std::uint32_t length = ReadVarUInt32(p);
    if (length == 0)
        return false;
    const byte* after_length = p;
    const byte* last = after_length + length;
    out.table = record->table;
    out.flags = *p++;
    out.size = ReadVarUInt32(p);
    // A size varint that runs past the record makes it malformed. Ending exactly at last is
    // accepted and gives an empty code, which op_of reports as not known.
    if (p > last)
        return false;
    out.code = p;
    out.code_length = static_cast<std::uint64_t>(last - p);
    return true;
}

// The index is one code byte, so a descriptor can name only table entries 0 to 255. Null means
// there is no table or the entry is empty; copies turn that into an exception, destroys skip it.
const CompactTypeRecord* referenced_type(const CompactDescriptor& d, byte index) noexcept
{
    const CompactTypeRecord* const* types = d.types();
    return types ? types[index] : nullptr;
}

// The descriptor after a flags byte and a size varint that run to the end of the code:
// the element of InlineArray and Vector, the payload of Optional.
CompactDescriptor inner_descriptor(const CompactDescriptor& d) noexcept
{
    // Steps over the op byte of the outer descriptor.
    const byte* p = d.code + 1;
    CompactDescriptor inner;
    inner.table = d.table;
    inner.flags = *p++;
    inner.size = ReadVarUInt32(p);
    inner.code = p;
    const byte* end = code_end(d);
    // When the size varint reaches or passes the end, the inner code is empty, so the walkers find
    // no known op in it and do nothing.
    inner.code_length = p < end ? static_cast<std::uint64_t>(end - p) : 0;
    return inner;
}

// One decoded field: its byte offset from the start of the owning structure, and a descriptor that
// shares the structure's type table.
struct FieldEntry {
    std::uint64_t offset;
    CompactDescriptor descriptor;
};

// Steps over one field entry; false when the entry is malformed.
bool next_field(const byte*& cursor, const byte* end, const void* table, FieldEntry& out) noexcept
{
    // An entry is a name length byte, the name, an offset varint, a length varint, then flags,
    // size and op code. The bytes 02 'i' 'd' 10 03, a flags byte, 04 and one op byte give offset
    // 16, size 4 and a code_length of 1.
    const byte name_length = *cursor++;
    cursor += name_length;
    if (cursor >= end)
        return false;
    out.offset = ReadVarUInt32(cursor);
    const std::uint32_t length = ReadVarUInt32(cursor);
    // The test for cursor past end has to come before the subtraction, because a negative distance
    // cast to unsigned would look like a huge remaining length and let the entry through.
    if (length == 0 || cursor > end || length > static_cast<std::uint64_t>(end - cursor))
        return false;
    const byte* after_length = cursor;
    const byte* last = after_length + length;
    out.descriptor.table = table;
    out.descriptor.flags = *cursor++;
    out.descriptor.size = ReadVarUInt32(cursor);
    if (cursor > last)
        return false;
    out.descriptor.code = cursor;
    out.descriptor.code_length = static_cast<std::uint64_t>(last - cursor);
    // Jumps to the end given by the entry's length, so the next entry is found without
    // interpreting this one's op code.
    cursor = last;
    return true;
}

// Every field entry of a block, in order, until `visit` returns false or the block ends;
// false when a malformed entry stopped the walk.
template <class Visit>
bool for_each_field(const void* table, DescriptorBlock block, Visit&& visit) noexcept(noexcept(visit(FieldEntry{})))
{
    // ReadBlock gives a null pair for an empty block, so a null cursor means there is nothing to
    // visit and counts as success.
    const byte* cursor = block.first;
    while (cursor && cursor < block.second) {
        FieldEntry entry;
        if (!next_field(cursor, block.second, table, entry))
            return false;
        // A visitor that stops early still yields true; false is kept for malformed entries.
        // Entries before a malformed one have already been visited by then.
        if (!visit(entry))
            return true;
    }
    return true;
}

// No pointer into the freed block survives, so a later destructor cannot free it again.
void free_vector_storage(RawVector& v) noexcept
{
    if (v.begin)
        v.allocator.deallocate_bytes(v.begin);
    v.begin = v.end = v.limit = nullptr;
    v.allocator.allocator.reset();
}

// The object is a slot holding an interface pointer. The reference is released but the slot keeps
// its old value, so it must not be destroyed again.
void destroy_interface(void* object) noexcept
{
    if (IObject* p = *static_cast<IObject**>(object))
        p->Release();
}

// Shares the object: the destination slot gets the same pointer and one more reference. The slot's
// old content is overwritten without a Release, so it has to be raw memory.
void copy_interface(void* destination, const void* source) noexcept
{
    IObject* p = *static_cast<IObject* const*>(source);
    *static_cast<IObject**>(destination) = p;
    if (p)
        p->AddRef();
}

// Looks only at the record's own op: a Nested op that leads to an interface does not count. A null
// or malformed record is answered with false instead of an exception, which lets the noexcept
// destroy path use it.
bool is_interface_type(const CompactTypeRecord* record) noexcept
{
    CompactDescriptor d;
    bool known = false;
    return try_parse(record, d) && op_of(d, known) == DescriptorOp::Interface && known;
}

// Undoes what copy_primitive builds for the same kind, so the cases of the two have to stay
// matched. Other kinds own nothing and are left alone.
void destroy_primitive(byte kind, void* object) noexcept
{
    switch (static_cast<PrimitiveKind>(kind)) {
    case PrimitiveKind::String8:
        static_cast<types::string8_t*>(object)->~basic_string_t();
        break;
    case PrimitiveKind::String16:
        static_cast<types::string16_t*>(object)->~basic_string_t();
        break;
    case PrimitiveKind::String32:
        static_cast<String32*>(object)->~basic_string_t();
        break;
    case PrimitiveKind::DescribedValue:
        DestroyDescribedValue(*static_cast<DescribedValue*>(object));
        break;
    default:
        break;
    }
}

// False for the plain kinds, which copy nothing.
bool copy_primitive(byte kind, void* destination, const void* source)
{
    switch (static_cast<PrimitiveKind>(kind)) {
    case PrimitiveKind::String8:
        ::new (destination) types::string8_t(*static_cast<const types::string8_t*>(source));
        return true;
    case PrimitiveKind::String16:
        ::new (destination) types::string16_t(*static_cast<const types::string16_t*>(source));
        return true;
    case PrimitiveKind::String32:
        ::new (destination) String32(*static_cast<const String32*>(source));
        return true;
    case PrimitiveKind::DescribedValue: {
        auto& to = *static_cast<DescribedValue*>(destination);
        const auto& from = *static_cast<const DescribedValue*>(source);
        // This may throw, and then nothing has been written to the destination. It fills in
        // descriptor and value only, which is why kind is copied separately afterwards.
        CopyDescribedValue(to, from);
        to.kind = from.kind;
        return true;
    }
    default:
        return false;
    }
}

// Has to list the same kinds as copy_primitive and destroy_primitive. CopyPrimitiveRange returns
// at once for a kind that is false here, so one missing from this list would never be copied in a
// range.
bool primitive_needs_work(byte kind) noexcept
{
    switch (static_cast<PrimitiveKind>(kind)) {
    case PrimitiveKind::String8:
    case PrimitiveKind::String16:
    case PrimitiveKind::String32:
    case PrimitiveKind::DescribedValue:
        return true;
    default:
        return false;
    }
}

// Destroys the first `count` fields of the blocks (in the walk order of the copy) again.
void destroy_first_fields(void* object, const void* table, const DescriptorBlock* blocks, int block_count,
                          std::size_t count) noexcept
{
    // The count runs across the blocks. With 2 fields in the first block and a count of 3, both of
    // those and the first field of the second block are destroyed.
    for (int b = 0; b < block_count && count != 0; ++b) {
        for_each_field(table, blocks[b], [&](const FieldEntry& field) noexcept {
            if (count == 0)
                return false;
            // Counted before the no_destroy test because copy_fields also counts the fields it
            // copied by memcpy. Counting only destroyed fields would run on into fields that were
            // never built.
            --count;
            if (!field.descriptor.no_destroy())
                DestroyByDescriptor(field.descriptor, at(object, field.offset));
            return true;
        });
    }
}

void copy_fields(void* destination, const void* source, const void* table, const DescriptorBlock* blocks,
                 int block_count)
{
    // Counts finished fields over all blocks. The field that throws is not included; its own copy
    // has already undone its partial work.
    std::size_t copied = 0;
    try {
        for (int b = 0; b < block_count; ++b) {
            const byte* cursor = blocks[b].first;
            while (cursor && cursor < blocks[b].second) {
                FieldEntry field;
                // A malformed entry is an error here, whereas a destroy just ends its walk. The
                // undo walk reads the same entries again but uses up its count before it reaches
                // the bad one.
                if (!next_field(cursor, blocks[b].second, table, field))
                    throw descriptor_error(kMalformedField);
                // This test is needed because CopyByDescriptor copies nothing for trivial ops and
                // plain primitive kinds. Their bytes reach the destination through this memcpy.
                if (field.descriptor.byte_copy())
                    std::memcpy(at(destination, field.offset), at(source, field.offset), field.descriptor.size);
                else
                    CopyByDescriptor(field.descriptor, at(destination, field.offset), at(source, field.offset));
                ++copied;
            }
        }
    } catch (...) {
        destroy_first_fields(destination, table, blocks, block_count, copied);
        throw;
    }
}

// The throwing form of try_parse, used by copies. A missing record and a malformed one are
// reported with different messages.
CompactDescriptor parse_or_throw(const CompactTypeRecord* record)
{
    if (!record)
        throw descriptor_error(kMissingType);
    CompactDescriptor d;
    if (!try_parse(record, d))
        throw descriptor_error(kMalformedRecord);
    return d;
}

// Whole elements only: 20 bytes at size 8 give 2, and the last 4 bytes are ignored. A size of 0
// gives 0 instead of dividing by zero.
std::uint64_t element_count(std::uint64_t bytes, std::uint64_t element_size) noexcept
{
    return element_size ? bytes / element_size : 0;
}

// descriptor_range_guard: when a copy throws, only the elements built completely are
// undone, the last first.
template <class CopyOne, class DestroyOne>
void copy_elements(const void* first, const void* last, void* destination, std::uint64_t size, CopyOne copy,
                   DestroyOne destroy)
{
    const std::uint64_t count = element_count(static_cast<std::uint64_t>(at(last, 0) - at(first, 0)), size);
    std::uint64_t built = 0;
    try {
        // built goes up only after copy returns. If the element at index 3 throws, built is 3 and
        // indexes 2, 1 and 0 are destroyed.
        for (; built < count; ++built)
            copy(at(destination, built * size), at(first, built * size));
    } catch (...) {
        while (built != 0) {
            --built;
            destroy(at(destination, built * size));
        }
        throw;
    }
}

} // namespace

// --- reading -------------------------------------------------------------------------

std::uint32_t ReadVarUInt32(const std::uint8_t*& cursor) noexcept
{
    // Each byte carries 7 bits, lowest group first, and its top bit says that another byte
    // follows. AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300. The cursor ends just behind the last
    // byte read.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const byte b = *cursor++;
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return value;
    }
    // Four bytes supply 28 bits, so the fifth may add only 4 more. If it still asks for another
    // byte the result is 0, which try_parse and next_field reject as a length and ReadBlock takes
    // as an empty block.
    const byte last = *cursor++;
    if (last & 0x80)
        return 0;
    return value | (static_cast<std::uint32_t>(last & 0x0F) << 28);
}

DescriptorBlock ReadBlock(const std::uint8_t*& cursor) noexcept
{
    // Reads a length and returns the bytes behind it as a first and past-the-end pair. The cursor
    // is left after the block, so a second call reads the block that follows, as SplitFields
    // needs.
    const std::uint32_t length = ReadVarUInt32(cursor);
    if (length == 0)
        return {nullptr, nullptr};
    const byte* first = cursor;
    cursor += length;
    return {first, cursor};
}

CompactDescriptor ParseTypeRecord(const CompactTypeRecord& record)
{
    return parse_or_throw(&record);
}

// --- destroying ----------------------------------------------------------------------

void DestroyByDescriptor(const CompactDescriptor& d, void* object) noexcept
{
    // Runs the destructor work for one object in place; the object's own memory stays with the
    // caller. Code without a known op does nothing, since this path cannot throw.
    bool known = false;
    const DescriptorOp op = op_of(d, known);
    if (!known)
        return;
    switch (op) {
    case DescriptorOp::Nested: {
        CompactDescriptor nested;
        // The real descriptor is in the type table at the index in the second code byte. If it is
        // missing or malformed the object is left untouched, while the copy throws.
        if (d.code_length >= 2 && try_parse(referenced_type(d, d.code[1]), nested))
            DestroyByDescriptor(nested, object);
        break;
    }
    case DescriptorOp::Primitive:
        if (d.code_length >= 2)
            destroy_primitive(d.code[1], object);
        break;
    case DescriptorOp::Trivial:
    case DescriptorOp::TrivialPair:
        break;
    case DescriptorOp::InlineArray: {
        // d.size covers the whole array, and the element count follows from it: size 24 with
        // 8-byte elements means 3 elements.
        const CompactDescriptor element = inner_descriptor(d);
        if (!element.no_destroy() && element.size != 0)
            DestroyRangeByDescriptor(element, object, at(object, element_count(d.size, element.size) * element.size));
        break;
    }
    case DescriptorOp::Fields: {
        // The block length starts at the third code byte, after the op and one byte that is not
        // read here. The copy skips the same two bytes.
        const byte* p = d.code + 2;
        DestroyFieldBlock(d.table, ReadBlock(p), object);
        break;
    }
    case DescriptorOp::SplitFields: {
        const byte* p = d.code + 2;
        const DescriptorBlock block1 = ReadBlock(p);
        const DescriptorBlock block2 = ReadBlock(p);
        DestroyFieldBlocks(object, d.table, block1, block2);
        break;
    }
    case DescriptorOp::Interface:
        destroy_interface(object);
        break;
    case DescriptorOp::Vector: {
        auto& v = *static_cast<RawVector*>(object);
        const CompactDescriptor element = inner_descriptor(d);
        // Elements that own something are destroyed first: freeing only the storage
        // would leak what they hold.
        if (!element.no_destroy() && element.size != 0 && v.begin)
            DestroyRangeByDescriptor(element, v.begin, v.end);
        // Runs even when the elements needed no destroying, because the block itself still has to
        // be returned.
        free_vector_storage(v);
        break;
    }
    case DescriptorOp::Optional: {
        // The engaged byte lies directly behind the payload: with an 8-byte payload it is the byte
        // at offset 8. An empty optional has no payload to destroy.
        const CompactDescriptor payload = inner_descriptor(d);
        if (*at(object, payload.size) != 0 && !payload.no_destroy())
            DestroyByDescriptor(payload, object);
        break;
    }
    // A reference is released only if the named type is itself an interface. The copy adds a
    // reference under the same test, so the two stay balanced.
    case DescriptorOp::InterfaceRef:
        if (d.code_length >= 2 && is_interface_type(referenced_type(d, d.code[1])))
            destroy_interface(object);
        break;
    case DescriptorOp::Helper: {
        const SerObjDescriptorRecord* record = d.record();
        if (record && record->helper)
            record->helper->Destroy(object);
        break;
    }
    }
}

void DestroyRangeByDescriptor(const CompactDescriptor& element, void* first, void* last) noexcept
{
    if (element.size == 0 || first == last)
        return;
    // The element size is also the distance between elements. Elements are destroyed from first to
    // last.
    const std::uint64_t count = element_count(static_cast<std::uint64_t>(at(last, 0) - at(first, 0)), element.size);
    for (std::uint64_t i = 0; i < count; ++i)
        DestroyByDescriptor(element, at(first, i * element.size));
}

void DestroyFieldBlocks(void* object, const void* table, DescriptorBlock block1, DescriptorBlock block2) noexcept
{
    // The blocks are walked in the order in which copy_fields builds them.
    DestroyFieldBlock(table, block1, object);
    DestroyFieldBlock(table, block2, object);
}

void DestroyFieldBlock(const void* table, DescriptorBlock block, void* object) noexcept
{
    // The visitor never stops the walk, so it ends at the block's end or at the first malformed
    // entry. Fields behind such an entry are not destroyed.
    for_each_field(table, block, [&](const FieldEntry& field) noexcept {
        if (!field.descriptor.no_destroy())
            DestroyByDescriptor(field.descriptor, at(object, field.offset));
        return true;
    });
}

void DestroyDescribedValue(DescribedValue& holder) noexcept
{
    // The value was allocated with malloc by CopyDescribedValue or MakeResultCodeValue, so it goes
    // back through free after its contents are destroyed. The holder still has the old pointer
    // afterwards and must not be destroyed again.
    if (!holder.value)
        return;
    if (!holder.descriptor.no_destroy())
        DestroyByDescriptor(holder.descriptor, holder.value);
    std::free(holder.value);
}

// Only destroys the contents; unlike DestroyDescribedValue it does not free the object's memory.
void DestroyDescribedObject(const CompactDescriptor* descriptor, void* object) noexcept
{
    if (descriptor && !descriptor->no_destroy())
        DestroyByDescriptor(*descriptor, object);
}

void DestroyPropertyList(void* vector, std::size_t entry_size, std::size_t value_offset) noexcept
{
    auto& v = *static_cast<RawVector*>(vector);
    if (v.begin && entry_size != 0) {
        // Visits whole entries only: with an entry size of 48 and 100 bytes, those at 0 and 48 are
        // handled and the last 4 bytes are skipped. Within an entry only the DescribedValue at
        // value_offset is destroyed.
        for (byte* entry = v.begin; entry + entry_size <= v.end; entry += entry_size)
            DestroyDescribedValue(*reinterpret_cast<DescribedValue*>(entry + value_offset));
    }
    free_vector_storage(v);
}

// --- copying -------------------------------------------------------------------------

void CopyByDescriptor(const CompactDescriptor& d, void* destination, const void* source)
{
    // Builds a copy in raw destination memory; nothing already there is destroyed first. Code
    // without a known op copies nothing.
    bool known = false;
    const DescriptorOp op = op_of(d, known);
    if (!known)
        return;
    switch (op) {
    case DescriptorOp::Nested:
        if (d.code_length >= 2)
            CopyByDescriptor(parse_or_throw(referenced_type(d, d.code[1])), destination, source);
        break;
    case DescriptorOp::Primitive:
        if (d.code_length >= 2)
            copy_primitive(d.code[1], destination, source);
        break;
    // Copies nothing. The bytes of plain data are moved by callers that test byte_copy() first,
    // such as copy_fields and CopyOptionalPayload.
    case DescriptorOp::Trivial:
    case DescriptorOp::TrivialPair:
        break;
    case DescriptorOp::InlineArray: {
        const CompactDescriptor element = inner_descriptor(d);
        if (element.byte_copy()) {
            if (d.size != 0)
                std::memcpy(destination, source, d.size);
        } else if (element.size != 0) {
            // Rounds down to whole elements, the same count the destroy uses, so both cover the
            // same part of the array.
            const std::uint64_t bytes = element_count(d.size, element.size) * element.size;
            CopyRangeByDescriptor(element, element, source, at(source, bytes), destination);
        }
        break;
    }
    case DescriptorOp::Fields: {
        const byte* p = d.code + 2;
        const DescriptorBlock block = ReadBlock(p);
        copy_fields(destination, source, d.table, &block, 1);
        break;
    }
    case DescriptorOp::SplitFields: {
        const byte* p = d.code + 2;
        const DescriptorBlock block1 = ReadBlock(p);
        const DescriptorBlock block2 = ReadBlock(p);
        CopyFieldBlocks(destination, source, d.table, block1, block2);
        break;
    }
    case DescriptorOp::Interface:
        copy_interface(destination, source);
        break;
    case DescriptorOp::Vector:
        CopyVectorByDescriptor(destination, source, inner_descriptor(d));
        break;
    case DescriptorOp::Optional: {
        const CompactDescriptor payload = inner_descriptor(d);
        // The flag is copied even when it is 0, since the destination is raw memory and a later
        // destroy will read it. The payload bytes of an empty optional are not copied.
        const byte engaged = *at(source, payload.size);
        *at(destination, payload.size) = engaged;
        if (engaged) {
            try {
                CopyOptionalPayload(payload, destination, source);
            } catch (...) {
                // No payload was built, so nothing may try to destroy one.
                *at(destination, payload.size) = 0;
                throw;
            }
        }
        break;
    }
    case DescriptorOp::InterfaceRef:
        if (d.code_length >= 2) {
            // A missing type throws, but a type that is present and not an interface is accepted
            // and copies nothing.
            const CompactTypeRecord* record = referenced_type(d, d.code[1]);
            if (!record)
                throw descriptor_error(kMissingType);
            if (is_interface_type(record))
                copy_interface(destination, source);
        }
        break;
    case DescriptorOp::Helper: {
        const SerObjDescriptorRecord* record = d.record();
        if (!record || !record->helper)
            throw descriptor_error(kMissingHelper);
        record->helper->PlacementNew(destination, source);
        break;
    }
    }
}

void CopyRangeByDescriptor(const CompactDescriptor& walk, const CompactDescriptor& stride, const void* first,
                           const void* last, void* destination)
{
    // walk says how to copy one element, stride how far apart the elements lie. They begin as the
    // same descriptor and part when a Nested op is followed.
    if (first == last || stride.size == 0)
        return;
    bool known = false;
    const DescriptorOp op = op_of(walk, known);
    if (!known)
        return;
    switch (op) {
    case DescriptorOp::Nested:
        // The type is looked up once for the whole range. Only walk changes; stride stays with the
        // outer element, so with a stride of 16 the elements remain at 0, 16 and 32 whatever size
        // the inner record gives.
        if (walk.code_length >= 2)
            CopyRangeByDescriptor(parse_or_throw(referenced_type(walk, walk.code[1])), stride, first, last,
                                  destination);
        return;
    case DescriptorOp::Primitive:
        if (walk.code_length >= 2)
            CopyPrimitiveRange(walk.code[1], stride, first, last, destination);
        return;
    case DescriptorOp::Trivial:
    case DescriptorOp::TrivialPair:
        return;
    default:
        break;
    }

    copy_elements(
        first, last, destination, stride.size,
        [&](void* to, const void* from) { CopyByDescriptor(walk, to, from); },
        [&](void* object) { DestroyByDescriptor(walk, object); });
}

void CopyDescribedRange(const CompactDescriptor& descriptor, const void* first, const void* last, void* destination)
{
    if (descriptor.byte_copy()) {
        // The length comes from the pointers, not from the descriptor. An empty range, which may
        // be a pair of null pointers, never reaches memcpy.
        if (first != last)
            std::memcpy(destination, first, static_cast<std::size_t>(at(last, 0) - at(first, 0)));
        return;
    }
    CopyRangeByDescriptor(descriptor, descriptor, first, last, destination);
}

void CopyPrimitiveRange(std::uint8_t kind, const CompactDescriptor& stride, const void* first, const void* last,
                        void* destination)
{
    // Plain kinds leave before the loop because copy_primitive would do nothing for each element.
    if (!primitive_needs_work(kind) || first == last || stride.size == 0)
        return;
    copy_elements(
        first, last, destination, stride.size, [&](void* to, const void* from) { copy_primitive(kind, to, from); },
        [&](void* object) { destroy_primitive(kind, object); });
}

void CopyVectorByDescriptor(void* destination, const void* source, const CompactDescriptor& element)
{
    const auto& from = *static_cast<const RawVector*>(source);
    // The copy allocates through the source's allocator and keeps it, even when the vector is
    // empty and no block is needed.
    abi_v1_allocator allocator(from.allocator);
    const std::size_t bytes = static_cast<std::size_t>(from.end - from.begin);
    if (bytes == 0) {
        ::new (destination) RawVector{nullptr, nullptr, nullptr, std::move(allocator)};
        return;
    }
    auto* block = static_cast<byte*>(allocator.try_allocate_bytes(bytes, alignof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    if (element.byte_copy()) {
        std::memcpy(block, from.begin, bytes);
    } else {
        try {
            CopyRangeByDescriptor(element, element, from.begin, from.end, block);
        } catch (...) {
            // The range copy has already destroyed the elements it built, so only the block is
            // left to give back. The destination has not been written yet.
            allocator.deallocate_bytes(block);
            throw;
        }
    }
    ::new (destination) RawVector{block, block + bytes, block + bytes, std::move(allocator)};
}

void CopyFieldBlocks(void* destination, const void* source, const void* table, DescriptorBlock block1,
                     DescriptorBlock block2)
{
    // Both blocks go into a single copy_fields call, so a failure in the second also undoes the
    // fields copied from the first.
    const DescriptorBlock blocks[2] = {block1, block2};
    copy_fields(destination, source, table, blocks, 2);
}

void CopyOptionalPayload(const CompactDescriptor& payload, void* destination, const void* source)
{
    // Copies only the payload. The engaged byte belongs to the caller, which clears it if this
    // throws.
    if (payload.byte_copy())
        std::memcpy(destination, source, payload.size);
    else
        CopyByDescriptor(payload, destination, source);
}

void CopyDescribedValue(DescribedValue& destination, const DescribedValue& source)
{
    const CompactDescriptor& d = source.descriptor;
    void* value = nullptr;
    // With a size of 0 or no source value, the destination gets the descriptor and a null value,
    // and nothing is allocated.
    if (d.size != 0 && source.value) {
        value = std::malloc(d.size);
        if (!value)
            throw std::bad_alloc();
        if (d.byte_copy()) {
            std::memcpy(value, source.value, d.size);
        } else {
            try {
                CopyByDescriptor(d, value, source.value);
            } catch (...) {
                std::free(value);
                throw;
            }
        }
    }
    // Written only after everything that can throw, so a failed copy leaves the destination
    // unchanged. An old value there is overwritten and not freed, and kind is left to the caller.
    destination.descriptor = d;
    destination.value = value;
}

DescribedValue MakeResultCodeValue(result_t code)
{
    // Uses malloc because DestroyDescribedValue releases the value with free.
    void* value = std::malloc(sizeof code);
    if (!value)
        throw std::bad_alloc();
    std::memcpy(value, &code, sizeof code);
    return DescribedValue{ResultCodeDescriptor(), value, static_cast<std::uint32_t>(PrimitiveKind::Int32)};
}

DescribedValue TakeDescribedValue(DescribedValue& from) noexcept
{
    DescribedValue taken = from;
    // The assignment above copied only the pointer, so both holders name the same heap value until
    // this line. Resetting from leaves taken as the one that has to free it.
    from = MakeNoValue();
    return taken;
}

} // namespace detail
} // namespace uvo
