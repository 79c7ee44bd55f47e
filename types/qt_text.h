#pragma once

#include <QString>

#include <uvo/types/string.h>

namespace qmx::tools {

// The text as a QString, straight from UTF-16, whatever the process locale. A text with an
// unpaired surrogate is not text and gives an empty QString.
QString ToQString(const uvo::string16_t& text);

} // namespace qmx::tools
