// The built application loader library, loaded the way the program loads it.

#include "stand_in_support.h"

#include "service_core.h"
#include "service_manager_probe.h"
#include "socket_service.h"

#include <app_core/loader/application_loader.h>
#include <app_core/loader/object_factory.h>

#include <types/services/product_info_provider.h>

#include <uvo/allocator.h>
#include <uvo/remoting/transport.h>
#include <uvo/text/cast.h>
#include <uvo/trace.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <functional>
#include <thread>

namespace {

using namespace app_core::loader;
using namespace stand_in_test;
using zolm_test::ReadAll;
using uvo::objptr_t;

// Holds the library open for as long as this object lives. The loader's code sits in that library,
// so the tests declare this object before their loader pointers; locals are destroyed in reverse
// order, and the library is closed last.
class LoaderLibrary {
public:
    // RTLD_NOW binds the library's symbols at load time, so an unresolved one gives a null handle
    // here and not a crash at some later call.
    LoaderLibrary() : m_handle(::dlopen(ZOLM_APP_CORE_LEGACY_PATH, RTLD_NOW)) {}
    ~LoaderLibrary()
    {
        if (m_handle)
            ::dlclose(m_handle);
    }
    GetObjectFactoryFn Entry() const
    {
        // Without the null test, glibc would take a null handle as RTLD_DEFAULT and search the
        // whole process for the symbol, hiding a failed load.
        return m_handle ? reinterpret_cast<GetObjectFactoryFn>(::dlsym(m_handle, kGetObjectFactoryEntry)) : nullptr;
    }
    // Goes through the entry to a factory, and through the factory to the loader. A failure at
    // either step is not reported by code; the tests look only at whether the returned pointer is
    // set.
    objptr_t<IApplicationLoader> CreateLoader() const
    {
        objptr_t<uvo::IObjectFactory> factory;
        objptr_t<IApplicationLoader> loader;
        if (auto entry = Entry(); entry && UVO_SUCCEEDED(entry(nullptr, kApplicationLoaderClassId, factory.Ref())))
            factory->CreateInstance(nullptr, IApplicationLoader::iid, reinterpret_cast<void**>(loader.Ref()));
        return loader;
    }

private:
    void* m_handle;
};

// Runs a body inside the loader; its count is left at what the test gave it.
class Controller final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IApplicationController> {
public:
    using Body = std::function<result_t(IApplicationInfrastructureLoader*, IApplicationStateReporter*)>;
    explicit Controller(Body body) : m_body(std::move(body)) {}

    result_t Reserved3() override { return uvo::errors::eNotImplemented; }
    // Notes the thread before the body starts, for the test to compare with its own. The body's
    // return value is handed on unchanged as the result of the run.
    result_t Run(IApplicationInfrastructureLoader* loader, IApplicationStateReporter* reporter) override
    {
        runThread = std::this_thread::get_id();
        return m_body(loader, reporter);
    }
    result_t Shutdown() override { return uvo::sOk; }

    std::thread::id runThread;

private:
    Body m_body;
};

// The prefix ends in a dot because the sink adds the rest of the name: the current file is
// zolm-gui.4711.log and the first one moved aside zolm-gui.4711.1.log. The size limit, 1 << 20 or
// 1048576 bytes, is far above what the tests write unless they lower it.
TraceSettings FileTraceTo(const std::string& directory, std::uint32_t threshold, bool enabled = true)
{
    TraceSettings settings;
    // The tabs let a test look for a field by its borders: a line traced at 300 holds "\t300\t"
    // right before its text.
    settings.LineFormat = uvo::types::string8_t("%Y.%m.%d %X\t%I\t%p\t");
    FileTraceSettings sink;
    sink.Threshold = threshold;
    sink.Enabled = enabled;
    sink.NamePrefix = uvo::text::Cast<uvo::types::string16_t>(std::string("zolm-gui.4711."));
    sink.Directory = uvo::text::Cast<uvo::types::string16_t>(directory);
    sink.MaxFileSize = 1 << 20;
    sink.MaxFileCount = 5;
    settings.FileSink = std::move(sink);
    return settings;
}

// The result code is optional, for the one caller that checks that a failed lookup is negative;
// the others need only the pointer.
template <class I>
objptr_t<I> Get(uvo::IServiceLocator* locator, result_t* result = nullptr)
{
    auto lookup = uvo::GetInterface<I>(locator);
    if (result)
        *result = lookup.result;
    return lookup.object;
}

TEST(ThreadedApplicationLoader, EntryRefusesOtherClassesAndInterfaces)
{
    LoaderLibrary library;
    auto entry = library.Entry();
    // dlerror tells why the last dlopen or dlsym failed, so the message covers both a library that
    // did not load and an entry that is not in it.
    ASSERT_NE(entry, nullptr) << ::dlerror();
    objptr_t<uvo::IObjectFactory> factory;
    // The class id is checked first, then the interface id: a wrong class yields no factory, while
    // the right class yields one that still refuses an interface it does not know.
    EXPECT_EQ(entry(nullptr, 0x1234, factory.Ref()), uvo::errors::eClassNotFound);
    ASSERT_EQ(entry(nullptr, kApplicationLoaderClassId, factory.Ref()), uvo::sOk);
    void* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, 0x0BADF00D, &object), uvo::errors::eNoInterface);
    EXPECT_EQ(object, nullptr);
    auto loader = library.CreateLoader();
    ASSERT_TRUE(loader);
    // The missing controller is what counts here: the last test of this file passes null for the
    // other four arguments and runs.
    EXPECT_EQ(loader->RunApplication(nullptr, nullptr, nullptr, nullptr, nullptr), uvo::errors::eInvalidArgument);
}

TEST(ThreadedApplicationLoader, RunsTheControllerOnTheCallingThreadAndTracesToTheFileSink)
{
    TempDir dir;
    LoaderLibrary library;
    auto loader = library.CreateLoader();
    ASSERT_TRUE(loader);

    // The threshold of 800 is inclusive and larger numbers are more verbose: of the three lines
    // traced below, 300 and 800 reach the file and 1000 does not.
    const TraceSettings traceSettings = FileTraceTo(dir.File("trace"), 800);
    const std::uint32_t flags = 1;
    DumpSettings dumps;
    objptr_t<Controller> controller(new Controller([&](IApplicationInfrastructureLoader* infrastructure,
                                                      IApplicationStateReporter* reporter) -> result_t {
        EXPECT_EQ(reporter->StateChanged(application_state::Starting, 1000, application_control_code::None, 0), 0);
        objptr_t<uvo::IServiceLocator> root;
        EXPECT_EQ(infrastructure->GetRootServiceLocator(root.Ref()), uvo::sOk);
        auto tracer = Get<uvo::ITracer>(root.get());
        UVO_TRACE(tracer, 300) << "an error line";
        UVO_TRACE(tracer, 800) << "a detail line " << 42;
        UVO_TRACE(tracer, 1000) << "a verbose line";
        // A value that is neither sOk nor an error code shows that RunApplication returns exactly
        // what the controller gave.
        return 42;
    }));
    // AddRef returns the count with the new reference in it, so one less is the count before; the
    // Release then gives the extra reference back.
    const std::uint32_t countBefore = controller->AddRef() - 1;
    controller->Release();

    EXPECT_EQ(loader->RunApplication(&traceSettings, &flags, &dumps, nullptr, controller.get()), 42);
    EXPECT_EQ(controller->runThread, std::this_thread::get_id());
    // The loader may take references while it runs but must have returned them all by now; one too
    // many would leak the controller, one too few would free it under the test.
    EXPECT_EQ(controller->AddRef() - 1, countBefore);
    controller->Release();

    // Read only after the run has returned, so the lines must have reached the file by then.
    const std::string trace = ReadAll(dir.File("trace/zolm-gui.4711.log"));
    EXPECT_NE(trace.find("\t300\tan error line\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("\t800\ta detail line 42\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("verbose"), std::string::npos) << trace;
    // "%Y.%m.%d %X" then the thread: "2024.05.06 07:08:09\t<tid>\t".
    ASSERT_GE(trace.size(), 20u);
    // The date takes 10 characters, the space 1 and the time 8, so the first tab stands at index
    // 19. The size check above keeps these three reads inside the string.
    EXPECT_EQ(trace[4], '.');
    EXPECT_EQ(trace[7], '.');
    EXPECT_EQ(trace[19], '\t');
}

// Shrinks the limits so that ten short lines are enough to fill several files, then reads which
// lines each remaining file starts with.
TEST(ThreadedApplicationLoader, FullFileMovesAsideUpToTheFileCount)
{
    TempDir dir;
    LoaderLibrary library;
    auto loader = library.CreateLoader();
    ASSERT_TRUE(loader);
    TraceSettings traceSettings = FileTraceTo(dir.Path(), 800);
    traceSettings.LineFormat = uvo::types::string8_t("");
    traceSettings.FileSink->MaxFileSize = 100;
    traceSettings.FileSink->MaxFileCount = 3;
    objptr_t<Controller> controller(new Controller([&](IApplicationInfrastructureLoader* infrastructure,
                                                      IApplicationStateReporter*) -> result_t {
        objptr_t<uvo::IServiceLocator> root;
        infrastructure->GetRootServiceLocator(root.Ref());
        auto tracer = Get<uvo::ITracer>(root.get());
        for (int i = 0; i < 10; ++i)
            UVO_TRACE(tracer, 300) << "line " << i << " " << std::string(40, 'x');
        return 0;
    }));
    EXPECT_EQ(loader->RunApplication(&traceSettings, nullptr, nullptr, nullptr, controller.get()), 0);
    // Two lines of 48 bytes fit in 100; three files in all, the current one first.
    EXPECT_EQ(ReadAll(dir.File("zolm-gui.4711.log")).substr(0, 6), "line 8");
    EXPECT_EQ(ReadAll(dir.File("zolm-gui.4711.1.log")).substr(0, 6), "line 6");
    EXPECT_EQ(ReadAll(dir.File("zolm-gui.4711.2.log")).substr(0, 6), "line 4");
    struct stat st;
    EXPECT_NE(::stat(dir.File("zolm-gui.4711.3.log").c_str(), &st), 0);
}

TEST(ThreadedApplicationLoader, DisabledSinkWritesNoFile)
{
    TempDir dir;
    LoaderLibrary library;
    auto loader = library.CreateLoader();
    ASSERT_TRUE(loader);
    const TraceSettings traceSettings = FileTraceTo(dir.File("trace"), 800, false);
    objptr_t<Controller> controller(new Controller([&](IApplicationInfrastructureLoader* infrastructure,
                                                      IApplicationStateReporter*) -> result_t {
        objptr_t<uvo::IServiceLocator> root;
        infrastructure->GetRootServiceLocator(root.Ref());
        auto tracer = Get<uvo::ITracer>(root.get());
        // Switching the sink off must not take the tracer away: code that traces still finds one,
        // and its lines go to no file.
        EXPECT_TRUE(tracer);
        UVO_TRACE(tracer, 300) << "nothing";
        return 0;
    }));
    EXPECT_EQ(loader->RunApplication(&traceSettings, nullptr, nullptr, nullptr, controller.get()), 0);
    struct stat st;
    EXPECT_NE(::stat(dir.File("trace/zolm-gui.4711.log").c_str(), &st), 0);
}

TEST(ThreadedApplicationLoader, RootLocatorOffersTheFrameworkServicesAndTheFactoryWhileTheManagerRuns)
{
    TempDir dir;
    auto core = product_service::ServiceCore::Create();
    // This role is what the connection made below reads back as 4, which shows that the answer
    // came from this service.
    core->roles().SetDefaultRole(product_service::role::kAuditor);
    product_service::SocketService service(core, dir.File("service.sock"));
    ASSERT_EQ(service.Start(), uvo::sOk);

    LoaderLibrary library;
    auto loader = library.CreateLoader();
    ASSERT_TRUE(loader);
    objptr_t<Controller> controller(new Controller([&](IApplicationInfrastructureLoader* infrastructure,
                                                      IApplicationStateReporter* reporter) -> result_t {
        reporter->StateChanged(application_state::Starting, 1000, 0, 0);
        objptr_t<uvo::IServiceLocator> root;
        EXPECT_EQ(infrastructure->GetRootServiceLocator(root.Ref()), uvo::sOk);
        auto probe = Get<app_core::legacy::IServiceManagerProbe>(root.get());
        EXPECT_TRUE(probe);
        // Starts at a value the probe should not give, so reading 0 proves that the call wrote it.
        std::uint32_t state = 99;
        EXPECT_EQ(probe->GetLastState(state), uvo::sOk);
        EXPECT_EQ(state, 0u);

        EXPECT_TRUE(Get<uvo::IAllocator>(root.get()));
        auto transport = Get<uvo::remoting::ITransportProvider>(root.get());
        EXPECT_TRUE(transport);
        objptr_t<uvo::remoting::ITransport> close;
        // Closing is offered by a second interface of the same transport object, so it is asked
        // for on the object and not on the locator.
        EXPECT_EQ(transport->QueryInterface(uvo::remoting::ITransport::iid, reinterpret_cast<void**>(close.Ref())), 0);
        EXPECT_EQ(close->Close(), uvo::sOk);

        result_t lookup = 0;
        // The connection factory belongs to the running service manager: it is absent here,
        // present after StartServiceManager and absent again after StopServiceManager.
        EXPECT_FALSE(Get<uvo::IRemoteConnectionFactory>(root.get(), &lookup));
        EXPECT_LT(lookup, 0);
        // A marker that is never followed as a pointer; a failed lookup has to leave the caller's
        // variable as it was, not set it to null.
        void* unknown = reinterpret_cast<void*>(0x1);
        EXPECT_LT(root->GetInterface(0x0BADF00D, 0, &unknown), 0);
        EXPECT_EQ(unknown, reinterpret_cast<void*>(0x1));

        ServiceManagerSettings settings;
        settings.settingsDbPath = uvo::types::string16_t(u"/store/s.kvdb");
        settings.saveSettings = false;
        settings.flags = 2;
        EXPECT_EQ(infrastructure->StartServiceManager(&settings), uvo::sOk);
        // The second start is refused and changes nothing: the settings read back below are still
        // the first ones, and the count of starts at the end is 1.
        EXPECT_EQ(infrastructure->StartServiceManager(&settings), uvo::errors::eAlreadyDone);
        ServiceManagerSettings kept;
        EXPECT_EQ(probe->GetSettings(kept), uvo::sOk);
        EXPECT_EQ(uvo::text::ToUtf8(kept.settingsDbPath), "/store/s.kvdb");
        EXPECT_FALSE(kept.saveSettings);
        EXPECT_EQ(kept.flags, 2u);

        // The factory reaches a service from any thread.
        std::uint32_t role = 0;
        // The lambda works on the locals of this body by reference, so the join has to come before
        // they are used again or go out of scope. A failed ASSERT leaves only the lambda; role
        // then stays 0 and the check after the join fails too.
        std::thread other([&] {
            auto factory = Get<uvo::IRemoteConnectionFactory>(root.get());
            ASSERT_TRUE(factory);
            objptr_t<uvo::IRemoteConnection> connection;
            ASSERT_EQ(Connect(factory.get(), dir.File("service.sock"), connection), uvo::sOk);
            auto provider = Fetch<qmx::IProductInfoProvider>(connection.get());
            ASSERT_TRUE(provider);
            EXPECT_EQ(provider->GetCurrentUserRole(role), uvo::sOk);
            connection->Close();
        });
        other.join();
        EXPECT_EQ(role, 4u);

        EXPECT_EQ(infrastructure->StopServiceManager(), uvo::sOk);
        EXPECT_FALSE(Get<uvo::IRemoteConnectionFactory>(root.get()));
        std::uint32_t starts = 0, stops = 0;
        probe->GetCounts(starts, stops);
        EXPECT_EQ(starts, 1u);
        EXPECT_EQ(stops, 1u);
        EXPECT_EQ(infrastructure->Reserved6(), uvo::errors::eNotImplemented);
        return 0;
    }));
    EXPECT_EQ(loader->RunApplication(nullptr, nullptr, nullptr, nullptr, controller.get()), 0);
    // The service stops only after the run has ended, so the manager and its connection were done
    // with it first.
    core->Stop();
}

} // namespace
