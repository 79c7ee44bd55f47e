#pragma once
// The enumeration name registry: value-to-text and text-to-value lookups for every
// product enumeration, and the lookups by setting or event-field name.
//
// All tables are built together on the first lookup of any kind (a function-local
// static, so a first use from several threads at once is safe) and are read-only after
// that: lookups take no lock. Texts are found ignoring case within one enumeration;
// setting names match exactly.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <types/enum_names.h>

namespace qmx::types {

class EnumTable {
public:
    explicit EnumTable(EnumNameRange rows);

    EnumNameRange Rows() const noexcept { return m_rows; }

    // The text of the first row holding the value (rows ascend), empty when none does.
    std::string_view NameOf(std::uint32_t value) const noexcept
    {
        if (value < m_byValue.size())
            return m_byValue[value];
        return m_byValue.empty() ? SearchRows(value) : std::string_view();
    }

    // The row whose text equals `text` ignoring case, null when none does.
    const EnumNameEntry* Find(std::string_view text) const noexcept;

private:
    std::string_view SearchRows(std::uint32_t value) const noexcept;

    EnumNameRange m_rows;
    // Texts indexed by value (empty for a value no row holds), when the values are dense
    // enough for it; otherwise NameOf searches the rows.
    std::vector<std::string_view> m_byValue;
    std::vector<const EnumNameEntry*> m_byName;
};

class EnumNameRegistry {
public:
    static const EnumNameRegistry& Instance();

    // Throws std::out_of_range for an id that names no enumeration.
    const EnumTable& Table(EnumId id) const;

    EnumNameRegistry(const EnumNameRegistry&) = delete;
    EnumNameRegistry& operator=(const EnumNameRegistry&) = delete;

private:
    EnumNameRegistry();

    std::vector<EnumTable> m_tables;
};

namespace detail {
// Throws std::runtime_error "There is no such '<valueTypeName>' value: <text>".
std::uint32_t ValueOf(const EnumTable& table, std::string_view valueTypeName, std::string_view text);
} // namespace detail

// "Yes" or "No".
std::string ToString(bool value);

// The `bool` table's text of an unsigned value: "No", "Yes", or empty for any other value.
std::string ToString(std::uint32_t value);

// The text of an enumeration value, empty when the enumeration has no such value.
template <class T, std::enable_if_t<IsProductEnumValue<T>::value, int> = 0>
std::string ToString(T value)
{
    using Info = EnumInfo<typename EnumOfValue<T>::type>;
    static_assert(Info::hasToString, "this enumeration has no typed ToString; use ToString(typeName, value)");
    static const EnumTable& table = EnumNameRegistry::Instance().Table(Info::id);
    return std::string(table.NameOf(static_cast<std::uint32_t>(value)));
}

// The text of an enumeration value for a trace: its name, or the value in decimal when
// the enumeration has none.
template <class T, std::enable_if_t<IsProductEnumValue<T>::value, int> = 0>
std::string NameOrNumber(T value)
{
    std::string name = ToString(value);
    return name.empty() ? std::to_string(static_cast<std::uint32_t>(value)) : name;
}

// The value whose text equals `text` ignoring case; throws std::runtime_error when none.
template <class E>
typename EnumInfo<E>::value_type FromString(const std::string& text)
{
    using Info = EnumInfo<E>;
    static_assert(Info::hasFromString, "this enumeration has no typed FromString; use FromString(typeName, text)");
    static const EnumTable& table = EnumNameRegistry::Instance().Table(Info::id);
    return static_cast<typename Info::value_type>(detail::ValueOf(table, Info::valueTypeName, text));
}

// The text of `value` in the enumeration that the type-name index gives for `typeName`:
// empty when that enumeration has no such value, the value in decimal when `typeName` is
// not in the index.
std::string ToString(const std::string& typeName, unsigned int value);

// The value text to store for a setting given as text: the decimal value of `text` in the
// setting's enumeration, or `text` itself when it is a valid number for a number setting,
// or `text` unchanged for any other setting. Throws std::runtime_error
// "Invalid value provided: <text> for type <typeName>" when `text` does not fit.
std::string FromString(const std::string& typeName, const std::string& text);

// The display form of a stored setting value: a number is named through
// ToString(typeName, value); any other text is returned unchanged.
std::string ValueTextToName(const std::string& typeName, const std::string& valueText);

// Codes 1 to 7 give 0 to 6; every other code gives 7.
unsigned int MapOneBasedCode(unsigned int code);

} // namespace qmx::types
