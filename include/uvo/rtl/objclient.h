#pragma once
// What a framework object takes from the locator that creates it. Each provider fetches
// its interface in its constructor and keeps one reference for the object's lifetime; a
// required interface the locator lacks throws GetInterfaceException, which the object
// factory turns into the creation's result code.
//
//     class Worker : public IWorker,
//                    public uvo::ObjectRootEx<uvo::AllocatorProvider, uvo::TracerProvider,
//                                             uvo::ServiceLocatorProvider>,
//                    public uvo::NonCopyable { ... };

#include <uvo/allocator.h>
#include <uvo/object.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/object_base.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

namespace uvo {

namespace detail {
// Raise site of failed lookups, as traces and descriptions name it.
constexpr char kObjClientFile[] = "uvo/rtl/objclient";
constexpr std::int32_t kObjClientLine = 55;

template <class I>
I* GetRequiredInterface(IServiceLocator* locator)
{
    I* object = nullptr;
    const result_t result = GetInterface(locator, &object);
    if (UVO_FAILED(result))
        throw GetInterfaceException(kObjClientFile, kObjClientLine, result, iid_of<I>());
    return object;
}
} // namespace detail

class AllocatorProvider {
public:
    explicit AllocatorProvider(IServiceLocator* locator)
    {
        m_allocator.Attach(detail::GetRequiredInterface<IAllocator>(locator));
    }

    IAllocator* GetAllocator() const noexcept { return m_allocator.get(); }

protected:
    objptr_t<IAllocator> m_allocator;
};

class TracerProvider {
public:
    explicit TracerProvider(IServiceLocator* locator)
        : m_tracer(detail::GetRequiredInterface<ITracer>(locator), false)
    {
    }

    ITracer* GetTracer() const noexcept { return m_tracer.get(); }

protected:
    // intrusive_ptr, so that the null tracer is never counted.
    intrusive_ptr<ITracer> m_tracer;
};

class ServiceLocatorProvider {
public:
    explicit ServiceLocatorProvider(IServiceLocator* locator) : m_serviceLocator(locator) {}

    IServiceLocator* GetServiceLocator() const noexcept { return m_serviceLocator.get(); }

protected:
    objptr_t<IServiceLocator> m_serviceLocator;
};

// The root of objects that keep the allocator, tracer and locator of their creator.
using LocatorObjectRoot = ObjectRootEx<AllocatorProvider, TracerProvider, ServiceLocatorProvider>;

} // namespace uvo
