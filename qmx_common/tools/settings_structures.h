/*
 * Converts concrete settings structures from and to change lists by wrapping them as described
 * copies, so that the untyped functions of settings_rebuild can do the work. In one direction a
 * default-constructed structure is wrapped, changed by the list and copied out; in the other the
 * given structure is wrapped and read into a list. Both look up a tracer before the try block, so
 * that their handlers can report what went wrong.
 */
#pragma once
// Concrete settings structures from and to change lists. Both templates answer a result
// code and let nothing escape: a value that cannot be read ends in 0x8000004B with a trace
// like every other failure.

#include "qmx_common/tools/settings_rebuild.h"

#include <types/change_list_settings.h>
#include <types/settings_change_list.h>

#include <uvo/allocator.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <exception>
#include <new>

namespace qmx::tools {
namespace detail {

constexpr char kStructuresSourceFile[] = "qmx_common/export/qmx_common/tools_03";
constexpr int kAllocatorLine = 41;

uvo::objptr_t<uvo::ITracer> StructuresTracer(uvo::IServiceLocator* locator);

// A described copy of `value` made with the locator's allocator.
template <class T>
uvo::any_struct_t WrapStructure(uvo::IServiceLocator* locator, const T& value)
{
    uvo::IAllocator* raw = nullptr;
    const result_t fetched =
        locator ? locator->GetInterface(uvo::IAllocator::iid, 0, reinterpret_cast<void**>(&raw)) : uvo::errors::eInvalidArgument;
    // A call that succeeds but yields no allocator is a failure too. It is reported as
    // eUnexpected, because its own code would read as success.
    if (fetched < 0 || !raw)
        throw uvo::CheckResultFailedException(kStructuresSourceFile, kAllocatorLine, uvo::detail::kExpressionFailed,
                                              fetched < 0 ? fetched : uvo::errors::eUnexpected);
    // The false takes over the reference that GetInterface gave, without adding another.
    const uvo::intrusive_ptr<uvo::IAllocator> allocator(raw, false);
    const uvo::SerObjDescriptorRecord* record = uvo::detail::GetStructMetaInfo(locator, uvo::serid_of<T>());
    void* copy = record->helper->New(&value, allocator.get());
    if (!copy)
        throw std::bad_alloc();
    uvo::any_struct_t wrapped;
    wrapped.object = copy;
    wrapped.descriptor = record;
    // The copy was made with this allocator, so the two are kept together.
    wrapped.allocator = allocator;
    return wrapped;
}

} // namespace detail

template <class T>
result_t SettingsFromChangeList(uvo::IServiceLocator* locator, const qmx::settings::SettingsChangeList& changes,
                                T& out)
{
    const auto tracer = detail::StructuresTracer(locator);
    try {
        const uvo::any_struct_t defaults = detail::WrapStructure(locator, T());
        // This overload throws, and it neither compares settingsId nor checks value lengths.
        // Settings that the list does not name keep their defaults from T().
        uvo::any_struct_t rebuilt = UpdateSettings(locator, defaults, changes);
        // Reached only after a complete rebuild, so a list that fails leaves out unchanged.
        out = *uvo::anydescrptr_cast<T>(rebuilt);
        return uvo::sOk;
    } catch (const std::exception& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error) << "SettingsFromChangeList" << ": " << e.what();
    } catch (const ValueParseErrorException& e) {
        // This type is not a std::exception, so the handler above does not catch it and it needs
        // its own.
        UVO_TRACE(tracer.get(), uvo::trace_level::error)
            << "SettingsFromChangeList" << ": cannot parse value '" << e.second << "' for setting '" << e.first << "'";
    }
    return uvo::errors::eUnspecified;
}

template <class T>
result_t ChangeListFromSettings(uvo::IServiceLocator* locator, const T& settings,
                                qmx::settings::SettingsChangeList& out)
{
    const auto tracer = detail::StructuresTracer(locator);
    try {
        const uvo::any_struct_t wrapped = detail::WrapStructure(locator, settings);
        SettingsToChangeList(locator, wrapped, out);
        return uvo::sOk;
    } catch (const std::exception& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error) << "ChangeListFromSettings" << ": " << e.what();
    }
    return uvo::errors::eUnspecified;
}

// Includers use the copies compiled in settings_structures.cpp. Each declaration here needs its
// matching definition there, or linking fails where the function is used.
extern template result_t SettingsFromChangeList<qmx::settings::ChangeListSettingsA>(
    uvo::IServiceLocator*, const qmx::settings::SettingsChangeList&, qmx::settings::ChangeListSettingsA&);
extern template result_t SettingsFromChangeList<qmx::settings::ChangeListSettingsB>(
    uvo::IServiceLocator*, const qmx::settings::SettingsChangeList&, qmx::settings::ChangeListSettingsB&);
extern template result_t ChangeListFromSettings<qmx::settings::ScanTaskSettings>(
    uvo::IServiceLocator*, const qmx::settings::ScanTaskSettings&, qmx::settings::SettingsChangeList&);

} // namespace qmx::tools
