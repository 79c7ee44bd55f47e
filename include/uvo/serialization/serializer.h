#pragma once
// The framework host's serializer: a described structure to and from a storage tree, and
// the meta information (field tables) it walks.
//
// Field tables: the `marker` of a SerObjFieldEntry carries the field's flags, 0xFFFFFFFF in
// the closing entry. `type` is a primitive code below or, for a nested structure, its
// serialization id. A list field has the list flag, names its element type in `type` and
// points `extra` at the SerObjListOps of its vector type.
//
// Tree form: a structure is a node with a value "unique_id" holding its 32-bit id, each
// primitive field a value named by the field, each nested structure a sub-node; a list is a
// sub-node with an empty "unique_id" and entries named "item_0000", "item_0001", ...:
// values for primitive entries, sub-nodes for structure entries.
//
// Reading value texts into fields (values may be stored as text or typed):
//   bool      "true"/"false" in any case, "1"/"0"; typed bool or any integer (non-zero true)
//   unsigned  decimal digits only, within the field's width: "-1" or "+1" is an error, not
//             a wrapped value
//   signed    an optional '-' and decimal digits within the field's width
//   floating  strtod of the whole text
//   strings   the text as it is (UTF-16 fields through the locale's encoding)
// A value that cannot be read fails the whole deserialization with 0x80000046 and an
// error object naming the value.

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/storage.h>
#include <uvo/types/string.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <cstddef>
#include <cstdint>

namespace uvo {

namespace field_type {
constexpr std::uint32_t Bool = 0x01;
constexpr std::uint32_t String8 = 0x07;
constexpr std::uint32_t String16 = 0x08;
constexpr std::uint32_t Char = 0x0F;
constexpr std::uint32_t UInt16 = 0x11;
constexpr std::uint32_t UInt32 = 0x12;
constexpr std::uint32_t UInt64 = 0x13;
constexpr std::uint32_t Double = 0x20;
constexpr std::uint32_t Float = 0x44;
constexpr std::uint32_t Signed = 0x1000;
constexpr std::uint32_t CodeMask = 0x1FFF;
// Codes below this are primitive; a structure's id is at least this.
constexpr std::uint32_t FirstStructId = 0x10000;
} // namespace field_type

namespace field_flags {
constexpr std::uint32_t List = 0x2000;
constexpr std::uint32_t Embedded = 0x40000;
constexpr std::uint32_t ContainerKindMask = 0xFFF;
constexpr std::uint32_t ContainerKind = 0x25;
constexpr std::uint32_t Container = 0x20000000;
} // namespace field_flags

// How generic code reaches the entries of one vector type.
struct SerObjListOps {
    std::size_t (*size)(const void* list);
    void* (*at)(void* list, std::size_t index);
    const void* (*at_const)(const void* list, std::size_t index);
    // A default entry at the end; its address.
    void* (*append)(void* list);
    void (*clear)(void* list);
};

template <class Vector>
const SerObjListOps* ListOpsOf() noexcept
{
    static const SerObjListOps ops{
        [](const void* list) -> std::size_t { return static_cast<const Vector*>(list)->size(); },
        [](void* list, std::size_t index) -> void* { return &(*static_cast<Vector*>(list))[index]; },
        [](const void* list, std::size_t index) -> const void* { return &(*static_cast<const Vector*>(list))[index]; },
        [](void* list) -> void* {
            auto& vector = *static_cast<Vector*>(list);
            vector.emplace_back();
            return &vector.back();
        },
        [](void* list) { static_cast<Vector*>(list)->clear(); },
    };
    return &ops;
}

// The meta information provider: the registered structure records by id.
using IMetaInfoProvider = detail::IStructMetaInfoSource;

// What a failed deserialization reports: the failing value's node path (dotted, empty for
// the root), its name, the node that holds it, a message and a code.
struct ISerializationErrorDetail : IObject {
    UVO_DECLARE_IID(0xFEC74DE4u);
    virtual result_t GetPath(types::string8_t* nodePath, types::string8_t* valueName) = 0;
    virtual result_t GetNode(IStorage** node) = 0;
    virtual result_t GetMessage(types::string16_t* message) = 0;
    virtual result_t GetCode(result_t* code) = 0;

protected:
    ~ISerializationErrorDetail() = default;
};

struct ISerializer : IObject {
    UVO_DECLARE_IID(0x7CC64BFFu);
    // Writes the structure into `storage` (the field table registered for its id, else the one
    // its record carries); with a filter storage the values pass through it.
    virtual result_t Serialize(const anydescrptr_t<void>& object, IStorage* storage, std::uint32_t options,
                               IStorage* filter) = 0;
    // Fills `object` with a new structure of the type named by the root's "unique_id" (or of
    // the type `object` already describes), made with the process heap allocator. On
    // failure `object` is unchanged and `error`, when given, receives the error object.
    virtual result_t Deserialize(anydescrptr_t<void>& object, IStorage* storage, std::uint32_t options,
                                 IObject** error) = 0;

protected:
    ~ISerializer() = default;
};

// The JSON storage factory: a storage over an I/O object that writes itself as JSON text
// when committed (structure nodes as objects, typed values as JSON numbers, booleans and
// strings).
struct IJsonStorageFactory : IObject {
    UVO_DECLARE_IID(0xFA2D0570u);
    virtual result_t CreateStorage(IIO* io, std::uint32_t flags, std::uint32_t reserved, IStorage** storage) = 0;

protected:
    ~IJsonStorageFactory() = default;
};

} // namespace uvo
