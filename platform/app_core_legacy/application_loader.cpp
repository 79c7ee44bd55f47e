// The application loader library: its object factory, the loader that runs the
// application, and the infrastructure that the application is given while it runs (root
// service locator, service manager, state reporter).

#include "file_tracer.h"
#include "service_manager_probe.h"

#include "remoting.h"

#include <app_core/loader/application_loader.h>
#include <app_core/loader/object_factory.h>

#include <uvo/allocator.h>
#include <uvo/remoting/remote_connection.h>
#include <uvo/remoting/transport.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>

namespace app_core {
namespace legacy {

namespace {

using namespace app_core::loader;

// A null result from this allocator means failure and not an empty request, because sizes of zero
// are raised to one byte.
class HeapAllocator final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::IAllocator> {
public:
    void* Allocate(std::uint64_t size) override { return std::malloc(size ? size : 1); }
    // realloc with size 0 may free the block and return null, so one byte is asked for instead. On
    // failure the old block stays valid and still belongs to the caller.
    void* Reallocate(void* block, std::uint64_t size) override { return std::realloc(block, size ? size : 1); }
    void Free(void* block) override { std::free(block); }
};

// The transport's lookup object and the transport itself.
class Transport final
    : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::remoting::ITransportProvider, uvo::remoting::ITransport> {
public:
    result_t Close() override { return uvo::sOk; }
};

// Keeps what it was asked and starts no components of its own; while running it offers
// the remoting's connection factory.
class ServiceManager final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IServiceManagerProbe> {
public:
    explicit ServiceManager(uvo::ITracer* tracer) : m_tracer(tracer) {}

    // The manager counts as running exactly while m_factory is set. A second Start without a Stop
    // between gives eAlreadyDone; after a Stop it can be started again.
    result_t Start(const ServiceManagerSettings* settings)
    {
        if (!settings)
            return uvo::errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_factory)
            return uvo::errors::eAlreadyDone;
        try {
            uvo::objptr_t<uvo::IRemoteConnectionFactory> factory;
            const result_t result = uvo::remoting::CreateSocketConnectionFactory(m_tracer.get(), factory.Ref());
            if (UVO_FAILED(result))
                return result;
            // Copying the settings may throw, so it comes before the factory is stored: a failed
            // copy leaves the manager stopped and the start uncounted.
            m_settings = *settings;
            m_factory = std::move(factory);
        } catch (const std::bad_alloc&) {
            return uvo::errors::eOutOfMemory;
        }
        ++m_starts;
        return uvo::sOk;
    }

    // Calling this on a stopped manager is harmless and gives sFalse without counting. After one
    // Start and one Stop by the application, the extra Stop in RunApplication leaves m_stops at 1.
    result_t Stop()
    {
        // Declared before the lock and therefore destroyed after it, so the manager's reference is
        // released with the mutex free. Swapping the two lines would run the factory's teardown
        // under the lock.
        uvo::objptr_t<uvo::IRemoteConnectionFactory> factory;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_factory)
            return uvo::sFalse;
        factory.swap(m_factory);
        ++m_stops;
        return uvo::sOk;
    }

    // Expects a non-null object pointer; RootLocator::GetInterface has checked it before calling.
    result_t GetFactory(void** object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_factory)
            return uvo::errors::eNoInterface;
        // The reference is added under the lock, so a Stop on another thread cannot drop the
        // manager's reference between the test above and this line.
        m_factory->AddRef();
        *object = m_factory.get();
        return uvo::sOk;
    }

    void ReportState(std::uint32_t state)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastState = state;
    }

    result_t IsRunning(bool& running) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        running = static_cast<bool>(m_factory);
        return uvo::sOk;
    }

    // The settings outlive Stop, so they can still be read after the run has stopped the manager;
    // eNotFound means that no Start has stored them yet.
    result_t GetSettings(ServiceManagerSettings& settings) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_settings)
            return uvo::errors::eNotFound;
        try {
            // The copy may allocate, and whatever it throws becomes a result code, so that no
            // exception leaves through the interface.
            settings = *m_settings;
        } catch (...) {
            return uvo::errors::eOutOfMemory;
        }
        return uvo::sOk;
    }

    // Both counters are read under one lock and so belong together: they are equal while the
    // manager is stopped, and starts is one ahead while it runs.
    result_t GetCounts(std::uint32_t& starts, std::uint32_t& stops) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        starts = m_starts;
        stops = m_stops;
        return uvo::sOk;
    }

    result_t GetLastState(std::uint32_t& state) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The optional tells "nothing reported yet" from a reported state of 0.
        if (!m_lastState)
            return uvo::errors::eNotFound;
        state = *m_lastState;
        return uvo::sOk;
    }

private:
    uvo::objptr_t<uvo::ITracer> m_tracer;
    // Guards the members below; m_tracer is set in the constructor and not changed afterwards.
    std::mutex m_mutex;
    uvo::objptr_t<uvo::IRemoteConnectionFactory> m_factory;
    std::optional<ServiceManagerSettings> m_settings;
    std::optional<std::uint32_t> m_lastState;
    std::uint32_t m_starts = 0;
    std::uint32_t m_stops = 0;
};

// Every member is set before the locator is handed out, so lookups from any thread need
// no lock; only the factory's presence changes, under the service manager's lock.
class RootLocator final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::IServiceLocator> {
public:
    RootLocator(FileTracer* tracer, ServiceManager* manager)
        : m_tracer(tracer), m_allocator(new HeapAllocator), m_transport(new Transport), m_manager(manager)
    {
    }

    // A successful lookup gives the caller a reference of its own to release. For an unknown id,
    // or for the connection factory while the manager is stopped, the result is eNoInterface and
    // *object is not written.
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (!object)
            return uvo::errors::eInvalidArgument;
        switch (iid) {
        case uvo::ITracer::iid:
            // The cast to the exact interface must come before the pointer turns into void*,
            // because the caller reads it back as that interface and the bases of one object can
            // lie at different addresses.
            return Hand(static_cast<uvo::ITracer*>(m_tracer.get()), object);
        case uvo::IAllocator::iid:
            return Hand(static_cast<uvo::IAllocator*>(m_allocator.get()), object);
        case uvo::remoting::ITransportProvider::iid:
            return Hand(static_cast<uvo::remoting::ITransportProvider*>(m_transport.get()), object);
        case uvo::IRemoteConnectionFactory::iid:
            // Asked of the manager at each lookup instead of being kept here, so the answer
            // follows Start and Stop.
            return m_manager->GetFactory(object);
        case IServiceManagerProbe::iid:
            return Hand(static_cast<IServiceManagerProbe*>(m_manager.get()), object);
        case uvo::IServiceLocator::iid:
            return Hand(static_cast<uvo::IServiceLocator*>(this), object);
        default:
            return uvo::errors::eNoInterface;
        }
    }

private:
    template <class I>
    static result_t Hand(I* interface, void** object)
    {
        // Counted before it is handed out; this reference is the caller's.
        interface->AddRef();
        *object = interface;
        return uvo::sOk;
    }

    uvo::objptr_t<FileTracer> m_tracer;
    uvo::objptr_t<HeapAllocator> m_allocator;
    uvo::objptr_t<Transport> m_transport;
    uvo::objptr_t<ServiceManager> m_manager;
};

// Works on the same manager as the locator it hands out, so a locator fetched before
// StartServiceManager finds the connection factory once the start has succeeded.
class InfrastructureLoader final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IApplicationInfrastructureLoader> {
public:
    InfrastructureLoader(RootLocator* locator, ServiceManager* manager) : m_locator(locator), m_manager(manager) {}

    result_t GetRootServiceLocator(uvo::IServiceLocator** locator) override
    {
        if (!locator)
            return uvo::errors::eInvalidArgument;
        m_locator->AddRef();
        *locator = m_locator.get();
        return uvo::sOk;
    }

    // Only checks that a record was given: there are no legacy components to start, and
    // StopLegacyComponents accordingly has nothing to undo.
    result_t StartLegacyComponents(const OstrelStartRecord* record) override
    {
        if (!record)
            return uvo::errors::eInvalidArgument;
        return uvo::sOk;
    }
    result_t StopLegacyComponents() override { return uvo::sOk; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Reserved7() override { return uvo::errors::eNotImplemented; }

    // The null check and the already-running check are made in ServiceManager::Start, whose result
    // goes back unchanged.
    result_t StartServiceManager(const ServiceManagerSettings* settings) override { return m_manager->Start(settings); }
    result_t StopServiceManager() override { return m_manager->Stop(); }

private:
    uvo::objptr_t<RootLocator> m_locator;
    uvo::objptr_t<ServiceManager> m_manager;
};

// Passes the state number on to the service manager, where the probe interface can read the latest
// one; the other three arguments are dropped.
class StateReporter final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IApplicationStateReporter> {
public:
    explicit StateReporter(ServiceManager* manager) : m_manager(manager) {}

    result_t StateChanged(std::uint32_t state, std::uint32_t, std::uint32_t, result_t) override
    {
        m_manager->ReportState(state);
        return uvo::sOk;
    }

private:
    uvo::objptr_t<ServiceManager> m_manager;
};

// Builds a fresh set of tracer, manager, locator, infrastructure and reporter for each run, lends
// it to the controller, and shuts it down when the controller returns. The loader keeps no state
// between runs.
class ApplicationLoader final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, IApplicationLoader> {
public:
    result_t RunApplication(const TraceSettings* traceSettings, const std::uint32_t* /*flags*/,
                            const DumpSettings* /*dumpSettings*/,
                            const uvo::optional_t<uvo::types::string16_t>* /*text*/,
                            IApplicationController* controller) override
    {
        if (!controller)
            return uvo::errors::eInvalidArgument;
        // Declared in order of dependence: locals are released in reverse, so the reporter and
        // infrastructure go before the manager, and the tracer goes last.
        uvo::objptr_t<FileTracer> tracer;
        uvo::objptr_t<ServiceManager> manager;
        uvo::objptr_t<RootLocator> locator;
        uvo::objptr_t<InfrastructureLoader> infrastructure;
        uvo::objptr_t<StateReporter> reporter;
        // If an allocation fails, the pointers set so far release their objects on return and the
        // controller is never run.
        try {
            tracer = new FileTracer(traceSettings);
            manager = new ServiceManager(tracer.get());
            locator = new RootLocator(tracer.get(), manager.get());
            infrastructure = new InfrastructureLoader(locator.get(), manager.get());
            reporter = new StateReporter(manager.get());
        } catch (const std::bad_alloc&) {
            return uvo::errors::eOutOfMemory;
        }
        // The controller's own count is left alone: its owner does not count on the loader.
        const result_t result = controller->Run(infrastructure.get(), reporter.get());
        // An application that forgot to stop the manager leaves nothing running.
        manager->Stop();
        // Closed after the manager has stopped, so messages traced during the stop can still reach
        // the file. Whoever still holds the tracer afterwards gets eTraceLevelProhibited when
        // asking for a new buffer.
        tracer->Close();
        // The result of the run is the controller's own; what Stop returned is not reported.
        return result;
    }
};

class ObjectFactory final : public uvo::SimpleObjectBase<uvo::NoServiceStrategy, uvo::IObjectFactory> {
public:
    result_t CreateInstance(void* /*outer*/, uvo::iid_t iid, void** object) override
    {
        if (!object)
            return uvo::errors::eInvalidArgument;
        // IObject is accepted too, since the IApplicationLoader pointer stored below also serves
        // as an IObject.
        if (iid != IApplicationLoader::iid && iid != uvo::IObject::iid)
            return uvo::errors::eNoInterface;
        // The nothrow form turns exhaustion into a null pointer and then a result code, as no
        // exception may cross the interface.
        auto* loader = new (std::nothrow) ApplicationLoader;
        if (!loader)
            return uvo::errors::eOutOfMemory;
        // The reference added here belongs to the caller, who ends the loader's life by releasing
        // it.
        loader->AddRef();
        *object = static_cast<IApplicationLoader*>(loader);
        return uvo::sOk;
    }
};

} // namespace

} // namespace legacy
} // namespace app_core

// Entry point of the library, exported under its plain C name so that a host can look it up at run
// time. The host gets a factory here, asks it for an IApplicationLoader, and calls RunApplication
// on that. An unknown class id gives eClassNotFound and leaves *factory untouched.
extern "C" __attribute__((visibility("default"))) result_t uvoGetObjectFactory(void* /*reserved*/,
                                                                              std::uint32_t classId,
                                                                              uvo::IObjectFactory** factory)
{
    if (!factory)
        return uvo::errors::eInvalidArgument;
    if (classId != app_core::loader::kApplicationLoaderClassId)
        return uvo::errors::eClassNotFound;
    auto* created = new (std::nothrow) app_core::legacy::ObjectFactory;
    if (!created)
        return uvo::errors::eOutOfMemory;
    // Counted for the caller, as in CreateInstance.
    created->AddRef();
    *factory = created;
    return uvo::sOk;
}
