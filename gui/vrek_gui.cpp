/*
 * Runs the GUI process from start to teardown. Construction prepares Qt and creates the
 * QApplication. Run then takes the root service locator from the loader, brings up the service
 * manager, transport, tracer, language and signal handlers in that order, and hands control to
 * RunQtGui. Whatever Run acquired is released again before it returns, on success and on failure
 * alike. One shared holder, reached through GetInstance, gives other code the application object
 * and, through it, the tracer.
 */
#include <gui/vrek_gui.h>

#include <gui/common/product_connection.h>
#include <gui/restart_checker.h>
#include <gui/signal_handler.h>

#include <qmx_common/scoped_service_manager_initializer.h>
#include <qmx_common/startup_data.h>
#include <qmx_common/ui_language.h>

#include <types/event.h>
#include <types/product_constants.h>

#include <uvo/remoting/transport.h>
#include <uvo/rtl/error_handling.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMetaType>
#include <QQuickStyle>

#include <optional>
#include <stdexcept>

namespace qmx {
namespace gui {

namespace {

// The exception texts quote this source and these lines whatever the build layout.
constexpr char kSourceFile[] = "gui/vrek_gui.cpp";
constexpr int kNoConnectionLine = 131;
constexpr char kGetRemoteInterfaceSignature[] = "Type* qmx::gui::VrekGuiApp::GetRemoteInterfaceImpl(Type*) [with Type = ";

// Takes the pointer by reference and nulls it, so a second call does nothing; Run and the
// destructor both rely on that. The null tracer is a shared placeholder that gets no Release.
void ReleaseTracer(uvo::ITracer*& tracer) noexcept
{
    if (tracer && !uvo::detail::IsNullTracer(tracer))
        tracer->Release();
    tracer = nullptr;
}

void ReleaseLocator(uvo::IServiceLocator*& locator) noexcept
{
    if (locator)
        locator->Release();
    locator = nullptr;
}

// The owner's reference; the holder's last copy gives it back. When the holder cannot be
// made, shared_ptr itself runs the deleter: the reference goes back there, and only there.
std::shared_ptr<VrekGuiApp> MakeHolder(VrekGuiApp* app)
{
    if (!app)
        return {};
    app->AddRef();
    // All copies of this shared_ptr together own the single reference taken above, however many
    // there are.
    return std::shared_ptr<VrekGuiApp>(app, [](VrekGuiApp* object) { object->Release(); });
}

} // namespace

VrekGuiApp::VrekGuiApp(qmx::loader::StartupData* startupData, int& argc, char** argv)
    : m_argc(&argc), m_argv(argv), m_startupData(startupData)
{
    qmx::RegisterEventMetaType();
    // Queued signals look argument types up by name, so the alias is registered under this
    // spelling as well.
    qRegisterMetaType<unsigned long>("core::TaskId");
    QGuiApplication::setDesktopSettingsAware(false);
    // Qt reads this attribute when the application object is created, so it has to be set before
    // that.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // Closing the last window leaves the event loop running; the process ends only on an explicit
    // quit.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Default"));
    {
        // An abort while Qt opens the display ends the process plainly with status 1.
        ScopedAbortHandler abortHandler;
        // QApplication keeps a reference to argc, so the caller's variable behind m_argc must
        // outlive it.
        m_application = new QApplication(*m_argc, m_argv);
    }
    RestartChecker::OnApplicationCreated();
}

VrekGuiApp::~VrekGuiApp()
{
    m_language.clear();
    delete m_signalPipe;
    m_signalPipe = nullptr;
    RestartChecker::OnApplicationDestroyed();
    delete m_application;
    m_application = nullptr;
    delete m_productConnection;
    m_productConnection = nullptr;
    // After a Run that reached its wind-down both pointers are already null, and these two calls
    // do nothing.
    ReleaseLocator(m_sl);
    ReleaseTracer(m_tracer);
}

// The first call installs its app, even a null one, and later calls ignore app unless reset is
// true. A reset with null empties the holder. The result refers to the holder itself, so it shows
// later resets; copy it to keep the object alive.
std::shared_ptr<VrekGuiApp>& VrekGuiApp::GetInstance(VrekGuiApp* app, bool reset)
{
    bool installedNow = false;
    static std::shared_ptr<VrekGuiApp> holder = [&] {
        installedNow = true;
        return MakeHolder(app);
    }();
    // When this very call has just filled the holder, a reset would only wrap the same app again.
    if (reset && !installedNow) {
        // The old object goes only once nobody holds a copy of the holder any more.
        std::shared_ptr<VrekGuiApp> replacement = MakeHolder(app);
        // After the swap the old object sits in replacement and is let go at the end of the block,
        // when the holder already shows the new one.
        holder.swap(replacement);
    }
    return holder;
}

result_t VrekGuiApp::Reserved3()
{
    return uvo::errors::eNotImplemented;
}

result_t VrekGuiApp::Shutdown()
{
    UVO_TRACE(m_tracer, uvo::trace_level::info) << "Shutdown";
    return uvo::sOk;
}

std::string VrekGuiApp::GetUiLanguage() const
{
    return m_language.toStdString();
}

uvo::objptr_t<uvo::IServiceLocator> VrekGuiApp::GetRemoteServiceLocator()
{
    UVO_TRACE(m_tracer, uvo::trace_level::verbose) << "GetRemoteServiceLocator";
    uvo::objptr_t<uvo::IServiceLocator> remoteSl;
    if (m_productConnection)
        remoteSl = m_productConnection->GetRemoteServiceLocator();
    // Callers never get a null locator: a missing connection object and an empty answer from it
    // both end in this exception.
    if (!remoteSl)
        throw uvo::RuntimeError(kSourceFile, kNoConnectionLine, uvo::types::string16_t(u"No connection to product"));
    return remoteSl;
}

void VrekGuiApp::TraceRemoteInterfaceAccess(const std::string& typeName)
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail)
        << kGetRemoteInterfaceSignature << typeName << "]"
        << "(...)";
}

void VrekGuiApp::InitSignalHandlers()
{
    // The pipe is created before the handlers are installed, and a repeated call keeps the
    // existing one.
    if (!m_signalPipe)
        m_signalPipe = new SignalPipe();
    InstallSignalHandlers(m_tracer);
}

result_t VrekGuiApp::Run(app_core::loader::IApplicationInfrastructureLoader* applicationInfrastructureLoader,
                         app_core::loader::IApplicationStateReporter* applicationStateReporter)
{
    if (!applicationInfrastructureLoader || !applicationStateReporter)
        return uvo::errors::eInvalidArgument;

    result_t result = applicationStateReporter->StateChanged(app_core::loader::application_state::Starting, 1000,
                                                             app_core::loader::application_control_code::None,
                                                             uvo::sOk);
    if (UVO_FAILED(result))
        return result;

    uvo::IServiceLocator* rootSl = nullptr;
    result = applicationInfrastructureLoader->GetRootServiceLocator(&rootSl);
    if (UVO_FAILED(result))
        return result;
    ReleaseLocator(m_sl);
    // Takes over the reference the loader returned; no AddRef is needed, and ReleaseLocator gives
    // it back.
    m_sl = rootSl;

    // Declared outside the try block so that the wind-down can reach them from the catch as well.
    // Both start empty, so a failure at any step releases only what was really obtained.
    std::optional<qmx::ScopedServiceManagerInitializer> initializer;
    uvo::objptr_t<uvo::remoting::ITransport> transport;
    // Last first: the tracer, the transport, the service manager, the root locator.
    const auto windDown = [&]() noexcept {
        ReleaseTracer(m_tracer);
        if (transport) {
            transport->Close();
            transport.reset();
        }
        initializer.reset();
        ReleaseLocator(m_sl);
    };

    try {
        const uvo::types::string16_t libDirectory(paths::kLibraryDirectory16);
        const uvo::types::string16_t storageDirectory(paths::kStorageDirectory);
        const uvo::types::string16_t settingsDb(paths::kSettingsDatabase);
        const uvo::types::string16_t dataDb(paths::kDataDatabase);
        const uvo::types::string16_t manifest(paths::kManifest);

        initializer.emplace(false);
        result = initializer->Init(m_sl, applicationInfrastructureLoader, false, settingsDb, dataDb, manifest,
                                   libDirectory, storageDirectory, uvo::types::string16_t(),
                                   uvo::types::string16_t(), false, false);
        if (UVO_FAILED(result)) {
            windDown();
            return result;
        }

        {
            auto provider = uvo::GetInterface<uvo::remoting::ITransportProvider>(m_sl);
            void* object = nullptr;
            if (!provider || UVO_FAILED(provider.object->QueryInterface(uvo::remoting::ITransport::iid, &object)) ||
                !object)
                throw std::runtime_error("Cannot initialize transport");
            // Attach adopts the reference QueryInterface returned, without adding another.
            transport.Attach(static_cast<uvo::remoting::ITransport*>(object));
        }

        uvo::ITracer* tracer = nullptr;
        result = uvo::GetInterface(m_sl, &tracer);
        if (UVO_FAILED(result)) {
            windDown();
            return result;
        }
        m_tracer = tracer;

        {
            std::string language;
            std::string languageWithCountry;
            const char* locale = m_startupData ? m_startupData->Locale.c_str() : "";
            qmx::tools::ParseLocale(locale, language, languageWithCountry);
            m_language = QString::fromStdString(qmx::tools::ConvertToSupportedLang(language));
        }

        UVO_TRACE(m_tracer, uvo::trace_level::detail)
            << "service initializer settings:\n"
            << libDirectory << "\n"
            << storageDirectory << "\n"
            << settingsDb << "\n"
            << dataDb << "\n"
            << manifest << "\n";

        InitSignalHandlers();
        // The result is kept first because the wind-down must finish before Run returns.
        result = RunQtGui();
        windDown();
        return result;
    } catch (...) {
        // Traced before the wind-down, which releases the tracer. The exception stops here, so the
        // caller sees only eUnspecified.
        UVO_TRACE(m_tracer, uvo::trace_level::error) << "Run" << "unknown exception";
        windDown();
        return uvo::errors::eUnspecified;
    }
}

namespace detail {

// Cuts the type name out of a function signature. For "f() [with Type = Foo]" the marker starts at
// 4 and is 13 long, so begin is 17, end is 20 and the result is "Foo". Null gives an empty string,
// and text without the marker comes back whole.
std::string InterfaceNameFromSignature(const char* signature)
{
    const std::string text(signature ? signature : "");
    constexpr char kMarker[] = "[with Type = ";
    const std::size_t start = text.find(kMarker);
    if (start == std::string::npos)
        return text;
    // sizeof counts the terminating zero, hence the minus one.
    const std::size_t begin = start + sizeof(kMarker) - 1;
    const std::size_t end = text.find_first_of(";]", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

} // namespace detail

// The pointer is borrowed, with no reference added, and is null while no application is installed.
uvo::ITracer* GetTracer()
{
    const std::shared_ptr<VrekGuiApp>& instance = VrekGuiApp::GetInstance();
    return instance ? instance->GetTracer() : nullptr;
}

} // namespace gui
} // namespace qmx
