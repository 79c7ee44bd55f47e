/*
 * Stores backup objects in the order they were saved and finds, removes or restores them on
 * request. Query and RemoveMatching first compile the filter into simple conditions, outside the
 * store's state, and refuse the whole request if any part is unsupported. The conditions are then
 * tested against each object in storage order. Restoring checks for a prepared result before it
 * touches the object, and BackupEvent builds the notification for one object id.
 */
#include "stores/backup_store.h"

#include <types/enum_names.h>

#include <algorithm>

namespace product_service {

namespace {

struct Condition {
    bool byChild = false;   // "ChildrenList" "contains"; otherwise "ObjectId" "=="
    std::uint64_t id = 0;
    bool orWithPrevious = false;
};

// Returns false at the first unsupported part, when the output may already hold some conditions;
// callers must discard it then. An order is refused because results come in storage order.
bool Compile(const qmx::QueryFilter& filter, std::vector<Condition>& compiled)
{
    if (!filter.order.empty())
        return false;
    bool first = true;
    for (const qmx::QueryCondition& condition : filter.conditions) {
        Condition c;
        if (condition.fieldName == qmx::query::kObjectId && condition.comparison == qmx::query::kEqual)
            c.byChild = false;
        else if (condition.fieldName == qmx::query::kChildrenList && condition.comparison == qmx::query::kContains)
            c.byChild = true;
        else
            return false;
        // The kind must match exactly: the same number sent as a 32-bit value is refused, not
        // widened.
        const auto* id = condition.value.get_if<uvo::types::variant_kind::UInt64>();
        if (!id)
            return false;
        c.id = *id;
        // An "OR" on the first condition has nothing to join to and is treated as the start of a
        // group.
        if (condition.joiner == qmx::query::kOr)
            c.orWithPrevious = !first;
        else if (condition.joiner != qmx::query::kAnd)
            return false;
        compiled.push_back(c);
        first = false;
    }
    return true;
}

bool Holds(const Condition& condition, const BackupObject& object)
{
    if (!condition.byChild)
        return object.info.id == condition.id;
    return std::find(object.children.begin(), object.children.end(), condition.id) != object.children.end();
}

// Groups of OR-joined conditions, AND-ed.
bool Matches(const std::vector<Condition>& conditions, const BackupObject& object)
{
    // For A, OR B, AND C: the group becomes A or B; at C that result is folded into all and a new
    // group starts; the return combines it with C, giving (A or B) and C.
    bool all = true;
    bool group = false;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i > 0 && !conditions[i].orWithPrevious) {
            all = all && group;
            group = false;
        }
        group = group || Holds(conditions[i], object);
    }
    // The last group has not been folded into all yet, hence the extra term. No conditions at all
    // match every object.
    return conditions.empty() || (all && group);
}

} // namespace

result_t BackupStore::Query(const qmx::QueryFilter& filter, qmx::BackupItems& items) const
{
    std::vector<Condition> conditions;
    if (!Compile(filter, conditions))
        return uvo::errors::eInvalidArgument;
    return Read([&](const BackupState& state) {
        qmx::BackupItems found;
        std::uint32_t skipped = 0;
        for (const BackupObject& object : state.objects) {
            if (!Matches(conditions, object))
                continue;
            // The offset counts matching objects, not stored ones. With offset 2 and limit 3,
            // matches with ids 10 to 16 give 12, 13 and 14; a limit of 0 gives an empty result.
            if (skipped < filter.offset) {
                ++skipped;
                continue;
            }
            if (found.size() >= filter.limit)
                break;
            found.push_back(object.info);
        }
        // Replaces the caller's list, so earlier content does not mix with the result.
        items = std::move(found);
        return uvo::sOk;
    });
}

// The filter's offset and limit play no part here: every match is removed, and a filter without
// conditions empties the storage.
result_t BackupStore::RemoveMatching(const qmx::QueryFilter& filter, std::vector<std::uint64_t>& removed)
{
    std::vector<Condition> conditions;
    if (!Compile(filter, conditions))
        return uvo::errors::eInvalidArgument;
    Update([&](BackupState& state) {
        // Moves the matches to the end while both parts keep their order. An ordinary remove would
        // leave unspecified objects in the tail, and their ids are still to be read below.
        auto kept = std::stable_partition(state.objects.begin(), state.objects.end(),
                                          [&](const BackupObject& object) { return !Matches(conditions, object); });
        // Appended to the caller's vector, which is not cleared first.
        for (auto it = kept; it != state.objects.end(); ++it)
            removed.push_back(it->info.id);
        state.objects.erase(kept, state.objects.end());
    });
    return uvo::sOk;
}

std::vector<std::uint64_t> BackupStore::RemoveIds(const uvo::types::vector_t<std::uint64_t>& ids)
{
    std::vector<std::uint64_t> removed;
    Update([&](BackupState& state) {
        // The result follows the order of the request. Unknown ids are skipped, and an id given
        // twice is reported once unless two stored objects carry it.
        for (const std::uint64_t id : ids) {
            auto it = std::find_if(state.objects.begin(), state.objects.end(),
                                   [&](const BackupObject& object) { return object.info.id == id; });
            if (it == state.objects.end())
                continue;
            removed.push_back(id);
            state.objects.erase(it);
        }
    });
    return removed;
}

result_t BackupStore::Restore(std::uint64_t id)
{
    result_t result = uvo::sOk;
    Update([&](BackupState& state) {
        // Looked up before the object itself, so a prepared result is given even for an id that is
        // not stored.
        const auto failure = state.restoreResults.find(id);
        if (failure != state.restoreResults.end()) {
            result = failure->second;
            return;
        }
        auto it = std::find_if(state.objects.begin(), state.objects.end(),
                               [&](const BackupObject& object) { return object.info.id == id; });
        if (it == state.objects.end()) {
            result = uvo::errors::eNotFound;
            return;
        }
        state.objects.erase(it);
    });
    return result;
}

qmx::settings::BackupSettings BackupStore::Settings() const
{
    return Read([](const BackupState& state) { return state.settings; });
}

// Appends without looking for an object with the same id; keeping ids unique is up to the caller.
void BackupStore::Save(BackupObject object)
{
    Update([&](BackupState& state) { state.objects.push_back(std::move(object)); });
}

void BackupStore::SetSettings(const qmx::settings::BackupSettings& settings)
{
    Update([&](BackupState& state) { state.settings = settings; });
}

// The result stays in force for later restores of the id; setting it again replaces the code.
void BackupStore::SetRestoreResult(std::uint64_t id, result_t code)
{
    Update([&](BackupState& state) { state.restoreResults[id] = code; });
}

std::vector<std::uint64_t> BackupStore::Ids() const
{
    return Read([](const BackupState& state) {
        std::vector<std::uint64_t> ids;
        for (const BackupObject& object : state.objects)
            ids.push_back(object.info.id);
        return ids;
    });
}

// Sets just the type and the object id; the remaining fields keep the defaults of qmx::Event.
qmx::Event BackupEvent(std::uint32_t type, std::uint64_t id)
{
    qmx::Event event;
    event.type = type;
    event.additionalFields.push_back(
        qmx::AdditionalField(qmx::types::AdditionalName::ObjectId, uvo::types::variant_t(id)));
    return event;
}

} // namespace product_service
