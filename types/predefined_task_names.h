#pragma once
// Translated names of the product's built-in tasks, by task id.

#include <QString>

namespace qmx::gui {

// For a built-in task's id, sets `name` to the translation of its text id (the text id
// itself when no translation is installed); for any other id leaves `name` untouched, so
// an empty result means "no translated name".
void GetLocalizedTaskTypeName(unsigned long taskId, QString& name);

} // namespace qmx::gui
