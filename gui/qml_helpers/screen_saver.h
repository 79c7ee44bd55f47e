#pragma once
// "screenSaver" of QML: saves a picture of a window into the user's temporary directory.

#include <QObject>
#include <QString>

class QImage;
class QQuickWindow;

namespace qmx {
namespace tools {

class ScreenSaver : public QObject {
    Q_OBJECT

public:
    explicit ScreenSaver(QObject* parent = nullptr);

    // Writes `image` as PNG to `path`. A symbolic link or another user's file at the path
    // is refused; an own file is overwritten. Returns whether the picture was written.
    static bool SavePicture(const QImage& image, const QString& path);

public slots:
    void TakeScreenshot(QQuickWindow* quickWindow);
};

} // namespace tools
} // namespace qmx
