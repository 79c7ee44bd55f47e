/*
 * Checks how qmx::ScopedServiceManagerInitializer drives an application loader: the record it
 * hands over, the order of start and stop calls, and what it reports when a step fails. A
 * recording loader notes the calls, and a fake locator answers only with the tracer and root
 * provider that a test has plugged in. The fixture owns these fakes, so they outlive an
 * initializer declared in a test body. Many tests put that initializer in an inner block, because
 * its destructor makes the stop calls that are then read from the loader's list. Two table tests
 * check the path helpers without the fixture.
 */
#include <qmx_common/scoped_service_manager_initializer.h>

#include <qmx_common/process_tools.h>

#include <recording_tracer.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>
#include <uvo/text/cast.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using app_core::loader::IApplicationInfrastructureLoader;
using app_core::loader::OstrelStartRecord;
using app_core::loader::ServiceManagerSettings;
using qmx::ScopedServiceManagerInitializer;
using uvo::types::string16_t;

std::string U8(const string16_t& text) { return uvo::text::ToUtf8(text); }
string16_t U16(const char16_t* text) { return string16_t(text); }

// Records every loader call; the records are copied while the call runs, since the
// caller destroys them afterwards.
class RecordingLoader final : public IApplicationInfrastructureLoader {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }

    result_t GetRootServiceLocator(uvo::IServiceLocator**) override { return Log("GetRootServiceLocator"); }
    // The call is logged before the configured result is returned, so a refused start still shows
    // up in calls, as the failure tests expect.
    result_t StartLegacyComponents(const OstrelStartRecord* record) override
    {
        // The assignment also engages the optional, which is how a test sees that a record arrived
        // at all.
        ostrelRecord = *record;
        Log("StartLegacyComponents");
        return legacyResult;
    }
    result_t StopLegacyComponents() override { return Log("StopLegacyComponents"); }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Reserved7() override { return uvo::errors::eNotImplemented; }
    result_t StartServiceManager(const ServiceManagerSettings* record) override
    {
        settings = *record;
        Log("StartServiceManager");
        return startResult;
    }
    result_t StopServiceManager() override { return Log("StopServiceManager"); }

    // Succeeds every time, so the plain overrides can return it directly. The two start methods
    // drop its result and return their own configurable one.
    result_t Log(const char* call)
    {
        calls.push_back(call);
        return uvo::sOk;
    }

    // Begins at zero because the fixture owns the object, not a reference. A user that releases
    // what it took brings the count back to zero, and nothing is deleted at that point.
    std::atomic<std::uint32_t> refs{0};
    std::vector<std::string> calls;
    std::optional<ServiceManagerSettings> settings;
    std::optional<OstrelStartRecord> ostrelRecord;
    result_t startResult = uvo::sOk;
    result_t legacyResult = uvo::sOk;
};

class FakeGrootProvider final : public qmx::IGrootProvider {
public:
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // Hands out its own address as the opaque root pointer, so a test can compare qmx::g_groot
    // with &groot. No reference is added for it, so refs counts only those taken on the provider
    // interface.
    result_t GetGroot(void** groot) override
    {
        // On failure the caller's pointer stays untouched and only the code tells what happened.
        if (UVO_SUCCEEDED(result))
            *groot = this;
        return result;
    }
    std::atomic<std::uint32_t> refs{0};
    result_t result = uvo::sOk;
};

// Its reference count is a constant, since the fixture member lives as long as the test and must
// not delete itself.
class FakeLocator final : public uvo::IServiceLocator {
public:
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    // A service is found only if its pointer below has been set; otherwise the answer is
    // eNoInterface. That is how a test stages a missing tracer or a missing root provider.
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::ITracer::iid && tracer) {
            // The caller receives its own reference and has to release it.
            tracer->AddRef();
            *object = static_cast<uvo::ITracer*>(tracer);
            return uvo::sOk;
        }
        if (iid == qmx::IGrootProvider::iid && groot) {
            groot->AddRef();
            *object = static_cast<qmx::IGrootProvider*>(groot);
            return uvo::sOk;
        }
        return uvo::errors::eNoInterface;
    }
    // Null by default, so a test has to opt in to each service before calling Init.
    uvo_test::RecordingTracer* tracer = nullptr;
    FakeGrootProvider* groot = nullptr;
};

struct ServiceManagerInitializer : ::testing::Test {
    // Only the extended mode varies. The library directory is joined with the manifest and module
    // names, the storage directory with the two database names, and the last two flags become
    // saveSettings and saveData.
    result_t InitLikeTheProgram(ScopedServiceManagerInitializer& initializer, bool extendedMode = false)
    {
        return initializer.Init(&locator, &loader, extendedMode, U16(u"zolm-gui_settings.kvdb"),
                                U16(u"zolm-gui_storage.kvdb"), U16(u"zolm_gui.esm"),
                                U16(u"/opt/morvantis/zolm/lib64/"),
                                U16(u"/var/opt/morvantis/zolm/private/storage/kvdb-user/"), string16_t(), string16_t(),
                                false, false);
    }

    uvo_test::RecordingTracer tracer;
    FakeGrootProvider groot;
    FakeLocator locator;
    RecordingLoader loader;
};

TEST_F(ServiceManagerInitializer, ProgramCallHandsTheLoaderTheExpectedRecord)
{
    {
        // False leaves the older system out, so the only start call is StartServiceManager.
        ScopedServiceManagerInitializer initializer(false);
        ASSERT_EQ(InitLikeTheProgram(initializer), uvo::sOk);
        // Guards the dereference below: without a recorded call the optional would be empty.
        ASSERT_TRUE(loader.settings);
        const ServiceManagerSettings& s = *loader.settings;
        EXPECT_EQ(U8(s.servicesModulePath), "/opt/morvantis/zolm/lib64/libvarnelo_services.so");
        EXPECT_EQ(U8(s.storageModulePath), "/opt/morvantis/zolm/lib64/libkey_value_storage.so");
        EXPECT_EQ(U8(s.settingsDbPath), "/var/opt/morvantis/zolm/private/storage/kvdb-user/zolm-gui_settings.kvdb");
        EXPECT_FALSE(s.saveSettings);
        EXPECT_EQ(U8(s.dataDbPath), "/var/opt/morvantis/zolm/private/storage/kvdb-user/zolm-gui_storage.kvdb");
        EXPECT_FALSE(s.saveData);
        ASSERT_EQ(s.manifests.size(), 1u);
        EXPECT_EQ(U8(s.manifests[0].path), "/opt/morvantis/zolm/lib64/zolm_gui.esm");
        EXPECT_EQ(s.manifests[0].value, 0u);
        EXPECT_TRUE(s.basesDirectory.empty());
        EXPECT_TRUE(s.cacheDirectory.empty());
        // Bit 1 alone is set when the extended mode is off.
        EXPECT_EQ(s.flags, 2u);
        // Reserved fields keep their defaults.
        EXPECT_EQ(s.reserved1, 1u);
        EXPECT_EQ(s.reserved2 + s.reserved3 + s.reserved4 + s.reserved6, 0u);
        EXPECT_TRUE(s.reservedList.empty());
        EXPECT_TRUE(s.reservedText1.empty() && s.reservedText2.empty());
        EXPECT_EQ(loader.calls, std::vector<std::string>{"StartServiceManager"});
        // The loader is not held.
        EXPECT_EQ(loader.refs, 0u);
    }
    // Leaving the block ran the destructor, which added the stop call.
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"StartServiceManager", "StopServiceManager"}));
    EXPECT_TRUE(tracer.Messages().empty());
}

// Extended mode adds bits 2 and 3 to the base value: 2 + 4 + 8 = 14.
TEST_F(ServiceManagerInitializer, SwitchOnSetsBitsTwoAndThree)
{
    ScopedServiceManagerInitializer initializer(false);
    ASSERT_EQ(InitLikeTheProgram(initializer, true), uvo::sOk);
    EXPECT_EQ(loader.settings->flags, 14u);
}

// A slash is added only if the directory is not empty and does not already end in one. So "/dir//"
// keeps both of its slashes, an empty directory leaves the name relative, and an empty name still
// gives "/var/kvdb-user/".
TEST(ServiceManagerPaths, JoinPutsOneSlashBetweenDirectoryAndName)
{
    struct Case {
        const char16_t* directory;
        const char16_t* name;
        const char* joined;
    };
    const Case cases[] = {
        {u"/var/kvdb-user/", u"a.kvdb", "/var/kvdb-user/a.kvdb"},
        {u"/var/kvdb-user", u"a.kvdb", "/var/kvdb-user/a.kvdb"},
        {u"", u"a.kvdb", "a.kvdb"},
        {u"/", u"a.kvdb", "/a.kvdb"},
        {u"relative", u"a.kvdb", "relative/a.kvdb"},
        {u"/dir//", u"a.kvdb", "/dir//a.kvdb"},
        {u"/var/kvdb-user", u"", "/var/kvdb-user/"},
        {u"", u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(qmx::JoinPathWithSeparator(U16(c.directory), U16(c.name))), c.joined)
            << U8(U16(c.directory)) << " + " << U8(U16(c.name));
}

// The "lib" prefix goes behind the last slash of the module name, not in front of the whole name:
// "sub/module" under "/lib/" becomes "/lib/sub/libmodule.so".
TEST(ServiceManagerPaths, ModulePathPrefixesTheLastComponent)
{
    struct Case {
        const char16_t* directory;
        const char16_t* module;
        const char* path;
    };
    const Case cases[] = {
        {u"/opt/morvantis/zolm/lib64/", u"varnelo_services", "/opt/morvantis/zolm/lib64/libvarnelo_services.so"},
        {u"/opt/morvantis/zolm/lib64", u"key_value_storage", "/opt/morvantis/zolm/lib64/libkey_value_storage.so"},
        {u"/lib/", u"sub/module", "/lib/sub/libmodule.so"},
        {u"", u"module", "libmodule.so"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(qmx::service_manager_paths::BuildModulePath(U16(c.directory), U16(c.module))), c.path);
}

TEST_F(ServiceManagerInitializer, StorageDirectoryWithoutSlashStillGetsOne)
{
    ScopedServiceManagerInitializer initializer(false);
    // The two save flags differ here, so swapping them on the way to the record would show.
    ASSERT_EQ(initializer.Init(&locator, &loader, false, U16(u"s.kvdb"), U16(u"d.kvdb"), U16(u"m.esm"), U16(u"/lib"),
                               U16(u"/store"), string16_t(), string16_t(), true, false),
              uvo::sOk);
    EXPECT_EQ(U8(loader.settings->settingsDbPath), "/store/s.kvdb");
    EXPECT_EQ(U8(loader.settings->dataDbPath), "/store/d.kvdb");
    EXPECT_EQ(U8(loader.settings->manifests[0].path), "/lib/m.esm");
    EXPECT_TRUE(loader.settings->saveSettings);
    EXPECT_FALSE(loader.settings->saveData);
}

// A start that failed must not be paired with a stop: after the block the list still holds the
// start call alone.
TEST_F(ServiceManagerInitializer, FailedStartReturnsItsCodeAndStopsNothing)
{
    loader.startResult = uvo::errors::eAccessDenied;
    {
        ScopedServiceManagerInitializer initializer(false);
        EXPECT_EQ(InitLikeTheProgram(initializer), uvo::errors::eAccessDenied);
    }
    EXPECT_EQ(loader.calls, std::vector<std::string>{"StartServiceManager"});
    EXPECT_TRUE(tracer.Messages().empty());
}

// Asking for the older system in the constructor does not start it. Without Init the destructor
// has nothing to stop.
TEST_F(ServiceManagerInitializer, InitializerNeverInitialisedCallsNoLoaderOperation)
{
    { ScopedServiceManagerInitializer initializer(true); }
    EXPECT_TRUE(loader.calls.empty());
}

TEST_F(ServiceManagerInitializer, MissingLoaderIsRefused)
{
    ScopedServiceManagerInitializer initializer(false);
    EXPECT_EQ(initializer.Init(&locator, nullptr, false, U16(u"s"), U16(u"d"), U16(u"m"), U16(u"/lib/"), U16(u"/s/"),
                               string16_t(), string16_t(), false, false),
              uvo::errors::eInvalidArgument);
}

// The two systems nest: the older one starts before the service manager and stops after it, so the
// stop calls mirror the start calls.
TEST_F(ServiceManagerInitializer, OlderSystemStartsFirstAndStopsLast)
{
    locator.tracer = &tracer;
    locator.groot = &groot;
    ::unsetenv("ZQ_PLUGINS_PATH");
    {
        ScopedServiceManagerInitializer initializer(true);
        ASSERT_EQ(InitLikeTheProgram(initializer), uvo::sOk);
        ASSERT_TRUE(loader.ostrelRecord);
        // Unlike the service modules, this module's file name gets no "lib" prefix.
        EXPECT_EQ(U8(loader.ostrelRecord->loaderModulePath), "/opt/morvantis/zolm/lib64/loader.so");
        EXPECT_EQ(U8(loader.ostrelRecord->parametersModule), "libparams.so");
        EXPECT_EQ(loader.ostrelRecord->reserved, 0u);
        EXPECT_FALSE(loader.ostrelRecord->group.has_value());
        // The variable was unset before the block, so the value seen here was put there by Init.
        // It is the library directory without its trailing slash.
        const char* plugins = std::getenv("ZQ_PLUGINS_PATH");
        ASSERT_NE(plugins, nullptr);
        EXPECT_STREQ(plugins, "/opt/morvantis/zolm/lib64");
        EXPECT_EQ(qmx::g_groot, &groot);
        // Init gives the provider back once it has the root pointer.
        EXPECT_EQ(groot.refs, 0u);
        EXPECT_EQ(loader.refs, 1u);   // the older system's starter holds it
    }
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"StartLegacyComponents", "StartServiceManager",
                                                      "StopServiceManager", "StopLegacyComponents"}));
    EXPECT_EQ(loader.refs, 0u);
    // The global outlives the fixture. Without this reset it would point at a destroyed groot
    // while later tests run.
    qmx::g_groot = nullptr;
}

// When the older system fails to start, Init returns that code at once: the service manager is not
// started, and the failed start is not followed by a stop.
TEST_F(ServiceManagerInitializer, FailingOlderSystemLeavesTheServiceManagerAlone)
{
    locator.tracer = &tracer;
    loader.legacyResult = uvo::errors::eUnspecified;
    {
        ScopedServiceManagerInitializer initializer(true);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(InitLikeTheProgram(initializer), uvo::errors::eUnspecified);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to initialize ostrel\n");
        // The reference taken for the older system is dropped on failure already, before the
        // initializer is destroyed.
        EXPECT_EQ(loader.refs, 0u);
    }
    EXPECT_EQ(loader.calls, std::vector<std::string>{"StartLegacyComponents"});
    // The expected text contains the position, 43, and the wording of the checked call, so moving
    // or rewording that call in the implementation changes this string.
    EXPECT_EQ(tracer.Single(),
              "qmx_common/scoped_service_manager_initializer:43(m_ostrelInitializer->Init(loader, sl, libDirectory)),"
              "(UVO_SUCCEEDED(_result)) failed: result = 0x8000004b (Unspecified error)Cannot initialize ostrel");
}

// The older system is already running when the provider lookup fails, so Init itself has to undo
// that start.
TEST_F(ServiceManagerInitializer, MissingRootProviderStopsTheOlderSystemAtOnce)
{
    locator.tracer = &tracer;   // no groot provider
    {
        ScopedServiceManagerInitializer initializer(true);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(InitLikeTheProgram(initializer), uvo::errors::eNoInterface);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to get groot provider\n");
        // Checked while the initializer still exists, which shows that the stop came from Init and
        // not from the destructor.
        EXPECT_EQ(loader.calls, (std::vector<std::string>{"StartLegacyComponents", "StopLegacyComponents"}));
        EXPECT_EQ(loader.refs, 0u);
    }
    // The destructor must not stop the older system a second time.
    EXPECT_EQ(loader.calls.size(), 2u);
}

// Here the provider exists but GetGroot fails, so Init passes on that code and prints a different
// message from the one for a missing provider.
TEST_F(ServiceManagerInitializer, FailingRootProviderIsReportedWithItsCode)
{
    locator.groot = &groot;   // and no tracer: Init works the same, silently
    groot.result = uvo::errors::eNotFound;
    ScopedServiceManagerInitializer initializer(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(InitLikeTheProgram(initializer), uvo::errors::eNotFound);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to get groot\n");
    // The provider is released on the failure path too.
    EXPECT_EQ(groot.refs, 0u);
    EXPECT_EQ(loader.calls, (std::vector<std::string>{"StartLegacyComponents", "StopLegacyComponents"}));
}

} // namespace
