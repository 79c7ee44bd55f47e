// The least a program on zolm-gui's stack pays to show its first frame: the same application
// settings and style, a Controls 2 window with one text, and the labs tray icon.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

int main(int argc, char* argv[])
{
    QGuiApplication::setDesktopSettingsAware(false);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Default"));
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    // As zolm-gui: no file selector.
    engine.setUrlInterceptor(nullptr);
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
