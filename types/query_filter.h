#pragma once
// Query filters for the service's event store and backup storage, and the vocabulary that
// this program puts into them.
//
// Member order, widths and encodings are the layout the remoting serializes; do not
// reorder. Conditions are kept in the order they were added: the service reads each run
// of "OR"-joined conditions as one group.

#include <uvo/text/cast.h>
#include <uvo/types/string.h>
#include <uvo/types/variant.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <string>
#include <utility>

namespace qmx {

namespace query {
// Field names.
inline constexpr char16_t kEventId[] = u"EventId";
inline constexpr char16_t kDate[] = u"Date";
inline constexpr char16_t kTaskId[] = u"TaskId";
inline constexpr char16_t kTaskType[] = u"TaskType";
inline constexpr char16_t kEventType[] = u"EventType";
inline constexpr char16_t kObjectId[] = u"ObjectId";
inline constexpr char16_t kChildrenList[] = u"ChildrenList";
// Operators.
inline constexpr char16_t kLess[] = u"<";
inline constexpr char16_t kGreaterOrEqual[] = u">=";
inline constexpr char16_t kEqual[] = u"==";
inline constexpr char16_t kContains[] = u"contains";
// Joiners.
inline constexpr char16_t kAnd[] = u"AND";
inline constexpr char16_t kOr[] = u"OR";
// The journal's order clause; "ID" is upper case here, unlike the field name.
inline constexpr char16_t kEventIdDescending[] = u"EventID DESC";
// The unlimited page size.
inline constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;
} // namespace query

struct QueryCondition {
    uvo::types::string16_t fieldName;
    uvo::types::string16_t comparison;
    uvo::types::variant_t value;
    // 1 in task, task-type and event-type conditions, 0 in all others.
    std::uint64_t groupFlag = 0;
    uvo::types::string16_t joiner{query::kAnd};

    QueryCondition() = default;

    // The texts are multibyte text of the process locale; a text that does not convert
    // throws std::bad_cast.
    QueryCondition(const char* field, const char* op, const uvo::types::variant_t& operand)
        : fieldName(uvo::text::Cast<uvo::types::string16_t>(field)),
          comparison(uvo::text::Cast<uvo::types::string16_t>(op)),
          value(operand)
    {
    }
    QueryCondition(const std::string& field, const std::string& op, const uvo::types::variant_t& operand)
        : fieldName(uvo::text::Cast<uvo::types::string16_t>(field)),
          comparison(uvo::text::Cast<uvo::types::string16_t>(op)),
          value(operand)
    {
    }

    QueryCondition(const QueryCondition&) = default;
    QueryCondition& operator=(const QueryCondition&) = default;

    // Takes the texts' heap buffers and the value; the source keeps its allocators but is
    // left with empty texts and an empty value. Allocates nothing.
    QueryCondition(QueryCondition&& other) noexcept
        : fieldName(std::move(other.fieldName)),
          comparison(std::move(other.comparison)),
          value(std::move(other.value)),
          groupFlag(other.groupFlag),
          joiner(std::move(other.joiner))
    {
        other.value.clear();
    }
    QueryCondition& operator=(QueryCondition&& other) noexcept
    {
        if (this != &other) {
            fieldName = std::move(other.fieldName);
            comparison = std::move(other.comparison);
            value = std::move(other.value);
            other.value.clear();
            groupFlag = other.groupFlag;
            joiner = std::move(other.joiner);
        }
        return *this;
    }
};

struct QueryFilter {
    // Empty: every record.
    uvo::types::vector_t<QueryCondition> conditions;
    std::uint32_t limit = query::kNoLimit;
    std::uint32_t offset = 0;
    // Always sent as 0.
    std::uint32_t reserved = 0;
    // Empty: no order requested.
    uvo::types::string16_t order;

    // The joiner a new condition on `field` gets: "OR" right after a condition on exactly
    // the same field, otherwise "AND".
    const char16_t* JoinerFor(const uvo::types::string16_t& field) const noexcept
    {
        if (!conditions.empty() && conditions.back().fieldName == field)
            return query::kOr;
        return query::kAnd;
    }

    // Appends as given; the caller has set the joiner.
    void AddCondition(QueryCondition condition) { conditions.push_back(std::move(condition)); }

    // Appends a task, task-type or event-type condition: group flag 1 and the joiner of
    // JoinerFor.
    void AddGroupedCondition(QueryCondition condition)
    {
        condition.groupFlag = 1;
        condition.joiner = JoinerFor(condition.fieldName);
        conditions.push_back(std::move(condition));
    }
};

} // namespace qmx
