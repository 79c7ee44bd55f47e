// Saves a part of the X screen as PNG and reports what the end-to-end tests look for:
//
//   zolm-screen-probe OUT.png X Y WIDTH HEIGHT [--at X,Y]... [--white-extent Y0,Y1]
//   zolm-screen-probe --pointer-to X Y
//
// Coordinates after the geometry are relative to the saved part. For each --at it prints
// "at X,Y #rrggbb"; for --white-extent "white-extent N", the width of the span that holds
// the near-white pixels of rows Y0 to Y1 (0 when there are none).
//
// A pointer resting on the saved part would show a hovered control in one shot and not in
// the next, so it is first moved to a corner of the screen outside the part, and the shot
// waits for the hover to fade. --pointer-to only moves the pointer (screen coordinates).
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Longer than the views' hover transitions.
constexpr unsigned long kHoverSettleMs = 500;

void MovePointer(QScreen* screen, const QPoint& to)
{
    QCursor::setPos(screen, to);
    // The move reaches the server only with the next flush of the connection.
    QGuiApplication::sync();
}

// Moves the pointer off `part`; false when no screen corner lies outside it.
bool ParkPointerOutside(QScreen* screen, const QRect& part)
{
    if (!part.contains(QCursor::pos(screen)))
        return true;
    const QRect all = screen->geometry();
    for (const QPoint corner : {all.bottomRight(), all.topRight(), all.bottomLeft(), all.topLeft()}) {
        if (!part.contains(corner)) {
            MovePointer(screen, corner);
            QThread::msleep(kHoverSettleMs);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--pointer-to")) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 1;
        MovePointer(screen, QPoint(args[2].toInt(), args[3].toInt()));
        return 0;
    }
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: zolm-screen-probe OUT.png X Y WIDTH HEIGHT [--at X,Y]... [--white-extent Y0,Y1]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "zolm-screen-probe: no screen\n");
        return 1;
    }
    const QRect part(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    if (!ParkPointerOutside(screen, part))
        std::fprintf(stderr, "zolm-screen-probe: the part covers the screen; the pointer stays on it\n");
    const QImage image = screen->grabWindow(0, part.x(), part.y(), part.width(), part.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(args[1], "PNG")) {
        std::fprintf(stderr, "zolm-screen-probe: cannot save %s\n", qPrintable(args[1]));
        return 1;
    }
    for (int i = 6; i + 1 < args.size(); i += 2) {
        const QStringList pair = args[i + 1].split(',');
        if (pair.size() != 2)
            return 2;
        const int a = pair[0].toInt();
        const int b = pair[1].toInt();
        if (args[i] == QLatin1String("--at")) {
            const QColor colour = image.valid(a, b) ? image.pixelColor(a, b) : QColor();
            std::printf("at %d,%d %s\n", a, b, qPrintable(colour.name()));
        } else if (args[i] == QLatin1String("--white-extent")) {
            int left = image.width();
            int right = -1;
            for (int y = std::max(0, a); y <= std::min(b, image.height() - 1); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.red() > 235 && c.green() > 235 && c.blue() > 235) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            std::printf("white-extent %d\n", right < left ? 0 : right - left + 1);
        } else {
            return 2;
        }
    }
    return 0;
}
