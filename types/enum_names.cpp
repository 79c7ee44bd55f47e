/*
 * Expands the enumeration lists into constant name arrays and hands out, by id, an enumeration's
 * rows or its own name. The same list macro yields the arrays, the table of ranges and the type
 * names, so all follow the order of EnumId, with bool put first by hand. The compile-time checks
 * hold the rows to the order and uniqueness that EnumTable counts on.
 */
#include <types/enum_names.h>

#include <iterator>

namespace qmx::types {
namespace {

// The list gives each text as a bare token: # makes it a string here, while the header uses it as
// the enumerator.
#define QMX_ENTRY(value, text) {value, #text},
#define QMX_ARRAY(Enum, hasToString, hasFromString) \
    constexpr EnumNameEntry k##Enum##Names[] = {QMX_NAMES_##Enum(QMX_ENTRY)};

constexpr EnumNameEntry kboolNames[] = {QMX_NAMES_bool(QMX_ENTRY)};
QMX_ENUMERATIONS(QMX_ARRAY)

#undef QMX_ARRAY
#undef QMX_ENTRY

#define QMX_RANGE(Enum, hasToString, hasFromString) EnumNameRange(k##Enum##Names, std::size(k##Enum##Names)),
constexpr EnumNameRange kArrays[] = {
    EnumNameRange(kboolNames, std::size(kboolNames)),
    QMX_ENUMERATIONS(QMX_RANGE)
};
#undef QMX_RANGE

#define QMX_TYPE_NAME(Enum, hasToString, hasFromString) #Enum,
constexpr std::string_view kTypeNames[] = {
    "bool",
    QMX_ENUMERATIONS(QMX_TYPE_NAME)
};
#undef QMX_TYPE_NAME

// Both tables are indexed by EnumId, so their length must match it.
static_assert(std::size(kArrays) == kEnumCount);
static_assert(std::size(kTypeNames) == kEnumCount);

// The registry's value search relies on ascending values, and its name index keeps only
// the first of two names equal ignoring case; both rules are checked here, once, for good.
constexpr char FoldUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldUpper(a[i]) != FoldUpper(b[i]))
            return false;
    return true;
}

constexpr bool IsWellFormed(EnumNameRange range)
{
    if (range.empty())
        return false;
    for (std::size_t i = 0; i < range.size(); ++i) {
        // Equal neighbours pass: values 1, 1, 2 are accepted, 2, 1 is not.
        if (i > 0 && range[i].value < range[i - 1].value)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (EqualIgnoringCase(range[i].name, range[j].name))
                return false;
    }
    return true;
}

constexpr bool AllWellFormed()
{
    for (const EnumNameRange& range : kArrays)
        if (!IsWellFormed(range))
            return false;
    return true;
}

static_assert(AllWellFormed(), "a name array has a decreasing value or a repeated name");

} // namespace

EnumNameRange NameArray(EnumId id) noexcept
{
    // EnumId::Count gives index kEnumCount, hence an empty range and not a read past the array.
    const auto index = static_cast<std::size_t>(id);
    return index < kEnumCount ? kArrays[index] : EnumNameRange();
}

std::string_view EnumTypeName(EnumId id) noexcept
{
    const auto index = static_cast<std::size_t>(id);
    return index < kEnumCount ? kTypeNames[index] : std::string_view();
}

} // namespace qmx::types
