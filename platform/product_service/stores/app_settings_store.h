#pragma once
// The application settings and how the service answers their reads and changes.
//
// A change applies "TraceLevel" and "UseWUN" by their registry names (other names are
// taken and ignored; an unknown value refuses the change as invalid). Switching the cloud
// network on from "No" without the statement accepted is refused with 0xAD280009. Tests
// and the scenario may queue answers that a change gets instead of being applied.

#include "stores/store.h"

#include <types/app_settings.h>
#include <types/services/app_settings_handler.h>
#include <types/settings_change_list.h>

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace product_service {

// The registry names of the two settings a change applies.
constexpr std::string_view kTraceLevelSetting = "TraceLevel";
constexpr std::string_view kCloudNetworkSetting = "UseWUN";

// Whole texts: a name or value with a zero byte inside is not the one its first part spells.
inline bool IsText(const uvo::types::string8_t& text, std::string_view expected)
{
    return text.view() == expected;
}

struct SettingsAnswer {
    result_t code = 0;
    qmx::ValidationMessages messages;
};

struct AppSettingsState {
    qmx::settings::AppSettings settings;
    // Roles (role bits) whose reads are refused with 0x80000045.
    std::vector<std::uint32_t> readRefusedRoles;
    // When set, every read answers this code and gives no settings.
    bool answerReads = false;
    result_t readAnswer = 0;
    // Each change takes the first of these, if any, instead of being applied.
    std::deque<SettingsAnswer> answers;
    // What the last change asked, for tests.
    qmx::settings::SettingsChangeList lastChanges;
    qmx::AppSettingsChangeOptions lastOptions;
    std::uint32_t changeCount = 0;
};

class AppSettingsStore : public Store<AppSettingsState> {
public:
    using Store::Store;

    void SetTraceLevel(std::uint32_t level);
    void SetWunUsage(std::uint32_t usage);
    void RefuseReadsFor(std::uint32_t role);
    void AnswerReadsWith(result_t code);
    void QueueAnswer(result_t code, qmx::ValidationMessages messages = {});

    // 0x80000045 for a refused role.
    result_t ReadFor(std::uint32_t role, qmx::settings::AppSettings& settings) const;
    // Whether ReadFor answers 0x80000045 for the role.
    bool ReadRefusedFor(std::uint32_t role) const;
    // Success (0) means the settings changed and event 23 is due.
    result_t Change(const qmx::settings::SettingsChangeList& changes, const qmx::AppSettingsChangeOptions& options,
                    qmx::ValidationMessages& messages);
    qmx::settings::AppSettings Settings() const;
};

} // namespace product_service
