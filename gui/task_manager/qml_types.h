#pragma once
// The QML types of the task lists.

namespace qmx {
namespace gui {

void RegisterTaskManagerQmlTypes();

} // namespace gui
} // namespace qmx
