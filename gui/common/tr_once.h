#pragma once
// The translation of a fixed text id, looked up once per process: the language in force at
// its first use stays, as every model's once-per-process texts do. Any thread.
//
// `id` must be a literal or another text that lives as long as the process; so does the
// text returned.

#include <QString>

#include <string>

namespace qmx {
namespace gui {

const QString& TrOnce(const char* id);

// The same translation as UTF-8 bytes (the date formats handed to strftime).
const std::string& TrOnceUtf8(const char* id);

} // namespace gui
} // namespace qmx
