#pragma once
// The application loader and the interfaces through which it and the application object
// talk. Slots are positions: never reorder. Slots without a name of their own exist so
// that the named ones keep their positions; they answer 0x80000043.

#include <app_core/loader/service_manager_settings.h>
#include <app_core/loader/trace_settings.h>

#include <uvo/object.h>
#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/service_locator.h>
#include <uvo/types/string.h>

#include <cstdint>

namespace app_core {
namespace loader {

namespace application_state {
enum Type : std::uint32_t { Starting = 0, Running = 1, Stopping = 2, Stopped = 3 };
} // namespace application_state

namespace application_control_code {
enum Type : std::uint32_t { None = 0 };
} // namespace application_control_code

struct IApplicationInfrastructureLoader : uvo::IObject {
    UVO_DECLARE_IID(0x2C61A9E4u);
    virtual result_t GetRootServiceLocator(uvo::IServiceLocator** locator) = 0;
    virtual result_t StartLegacyComponents(const OstrelStartRecord* record) = 0;
    virtual result_t StopLegacyComponents() = 0;
    virtual result_t Reserved6() = 0;
    virtual result_t Reserved7() = 0;
    virtual result_t StartServiceManager(const ServiceManagerSettings* settings) = 0;
    virtual result_t StopServiceManager() = 0;

protected:
    ~IApplicationInfrastructureLoader() = default;
};

struct IApplicationStateReporter : uvo::IObject {
    UVO_DECLARE_IID(0x4D0F3B72u);
    virtual result_t StateChanged(std::uint32_t state, std::uint32_t timeoutMs, std::uint32_t controlCode,
                                  result_t result) = 0;

protected:
    ~IApplicationStateReporter() = default;
};

// Implemented by the application object.
struct IApplicationController : uvo::IObject {
    UVO_DECLARE_IID(0x06509D9Bu);
    virtual result_t Reserved3() = 0;
    virtual result_t Run(IApplicationInfrastructureLoader* infrastructureLoader,
                         IApplicationStateReporter* stateReporter) = 0;
    virtual result_t Shutdown() = 0;

protected:
    ~IApplicationController() = default;
};

struct IApplicationLoader : uvo::IObject {
    UVO_DECLARE_IID(0x8A2F6563u);
    // Runs `controller` on the calling thread and returns its result. The records and the
    // controller stay valid for the whole call.
    virtual result_t RunApplication(const TraceSettings* traceSettings, const std::uint32_t* flags,
                                    const DumpSettings* dumpSettings,
                                    const uvo::optional_t<uvo::types::string16_t>* text,
                                    IApplicationController* controller) = 0;

protected:
    ~IApplicationLoader() = default;
};

} // namespace loader
} // namespace app_core
