/*
 * Both functions read the application instance anew at each call and differ when there is none:
 * LocalLocator answers null, while ConnectedApplication throws with the caller's source and line.
 */
#include <gui/common/remote_locator.h>

#include <uvo/rtl/exceptions.h>
#include <uvo/types/string.h>

namespace qmx {
namespace gui {

uvo::IServiceLocator* LocalLocator() noexcept
{
    const auto& instance = VrekGuiApp::GetInstance();
    return instance ? instance->GetServiceLocator() : nullptr;
}

VrekGuiApp& ConnectedApplication(const char* source, int line)
{
    const auto& instance = VrekGuiApp::GetInstance();
    if (!instance)
        throw uvo::RuntimeError(source, line, uvo::types::string16_t(u"No connection to product"));
    return *instance;
}

} // namespace gui
} // namespace qmx
