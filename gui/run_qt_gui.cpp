// The Qt side of the application object: translation, QML types, the product connection,
// the engine with its context properties, and the event loop.

#include <gui/vrek_gui.h>

#include <gui/common/product_connection.h>
#include <gui/context_objects.h>
#include <gui/qml_helpers/cursor_pos_provider.h>
#include <gui/qml_helpers/screen_saver.h>
#include <gui/qml_helpers/url_helper.h>
#include <gui/qml_types.h>

#include <types/product_constants.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QQmlApplicationEngine>
#include <QThreadPool>
#include <QTranslator>
#include <QUrl>

#include <future>
#include <memory>
#include <stdexcept>

#include <malloc.h>

// Resources of a static library must be pulled in by name.
static void InitShellResources()
{
    Q_INIT_RESOURCE(zolm_shell);
}

namespace qmx {
namespace gui {

namespace {

constexpr char kTrayOnlyArgument[] = "--tray-only";
constexpr char kRunQtGuiSignature[] = "RunQtGui";
// Qt's shared pool does only the views' picture conversions here; at its default of one
// thread per core it starts them all for the first panel-sized picture and keeps them for
// half a minute.
constexpr int kSharedPoolThreads = 2;
// Blocks from this size up (a panel-sized picture is 1 MiB) are mapped on their own and go
// back to the system when freed. Left to itself the allocator raises this bound to the size
// of the first such block freed, and the next page's pictures then stay in the heap, which
// never shrinks below what is still in use above them.
constexpr int kMappedBlockSize = 256 * 1024;

// The first frame needs the session bus (Qt's accessibility bridge connects to it when the
// first item is sized), the font database, the default font with its fallbacks, and the list of
// image formats, which loads every image plugin: several milliseconds of the main thread once
// the views are read. Until then the main thread only waits for the engine's type loader, so
// they are made ready on a thread of their own meanwhile. Without a thread to spare the main
// thread does it all itself, as it would anyway.
std::future<void> ReadAheadForTheFirstFrame() noexcept
{
    try {
        return std::async(std::launch::async, [] {
            QDBusConnection::sessionBus();
            QFontDatabase().families();
            QFontMetrics(QGuiApplication::font()).horizontalAdvance(QLatin1Char('x'));
            QImageReader::supportedImageFormats();
        });
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

bool HasTrayOnlyArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && qstrcmp(argv[i], kTrayOnlyArgument) == 0)
            return true;
    return false;
}

int VrekGuiApp::RunQtGui()
{
    UVO_TRACE(m_tracer, uvo::trace_level::info) << kRunQtGuiSignature;

    std::unique_ptr<QTranslator> translator;
    std::unique_ptr<QString> applicationName;
    std::unique_ptr<QUrl> fontsUrl;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<ContextObjects> contextObjects;
    std::future<void> readAhead;

    // Models go with the engine, before the connection they ask for the locator.
    const auto tearDown = [&]() noexcept {
        // It uses the application's font database and bus connection, which go with the
        // application object.
        if (readAhead.valid())
            readAhead.wait();
        contextObjects.reset();
        engine.reset();
        ProductConnection* connection = m_productConnection;
        m_productConnection = nullptr;
        delete connection;
        fontsUrl.reset();
        applicationName.reset();
        translator.reset();
    };

    try {
        InitShellResources();

        translator = std::make_unique<QTranslator>();
        const QString directory = QString::fromLatin1(paths::kTranslationsDirectory);
        bool loaded = translator->load(m_language, directory);
        if (!loaded) {
            m_language = QStringLiteral("en");
            loaded = translator->load(m_language, directory);
        }
        if (loaded) {
            QCoreApplication::installTranslator(translator.get());
            UVO_TRACE(m_tracer, uvo::trace_level::info) << "lang " << m_language.toStdString() << " is loaded";
        }

        QString name = qtTrId("Not-localized-application-name");
        if (name.contains(QLatin1String("%1")))
            name = name.arg(QLatin1String(qmx::product::kNameVersion));
        applicationName = std::make_unique<QString>(name);
        QCoreApplication::setApplicationName(*applicationName);
        QGuiApplication::setApplicationDisplayName(*applicationName);
        QCoreApplication::setApplicationVersion(QLatin1String(qmx::product::kVersion));
        QCoreApplication::setOrganizationName(qtTrId("Morvantis copyright"));
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icon-q.svg")));

        fontsUrl = std::make_unique<QUrl>(FontsSingletonUrl(m_language));
        RegisterQmlTypes(*fontsUrl);

        if (!m_startupData)
            throw std::invalid_argument("no start-up configuration");
        delete m_productConnection;
        m_productConnection = nullptr;
        m_productConnection = new ProductConnection(m_sl, *m_startupData, nullptr);

        if (HasTrayOnlyArgument(*m_argc, m_argv))
            m_isTrayOnly = true;

        QThreadPool::globalInstance()->setMaxThreadCount(kSharedPoolThreads);
        ::mallopt(M_MMAP_THRESHOLD, kMappedBlockSize);
        engine = std::make_unique<QQmlApplicationEngine>();
        // The views use no file selectors; the application engine's own one would look for
        // "+selector" variants of every file and picture they load.
        engine->setUrlInterceptor(nullptr);
        contextObjects = std::make_unique<ContextObjects>(engine->rootContext());
        contextObjects->Set("serviceConnection", m_productConnection);
        contextObjects->Own<qmx::tools::ScreenSaver>("screenSaver");
        contextObjects->Own<qmx::tools::UrlHelper>("urlHelper");
        contextObjects->Set("isTrayOnly", m_isTrayOnly);
        contextObjects->Own<qmx::tools::CursorPosProvider>("mousePosition");
        contextObjects->Set("onlineHelpLink", QStringLiteral("online_help&helpid=index"));
        contextObjects->Set("language", m_language);

        readAhead = ReadAheadForTheFirstFrame();
        engine->load(QUrl(QStringLiteral("qrc:/main.qml")));

        const int exitCode = QApplication::exec();
        tearDown();
        return exitCode == 0 ? 0 : 1;
    } catch (...) {
        UVO_TRACE(m_tracer, uvo::trace_level::error) << kRunQtGuiSignature << "unknown exception";
        tearDown();
        return 1;
    }
}

} // namespace gui
} // namespace qmx
