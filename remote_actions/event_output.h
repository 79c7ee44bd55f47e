#pragma once
// Product events in the command objects' text output: one "name=value" line per item.

#include <types/event.h>

#include <ostream>

namespace qmx::remote_actions {

// The event as the printer's line mode writes it; its exceptions leave unchanged, and what
// was written before one stays in `out`.
std::ostream& operator<<(std::ostream& out, const qmx::Event& event);

} // namespace qmx::remote_actions
