#pragma once
// How every model and action reaches the product's service: through the application
// object's locators. Without an application object (a view loaded on its own, a unit
// test without one) there is no connection either: the lookup throws the application
// object's "No connection to product", quoting the caller's own source and line, so that
// each caller's trace reads as it always has.

#include <gui/vrek_gui.h>

#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

namespace qmx {
namespace gui {

// The application's root (local) locator, without a reference for the caller; none
// without the application object.
uvo::IServiceLocator* LocalLocator() noexcept;

// The application object, or uvo::RuntimeError "No connection to product" at `source`
// and `line` when there is none.
VrekGuiApp& ConnectedApplication(const char* source, int line);

// The remote locator with a reference of its own. Throws as ConnectedApplication, then as
// VrekGuiApp::GetRemoteServiceLocator. Any thread.
inline uvo::objptr_t<uvo::IServiceLocator> RemoteLocator(const char* source, int line)
{
    return ConnectedApplication(source, line).GetRemoteServiceLocator();
}

// The service interface `Interface`; throws as RemoteLocator, then as
// VrekGuiApp::GetRemoteInterfaceImpl.
template <class Interface>
uvo::objptr_t<Interface> RemoteInterface(const char* source, int line)
{
    return ConnectedApplication(source, line).GetRemoteInterfaceImpl(static_cast<Interface*>(nullptr));
}

} // namespace gui
} // namespace qmx
