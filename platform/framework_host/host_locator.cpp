/*
 * Builds one set of host services when the locator is created and hands them out by interface id.
 * The constructor fills a map from id to object; GetInterface looks first at the failures set by
 * FailInterface, then at the tracer, then at that map, where ReplaceService may have put another
 * object. These lookups and changes share one mutex, so services can be switched while other
 * threads ask for them.
 */
#include "host_locator.h"

#include "host_object.h"
#include "memory_storage.h"
#include "process_manager.h"
#include "serializer.h"

#include <types/change_list_settings.h>

#include <uvo/allocator.h>

#include <cstdlib>

namespace uvo::host {
namespace {

class HeapAllocator final : public HostObject<IAllocator> {
public:
    // Sizes of 0 are raised to 1: malloc(0) may return null, which reads as out of memory, and
    // realloc(block, 0) may free the block.
    void* Allocate(std::uint64_t size) override { return std::malloc(size ? size : 1); }
    void* Reallocate(void* block, std::uint64_t size) override { return std::realloc(block, size ? size : 1); }
    void Free(void* block) override { std::free(block); }
};

template <class I>
void AddService(std::map<iid_t, objptr_t<IObject>>& services, I* object)
{
    // Attach takes over the reference the object was created with, so the map becomes its owner.
    objptr_t<IObject> held;
    held.Attach(static_cast<IObject*>(object));
    services[iid_of<I>()] = std::move(held);
}

} // namespace

objptr_t<HostLocator> HostLocator::Create(ITracer* tracer)
{
    objptr_t<HostLocator> locator;
    locator.Attach(new HostLocator(tracer));
    return locator;
}

HostLocator::HostLocator(ITracer* tracer) : m_tracer(tracer)
{
    AddService<IAllocator>(m_services, new HeapAllocator());
    AddService<IProcessManager>(m_services, CreateProcessManager());
    AddService<IStorageFactory>(m_services, CreateStorageFactory());
    m_meta = CreateMetaInfoProvider();
    std::size_t count = 0;
    const SerObjDescriptorRecord* const* records = qmx::settings::ChangeListStructRecords(count);
    // The qualified name is needed: inside the class, plain RegisterStruct finds the member, which
    // takes one argument.
    for (std::size_t i = 0; i < count; ++i)
        uvo::host::RegisterStruct(m_meta, records[i]);
    AddService<IMetaInfoProvider>(m_services, AsInterface(m_meta));
    // The serializer works on the same provider, so structures registered later are known to it
    // too.
    AddService<ISerializer>(m_services, CreateSerializer(AsInterface(m_meta)));
    AddService<IJsonStorageFactory>(m_services, CreateJsonStorageFactory());
}

HostLocator::~HostLocator() = default;

std::uint32_t HostLocator::AddRef() { return m_refs.fetch_add(1) + 1; }

std::uint32_t HostLocator::Release()
{
    const std::uint32_t count = m_refs.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

result_t HostLocator::QueryInterface(iid_t iid, void** object)
{
    return detail::QueryInterfaceFor<IServiceLocator>(this, iid, object);
}

result_t HostLocator::GetInterface(iid_t iid, std::uint32_t, void** object)
{
    if (!object)
        return errors::eInvalidArgument;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto failure = m_failures.find(iid); failure != m_failures.end())
        return failure->second;
    if (iid == ITracer::iid) {
        if (!m_tracer)
            return errors::eNoInterface;
        // The caller gets a reference of its own; the locator itself took none on the tracer,
        // which therefore has to outlive it.
        m_tracer->AddRef();
        *object = m_tracer;
        return sOk;
    }
    auto service = m_services.find(iid);
    if (service == m_services.end())
        return errors::eNoInterface;
    return service->second->QueryInterface(iid, object);
}

void HostLocator::RegisterStruct(const SerObjDescriptorRecord* record) { uvo::host::RegisterStruct(m_meta, record); }

void HostLocator::ReplaceService(iid_t iid, IObject* service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_services[iid] = objptr_t<IObject>(service);
}

void HostLocator::FailInterface(iid_t iid, result_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (code == 0)
        m_failures.erase(iid);
    else
        m_failures[iid] = code;
}

} // namespace uvo::host
