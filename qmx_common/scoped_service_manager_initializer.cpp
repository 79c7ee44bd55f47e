/*
 * Brings up the service manager through the application loader, after the older component system
 * when that was asked for. Both Init methods collect an undo action for each completed step in a
 * local list, so an early return reverses what was done so far. Reaching the end moves the list
 * into the member list, which Cleanup or the destructor runs later. Since the actions run last
 * first, the order in which they are added is the reverse of the shutdown order and must be kept.
 */
#include <qmx_common/scoped_service_manager_initializer.h>

#include <qmx_common/process_tools.h>

#include <types/product_constants.h>

#include <uvo/rtl/check.h>
#include <uvo/trace.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qmx {

void* g_groot = nullptr;

namespace {

using app_core::loader::IApplicationInfrastructureLoader;
using uvo::types::string16_t;

// The check line quotes this source and line whatever the build layout.
constexpr char kSourceFile[] = "qmx_common/scoped_service_manager_initializer";
constexpr int kOstrelCheckLine = 43;

// The older system always loads from the product's library directory, whatever
// directory it is given.
constexpr const char16_t* kOstrelLibDirectory = paths::kLibraryDirectory16;
// Complete file names, used without BuildModulePath, which would turn loader.so into
// libloader.so.so.
constexpr char16_t kOstrelLoaderModule[] = u"loader.so";
constexpr char16_t kOstrelParametersModule[] = u"libparams.so";

// Removes all trailing slashes, so /a/b// gives /a/b and a lone / gives an empty string. Each
// UTF-16 unit is cut to one char, so other callers must also pass ASCII only.
std::string WithoutTrailingSlashes(std::u16string_view directory)
{
    while (!directory.empty() && directory.back() == u'/')
        directory.remove_suffix(1);
    std::string narrow;
    for (char16_t c : directory)
        narrow.push_back(static_cast<char>(c));   // the fixed directory is ASCII
    return narrow;
}

} // namespace

namespace service_manager_paths {

string16_t BuildModulePath(const string16_t& libDirectory, const string16_t& moduleName)
{
    const auto view = moduleName.view();
    // Splits after the last slash: sub/core has the head sub/ and the last part core, giving
    // sub/libcore.so. Without a slash the head is empty and core gives libcore.so.
    const auto slash = view.rfind(u'/');
    const std::u16string_view head = slash == std::u16string_view::npos ? std::u16string_view() : view.substr(0, slash + 1);
    const std::u16string_view last = slash == std::u16string_view::npos ? view : view.substr(slash + 1);
    string16_t file(head);
    file.append(u"lib");
    file.append(last);
    file.append(u".so");
    return JoinPathWithSeparator(libDirectory, file);
}

} // namespace service_manager_paths

result_t OstrelInitializer::Init(IApplicationInfrastructureLoader* loader, uvo::IServiceLocator* sl,
                                 const string16_t& /*libDirectory*/)
{
    CleanupList steps;
    m_loader = loader;
    // Added first so that it runs last: the stop action below still needs m_loader.
    steps.Add([this] { m_loader.reset(); });

    app_core::loader::OstrelStartRecord record;
    record.loaderModulePath =
        JoinPathWithSeparator(string16_t(kOstrelLibDirectory), string16_t(kOstrelLoaderModule));
    record.parametersModule = string16_t(kOstrelParametersModule);

    // The 1 replaces a value inherited from the environment. No undo action restores it, so the
    // variable stays set after a later failure and after Cleanup.
    if (::setenv(service_manager_paths::kPluginsPathVariable,
                 WithoutTrailingSlashes(kOstrelLibDirectory).c_str(), 1) != 0)
        return uvo::errors::eOutOfMemory;   // `steps` let the loader go

    // Matters to direct callers only; ScopedServiceManagerInitializer::Init refuses a null loader
    // before it gets here.
    if (!m_loader)
        return uvo::errors::eInvalidArgument;
    result_t result = m_loader->StartLegacyComponents(&record);
    if (UVO_FAILED(result)) {
        std::fputs("Failed to initialize ostrel\n", stderr);
        return result;
    }
    // Added only after a successful start, so a failed start is not followed by a stop. From here
    // on, a failure to get the provider or the root object stops the older system again.
    steps.Add([this] {
        if (m_loader)
            m_loader->StopLegacyComponents();
    });

    uvo::objptr_t<IGrootProvider> provider;
    result = uvo::GetInterface(sl, provider.Ref());
    if (UVO_FAILED(result)) {
        std::fputs("Failed to get groot provider\n", stderr);
        return result;
    }
    result = provider->GetGroot(&g_groot);
    if (UVO_FAILED(result)) {
        std::fputs("Failed to get groot\n", stderr);
        return result;
    }
    // Success: the undo actions now wait for Cleanup instead of running on return.
    m_cleanups.Append(std::move(steps));
    return result;
}

ScopedServiceManagerInitializer::ScopedServiceManagerInitializer(bool withOstrel)
{
    if (withOstrel)
        m_ostrelInitializer = std::make_unique<OstrelInitializer>();
    // The first action in the list and so the last to run: the older system's initializer is
    // destroyed only after the actions Init appended have finished.
    m_cleanups.Add([this] {
        if (m_ostrelInitializer)
            m_ostrelInitializer->Cleanup();
        m_ostrelInitializer.reset();
    });
}

ScopedServiceManagerInitializer::~ScopedServiceManagerInitializer()
{
    // The actions use m_loader and m_ostrelInitializer through this. Both are declared after
    // m_cleanups and so are destroyed before it, which is why the list must run here in the body.
    m_cleanups.RunNoThrow();
}

result_t ScopedServiceManagerInitializer::Init(uvo::IServiceLocator* sl, IApplicationInfrastructureLoader* loader,
                                               bool extendedMode, const string16_t& settingsDbName,
                                               const string16_t& dataDbName, const string16_t& manifestName,
                                               const string16_t& libDirectory, const string16_t& storageDirectory,
                                               const string16_t& basesDirectory, const string16_t& cacheDirectory,
                                               bool saveSettings, bool saveData)
{
    using namespace service_manager_paths;
    namespace flags = app_core::loader::service_manager_flags;

    // A missing loader would be called below.
    if (!loader)
        return uvo::errors::eInvalidArgument;

    CleanupList steps;
    {
        uvo::objptr_t<uvo::ITracer> tracer;
        // The result is ignored because the tracer serves only to report a failure below; without
        // a locator it stays empty.
        if (sl)
            uvo::GetInterface(sl, tracer.Ref());
        if (m_ostrelInitializer) {
            result_t result = uvo::sOk;
            UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kOstrelCheckLine, tracer,
                                   m_ostrelInitializer->Init(loader, sl, libDirectory))
                << "Cannot initialize ostrel";
            // No undo action is needed yet, as a failed OstrelInitializer::Init has already
            // reversed its own steps.
            if (UVO_FAILED(result))
                return result;
            steps.Add([this] {
                if (m_ostrelInitializer)
                    m_ostrelInitializer->Cleanup();
            });
        }
    }

    app_core::loader::ServiceManagerSettings settings;
    settings.servicesModulePath = BuildModulePath(libDirectory, string16_t(paths::kServicesModule));
    settings.storageModulePath = BuildModulePath(libDirectory, string16_t(paths::kStorageModule));
    settings.cacheDirectory = cacheDirectory;
    settings.basesDirectory = basesDirectory;
    // Both databases go under the storage directory, while the manifest below is looked up in the
    // library directory next to the modules.
    settings.settingsDbPath = JoinPathWithSeparator(storageDirectory, settingsDbName);
    settings.saveSettings = saveSettings;
    settings.dataDbPath = JoinPathWithSeparator(storageDirectory, dataDbName);
    settings.saveData = saveData;
    app_core::loader::ManifestEntry manifest;
    manifest.path = JoinPathWithSeparator(libDirectory, manifestName);
    manifest.value = 0;
    settings.manifests.push_back(std::move(manifest));
    // Flags outside the two named masks keep the defaults of ServiceManagerSettings. The else
    // branch clears its mask explicitly, so the outcome does not depend on that default.
    settings.flags &= ~flags::kBit0;
    if (extendedMode)
        settings.flags |= flags::kBits2And3;
    else
        settings.flags &= ~flags::kBits2And3;

    m_loader = loader;
    // Added before the stop action so that it runs after it; the other way round, the stop action
    // would find m_loader null and skip StopServiceManager.
    steps.Add([this] { m_loader = nullptr; });

    const result_t result = loader->StartServiceManager(&settings);
    if (UVO_SUCCEEDED(result)) {
        steps.Add([this] {
            if (m_loader)
                m_loader->StopServiceManager();
        });
    }
    // Done even when StartServiceManager failed: the older system then keeps running until the
    // destructor, and only the stop action for the manager is absent.
    m_cleanups.Append(std::move(steps));
    return result;
}

} // namespace qmx
