/*
 * Carries out the backup storage operations as single calls to the service, turning failures and
 * most exceptions into result codes. Each operation fetches the manager or configurator interface
 * from the caller's remote locator, makes its call and lets the interface go on return. The Query
 * overloads for all objects and for one id end in the filter overload, and the fill percentage is
 * built from GetSettings and the full Query. The only thing kept for use between calls is the
 * tracer taken at construction, so the operations need no particular order.
 */
#include <gui/backup_manager/backup_actions.h>

#include <gui/common/entry_guard.h>

#include <types/services/backup_manager.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>

#include <string>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/backup_manager/backup_actions.cpp";
// Each of these numbers goes with kSourceFile to one failure check as the position to report. They
// are plain constants and do not follow when code is moved.
constexpr int kRemoveAllManagerLine = 58;
constexpr int kRemoveAllLine = 61;
constexpr int kRestoreManagerLine = 78;
constexpr int kSettingsConfiguratorLine = 96;
constexpr int kSettingsLine = 99;
constexpr int kQueryManagerLine = 116;
constexpr int kQueryLine = 119;
constexpr int kExactQueryLine = 147;
constexpr int kParentQueryLine = 152;
constexpr int kSingleItemLine = 156;
constexpr int kFillSettingsLine = 171;
constexpr int kFillItemsLine = 178;
constexpr int kRemoveManagerLine = 209;

// Written to the detail trace on entry to the matching method. The overloads of Query have one
// text each, so the trace tells them apart.
constexpr char kRemoveAllSignature[] = "result_t qmx::gui::BackupActions::RemoveAll(uvo::IServiceLocator*)";
constexpr char kRestoreSignature[] = "result_t qmx::gui::BackupActions::Restore(uvo::IServiceLocator*, qmx::BackupId)";
constexpr char kGetSettingsSignature[] =
    "result_t qmx::gui::BackupActions::GetSettings(uvo::IServiceLocator*, qmx::settings::BackupSettings&)";
constexpr char kQueryFilterSignature[] =
    "result_t qmx::gui::BackupActions::Query(uvo::IServiceLocator*, const qmx::QueryFilter&, qmx::BackupItems&)";
constexpr char kQueryAllSignature[] = "result_t qmx::gui::BackupActions::Query(uvo::IServiceLocator*, qmx::BackupItems&)";
constexpr char kQueryIdSignature[] =
    "result_t qmx::gui::BackupActions::Query(uvo::IServiceLocator*, qmx::BackupId, qmx::BackupItemInfo&)";
constexpr char kFillPercentageSignature[] =
    "result_t qmx::gui::BackupActions::GetBackupFillPercentage(uvo::IServiceLocator*, uint32_t&)";
constexpr char kRemoveSignature[] =
    "result_t qmx::gui::BackupActions::Remove(uvo::IServiceLocator*, const std::vector<long unsigned int>&)";

constexpr char kNoManager[] = "Cannot get qmx.IQmxtBackupManager";
// The size limit in the settings is multiplied by this before it is compared with item sizes,
// which are in bytes.
constexpr std::uint64_t kBytesPerMegabyte = 1048576u;

// Gives an empty pointer for a null locator or one without a tracer, which Tracer() then replaces.
uvo::intrusive_ptr<uvo::ITracer> TracerOf(uvo::IServiceLocator* locator) noexcept
{
    uvo::ITracer* tracer = nullptr;
    if (!locator || UVO_FAILED(uvo::GetInterface(locator, &tracer)))
        return {};
    // With false the smart pointer takes over the reference GetInterface handed out. Adding
    // another one would keep the tracer alive for good.
    return uvo::intrusive_ptr<uvo::ITracer>(tracer, false);
}

} // namespace

// The tracer is looked up once here and held for the object's lifetime, so later traces need no
// lookup.
BackupActions::BackupActions(uvo::IServiceLocator* localSl) : m_localSl(localSl), m_tracer(TracerOf(localSl)) {}

uvo::ITracer* BackupActions::Tracer() const noexcept
{
    return m_tracer ? m_tracer.get() : GetTracer();
}

// Removes by a filter without conditions, so one call covers the whole storage and no ids have to
// be queried first.
result_t BackupActions::RemoveAll(uvo::IServiceLocator* remoteSl)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kRemoveAllSignature;
    try {
        result_t result = uvo::sOk;
        uvo::objptr_t<qmx::IQmxBackupManager> backupManager;
        // The macro puts the call's code into result and traces a failure, but does not leave the
        // method. The check after it is what keeps a missing manager from being used; the other
        // operations follow the same pattern.
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kRemoveAllManagerLine, Tracer(),
                               uvo::GetInterface(remoteSl, backupManager.Ref()))
            << kNoManager;
        if (UVO_FAILED(result))
            return result;
        const qmx::QueryFilter filter;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kRemoveAllLine, Tracer(), backupManager->Remove(filter));
        // Success codes other than sOk are folded into sOk here, unlike in Restore and Remove,
        // which pass the code through.
        return UVO_FAILED(result) ? result : uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(Tracer(), "RemoveAll failed to remove all backup items");
    }
}

// A failure reported by the service itself is not traced here; the caller sees it only in the
// returned code.
result_t BackupActions::Restore(uvo::IServiceLocator* remoteSl, qmx::BackupId id)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kRestoreSignature;
    try {
        result_t result = uvo::sOk;
        uvo::objptr_t<qmx::IQmxBackupManager> backupManager;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kRestoreManagerLine, Tracer(),
                               uvo::GetInterface(remoteSl, backupManager.Ref()))
            << kNoManager;
        if (UVO_FAILED(result))
            return result;
        // The service call needs somewhere to put its text, so this local must exist even though
        // nobody reads it.
        uvo::types::string16_t text;
        return backupManager->Restore(id, text);
    } catch (...) {
        return uvo::HandleCurrentException(Tracer(), "Restore failed to restore backup items");
    }
}

result_t BackupActions::GetSettings(uvo::IServiceLocator* remoteSl, qmx::settings::BackupSettings& backupSettings)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kGetSettingsSignature;
    try {
        result_t result = uvo::sOk;
        uvo::objptr_t<qmx::IQmxBackupConfigurator> backupConfigurator;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kSettingsConfiguratorLine, Tracer(),
                               uvo::GetInterface(remoteSl, backupConfigurator.Ref()))
            << "Cannot get IQmxBackupConfigurator interface";
        if (UVO_FAILED(result))
            return result;
        // The settings are written straight into the caller's object, so its contents count only
        // after a success.
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kSettingsLine, Tracer(),
                               backupConfigurator->GetSettings(backupSettings))
            << "Cannot get backup settings";
        return UVO_FAILED(result) ? result : uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(Tracer(), "GetSettings");
    }
}

// The other two overloads go through here, so fetching the manager, tracing the item count and
// catching exceptions from the service are done in one place.
result_t BackupActions::Query(uvo::IServiceLocator* remoteSl, const qmx::QueryFilter& filter,
                              qmx::BackupItems& backupItems)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kQueryFilterSignature;
    try {
        result_t result = uvo::sOk;
        uvo::objptr_t<qmx::IQmxBackupManager> backupManager;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kQueryManagerLine, Tracer(),
                               uvo::GetInterface(remoteSl, backupManager.Ref()))
            << kNoManager;
        if (UVO_FAILED(result))
            return result;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kQueryLine, Tracer(), backupManager->Query(filter, backupItems))
            << "Failed to get backup items";
        if (UVO_FAILED(result))
            return result;
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "qb returned: " << backupItems.size();
        return uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(Tracer(), "Query cannot get backup items list");
    }
}

// Passes a filter without conditions to the overload above, so one call leaves two signatures in
// the trace.
result_t BackupActions::Query(uvo::IServiceLocator* remoteSl, qmx::BackupItems& backupItems)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kQueryAllSignature;
    const qmx::QueryFilter filter;
    return Query(remoteSl, filter, backupItems);
}

// Looks for the object itself first and for its container second, so the item returned can have
// another id than the one asked for. With id 7, no exact match and one container 12 listing 7, the
// caller gets item 12. There is no try block: an exception while the filters are built reaches the
// caller, while one inside the nested queries comes back as a code.
result_t BackupActions::Query(uvo::IServiceLocator* remoteSl, qmx::BackupId id, qmx::BackupItemInfo& item)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kQueryIdSignature;
    // Both conditions compare with the same value, widened to 64 bits whatever the width of
    // BackupId.
    const uvo::types::variant_t idValue(static_cast<std::uint64_t>(id));
    qmx::QueryFilter exactFilter;
    exactFilter.AddCondition(qmx::QueryCondition("ObjectId", "==", idValue));
    qmx::QueryFilter parentFilter;
    parentFilter.AddCondition(qmx::QueryCondition("ChildrenList", "contains", idValue));

    result_t result = uvo::sOk;
    qmx::BackupItems backupItems;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kExactQueryLine, Tracer(), Query(remoteSl, exactFilter, backupItems));
    if (UVO_FAILED(result))
        return result;
    // The exact query decides alone once it finds anything.
    if (backupItems.empty()) {
        // The list is known to be empty here, so the size check below counts containers alone and
        // never a mix of both queries.
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kParentQueryLine, Tracer(),
                               Query(remoteSl, parentFilter, backupItems));
        if (UVO_FAILED(result))
            return result;
    }
    // Zero matches and several matches end alike: if two containers list the id, neither is
    // picked.
    if (!(backupItems.size() == 1)) {
        UVO_TRACE_UNLESS_AT(kSourceFile, kSingleItemLine, Tracer(), backupItems.size() == 1);
        return uvo::errors::eUnspecified;
    }
    // The only write to the caller's item. AddToBackup in the worker relies on this to keep the id
    // it set beforehand when the lookup fails.
    item = backupItems[0];
    return uvo::sOk;
}

result_t BackupActions::GetBackupFillPercentage(uvo::IServiceLocator* remoteSl, std::uint32_t& percent)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kFillPercentageSignature;
    // Cleared first, so that the early returns below leave 0 and not the caller's old value.
    percent = 0;
    try {
        result_t result = uvo::sOk;
        qmx::settings::BackupSettings backupSettings;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kFillSettingsLine, Tracer(), GetSettings(remoteSl, backupSettings))
            << "failed to get backup settings";
        if (UVO_FAILED(result))
            return result;
        // Leaves before the storage is queried, which spares a full listing and keeps the division
        // below from having a zero divisor.
        if (backupSettings.sizeLimit == 0)
            return uvo::sOk;

        qmx::BackupItems backupItems;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kFillItemsLine, Tracer(), Query(remoteSl, backupItems))
            << "failed to get backup items info";
        if (UVO_FAILED(result))
            return result;

        // The sum is kept in 64 bits, as a storage of 4 GB or more would not fit in 32.
        std::uint64_t stored = 0;
        for (const qmx::BackupItemInfo& backupItem : backupItems)
            stored += backupItem.size;
        // Widened before multiplying: a limit of 4096 gives 4294967296 bytes, one more than 32
        // bits can hold.
        const std::uint64_t limit = static_cast<std::uint64_t>(backupSettings.sizeLimit) * kBytesPerMegabyte;
        // Multiplying before dividing keeps the percentage: 85 MB of 100 MB gives 85, while
        // dividing first would give 0. The remainder is dropped, so 80.9 percent becomes 80.
        percent = static_cast<std::uint32_t>((stored * 100u) / limit);
        return uvo::sOk;
    } catch (...) {
        return uvo::HandleCurrentException(Tracer(), "GetBackupFillPercentage failed");
    }
}

// A fill level that cannot be read counts as not almost full. As the percentage is whole, 80 gives
// false and 81 is the first value to give true.
bool BackupActions::IsBackupAlmostFull(uvo::IServiceLocator* remoteSl)
{
    std::uint32_t percent = 0;
    return UVO_SUCCEEDED(GetBackupFillPercentage(remoteSl, percent)) && percent > 80;
}

result_t BackupActions::Remove(uvo::IServiceLocator* remoteSl, const std::vector<long unsigned int>& ids)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kRemoveSignature << ids.size();
    try {
        // Checked before the manager is fetched, so an empty request succeeds even without a
        // usable remote locator.
        if (ids.empty())
            return uvo::sOk;
        result_t result = uvo::sOk;
        uvo::objptr_t<qmx::IQmxBackupManager> backupManager;
        UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kRemoveManagerLine, Tracer(),
                               uvo::GetInterface(remoteSl, backupManager.Ref()))
            << kNoManager;
        if (UVO_FAILED(result))
            return result;
        // The service takes 64-bit ids in the framework's own vector, while unsigned long has only
        // 32 bits on some platforms, so the ids are copied one by one.
        uvo::types::vector_t<std::uint64_t> backupIds;
        backupIds.reserve(ids.size());
        for (const long unsigned int id : ids)
            backupIds.push_back(static_cast<std::uint64_t>(id));
        result = backupManager->Remove(backupIds);
        if (UVO_FAILED(result)) {
            UVO_TRACE(Tracer(), uvo::trace_level::warning) << "Cannot remove items from backup";
        }
        return result;
    } catch (...) {
        // Kept in a named string so that the pointer from c_str() stays valid throughout the call
        // below.
        const std::string context = "Remove failed to remove " + std::to_string(ids.size()) + " items from backup";
        return uvo::HandleCurrentException(Tracer(), context.c_str());
    }
}

} // namespace gui
} // namespace qmx
