#pragma once
// The application object. main creates it, makes it the process-wide instance and hands
// it to the application loader, whose Run call brings up the framework and runs the Qt
// event loop. Everything that needs the product's service reaches it through here.

#include <app_core/loader/application_loader.h>

#include <uvo/result.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <QString>

#include <memory>
#include <string>

class QApplication;

namespace qmx {
namespace loader {
struct StartupData;
} // namespace loader

namespace gui {

class ProductConnection;
class SignalPipe;

class VrekGuiApp : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, app_core::loader::IApplicationController>,
                   public uvo::NonCopyable {
public:
    // Creates the QApplication. `argc` is taken by reference: Qt removes its own options.
    VrekGuiApp(qmx::loader::StartupData* startupData, int& argc, char** argv);
    ~VrekGuiApp() override;

    // The process-wide instance. The first call of the process installs `app`; with
    // `reset` the holder takes `app` (none to destroy the current object). The holder's
    // ownership counts as one reference, so AddRef/Release pairs of the loader never
    // delete the object under it.
    static std::shared_ptr<VrekGuiApp>& GetInstance(VrekGuiApp* app = nullptr, bool reset = false);

    result_t Reserved3() override;
    result_t Run(app_core::loader::IApplicationInfrastructureLoader* applicationInfrastructureLoader,
                 app_core::loader::IApplicationStateReporter* applicationStateReporter) override;
    result_t Shutdown() override;

    uvo::ITracer* GetTracer() const noexcept { return m_tracer; }
    // The root locator, without a reference for the caller.
    uvo::IServiceLocator* GetServiceLocator() const noexcept { return m_sl; }
    std::string GetUiLanguage() const;
    bool IsTrayOnly() const noexcept { return m_isTrayOnly; }

    // The product's remote locator with a reference of its own; throws uvo::RuntimeError
    // "No connection to product" when there is none. Any thread.
    uvo::objptr_t<uvo::IServiceLocator> GetRemoteServiceLocator();

    // The service interface `Type` with a reference of its own. Throws as
    // GetRemoteServiceLocator, or uvo::CheckResultFailedException "Cannot get interface
    // from the service".
    template <class Type>
    uvo::objptr_t<Type> GetRemoteInterfaceImpl(Type* = nullptr);

private:
    void InitSignalHandlers();
    int RunQtGui();
    void TraceRemoteInterfaceAccess(const std::string& typeName);

    int* m_argc;
    char** m_argv;
    bool m_isTrayOnly = false;
    qmx::loader::StartupData* m_startupData;
    uvo::ITracer* m_tracer = nullptr;
    uvo::IServiceLocator* m_sl = nullptr;
    ProductConnection* m_productConnection = nullptr;
    QApplication* m_application = nullptr;
    QString m_language;
    SignalPipe* m_signalPipe = nullptr;
};

// The instance's tracer; none while there is no instance or before Run obtained it.
uvo::ITracer* GetTracer();

// Whether an argument after the program name is exactly "--tray-only".
bool HasTrayOnlyArgument(int argc, char** argv);

namespace detail {
// The qualified name of `Type` out of the compiler's signature text of the accessor.
std::string InterfaceNameFromSignature(const char* signature);
} // namespace detail

template <class Type>
uvo::objptr_t<Type> VrekGuiApp::GetRemoteInterfaceImpl(Type*)
{
    TraceRemoteInterfaceAccess(detail::InterfaceNameFromSignature(__PRETTY_FUNCTION__));
    const uvo::objptr_t<uvo::IServiceLocator> remoteSl = GetRemoteServiceLocator();
    void* object = nullptr;
    UVO_THROW_IF_FAILED_AT("gui/vrek_gui.h", 101, remoteSl->GetInterface(uvo::iid_of<Type>(), 0, &object))
        << "Cannot get interface from the service";
    UVO_THROW_UNLESS_AT("gui/vrek_gui.h", 103, object != nullptr) << "Cannot get interface from the service";
    uvo::objptr_t<Type> result;
    result.Attach(static_cast<Type*>(object));
    return result;
}

} // namespace gui
} // namespace qmx
