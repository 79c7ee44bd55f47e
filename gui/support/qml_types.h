#pragma once
// The QML types of the support pages.

namespace qmx::gui {

void RegisterSupportQmlTypes();

} // namespace qmx::gui
