#pragma once
// The report source that a product task type's events are listed under.

#include <uvo/optional.h>
#include <uvo/types/string.h>

#include <cstdint>

namespace qmx {
namespace gui {

// Exact, case-sensitive match; none for a type without a report source of its own.
uvo::optional_t<std::uint32_t> GetComponentIdByTaskType(const uvo::types::string16_t& taskType);

} // namespace gui
} // namespace qmx
