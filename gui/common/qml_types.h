#pragma once
// The QML types of this folder. Every subsystem folder of gui/ has one such function in its
// own qml_types.h; gui/qml_types.cpp calls them all, in the program's registration order.

namespace qmx {
namespace gui {

void RegisterCommonQmlTypes();

} // namespace gui
} // namespace qmx
