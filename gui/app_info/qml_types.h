#pragma once
// The QML types of the status panel.

namespace qmx {
namespace gui {

void RegisterAppInfoQmlTypes();

} // namespace gui
} // namespace qmx
