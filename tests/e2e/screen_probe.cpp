// Saves a part of the X screen as PNG and reports what the end-to-end tests look for:
//
//   zolm-screen-probe OUT.png X Y WIDTH HEIGHT [--at X,Y]... [--white-extent Y0,Y1]
//
// Coordinates after the geometry are relative to the saved part. For each --at it prints
// "at X,Y #rrggbb"; for --white-extent "white-extent N", the width of the span that holds
// the near-white pixels of rows Y0 to Y1 (0 when there are none).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: zolm-screen-probe OUT.png X Y WIDTH HEIGHT [--at X,Y]... [--white-extent Y0,Y1]\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "zolm-screen-probe: no screen\n");
        return 1;
    }
    const QImage image = screen->grabWindow(0, args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt())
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
