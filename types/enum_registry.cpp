/*
 * Builds one lookup table per enumeration and converts between names and values through them. The
 * tables hold pointers and views into the constant name arrays, not copies of the texts. Functions
 * that take a type name first ask the type-name index for an enumeration id and then use that
 * table; when the index has none, they fall back to plain numbers or unchanged text.
 */
#include <types/enum_registry.h>

#include <algorithm>
#include <stdexcept>

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <types/type_name_index.h>

namespace qmx::types {
namespace {

// Upper-casing of ASCII letters only: what the classic locale does, which the process
// keeps as its global C++ locale. Every stored text is ASCII, so no other byte can match.
inline unsigned char FoldUpper(unsigned char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Order ignoring case; a proper prefix orders first.
int CompareIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes above 127 order after ASCII whether or not char is
        // signed.
        const unsigned char ca = FoldUpper(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The whole text must be a number that fits: trailing characters, an empty text or an overflow
// give false, not an exception.
bool ParseUnsigned(const std::string& text, unsigned int& value)
{
    return boost::conversion::try_lexical_convert(text, value);
}

} // namespace

EnumTable::EnumTable(EnumNameRange rows) : m_rows(rows)
{
    // Rows ascend, so the last one holds the largest value. With 10 rows the limit is 36: a
    // largest value of 35 gives 36 slots, while 36 leaves m_byValue empty and NameOf searches the
    // rows. The empty test must come first, as size() - 1 would wrap.
    if (!rows.empty() && rows[rows.size() - 1].value < 2 * rows.size() + 16) {
        m_byValue.resize(rows[rows.size() - 1].value + 1);
        // Backwards, so that of two rows with one value the first one's text is kept.
        for (std::size_t i = rows.size(); i-- > 0;)
            m_byValue[rows[i].value] = rows[i].name;
    }

    m_byName.reserve(rows.size());
    for (const EnumNameEntry& row : rows)
        m_byName.push_back(&row);
    // Stable, so that of two names equal ignoring case the earlier row is the one kept.
    std::stable_sort(m_byName.begin(), m_byName.end(), [](const EnumNameEntry* a, const EnumNameEntry* b) {
        return CompareIgnoringCase(a->name, b->name) < 0;
    });
    // unique drops only neighbours, so it depends on the sort above using the same comparison.
    m_byName.erase(std::unique(m_byName.begin(), m_byName.end(),
                               [](const EnumNameEntry* a, const EnumNameEntry* b) {
                                   return CompareIgnoringCase(a->name, b->name) == 0;
                               }),
                   m_byName.end());
}

std::string_view EnumTable::SearchRows(std::uint32_t value) const noexcept
{
    // This finds the first row not below the value. With values 1, 3, 3, a search for 3 gives the
    // second row; a search for 2 lands there too, and the equality test rejects it.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), value,
                                     [](const EnumNameEntry& row, std::uint32_t v) { return row.value < v; });
    if (it == m_rows.end() || it->value != value)
        return {};
    return it->name;
}

const EnumNameEntry* EnumTable::Find(std::string_view text) const noexcept
{
    // The comparison must be the one the index was sorted with, or the binary search would miss
    // names.
    const auto it = std::lower_bound(m_byName.begin(), m_byName.end(), text,
                                     [](const EnumNameEntry* row, std::string_view t) {
                                         return CompareIgnoringCase(row->name, t) < 0;
                                     });
    if (it == m_byName.end() || CompareIgnoringCase((*it)->name, text) != 0)
        return nullptr;
    return *it;
}

EnumNameRegistry::EnumNameRegistry()
{
    m_tables.reserve(kEnumCount);
    // Added in id order, because Table uses the id as the position. The vector does not change
    // afterwards, so the references that the typed templates keep in statics stay valid.
    for (std::size_t i = 0; i < kEnumCount; ++i)
        m_tables.emplace_back(NameArray(static_cast<EnumId>(i)));
}

const EnumNameRegistry& EnumNameRegistry::Instance()
{
    static const EnumNameRegistry registry;
    return registry;
}

const EnumTable& EnumNameRegistry::Table(EnumId id) const
{
    const auto index = static_cast<std::size_t>(id);
    if (index >= m_tables.size())
        throw std::out_of_range("EnumNameRegistry: no enumeration with id " + std::to_string(index));
    return m_tables[index];
}

namespace {

std::string NameOf(EnumId id, std::uint32_t value)
{
    return std::string(EnumNameRegistry::Instance().Table(id).NameOf(value));
}

} // namespace

namespace detail {

std::uint32_t ValueOf(const EnumTable& table, std::string_view valueTypeName, std::string_view text)
{
    if (const EnumNameEntry* row = table.Find(text))
        return row->value;
    std::string message = "There is no such '";
    message.append(valueTypeName).append("' value: ").append(text);
    throw std::runtime_error(message);
}

} // namespace detail

std::string ToString(bool value)
{
    return NameOf(EnumId::Bool, value ? 1u : 0u);
}

std::string ToString(std::uint32_t value)
{
    return NameOf(EnumId::Bool, value);
}

std::string ToString(const std::string& typeName, unsigned int value)
{
    const auto id = FindEnumByTypeName(typeName);
    if (!id)
        return std::to_string(value);
    return NameOf(*id, value);
}

std::string FromString(const std::string& typeName, const std::string& text)
{
    const auto invalid = [&] {
        return std::runtime_error("Invalid value provided: " + text + " for type " + typeName);
    };
    // A type with an enumeration accepts only row names: "3" is refused unless a row has that
    // text. If the index maps the type to bool, "yes" is returned as "1".
    if (const auto id = FindEnumByTypeName(typeName)) {
        const EnumNameEntry* row = EnumNameRegistry::Instance().Table(*id).Find(text);
        if (!row)
            throw invalid();
        return std::to_string(row->value);
    }
    if (IsNumericSettingName(typeName)) {
        // The number is stored as written, so "+80" stays "+80"; a minus sign would wrap.
        unsigned int value = 0;
        // The empty test must precede front(), which is undefined on an empty string. The parsed
        // value serves only as a check and is then dropped.
        if (text.empty() || text.front() == '-' || !ParseUnsigned(text, value))
            throw invalid();
        return text;
    }
    return text;
}

std::string ValueTextToName(const std::string& typeName, const std::string& valueText)
{
    // For a type outside the index, "+80" comes back as "80", since the number is parsed and
    // printed anew.
    unsigned int value = 0;
    if (!ParseUnsigned(valueText, value))
        return valueText;
    return ToString(typeName, value);
}

unsigned int MapOneBasedCode(unsigned int code)
{
    // Without the lower bound, code 0 would wrap to 4294967295 instead of giving 7.
    return code >= 1 && code <= 7 ? code - 1 : 7;
}

} // namespace qmx::types
