#pragma once
// Descriptor byte code: a compact, position-independent description of a value's layout
// that generic code walks to destroy and copy values whose static type it does not know.
//
// A type record's bytes are: varint L (bytes that follow: flags, size varint, code), the
// flags byte, the value size as a varint, then the opcode stream. The walkers interpret it
// in place and allocate nothing of their own. Callers test NoDestroy before destroying and
// ByteCopy before copying; the walkers themselves never look at the flags of the
// descriptor they are handed, only at those of the parts inside it.
//
// Descriptors are program data, but a malformed length must not take the process down:
// copies raise uvo::detail::descriptor_error (an std::invalid_argument) and undo what they
// built; destroys, which never throw, stop walking the malformed part.

#include <uvo/result.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace uvo {

struct SerObjDescriptorRecord;

enum class DescriptorOp : std::uint8_t {
    Nested = 0,
    Primitive = 1,
    Trivial = 2,
    InlineArray = 3,
    Fields = 4,
    SplitFields = 5,
    Interface = 6,
    Vector = 7,
    Optional = 8,
    InterfaceRef = 9,
    TrivialPair = 10,
    Helper = 11,
};

// Only the kinds the walkers act on are named; every other byte is a plain value.
enum class PrimitiveKind : std::uint8_t {
    Empty = 0,
    String8 = 7,
    String16 = 8,
    String32 = 9,
    Int32 = 20,
    UInt32 = 21,
    Int64 = 22,
    UInt64 = 23,
    DescribedValue = 32,
};

namespace descriptor_flags {
constexpr std::uint8_t NoDestroy = 0x04;
constexpr std::uint8_t ByteCopy = 0x08;
} // namespace descriptor_flags

struct CompactTypeRecord {
    const std::uint8_t* code;
    // Types named by index from this type's code; null when it names none.
    const CompactTypeRecord* const* table;
};

struct CompactDescriptor {
    // The type table (CompactTypeRecord const* const*), or under the Helper opcode the
    // structure's SerObjDescriptorRecord.
    const void* table;
    std::uint64_t size;
    std::uint8_t flags;
    const std::uint8_t* code;
    std::uint64_t code_length;

    bool no_destroy() const noexcept { return (flags & descriptor_flags::NoDestroy) != 0; }
    bool byte_copy() const noexcept { return (flags & descriptor_flags::ByteCopy) != 0; }
    const CompactTypeRecord* const* types() const noexcept
    {
        return static_cast<const CompactTypeRecord* const*>(table);
    }
    const SerObjDescriptorRecord* record() const noexcept
    {
        return static_cast<const SerObjDescriptorRecord*>(table);
    }
};

// Owning holder of one value of any described type. A plain aggregate so that it can sit
// inside other framework records; its lifetime is managed by the detail operations below.
struct DescribedValue {
    CompactDescriptor descriptor;
    void* value;          // malloc'ed copy of descriptor.size bytes, null when size is 0
    std::uint32_t kind;   // PrimitiveKind of the value, 0 for none
};

namespace detail {

class descriptor_error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

using DescriptorBlock = std::pair<const std::uint8_t*, const std::uint8_t*>;

inline constexpr std::uint8_t kResultCodeDescriptorCode[2] = {0x01, 0x14};
inline constexpr std::uint8_t kNoValueDescriptorCode[2] = {0x01, 0x00};

constexpr CompactDescriptor ResultCodeDescriptor() noexcept
{
    return CompactDescriptor{nullptr, 4, 0x1E, kResultCodeDescriptorCode, 2};
}
constexpr CompactDescriptor NoValueDescriptor() noexcept
{
    return CompactDescriptor{nullptr, 0, 0x1F, kNoValueDescriptorCode, 2};
}

// The state of an empty or moved-from holder.
constexpr DescribedValue MakeNoValue() noexcept
{
    return DescribedValue{NoValueDescriptor(), nullptr, static_cast<std::uint32_t>(PrimitiveKind::Empty)};
}
// A result code as stored in "uvo.result"; std::bad_alloc when the heap copy cannot be made.
DescribedValue MakeResultCodeValue(result_t code);
// Moves the value out and leaves `from` holding no value.
DescribedValue TakeDescribedValue(DescribedValue& from) noexcept;

// Reading the byte code.
std::uint32_t ReadVarUInt32(const std::uint8_t*& cursor) noexcept;
DescriptorBlock ReadBlock(const std::uint8_t*& cursor) noexcept;
// descriptor_error when the record's length is 0 or malformed.
CompactDescriptor ParseTypeRecord(const CompactTypeRecord& record);

// Destroying; none of these throws.
void DestroyByDescriptor(const CompactDescriptor& descriptor, void* object) noexcept;
void DestroyRangeByDescriptor(const CompactDescriptor& element, void* first, void* last) noexcept;
void DestroyFieldBlocks(void* object, const void* table, DescriptorBlock block1, DescriptorBlock block2) noexcept;
void DestroyFieldBlock(const void* table, DescriptorBlock block, void* object) noexcept;
void DestroyDescribedValue(DescribedValue& holder) noexcept;
void DestroyDescribedObject(const CompactDescriptor* descriptor, void* object) noexcept;
// A framework vector of exception property entries: each entry is `entry_size` bytes and
// holds its DescribedValue at `value_offset`.
void DestroyPropertyList(void* vector, std::size_t entry_size, std::size_t value_offset) noexcept;

// Copying into raw storage. On failure nothing built by the call is left behind and the
// exception continues unchanged.
void CopyByDescriptor(const CompactDescriptor& descriptor, void* destination, const void* source);
void CopyRangeByDescriptor(const CompactDescriptor& walk, const CompactDescriptor& stride, const void* first,
                           const void* last, void* destination);
void CopyDescribedRange(const CompactDescriptor& descriptor, const void* first, const void* last,
                        void* destination);
void CopyPrimitiveRange(std::uint8_t kind, const CompactDescriptor& stride, const void* first, const void* last,
                        void* destination);
void CopyVectorByDescriptor(void* destination, const void* source, const CompactDescriptor& element);
void CopyFieldBlocks(void* destination, const void* source, const void* table, DescriptorBlock block1,
                     DescriptorBlock block2);
void CopyOptionalPayload(const CompactDescriptor& payload, void* destination, const void* source);
// Copies descriptor and value; the kind tag is the caller's. `destination` is left as it was
// when the copy fails.
void CopyDescribedValue(DescribedValue& destination, const DescribedValue& source);

} // namespace detail
} // namespace uvo
