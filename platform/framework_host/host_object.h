#pragma once
// Reference counting and QueryInterface for the host's objects. The count starts at 1:
// whoever creates an object holds its first reference.

#include <uvo/object.h>
#include <uvo/rtl/object_base.h>

#include <atomic>
#include <cstdint>

namespace uvo::host {

template <class... I>
class HostObject : public I... {
public:
    std::uint32_t AddRef() override { return m_refs.fetch_add(1) + 1; }
    std::uint32_t Release() override
    {
        const std::uint32_t count = m_refs.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    result_t QueryInterface(iid_t iid, void** object) override
    {
        return detail::QueryInterfaceFor<I...>(this, iid, object);
    }

protected:
    HostObject() = default;
    virtual ~HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

private:
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace uvo::host
