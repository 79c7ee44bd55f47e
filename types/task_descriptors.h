#pragma once
// Structure descriptor records of the task records that travel in any-descriptor holders
// (task statistics, on-demand scan settings), and holders made from plain values.

#include <types/ods_scan_settings.h>
#include <types/task_info.h>

#include <uvo/allocator.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

namespace qmx {

const uvo::SerObjDescriptorRecord& OxsStatisticDescriptor() noexcept;
const uvo::SerObjDescriptorRecord& OdsScanSettingsDescriptor() noexcept;

template <class T>
const uvo::SerObjDescriptorRecord& DescriptorOf() noexcept;
template <>
inline const uvo::SerObjDescriptorRecord& DescriptorOf<OxsStatistic>() noexcept
{
    return OxsStatisticDescriptor();
}
template <>
inline const uvo::SerObjDescriptorRecord& DescriptorOf<OdsScanSettings>() noexcept
{
    return OdsScanSettingsDescriptor();
}

// A holder owning a copy of `value`.
template <class T>
uvo::any_struct_t MakeDescribed(const T& value)
{
    uvo::anydescrptr_t<void> borrowed;
    borrowed.object = const_cast<T*>(&value);
    borrowed.descriptor = &DescriptorOf<T>();
    uvo::any_struct_t holder;
    holder.CopyFrom(borrowed, uvo::ProcessHeapAllocator());
    return holder;
}

} // namespace qmx
