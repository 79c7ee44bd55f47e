#include <types/task_descriptors.h>


#include <cstdlib>

namespace qmx {

namespace {

uvo::SerObjDescriptorImpl<OxsStatistic> g_statisticHelper;
const uvo::SerObjDescriptorRecord g_statisticRecord{OxsStatistic::kSerId, "qmx::OxsStatistic", sizeof(OxsStatistic),
                                                    nullptr, &g_statisticHelper};

uvo::SerObjDescriptorImpl<OdsScanSettings> g_scanSettingsHelper;
const uvo::SerObjDescriptorRecord g_scanSettingsRecord{OdsScanSettings::kSerId, "qmx::OdsScanSettings",
                                                       sizeof(OdsScanSettings), nullptr, &g_scanSettingsHelper};

// Lives for the whole process: holders may outlive anything that could own it.
class HeapAllocator final : public uvo::IAllocator {
public:
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        if (!object)
            return uvo::errors::eInvalidArgument;
        if (iid == uvo::IAllocator::iid || iid == uvo::IObject::iid) {
            *object = static_cast<uvo::IAllocator*>(this);
            return uvo::sOk;
        }
        return uvo::errors::eNoInterface;
    }
    void* Allocate(std::uint64_t size) override { return std::malloc(size ? size : 1); }
    void* Reallocate(void* block, std::uint64_t size) override { return std::realloc(block, size ? size : 1); }
    void Free(void* block) override { std::free(block); }
};

} // namespace

const uvo::SerObjDescriptorRecord& OxsStatisticDescriptor() noexcept
{
    return g_statisticRecord;
}

const uvo::SerObjDescriptorRecord& OdsScanSettingsDescriptor() noexcept
{
    return g_scanSettingsRecord;
}

uvo::IAllocator* ProcessHeapAllocator() noexcept
{
    static HeapAllocator allocator;
    return &allocator;
}

} // namespace qmx
