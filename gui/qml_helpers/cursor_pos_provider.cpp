/*
 * Hands QML the global cursor position, or the point (0, 0) if reading it throws.
 */
#include <gui/qml_helpers/cursor_pos_provider.h>

#include <QCursor>

namespace qmx {
namespace tools {

CursorPosProvider::CursorPosProvider(QObject* parent) : QObject(parent) {}

QPointF CursorPosProvider::cursorPos()
{
    try {
        return QCursor::pos();
    } catch (...) {
        return QPointF();
    }
}

} // namespace tools
} // namespace qmx
