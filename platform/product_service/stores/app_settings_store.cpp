/*
 * Answers reads and changes of the application settings, either from the stored values or with
 * answers prepared beforehand. A read first passes ReadAnswer, which decides by a fixed code or by
 * the caller's role. A change takes a queued answer if there is one; otherwise it is worked out on
 * a copy that replaces the settings only when the whole list is acceptable. State is reached
 * through the store's Read and Update.
 */
#include "stores/app_settings_store.h"

#include <algorithm>

namespace product_service {

namespace {

constexpr std::uint32_t kWunOff = 0;

struct NamedValue {
    const char* name;
    std::uint32_t value;
};
constexpr NamedValue kTraceLevels[] = {{"None", 0}, {"NotDetailed", 1}, {"Detailed", 2}, {"MediumDetailed", 3}};
constexpr NamedValue kWunUsages[] = {{"No", 0}, {"Extended", 1}, {"Basic", 2}};

// Exact, case-sensitive match. On a miss the value is left alone, so the result must be checked
// before it is used.
template <std::size_t N>
bool Lookup(const NamedValue (&table)[N], const uvo::types::string8_t& text, std::uint32_t& value)
{
    for (const auto& entry : table)
        if (IsText(text, entry.name)) {
            value = entry.value;
            return true;
        }
    return false;
}

} // namespace

void AppSettingsStore::SetTraceLevel(std::uint32_t level)
{
    Update([&](AppSettingsState& s) { s.settings.TraceLevel = level; });
}

void AppSettingsStore::SetWunUsage(std::uint32_t usage)
{
    Update([&](AppSettingsState& s) { s.settings.WunUsage = usage; });
}

void AppSettingsStore::RefuseReadsFor(std::uint32_t role)
{
    Update([&](AppSettingsState& s) { s.readRefusedRoles.push_back(role); });
}

// Answers are used in the order they were queued, one per change.
void AppSettingsStore::QueueAnswer(result_t code, qmx::ValidationMessages messages)
{
    Update([&](AppSettingsState& s) { s.answers.push_back({code, std::move(messages)}); });
}

void AppSettingsStore::AnswerReadsWith(result_t code)
{
    Update([&](AppSettingsState& s) {
        s.answerReads = true;
        s.readAnswer = code;
    });
}

namespace {

// A fixed answer outranks the role list: with readAnswer set to 0, even a role in readRefusedRoles
// gets the settings.
result_t ReadAnswer(const AppSettingsState& s, std::uint32_t role)
{
    if (s.answerReads)
        return s.readAnswer;
    const auto& refused = s.readRefusedRoles;
    if (std::find(refused.begin(), refused.end(), role) != refused.end())
        return uvo::errors::eAccessDenied;
    return uvo::sOk;
}

} // namespace

result_t AppSettingsStore::ReadFor(std::uint32_t role, qmx::settings::AppSettings& settings) const
{
    return Store::Read([&](const AppSettingsState& s) -> result_t {
        const result_t result = ReadAnswer(s, role);
        // For any other code the caller's settings stay as they were.
        if (result == uvo::sOk)
            settings = s.settings;
        return result;
    });
}

bool AppSettingsStore::ReadRefusedFor(std::uint32_t role) const
{
    // Also true for every role when the fixed read answer is eAccessDenied, since the same
    // decision is used as in ReadFor.
    return Store::Read([&](const AppSettingsState& s) { return ReadAnswer(s, role) == uvo::errors::eAccessDenied; });
}

qmx::settings::AppSettings AppSettingsStore::Settings() const
{
    return Store::Read([](const AppSettingsState& s) { return s.settings; });
}

result_t AppSettingsStore::Change(const qmx::settings::SettingsChangeList& changes,
                                  const qmx::AppSettingsChangeOptions& options, qmx::ValidationMessages& messages)
{
    result_t result = uvo::sOk;
    Update([&](AppSettingsState& s) {
        // Recorded before anything is decided, so refused changes and those met by a queued answer
        // show up here as well.
        s.lastChanges = changes;
        s.lastOptions = options;
        // A queued answer uses up the call: the settings and changeCount stay as they are, even if
        // its code is success.
        if (!s.answers.empty()) {
            result = s.answers.front().code;
            messages = s.answers.front().messages;
            s.answers.pop_front();
            return;
        }
        // Work on a copy: if the third change of a list is invalid, the first two must not take
        // effect either.
        qmx::settings::AppSettings changed = s.settings;
        for (const auto& change : changes.changes) {
            std::uint32_t value = 0;
            if (IsText(change.name, kTraceLevelSetting)) {
                if (!Lookup(kTraceLevels, change.value, value)) {
                    result = qmx::app_settings_result::kSettingsInvalid;
                    return;
                }
                changed.TraceLevel = value;
            } else if (IsText(change.name, kCloudNetworkSetting)) {
                if (!Lookup(kWunUsages, change.value, value)) {
                    result = qmx::app_settings_result::kSettingsInvalid;
                    return;
                }
                // Compared with the copy, so earlier entries of the same list count. From
                // "Extended", a list of "No" and then "Basic" needs acceptance, because the copy
                // is off when "Basic" is reached; going from "Extended" straight to "Basic" does
                // not.
                if (value != kWunOff && changed.WunUsage == kWunOff && !options.acceptWun) {
                    result = qmx::app_settings_result::kWunNotAccepted;
                    return;
                }
                changed.WunUsage = value;
            }
        }
        s.settings = std::move(changed);
        // Counts accepted lists, not single settings; an empty list counts too.
        ++s.changeCount;
    });
    return result;
}

} // namespace product_service
