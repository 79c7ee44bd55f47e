#pragma once
// One product event as readable text: a line per item (mode 0) or one JSON-like object
// (mode 1).

#include <types/event.h>

#include <boost/format.hpp>

#include <ostream>
#include <string>

namespace qmx::tools {

// Exceptions leave: a date that has no local time, an unsupported mode (Boost.Format's
// too-many-arguments), a user name the locale cannot hold. What was written stays.
void PrintEvent(const qmx::Event& event, int mode, std::ostream& out);

// The key lines of an INI text as "section.key"/value pairs fed to `format`, joined by
// `separator` (0 for none); lines that are not key lines are written as they stand.
std::string IniTextToPairs(const std::string& text, char separator, boost::format format);

} // namespace qmx::tools
