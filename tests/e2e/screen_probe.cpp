// Saves a part of the X screen as PNG and reports what the end-to-end tests look for:
//
//   zolm-screen-probe OUT.png X Y WIDTH HEIGHT [--keep-pointer] [--at X,Y]... [--white-extent Y0,Y1]
//   zolm-screen-probe --pointer-to X Y
//
// Coordinates after the geometry are relative to the saved part. For each --at it prints
// "at X,Y #rrggbb"; for --white-extent "white-extent N", the width of the span that holds
// the near-white pixels of rows Y0 to Y1 (0 when there are none).
//
// A pointer resting on the saved part would show a hovered control in one shot and not in
// the next, so it is first moved to a corner of the screen outside the part, and the shot
// waits for the hover to fade; for a part that covers the whole screen it goes to the top
// left corner, where no window of the program lies. With --keep-pointer it stays where the
// caller put it (a shot of a hovered control). --pointer-to only moves the pointer (screen
// coordinates).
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
#include <vector>

namespace {

// Longer than the views' hover transitions.
constexpr unsigned long kHoverSettleMs = 500;

void MovePointer(QScreen* screen, const QPoint& to)
{
    QCursor::setPos(screen, to);
    // The move reaches the server only with the next flush of the connection.
    QGuiApplication::sync();
}

// Moves the pointer off `part`, or to the screen's top left corner when the part covers
// every corner.
void ParkPointer(QScreen* screen, const QRect& part)
{
    const QRect all = screen->geometry();
    const QPoint now = QCursor::pos(screen);
    if (!part.contains(now))
        return;
    QPoint to = all.topLeft();
    for (const QPoint corner : {all.bottomRight(), all.topRight(), all.bottomLeft(), all.topLeft()}) {
        if (!part.contains(corner)) {
            to = corner;
            break;
        }
    }
    if (to == now)
        return;
    MovePointer(screen, to);
    QThread::msleep(kHoverSettleMs);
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
        std::fprintf(stderr, "usage: zolm-screen-probe OUT.png X Y WIDTH HEIGHT [--keep-pointer] [--at X,Y]... "
                             "[--white-extent Y0,Y1]\n");
        return 2;
    }
    bool keepPointer = false;
    struct Probe {
        bool at = false;   // else white extent
        int a = 0;
        int b = 0;
    };
    std::vector<Probe> probes;
    for (int i = 6; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep-pointer")) {
            keepPointer = true;
            continue;
        }
        const bool at = args[i] == QLatin1String("--at");
        if ((!at && args[i] != QLatin1String("--white-extent")) || i + 1 >= args.size())
            return 2;
        const QStringList pair = args[++i].split(',');
        if (pair.size() != 2)
            return 2;
        probes.push_back({at, pair[0].toInt(), pair[1].toInt()});
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "zolm-screen-probe: no screen\n");
        return 1;
    }
    const QRect part(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    if (!keepPointer)
        ParkPointer(screen, part);
    const QImage image = screen->grabWindow(0, part.x(), part.y(), part.width(), part.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(args[1], "PNG")) {
        std::fprintf(stderr, "zolm-screen-probe: cannot save %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const Probe& probe : probes) {
        if (probe.at) {
            const QColor colour = image.valid(probe.a, probe.b) ? image.pixelColor(probe.a, probe.b) : QColor();
            std::printf("at %d,%d %s\n", probe.a, probe.b, qPrintable(colour.name()));
            continue;
        }
        int left = image.width();
        int right = -1;
        for (int y = std::max(0, probe.a); y <= std::min(probe.b, image.height() - 1); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 235 && c.green() > 235 && c.blue() > 235) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        std::printf("white-extent %d\n", right < left ? 0 : right - left + 1);
    }
    return 0;
}
