#pragma once
// The reports' QML types, in "zq.qt.application.reportsData" 1.0.

namespace qmx {
namespace gui {

void RegisterReportsQmlTypes();

} // namespace gui
} // namespace qmx
