#pragma once
// The QML types of the protection issues.

namespace qmx {
namespace gui {

void RegisterProtectionInfoQmlTypes();

} // namespace gui
} // namespace qmx
