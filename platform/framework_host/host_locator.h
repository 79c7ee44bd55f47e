#pragma once
// The in-process framework host: a service locator that hands out the host's services
// (storage factory, serializer, meta information, JSON storage factory, process manager)
// beside the caller's tracer and the process allocator. Tests switch single services off
// or make them fail.

#include <uvo/object.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <atomic>
#include <map>
#include <mutex>

namespace uvo::host {

class MetaInfoProvider;

class HostLocator final : public IServiceLocator {
public:
    // The locator with one reference for the caller; `tracer` may be null.
    static objptr_t<HostLocator> Create(ITracer* tracer = nullptr);

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    result_t QueryInterface(iid_t iid, void** object) override;
    result_t GetInterface(iid_t iid, std::uint32_t reserved, void** object) override;

    // GetInterface of `iid` answers `code` from now on (0 restores the service).
    void FailInterface(iid_t iid, result_t code);
    // GetInterface of `iid` hands out `service` from now on (held).
    void ReplaceService(iid_t iid, IObject* service);
    // Makes a further structure known to the meta information provider.
    void RegisterStruct(const SerObjDescriptorRecord* record);

private:
    explicit HostLocator(ITracer* tracer);
    ~HostLocator();

    std::atomic<std::uint32_t> m_refs{1};
    ITracer* m_tracer;
    std::mutex m_mutex;
    std::map<iid_t, result_t> m_failures;
    std::map<iid_t, objptr_t<IObject>> m_services;
    MetaInfoProvider* m_meta = nullptr;   // held through m_services
};

} // namespace uvo::host
