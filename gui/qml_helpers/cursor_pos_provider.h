#pragma once
// "mousePosition" of QML: the global cursor position, for moving the frameless window.

#include <QObject>
#include <QPointF>

namespace qmx {
namespace tools {

class CursorPosProvider : public QObject {
    Q_OBJECT

public:
    explicit CursorPosProvider(QObject* parent = nullptr);

public slots:
    QPointF cursorPos();
};

// A plain QObject for QML properties that hold objects.
class QmlProperty : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
};

} // namespace tools
} // namespace qmx
