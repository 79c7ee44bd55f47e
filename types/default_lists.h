#pragma once
// The two default lists that the product's default settings copy: one access schedule
// covering every hour of the week, and one rule giving everyone that schedule. Built on
// first use and kept until the process ends.

#include <uvo/optional.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <cstdint>

namespace qmx::types {

// A named schedule: per weekday a mask of the 24 hours it covers.
struct ScheduleEntry {
    uvo::types::string16_t name;
    uvo::types::string16_t description;
    uvo::types::vector_t<std::uint32_t> dayHours;
};

// A schedule named by a principal's rule, with the access it gives.
struct ScheduleAccess {
    uvo::optional_t<uvo::types::string16_t> schedule;
    std::uint32_t access = 0;
};

// Rules of one principal (a user or group name).
struct PrincipalScheduleRule {
    uvo::types::string16_t principal;
    uvo::types::vector_t<ScheduleAccess> rules;
};

// One entry: "Default", "All", seven days of 0x00FFFFFF.
const uvo::types::vector_t<ScheduleEntry>& DefaultSchedules();
// One entry: "\Everyone" with the single rule ("Default", 1).
const uvo::types::vector_t<PrincipalScheduleRule>& DefaultPrincipalRules();

} // namespace qmx::types
