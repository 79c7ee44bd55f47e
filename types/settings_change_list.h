#pragma once
// A request to change settings: the serialization id of the settings structure and the
// changes as (dotted setting name, value text) pairs, in the order they were added. A name
// may occur more than once; every occurrence is kept. The record crosses to the service
// unchanged: member order and widths are fixed.

#include <uvo/optional.h>
#include <uvo/serialization/serid.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>
#include <utility>

namespace qmx::settings {

struct SettingsChange {
    uvo::types::string8_t name;    // dotted path, UTF-8
    uvo::types::string8_t value;   // the new value as text, UTF-8

    SettingsChange() = default;
    SettingsChange(uvo::types::string8_t settingName, uvo::types::string8_t valueText) noexcept
        : name(std::move(settingName)), value(std::move(valueText))
    {
    }
    SettingsChange(const char* settingName, const char* valueText) : name(settingName), value(valueText) {}
};

// Carried to the service; nothing here fills or reads one.
struct SettingsExtraValue {
    uvo::types::string8_t text;
    std::uint32_t number = 0;
};

struct SettingsChangeList {
    uvo::types::serid_t settingsId = 0;
    uvo::types::vector_t<SettingsChange> changes;
    // Its presence alone lets a list without changes be sent.
    uvo::optional_t<uvo::types::vector_t<SettingsExtraValue>> extraValues;
    // The list stands for a complete settings text, not for single changes.
    bool replaceAll = false;
    bool extraFlag = false;

    SettingsChangeList() noexcept = default;
    SettingsChangeList(const SettingsChangeList&) = default;
    SettingsChangeList& operator=(const SettingsChangeList&) = default;
    // The moved-from list keeps its id and flags and has no changes and no extra values.
    SettingsChangeList(SettingsChangeList&&) noexcept = default;
    SettingsChangeList& operator=(SettingsChangeList&&) noexcept = default;

    void AddChange(uvo::types::string8_t name, uvo::types::string8_t value)
    {
        changes.emplace_back(std::move(name), std::move(value));
    }
};

} // namespace qmx::settings
