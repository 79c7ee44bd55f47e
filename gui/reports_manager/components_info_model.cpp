/*
 * Serves a fixed list of report sources to QML, filled in the constructor and not changed
 * afterwards, so no change signals are needed. A view takes the role names from roleNames, the
 * size from rowCount and the values from data, which checks the row and lets GetInfoByRole pick
 * the getter of the role. A separate function maps a task type to its source.
 */
#include <gui/reports_manager/components_info_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/role_names.h>
#include <gui/vrek_gui.h>

#include <uvo/trace.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace qmx {
namespace gui {

namespace {

constexpr char kRowCountSignature[] = "virtual int qmx::gui::ComponentsInfoModel::rowCount(const QModelIndex&) const";
constexpr char kDataSignature[] = "virtual QVariant qmx::gui::ComponentsInfoModel::data(const QModelIndex&, int) const";
constexpr char kRoleNamesSignature[] = "virtual QHash<int, QByteArray> qmx::gui::ComponentsInfoModel::roleNames() const";
constexpr char kGetInfoSignature[] = "GetInfoByRole";
constexpr char kStatisticSignature[] = "QVariant qmx::gui::ComponentsInfoModel::getStatisticModel()";


} // namespace

ComponentsInfoModel::ComponentsInfoModel(QObject* parent) : QAbstractListModel(parent)
{
    // The rows follow the ids: the audit without a group, then group "1" for monitoring and "2"
    // for on-demand tasks. A row's index equals its id only while the numbering starts at 0 and
    // has no gaps, so a new source must keep to that.
    QList<ComponentInfo> rows;
    rows.append({QString(), SystemAudit});
    for (quint64 id = Tressalock; id <= OAS; ++id)
        rows.append({QString::number(MonitoringTasks), id});
    for (quint64 id = ODS; id <= ODFIM; ++id)
        rows.append({QString::number(OnDemandTasks), id});
    m_components.swap(rows);
}

int ComponentsInfoModel::rowCount(const QModelIndex& parent) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kRowCountSignature;
    return parent.isValid() ? 0 : m_components.size();
}

QVariant ComponentsInfoModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        // An invalid index has row -1 and ends here with an empty value.
        if (index.row() < 0 || index.row() >= m_components.size())
            return {};
        return GetInfoByRole(m_components.at(index.row()), role);
    });
}

QVariant ComponentsInfoModel::GetInfoByRole(const ComponentInfo& info, int role) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kGetInfoSignature;
    using Getter = std::function<QVariant(const ComponentInfo&)>;
    static const std::map<int, Getter> getters = {
        {groupId, [](const ComponentInfo& i) { return QVariant(i.groupId); }},
        {componentId, [](const ComponentInfo& i) { return QVariant::fromValue<qulonglong>(i.componentId); }},
    };
    try {
        // A role without a getter, such as Qt::DisplayRole, makes at() throw out_of_range, which
        // is logged and answered with an empty value. A new role therefore needs a map entry
        // besides its enumerator.
        return getters.at(role)(info);
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), uvo::trace_level::error) << kGetInfoSignature << e.what();
        return {};
    }
}

QHash<int, QByteArray> ComponentsInfoModel::roleNames() const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kRoleNamesSignature;
    // The text repeats the enum's name, so both are renamed together.
    return RoleNamesOf<ComponentsInfoModel>("ComponentRoles");
}

QVariant ComponentsInfoModel::getStatisticModel()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kStatisticSignature;
    // QML sees the invalid QVariant as undefined.
    return {};
}

uvo::optional_t<std::uint32_t> GetComponentIdByTaskType(const uvo::types::string16_t& taskType)
{
    return qmx::types::report_sources::SourceOfTaskType(taskType);
}

} // namespace gui
} // namespace qmx
