#pragma once
// Stand-ins for what the application loader hands the application object's Run: the
// infrastructure loader, the state reporter and a root locator with a transport and a
// tracer. They live on the test's stack; the counts are watched, never used to delete.

#include <uvo/allocator.h>
#include <app_core/loader/application_loader.h>

#include <recording_tracer.h>

#include <uvo/allocator.h>
#include <uvo/remoting/remote_connection.h>
#include <uvo/remoting/transport.h>
#include <uvo/service_locator.h>
#include <uvo/text/cast.h>

#include <atomic>
#include <string>

namespace zolm_test {

using app_core::loader::IApplicationInfrastructureLoader;
using app_core::loader::IApplicationStateReporter;

inline constexpr result_t kReporterFailure = static_cast<result_t>(0x80000059u);
inline constexpr result_t kLocatorFailure = static_cast<result_t>(0x8000004Cu);
inline constexpr result_t kStartFailure = static_cast<result_t>(0x80000062u);

// Test objects live on the stack: the counts are watched, never used to delete.
template <class I>
class StackObject : public I {
public:
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        if (iid != 0 && iid != I::iid)
            return uvo::errors::eNoInterface;
        AddRef();
        *object = static_cast<I*>(this);
        return uvo::sOk;
    }
    int Refs() const { return m_refs.load(); }

protected:
    std::atomic<int> m_refs{0};
};

class Transport : public StackObject<uvo::remoting::ITransport> {
public:
    result_t Close() override
    {
        ++closes;
        return uvo::sOk;
    }
    int closes = 0;
};

class TransportProvider : public StackObject<uvo::remoting::ITransportProvider> {
public:
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        if (iid == uvo::remoting::ITransport::iid && transport) {
            transport->AddRef();
            *object = static_cast<uvo::remoting::ITransport*>(transport);
            return uvo::sOk;
        }
        return StackObject::QueryInterface(iid, object);
    }
    Transport* transport = nullptr;
};

class Locator : public StackObject<uvo::IServiceLocator> {
public:
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        if (iid == uvo::remoting::ITransportProvider::iid && provider) {
            provider->AddRef();
            *object = static_cast<uvo::remoting::ITransportProvider*>(provider);
            return uvo::sOk;
        }
        if (iid == uvo::IRemoteConnectionFactory::iid && connectionFactory) {
            connectionFactory->AddRef();
            *object = connectionFactory;
            return uvo::sOk;
        }
        if (iid == uvo::ITracer::iid && tracer) {
            tracer->AddRef();
            *object = static_cast<uvo::ITracer*>(tracer);
            return uvo::sOk;
        }
        if (iid == uvo::IAllocator::iid && allocator) {
            allocator->AddRef();
            *object = allocator;
            return uvo::sOk;
        }
        return iid == uvo::ITracer::iid ? kLocatorFailure : uvo::errors::eNoInterface;
    }
    TransportProvider* provider = nullptr;
    uvo_test::RecordingTracer* tracer = nullptr;
    // For framework objects created over this locator.
    uvo::IAllocator* allocator = nullptr;
    uvo::IRemoteConnectionFactory* connectionFactory = nullptr;
};

class Reporter : public StackObject<IApplicationStateReporter> {
public:
    result_t StateChanged(std::uint32_t state, std::uint32_t timeoutMs, std::uint32_t controlCode,
                          result_t code) override
    {
        ++calls;
        lastState = state;
        lastTimeout = timeoutMs;
        lastControl = controlCode;
        lastCode = code;
        return result;
    }
    result_t result = uvo::sOk;
    int calls = 0;
    std::uint32_t lastState = 99, lastTimeout = 0, lastControl = 99;
    result_t lastCode = -1;
};

class InfrastructureLoader : public StackObject<IApplicationInfrastructureLoader> {
public:
    result_t GetRootServiceLocator(uvo::IServiceLocator** out) override
    {
        ++locatorCalls;
        if (UVO_FAILED(locatorResult))
            return locatorResult;
        locator->AddRef();
        *out = locator;
        return uvo::sOk;
    }
    result_t StartLegacyComponents(const app_core::loader::OstrelStartRecord*) override { return uvo::errors::eNotImplemented; }
    result_t StopLegacyComponents() override { return uvo::errors::eNotImplemented; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Reserved7() override { return uvo::errors::eNotImplemented; }
    result_t StartServiceManager(const app_core::loader::ServiceManagerSettings* settings) override
    {
        ++starts;
        if (settings) {
            settingsDb = uvo::text::ToUtf8(settings->settingsDbPath);
            saveSettings = settings->saveSettings;
            saveData = settings->saveData;
        }
        return startResult;
    }
    result_t StopServiceManager() override
    {
        ++stops;
        return uvo::sOk;
    }

    Locator* locator = nullptr;
    result_t locatorResult = uvo::sOk;
    result_t startResult = uvo::sOk;
    int locatorCalls = 0, starts = 0, stops = 0;
    std::string settingsDb;
    bool saveSettings = true, saveData = true;
};

// The loader's objects wired as Run expects them: the loader hands out the root locator,
// which answers the transport provider (with its transport), the tracer and, once a test
// sets it, a connection factory.
struct LoaderObjects {
    LoaderObjects()
    {
        m_provider.transport = &m_transport;
        m_locator.provider = &m_provider;
        m_locator.tracer = &m_tracer;
        // As the product's root locator: framework objects (events processors) are made
        // from its allocator.
        m_locator.allocator = uvo::ProcessHeapAllocator();
        m_loader.locator = &m_locator;
    }
    LoaderObjects(const LoaderObjects&) = delete;
    LoaderObjects& operator=(const LoaderObjects&) = delete;

    uvo_test::RecordingTracer m_tracer;
    Transport m_transport;
    TransportProvider m_provider;
    Locator m_locator;
    Reporter m_reporter;
    InfrastructureLoader m_loader;
};

} // namespace zolm_test
