/*
 * Builds two linked defaults: the principal rule refers to its schedule by name, so "Default" has
 * to be spelled alike in both builders.
 */
#include <types/default_lists.h>

namespace qmx::types {

const uvo::types::vector_t<ScheduleEntry>& DefaultSchedules()
{
    // The lambda runs on the first call only, and the language makes concurrent first callers wait
    // for it; later calls return the same object.
    static const uvo::types::vector_t<ScheduleEntry> schedules = [] {
        // Six hex digits F set the low 24 bits, one per hour.
        constexpr std::uint32_t kEveryHour = 0x00FFFFFFu;
        ScheduleEntry entry;
        entry.name = uvo::types::string16_t(u"Default");
        entry.description = uvo::types::string16_t(u"All");
        entry.dayHours = {kEveryHour, kEveryHour, kEveryHour, kEveryHour, kEveryHour, kEveryHour, kEveryHour};
        uvo::types::vector_t<ScheduleEntry> list;
        list.push_back(std::move(entry));
        return list;
    }();
    return schedules;
}

const uvo::types::vector_t<PrincipalScheduleRule>& DefaultPrincipalRules()
{
    static const uvo::types::vector_t<PrincipalScheduleRule> rules = [] {
        ScheduleAccess access;
        access.schedule = uvo::types::string16_t(u"Default");
        access.access = 1;
        PrincipalScheduleRule rule;
        rule.principal = uvo::types::string16_t(u"\\Everyone");
        rule.rules.push_back(std::move(access));
        uvo::types::vector_t<PrincipalScheduleRule> list;
        list.push_back(std::move(rule));
        return list;
    }();
    return rules;
}

} // namespace qmx::types
