#include <gui/backup_manager/one_item_info.h>

#include <gui/common/entry_guard.h>
#include <gui/common/text_escape.h>
#include <gui/common/tr_once.h>
#include <gui/qml_helpers/text_tools.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/system/datetime/posix/datetime.h>
#include <uvo/text/cast.h>

#include <QVariant>

#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>

namespace qmx {
namespace gui {

namespace {

constexpr char kConstructorSignature[] = "qmx::gui::OneItemInfo::OneItemInfo(const qmx::BackupItemInfo&, uint32_t)";

QString PathLine(const uvo::types::string16_t& path)
{
    try {
        const std::string local = uvo::text::Cast<std::string>(path.c_str(), static_cast<unsigned long>(path.size()));
        return TrOnce("storage-Path:") + QString::fromStdString(EscapeControls(local));
    } catch (...) {
        return TrOnce("storage-Invalid path");
    }
}

// Local time of a posix time in ticks; a time that cannot be broken down throws the
// framework's time error.
QString FormatDate(uvo::LocalDateTime posix, const std::string& format)
{
    std::tm local {};
    uvo::datetime::ToLocalBrokenDownTime(posix, local);
    const std::time_t seconds = static_cast<std::time_t>(posix / uvo::datetime::kTicksPerSecond);
    return QString::fromStdString(qmx::utils::DateToString(seconds, format.c_str()));
}

// The storage period comes from the service: a period that would carry the date beyond
// what the clock holds is refused instead of wrapping.
uvo::LocalDateTime RemovalDate(uvo::LocalDateTime added, std::uint32_t storagePeriodDays)
{
    std::int64_t period = 0;
    std::int64_t removal = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(storagePeriodDays), uvo::datetime::kTicksPerDay, &period) ||
        __builtin_add_overflow(added, period, &removal))
        throw std::out_of_range("storage period out of range: " + std::to_string(storagePeriodDays));
    return removal;
}

} // namespace

OneItemInfo::OneItemInfo(const qmx::BackupItemInfo& item, std::uint32_t storagePeriodDays)
    : objectId(item.id), dangerLevel(static_cast<qint8>(static_cast<std::uint8_t>(item.dangerLevel)))
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kConstructorSignature;
    try {
        detectName = QString::fromUtf8(item.detectionName.c_str(), static_cast<int>(item.detectionName.size()));
        path = item.path;
        additionalInfo.append(PathLine(item.path));
        const uvo::LocalDateTime added = uvo::datetime::UtcToPosix(item.dateAdded);
        additionalInfo.append(TrOnce("storage-Date added:") + FormatDate(added, TrOnceUtf8("datetime-format-min")));
        if (storagePeriodDays != 0)
            additionalInfo.append(TrOnce("storage-Will be removed on: ") +
                                  FormatDate(RemovalDate(added, storagePeriodDays), TrOnceUtf8("datetime-format-day")));
        additionalInfo.append(TrOnce("storage-File size:") + QString::number(static_cast<qulonglong>(item.size)));
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "failed to convert BackupItemInfo to OneItemInfo");
    }
}

void RegisterBackupMetaTypes()
{
    qRegisterMetaType<QBackupInfo>("qmx::gui::QBackupInfo");
    qRegisterMetaType<BackupIdList>("QVector<ulong>");
    qRegisterMetaType<RestoreErrors>("QMap<qulonglong,int>");
}

BackupIdList BackupIdsOf(const QVariant& value)
{
    if (value.canConvert<BackupIdList>())
        return value.value<BackupIdList>();
    return {};
}

} // namespace gui
} // namespace qmx
