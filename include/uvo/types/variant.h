#pragma once
// The framework's tagged value: a 32-bit kind number followed by an inline payload large
// enough for a framework string.
//
// Kinds: 0 empty, 1 payload-free, 2 bool, 3/7 one-byte, 4/8 two-byte, 5/9 signed/unsigned
// 32-bit, 6/10 signed/unsigned 64-bit, 11 double, 12 UTC time (100-ns ticks since 1601),
// 13 framework object (one reference owned), 14 narrow string, 15 UTF-16 string, 16 a
// 16-byte value, 17 described object, 0x1007 byte sequence, 0x4000 + k (k = 0..17) and
// 0x5007 non-owning references to a value held elsewhere. No other number is ever stored.
//
// Only kinds 13, 14, 15, 17 and 0x1007 own anything; every other payload is copied bit for
// bit. Moves never allocate and never fail. A copy that fails leaves its target empty when
// the kind was changing, and unchanged when it was not.

#include <uvo/object.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace uvo {
namespace types {

struct empty_t {
    std::uint8_t unused = 0;
};

// Carried as one block, never interpreted here.
struct guid_t {
    std::uint8_t bytes[16];
};

using byte_sequence_t = vector_t<std::uint8_t>;

namespace variant_kind {
constexpr std::uint32_t Empty = 0;
constexpr std::uint32_t Null = 1;
constexpr std::uint32_t Bool = 2;
constexpr std::uint32_t Int8 = 3;
constexpr std::uint32_t Int16 = 4;
constexpr std::uint32_t Int32 = 5;
constexpr std::uint32_t Int64 = 6;
constexpr std::uint32_t UInt8 = 7;
constexpr std::uint32_t UInt16 = 8;
constexpr std::uint32_t UInt32 = 9;
constexpr std::uint32_t UInt64 = 10;
constexpr std::uint32_t Double = 11;
constexpr std::uint32_t DateTime = 12;
constexpr std::uint32_t Object = 13;
constexpr std::uint32_t String8 = 14;
constexpr std::uint32_t String16 = 15;
constexpr std::uint32_t Guid = 16;
constexpr std::uint32_t Struct = 17;
constexpr std::uint32_t SequenceFlag = 0x1000;
constexpr std::uint32_t Bytes = SequenceFlag | UInt8;
constexpr std::uint32_t ReferenceFlag = 0x4000;
constexpr std::uint32_t BytesReference = ReferenceFlag | Bytes;

constexpr bool is_reference(std::uint32_t kind) noexcept
{
    return (kind >= ReferenceFlag && kind <= (ReferenceFlag | Struct)) || kind == BytesReference;
}
constexpr bool is_valid(std::uint32_t kind) noexcept
{
    return kind <= Struct || kind == Bytes || is_reference(kind);
}
} // namespace variant_kind

template <std::uint32_t Kind, class = void>
struct variant_kind_type;

#define UVO_VARIANT_KIND_TYPE(kind, T) \
    template <>                        \
    struct variant_kind_type<kind> {   \
        using type = T;                \
    }
UVO_VARIANT_KIND_TYPE(variant_kind::Empty, empty_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Null, empty_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Bool, bool);
UVO_VARIANT_KIND_TYPE(variant_kind::Int8, std::int8_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Int16, std::int16_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Int32, std::int32_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Int64, std::int64_t);
UVO_VARIANT_KIND_TYPE(variant_kind::UInt8, std::uint8_t);
UVO_VARIANT_KIND_TYPE(variant_kind::UInt16, std::uint16_t);
UVO_VARIANT_KIND_TYPE(variant_kind::UInt32, std::uint32_t);
UVO_VARIANT_KIND_TYPE(variant_kind::UInt64, std::uint64_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Double, double);
UVO_VARIANT_KIND_TYPE(variant_kind::DateTime, std::int64_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Object, IObject*);
UVO_VARIANT_KIND_TYPE(variant_kind::String8, string8_t);
UVO_VARIANT_KIND_TYPE(variant_kind::String16, string16_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Guid, guid_t);
UVO_VARIANT_KIND_TYPE(variant_kind::Struct, anydescrptr_t<void>);
UVO_VARIANT_KIND_TYPE(variant_kind::Bytes, byte_sequence_t);
UVO_VARIANT_KIND_TYPE(variant_kind::BytesReference, byte_sequence_t*);
#undef UVO_VARIANT_KIND_TYPE

template <std::uint32_t Kind>
struct variant_kind_type<Kind, std::enable_if_t<(Kind >= variant_kind::ReferenceFlag &&
                                                 Kind <= (variant_kind::ReferenceFlag | variant_kind::Struct))>> {
    using type = typename variant_kind_type<Kind & ~variant_kind::ReferenceFlag>::type*;
};

template <std::uint32_t Kind>
using variant_kind_type_t = typename variant_kind_type<Kind>::type;

class variant_t {
public:
    variant_t() noexcept { move_init(empty_t{}); }
    variant_t(const variant_t& other);
    variant_t(variant_t&& other) noexcept;
    ~variant_t() { destroy_payload(); }

    variant_t& operator=(const variant_t& other);
    variant_t& operator=(variant_t&& other) noexcept;

    explicit variant_t(bool value) noexcept : variant_t() { set_plain<variant_kind::Bool>(value); }
    explicit variant_t(std::int32_t value) noexcept : variant_t() { set_plain<variant_kind::Int32>(value); }
    explicit variant_t(std::uint32_t value) noexcept : variant_t() { set_plain<variant_kind::UInt32>(value); }
    explicit variant_t(std::int64_t value) noexcept : variant_t() { set_plain<variant_kind::Int64>(value); }
    explicit variant_t(std::uint64_t value) noexcept : variant_t() { set_plain<variant_kind::UInt64>(value); }
    explicit variant_t(double value) noexcept : variant_t() { set_plain<variant_kind::Double>(value); }
    explicit variant_t(const string8_t& value) : variant_t() { emplace<variant_kind::String8>(value); }
    explicit variant_t(string8_t&& value) noexcept : variant_t() { emplace<variant_kind::String8>(std::move(value)); }
    explicit variant_t(const string16_t& value) : variant_t() { emplace<variant_kind::String16>(value); }
    explicit variant_t(string16_t&& value) noexcept : variant_t() { emplace<variant_kind::String16>(std::move(value)); }

    // Kind `Kind` built from `args`; a kind-13 pointer gains a reference, a kind-17 source
    // is cloned (or taken over when it is a holder given by rvalue). When building throws,
    // the variant is left empty.
    template <std::uint32_t Kind, class... Args>
    static variant_t make(Args&&... args)
    {
        variant_t v;
        v.emplace<Kind>(std::forward<Args>(args)...);
        return v;
    }

    template <std::uint32_t Kind, class... Args>
    void emplace(Args&&... args);

    // A non-owning reference (kind 0x4000 + k, or 0x5007) to a value of kind k that the
    // caller keeps alive for as long as the variant is used.
    template <std::uint32_t Kind>
    static variant_t reference_to(variant_kind_type_t<Kind>& value) noexcept
    {
        constexpr std::uint32_t ref = Kind == variant_kind::Bytes ? variant_kind::BytesReference
                                                                   : (variant_kind::ReferenceFlag | Kind);
        static_assert(variant_kind::is_reference(ref), "no reference kind for this kind");
        variant_t v;
        v.set_plain<ref>(&value);
        return v;
    }

    // The empty kind, written without giving up the previous payload: for fresh storage or
    // right after clear().
    template <class T>
    void move_init(T&&) noexcept
    {
        static_assert(std::is_same<std::decay_t<T>, empty_t>::value, "only the empty kind is set this way");
        m_kind = variant_kind::Empty;
        ::new (static_cast<void*>(m_payload)) empty_t();
    }

    // Gives up what the kind owns and leaves the variant empty.
    void clear() noexcept
    {
        destroy_payload();
        move_init(empty_t{});
    }

    std::uint32_t kind() const noexcept { return m_kind; }
    bool empty() const noexcept { return m_kind == variant_kind::Empty; }

    // std::bad_cast when the variant holds another kind.
    template <std::uint32_t Kind>
    variant_kind_type_t<Kind>& get()
    {
        if (m_kind != Kind)
            throw std::bad_cast();
        return *payload<variant_kind_type_t<Kind>>();
    }
    template <std::uint32_t Kind>
    const variant_kind_type_t<Kind>& get() const
    {
        if (m_kind != Kind)
            throw std::bad_cast();
        return *payload<variant_kind_type_t<Kind>>();
    }
    template <std::uint32_t Kind>
    variant_kind_type_t<Kind>* get_if() noexcept
    {
        return m_kind == Kind ? payload<variant_kind_type_t<Kind>>() : nullptr;
    }
    template <std::uint32_t Kind>
    const variant_kind_type_t<Kind>* get_if() const noexcept
    {
        return m_kind == Kind ? payload<variant_kind_type_t<Kind>>() : nullptr;
    }

    static constexpr std::size_t payload_size = 48;

private:
    template <class T>
    T* payload() noexcept
    {
        return std::launder(reinterpret_cast<T*>(m_payload));
    }
    template <class T>
    const T* payload() const noexcept
    {
        return std::launder(reinterpret_cast<const T*>(m_payload));
    }

    // On a fresh or cleared variant.
    template <std::uint32_t Kind, class T>
    void set_plain(T value) noexcept
    {
        ::new (static_cast<void*>(m_payload)) variant_kind_type_t<Kind>(value);
        m_kind = Kind;
    }

    void destroy_payload() noexcept;
    // The target is empty (kind 0) and owns nothing; its kind is set only on success.
    void copy_construct_from(const variant_t& other);
    void move_construct_from(variant_t& other) noexcept;
    void construct_struct(const anydescrptr_t<void>& source);
    void construct_struct(anydescrptr_holder_t<void>&& source) noexcept;
    void construct_object(IObject* object) noexcept;

    std::uint32_t m_kind;
    alignas(8) unsigned char m_payload[payload_size];
};

template <std::uint32_t Kind, class... Args>
void variant_t::emplace(Args&&... args)
{
    static_assert(variant_kind::is_valid(Kind), "no such variant kind");
    clear();
    if constexpr (Kind == variant_kind::Object) {
        construct_object(args...);
    } else if constexpr (Kind == variant_kind::Struct) {
        construct_struct(std::forward<Args>(args)...);
    } else {
        ::new (static_cast<void*>(m_payload)) variant_kind_type_t<Kind>(std::forward<Args>(args)...);
        m_kind = Kind;
    }
}

static_assert(sizeof(anydescrptr_t<void>) == 24, "described object layout");
static_assert(sizeof(byte_sequence_t) == 32, "byte sequence layout");

} // namespace types
} // namespace uvo
