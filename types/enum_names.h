#pragma once
// The product enumerations shared with the service, and their name arrays.
//
// Each enumeration is a structure with a nested 32-bit `Type`; its texts live only in its
// name array, a contiguous constant range of (value, text) entries in list order. The
// arrays are constant-initialised data with a single definition, so they exist before
// any code runs and no unit builds a copy of its own. Nothing but the enumeration name
// registry reads them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <types/enum_name_lists.h>

namespace qmx::types {

struct EnumNameEntry {
    std::uint32_t value;
    std::string_view name;
};

class EnumNameRange {
public:
    constexpr EnumNameRange() noexcept = default;
    constexpr EnumNameRange(const EnumNameEntry* first, std::size_t size) noexcept : m_first(first), m_size(size) {}

    constexpr const EnumNameEntry* begin() const noexcept { return m_first; }
    constexpr const EnumNameEntry* end() const noexcept { return m_first + m_size; }
    constexpr std::size_t size() const noexcept { return m_size; }
    constexpr bool empty() const noexcept { return m_size == 0; }
    constexpr const EnumNameEntry& operator[](std::size_t i) const noexcept { return m_first[i]; }

private:
    const EnumNameEntry* m_first = nullptr;
    std::size_t m_size = 0;
};

// Identity of each enumeration (the registry's key). Not a wire value: nothing stores it.
enum class EnumId : std::uint32_t {
    Bool,
#define QMX_ENUM_ID(Enum, hasToString, hasFromString) Enum,
    QMX_ENUMERATIONS(QMX_ENUM_ID)
#undef QMX_ENUM_ID
    Count
};

constexpr std::size_t kEnumCount = static_cast<std::size_t>(EnumId::Count);

// The name array of an enumeration; an empty range for an id out of range.
EnumNameRange NameArray(EnumId id) noexcept;

// The enumeration's own name as the product spells it ("TaskState", "bool").
std::string_view EnumTypeName(EnumId id) noexcept;

// What is known of an enumeration at compile time; `bool` included.
template <class E>
struct EnumInfo;

// The enumeration a value type belongs to (TaskState::Type -> TaskState).
template <class T>
struct EnumOfValue;

template <>
struct EnumInfo<bool> {
    using value_type = bool;
    static constexpr EnumId id = EnumId::Bool;
    static constexpr std::string_view name = "bool";
    static constexpr std::string_view valueTypeName = "bool";
    static constexpr bool hasToString = true;
    static constexpr bool hasFromString = true;
};

#define QMX_ENUM_ENUMERATOR(value, text) text = value,

#define QMX_DECLARE_ENUM(Enum, hasToStringFlag, hasFromStringFlag)          \
    struct Enum {                                                           \
        enum Type : std::uint32_t { QMX_NAMES_##Enum(QMX_ENUM_ENUMERATOR) }; \
    };                                                                      \
    template <>                                                             \
    struct EnumInfo<Enum> {                                                 \
        using value_type = Enum::Type;                                      \
        static constexpr EnumId id = EnumId::Enum;                          \
        static constexpr std::string_view name = #Enum;                     \
        static constexpr std::string_view valueTypeName = #Enum "::Type";   \
        static constexpr bool hasToString = hasToStringFlag;                \
        static constexpr bool hasFromString = hasFromStringFlag;            \
    };                                                                      \
    template <>                                                             \
    struct EnumOfValue<Enum::Type> {                                        \
        using type = Enum;                                                  \
    };

QMX_ENUMERATIONS(QMX_DECLARE_ENUM)

#undef QMX_DECLARE_ENUM
#undef QMX_ENUM_ENUMERATOR

// Names under which other parts of the product know some of these enumerations.
using ListMode = AddressingMode;
using ShareProtocol = NetworkFilesystemType;
using Role = RoleKind;
using AppControlRuleAccess = RuleAccess;

template <class T, class = void>
struct IsProductEnumValue : std::false_type {};
template <class T>
struct IsProductEnumValue<T, std::void_t<typename EnumOfValue<T>::type>> : std::true_type {};

} // namespace qmx::types
