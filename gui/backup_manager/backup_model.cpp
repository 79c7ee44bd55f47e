#include <gui/backup_manager/backup_model.h>

#include <gui/backup_manager/backup_actions_worker.h>
#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/remote_locator.h>
#include <gui/common/role_names.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/tr_once.h>

#include <types/enum_names.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/text/cast.h>

#include <map>
#include <stdexcept>
#include <string>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/backup_manager/backup_model.cpp";
constexpr int kNoConnectionLine = 172;
constexpr int kObjectIdLine = 236;
constexpr int kObjectIdKindLine = 241;
constexpr int kRemovedSoonLine = 277;
constexpr int kSetRowLine = 372;
constexpr int kGetRowLine = 395;

constexpr char kConstructorSignature[] = "qmx::gui::BackupModel::BackupModel(QObject*)";
constexpr char kDestructorSignature[] = "virtual qmx::gui::BackupModel::~BackupModel()";
constexpr char kDataSignature[] = "virtual QVariant qmx::gui::BackupModel::data(const QModelIndex&, int) const";
constexpr char kGetInfoByRoleSignature[] =
    "static QVariant qmx::gui::BackupModel::GetInfoByRole(const qmx::gui::OneItemInfo&, int)";
constexpr char kProcessEventSignature[] = "void qmx::gui::BackupModel::processReceivedEvent(const qmx::Event&)";
constexpr char kDeleteSignature[] = "void qmx::gui::BackupModel::DeleteFromBackupList()";
constexpr char kUpdateSignature[] = "void qmx::gui::BackupModel::UpdateBackupListInfo()";
constexpr char kFillSignature[] = "void qmx::gui::BackupModel::FillBackupInfo(QVariant)";
constexpr char kAddItemsSignature[] = "void qmx::gui::BackupModel::AddBackupItems(QVariant)";
constexpr char kErrorsSignature[] = "void qmx::gui::BackupModel::SetRestorationErrors(QVariant)";
constexpr char kActionSignature[] = "void qmx::gui::BackupModel::removeFromBackup()";
constexpr char16_t kReceiverName[] = u"BackupModel";
constexpr int kTickIntervalMs = 1000;

using Getter = QVariant (*)(const OneItemInfo&);

const std::map<int, Getter>& GetterTable()
{
    static const std::map<int, Getter> table = {
        {BackupModel::objectId, [](const OneItemInfo& row) { return QVariant(static_cast<qulonglong>(row.objectId)); }},
        {BackupModel::dangerLevel, [](const OneItemInfo& row) { return QVariant(static_cast<int>(row.dangerLevel)); }},
        {BackupModel::detectName, [](const OneItemInfo& row) { return QVariant(row.detectName); }},
        {BackupModel::errorInfo, [](const OneItemInfo& row) { return QVariant(row.errorInfo); }},
        {BackupModel::additionalInfo, [](const OneItemInfo& row) { return QVariant(row.additionalInfo); }},
        {BackupModel::toRemove, [](const OneItemInfo& row) { return QVariant(row.toRemove); }},
    };
    return table;
}

QString RestoreErrorText(int code)
{
    static const std::map<std::uint32_t, const char*> ids = {
        {0x80010105u, "storage-Cannot restore. File already exists."},
        {0x80010103u, "storage-Cannot restore. Directory does not exist."},
        {0xA0000003u, "storage-Cannot restore to read-only filesystem."},
        {0xA0000004u, "storage-Cannot restore object without absolute path."},
    };
    const auto found = ids.find(static_cast<std::uint32_t>(code));
    return TrOnce(found == ids.end() ? "storage-Cannot restore. Unknown error." : found->second);
}

result_t ObjectIdOf(const qmx::Event& event, quint64& id)
{
    uvo::types::variant_t data;
    result_t result = uvo::sOk;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kObjectIdLine, GetTracer(),
                           event.GetAdditionalData( types::AdditionalName::ObjectId, data))
        << "there is no field ObjectId";
    if (UVO_FAILED(result))
        return result;
    std::uint64_t read = 0;
    const bool idRead = event_fields::AsNonNegative(data, read);
    id = read;
    if (!idRead) {
        UVO_TRACE_UNLESS_AT(kSourceFile, kObjectIdKindLine, GetTracer(), idRead) << "there is no field ObjectId";
        return uvo::errors::eUnspecified;
    }
    return uvo::sOk;
}

int FindRow(const QList<OneItemInfo>& rows, quint64 id)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].objectId == id)
            return i;
    return -1;
}

} // namespace

BackupModel::BackupModel(QObject* parent) : BackupModel(parent, kTickIntervalMs) {}

BackupModel::BackupModel(QObject* parent, int tickIntervalMs) : QAbstractListModel(parent)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kConstructorSignature;
    RegisterBackupMetaTypes();
    qmx::RegisterEventMetaType();
    GuardEntry(kConstructorSignature, [&] {
        connect(this, &BackupModel::eventReceived, this, &BackupModel::processReceivedEvent, Qt::QueuedConnection);

        m_worker = new BackupActionsWorker();
        m_worker->moveToThread(&m_thread);

        connect(this, &BackupModel::GetBackupInfo, m_worker, &BackupActionsWorker::FillBackupInfo, Qt::QueuedConnection);
        connect(m_worker, &BackupActionsWorker::BackupDataLoaded, this, &BackupModel::FillBackupInfo,
                Qt::QueuedConnection);
        connect(this, &BackupModel::RestoreFromBackup, m_worker, &BackupActionsWorker::RestoreFromBackup,
                Qt::QueuedConnection);
        connect(m_worker, &BackupActionsWorker::BackupRestoreFinished, this, &BackupModel::SetRestorationErrors,
                Qt::QueuedConnection);
        connect(this, &BackupModel::RemoveFromBackup, m_worker, &BackupActionsWorker::RemoveFromBackup,
                Qt::QueuedConnection);
        connect(this, &BackupModel::AddToBackup, m_worker, &BackupActionsWorker::AddToBackup, Qt::QueuedConnection);
        connect(m_worker, &BackupActionsWorker::BackupDataAdded, this, &BackupModel::AddBackupItems,
                Qt::QueuedConnection);
        connect(this, &BackupModel::RemoveFromBackup, this, &BackupModel::backgroundActionBegin);
        connect(this, &BackupModel::RestoreFromBackup, this, &BackupModel::backgroundActionBegin);
        // After SetRestorationErrors: the error texts are in place when the busy state ends.
        connect(m_worker, &BackupActionsWorker::BackupRemoveFinished, this, &BackupModel::backgroundActionEnd,
                Qt::QueuedConnection);
        connect(m_worker, &BackupActionsWorker::BackupRestoreFinished, this, &BackupModel::backgroundActionEnd,
                Qt::QueuedConnection);

        m_thread.start(QThread::InheritPriority);
        emit GetBackupInfo();

        if (!m_events.Create(LocalLocator(), kConstructorSignature))
            return;
        if (!VrekGuiApp::GetInstance())
            return;
        m_events.Subscribe(RemoteLocator(kSourceFile, kNoConnectionLine).get(), uvo::types::string16_t(kReceiverName),
                           FilterOf(Handlers()),
                           [this](const qmx::Event& event) { return OnEvent(event); });

        m_timer = new QTimer(this);
        m_timer->setSingleShot(false);
        connect(m_timer, &QTimer::timeout, this, &BackupModel::UpdateBackupListInfo);
        if (tickIntervalMs > 0)
            m_timer->start(tickIntervalMs);
    });
}

BackupModel::~BackupModel()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kDestructorSignature;
    m_events.Stop();
    // The worker's calls never need this thread, so waiting for its thread is bounded by
    // the service calls alone; nothing is delivered to the model while it goes.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

int BackupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant BackupModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
            return {};
        return GetInfoByRole(m_rows[index.row()], role);
    });
}

QHash<int, QByteArray> BackupModel::roleNames() const
{
    return RoleNamesOf<BackupModel>("BackupItemInfoRoles");
}

QVariant BackupModel::GetInfoByRole(const OneItemInfo& row, int role)
{
    return GuardEntry(kGetInfoByRoleSignature, QVariant(), [&] { return GetterTable().at(role)(row); });
}

result_t BackupModel::OnEvent(const qmx::Event& event)
{
    emit eventReceived(event);
    return uvo::sOk;
}

const EventHandlers<BackupModel>& BackupModel::Handlers()
{
    static const EventHandlers<BackupModel> table = {
        {types::EventName::ObjectRemovedFromBackup, &BackupModel::OnObjectRemovedFromBackup},
        {types::EventName::ObjectRestoredFromBackup, &BackupModel::OnObjectRemovedFromBackup},
        {types::EventName::ObjectSavedToBackup, &BackupModel::OnObjectSavedToBackup},
        {types::EventName::BackupObjectRemovedSoon, &BackupModel::OnBackupObjectRemovedSoon},
    };
    return table;
}

void BackupModel::processReceivedEvent(const qmx::Event& event)
{
    GuardEntry(kProcessEventSignature, [&] { DispatchEvent(*this, Handlers(), event); });
}

result_t BackupModel::QueueObject(const qmx::Event& event, QList<qulonglong>& queue)
{
    quint64 id = 0;
    const result_t result = ObjectIdOf(event, id);
    if (UVO_FAILED(result))
        return result;
    queue.append(id);
    RecordChange();
    return uvo::sOk;
}

result_t BackupModel::OnObjectRemovedFromBackup(const qmx::Event& event)
{
    return QueueObject(event, m_objectsToDelete);
}

result_t BackupModel::OnObjectSavedToBackup(const qmx::Event& event)
{
    return QueueObject(event, m_idsListToAdd);
}

result_t BackupModel::OnBackupObjectRemovedSoon(const qmx::Event& event)
{
    quint64 id = 0;
    const result_t result = ObjectIdOf(event, id);
    if (UVO_FAILED(result))
        return result;
    const int count = m_rows.size();
    int row = FindRow(m_rows, id);
    if (row < 0)
        row = count;
    if (!(row < count)) {
        UVO_TRACE_UNLESS_AT(kSourceFile, kRemovedSoonLine, GetTracer(), row < count)
            << "Cannot find object " << static_cast<unsigned long long>(id);
        return uvo::sFalse;
    }
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {additionalInfo});
    return uvo::sOk;
}

void BackupModel::UpdateBackupListInfo()
{
    GuardEntry(kUpdateSignature, [&] {
        if (!HasPendingChanges())
            return;
        DeleteFromBackupList();
        AddToBackupList();
        PublishSize();
        ChangesApplied();
    });
}

void BackupModel::PublishSize()
{
    SetIfChanged(*this, m_backupSize, m_rows.size(), &BackupModel::backupSizeChanged);
}

void BackupModel::DeleteFromBackupList()
{
    const QList<qulonglong> objectsToDelete = std::exchange(m_objectsToDelete, {});
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "objectsToDelete.size = " << objectsToDelete.size();
    for (const qulonglong id : objectsToDelete) {
        const int row = FindRow(m_rows, id);
        if (row < 0) {
            UVO_TRACE(GetTracer(), uvo::trace_level::error)
                << kDeleteSignature << " cannot find object " << static_cast<unsigned long long>(id);
            continue;
        }
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}

void BackupModel::AddToBackupList()
{
    if (!m_idsListToAdd.isEmpty()) {
        const QList<qulonglong> idsListToAdd = std::exchange(m_idsListToAdd, {});
        UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << "IdsListToAdd.size = " << idsListToAdd.size();
        BackupIdList ids;
        ids.reserve(idsListToAdd.size());
        for (const qulonglong id : idsListToAdd)
            ids.append(static_cast<ulong>(id));
        emit AddToBackup(QVariant::fromValue(ids));
    }
    if (m_itemsToAdd.isEmpty())
        return;
    const QList<OneItemInfo> itemsToAdd = std::exchange(m_itemsToAdd, {});
    for (const OneItemInfo& item : itemsToAdd) {
        for (int row = 0; row < m_rows.size(); ++row) {
            const OneItemInfo& old = m_rows[row];
            if (old.path != item.path)
                continue;
            // The product keeps one object per path: the older one is gone.
            UVO_TRACE(GetTracer(), uvo::trace_level::info)
                << "There is another object in backup with the same name (" << uvo::text::Cast<std::string>(item.path.c_str(), static_cast<unsigned long>(item.path.size()))
                << ") which will be removed according to product behavior";
            UVO_TRACE(GetTracer(), uvo::trace_level::info)
                << "Old object info: {Id: " << static_cast<unsigned long long>(old.objectId)
                << ", DangerLevel: " << static_cast<int>(old.dangerLevel)
                << ", DetectName: " << old.detectName.toStdString() << "}";
            beginRemoveRows(QModelIndex(), row, row);
            m_rows.removeAt(row);
            endRemoveRows();
            break;
        }
        int position = 0;
        while (position < m_rows.size() && m_rows[position].objectId < item.objectId)
            ++position;
        beginInsertRows(QModelIndex(), position, position);
        m_rows.insert(position, item);
        endInsertRows();
    }
}

void BackupModel::FillBackupInfo(QVariant info)
{
    GuardEntry(kFillSignature, [&] {
        QBackupInfo rows = info.value<QBackupInfo>();
        if (!rows)
            return;
        beginResetModel();
        m_rows.swap(*rows);
        endResetModel();
        PublishSize();
    });
}

void BackupModel::AddBackupItems(QVariant info)
{
    GuardEntry(kAddItemsSignature, [&] {
        const QBackupInfo rows = info.value<QBackupInfo>();
        if (!rows)
            return;
        m_itemsToAdd.append(*rows);
        RecordChange();
    });
}

void BackupModel::SetRestorationErrors(QVariant errorsInfo)
{
    GuardEntry(kErrorsSignature, [&] {
        const RestoreErrors errors = errorsInfo.value<RestoreErrors>();
        for (auto it = errors.constBegin(); it != errors.constEnd(); ++it) {
            const int row = FindRow(m_rows, it.key());
            if (row < 0)
                continue;
            m_rows[row].errorInfo = RestoreErrorText(it.value());
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {errorInfo});
        }
    });
}

void BackupModel::EmitSelection(const BackupIdList& ids, bool restore)
{
    if (restore)
        emit RestoreFromBackup(QVariant::fromValue(ids));
    else
        emit RemoveFromBackup(QVariant::fromValue(ids));
}

void BackupModel::removeFromBackup()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kActionSignature;
    try {
        BackupIdList ids;
        for (const OneItemInfo& row : m_rows)
            if (row.toRemove)
                ids.append(static_cast<ulong>(row.objectId));
        EmitSelection(ids, false);
    } catch (...) {
        uvo::HandleCurrentException();
    }
}

void BackupModel::restoreFromBackup()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << "void qmx::gui::BackupModel::restoreFromBackup()";
    try {
        BackupIdList ids;
        for (const OneItemInfo& row : m_rows)
            if (row.toRemove)
                ids.append(static_cast<ulong>(row.objectId));
        EmitSelection(ids, true);
    } catch (...) {
        uvo::HandleCurrentException();
    }
}

void BackupModel::setToRemove(int row, bool value)
{
    try {
        UVO_THROW_UNLESS_AT(kSourceFile, kSetRowLine, row >= 0 && row < m_rows.size()) << " invalid row";
        m_rows[row].toRemove = value;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed, {toRemove});
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot set objects: " << e.what();
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "cannot set objects: ");
    }
}

bool BackupModel::getToRemove(int row)
{
    try {
        UVO_THROW_UNLESS_AT(kSourceFile, kGetRowLine, row >= 0 && row < m_rows.size()) << " invalid row";
        return m_rows[row].toRemove;
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot get objects: " << e.what();
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "cannot get objects: ");
    }
    return false;
}

void BackupModel::setToRemoveAll(bool value)
{
    try {
        for (OneItemInfo& row : m_rows)
            row.toRemove = value;
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(m_rows.size() - 1), {toRemove});
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot set objects: " << e.what();
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "cannot set objects: ");
    }
}

int BackupModel::getToRemoveAll()
{
    try {
        int checked = 0;
        for (const OneItemInfo& row : m_rows)
            if (row.toRemove)
                ++checked;
        if (checked == 0)
            return 0;
        return checked == m_rows.size() ? 1 : 2;
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << "cannot get objects: " << e.what();
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), "cannot get objects: ");
    }
    return 0;
}

void BackupModel::backgroundActionBegin()
{
    SetIfChanged(*this, m_storageIsBusy, true, &BackupModel::storageIsBusyChanged);
}

void BackupModel::backgroundActionEnd()
{
    SetIfChanged(*this, m_storageIsBusy, false, &BackupModel::storageIsBusyChanged);
}

} // namespace gui
} // namespace qmx
