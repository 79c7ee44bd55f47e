#pragma once
// What the loader library's service manager was asked to do, for whoever needs to look:
// the root locator hands this interface out.

#include <app_core/loader/service_manager_settings.h>

#include <uvo/object.h>
#include <uvo/result.h>

#include <cstdint>

namespace app_core {
namespace legacy {

struct IServiceManagerProbe : uvo::IObject {
    UVO_DECLARE_IID(0x1C7E4A93u);
    virtual result_t IsRunning(bool& running) = 0;
    // The record of the last successful start; 0x8000004C before any.
    virtual result_t GetSettings(loader::ServiceManagerSettings& settings) = 0;
    // How often the manager was started and stopped.
    virtual result_t GetCounts(std::uint32_t& starts, std::uint32_t& stops) = 0;
    // The last state reported by the application; 0x8000004C before any report.
    virtual result_t GetLastState(std::uint32_t& state) = 0;

protected:
    ~IServiceManagerProbe() = default;
};

} // namespace legacy
} // namespace app_core
