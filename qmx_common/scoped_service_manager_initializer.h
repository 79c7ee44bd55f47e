#pragma once
// Starts the framework's service manager for the process through the application loader
// and stops it again on destruction. Optionally starts the older component system first.

#include <qmx_common/cleanup_list.h>

#include <app_core/loader/application_loader.h>

#include <uvo/object.h>
#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/types/string.h>

#include <memory>

namespace qmx {

// The older component system's root provider, reached through the root locator.
struct IGrootProvider : uvo::IObject {
    UVO_DECLARE_IID(0xEF9425BBu);
    // Fills the process-wide pointer variable at `groot`.
    virtual result_t GetGroot(void** groot) = 0;

protected:
    ~IGrootProvider() = default;
};

// The older system's root object, as its provider hands it out. Nothing else reads it.
extern void* g_groot;

namespace service_manager_paths {

constexpr char kPluginsPathVariable[] = "ZQ_PLUGINS_PATH";

// The library file of a module: "lib" + name + ".so", with "lib" in front of the last
// component when the name has a directory part, joined to the library directory.
uvo::types::string16_t BuildModulePath(const uvo::types::string16_t& libDirectory,
                                       const uvo::types::string16_t& moduleName);

} // namespace service_manager_paths

class OstrelInitializer {
public:
    OstrelInitializer() = default;
    OstrelInitializer(const OstrelInitializer&) = delete;
    OstrelInitializer& operator=(const OstrelInitializer&) = delete;

    // `libDirectory` is not used: the older system has a fixed library directory.
    result_t Init(app_core::loader::IApplicationInfrastructureLoader* loader, uvo::IServiceLocator* sl,
                  const uvo::types::string16_t& libDirectory);

    // Stops what Init started and lets the loader go, last first.
    void Cleanup() { m_cleanups.Run(); }

private:
    uvo::objptr_t<app_core::loader::IApplicationInfrastructureLoader> m_loader;
    CleanupList m_cleanups;
};

class ScopedServiceManagerInitializer {
public:
    // `withOstrel`: Init starts the older component system first.
    explicit ScopedServiceManagerInitializer(bool withOstrel);
    ScopedServiceManagerInitializer(const ScopedServiceManagerInitializer&) = delete;
    ScopedServiceManagerInitializer& operator=(const ScopedServiceManagerInitializer&) = delete;
    // Runs the clean-up steps, last first: for a started manager StopServiceManager comes
    // first, while the loader is still known.
    ~ScopedServiceManagerInitializer();

    // Returns StartServiceManager's result, or the older system's failure. `loader` is not
    // referenced; it must outlive this object.
    result_t Init(uvo::IServiceLocator* sl, app_core::loader::IApplicationInfrastructureLoader* loader,
                  bool extendedMode, const uvo::types::string16_t& settingsDbName,
                  const uvo::types::string16_t& dataDbName, const uvo::types::string16_t& manifestName,
                  const uvo::types::string16_t& libDirectory, const uvo::types::string16_t& storageDirectory,
                  const uvo::types::string16_t& basesDirectory, const uvo::types::string16_t& cacheDirectory,
                  bool saveSettings, bool saveData);

private:
    CleanupList m_cleanups;
    std::unique_ptr<OstrelInitializer> m_ostrelInitializer;
    app_core::loader::IApplicationInfrastructureLoader* m_loader = nullptr;
};

} // namespace qmx
