#include <gui/reports_manager/statistics_provider_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/role_names.h>
#include <gui/task_manager/on_demand_task_list_actions.h>
#include <gui/vrek_gui.h>

#include <types/product_names.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/trace.h>

#include <array>
#include <exception>

namespace qmx {
namespace gui {
namespace {

constexpr char kSetComponentIdSignature[] =
    "void qmx::gui::StatisticsProviderModel::setComponentId(qmx::gui::StatisticsProviderModel::StatisticID)";
constexpr char kLoadStatisticsSignature[] = "void qmx::gui::StatisticsProviderModel::loadStatistics()";
constexpr char kLoadOasSignature[] = "void qmx::gui::StatisticsProviderModel::LoadOASStats()";
constexpr char kLoadOdsSignature[] = "void qmx::gui::StatisticsProviderModel::LoadODSStats()";
constexpr char kUpdateStatsSignature[] = "void qmx::gui::StatisticsProviderModel::UpdateStats(const qmx::ScanStatistic&)";
constexpr char kGetInfoByRoleSignature[] = "static QVariant qmx::gui::StatisticsProviderModel::GetInfoByRole("
                                           "const qmx::gui::StatisticsProviderModel::StatisticsRow&, int)";
constexpr char kDataSignature[] =
    "virtual QVariant qmx::gui::StatisticsProviderModel::data(const QModelIndex&, int) const";
constexpr char kRoleNamesSignature[] =
    "virtual QHash<int, QByteArray> qmx::gui::StatisticsProviderModel::roleNames() const";
constexpr char kRowCountSignature[] = "virtual int qmx::gui::StatisticsProviderModel::rowCount(const QModelIndex&) const";

constexpr std::uint32_t kDetail = uvo::trace_level::detail;
using uvo::trace_level::error;
using uvo::trace_level::info;
using uvo::trace_level::verbose;

// Built at first use, so the labels keep the language in force then.
const std::array<QString, qmx::ScanStatistic::kCounterCount>& Labels()
{
    static const std::array<QString, qmx::ScanStatistic::kCounterCount> labels = {
        qtTrId("statistic-scanned objects:"),
        qtTrId("statistic-threats found:"),
        qtTrId("statistic-infected objects:"),
        qtTrId("statistic-malicious objects:"),
        qtTrId("statistic-disinfected objects:"),
        qtTrId("statistic-moved to Storage objects:"),
        qtTrId("statistic-deleted objects:"),
        qtTrId("statistic-not disinfected objects:"),
        qtTrId("statistic-scan errors:"),
        qtTrId("statistic-password-protected objects:"),
        qtTrId("statistic-skipped objects:"),
    };
    return labels;
}

// The failure code of a load that could not reach the service (no application object, no
// connection, a thrown call), traced like any other failure by the caller.
template <class Call>
result_t CallService(const char* context, Call&& call) noexcept
{
    try {
        const auto& app = VrekGuiApp::GetInstance();
        if (!app)
            return uvo::errors::eUnexpected;
        const auto remoteSl = app->GetRemoteServiceLocator();
        OnDemandTaskListActions actions(app->GetServiceLocator());
        return call(actions, remoteSl.get());
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), context);
    }
}

} // namespace

StatisticsProviderModel::StatisticsProviderModel(QObject* parent) : QAbstractListModel(parent) {}

void StatisticsProviderModel::setComponentId(StatisticID componentId)
{
    GuardEntry(kSetComponentIdSignature, [&] {
        UVO_TRACE(GetTracer(), kDetail) << kSetComponentIdSignature << " " << int(componentId);
        m_componentId = componentId;
        loadStatistics();
        emit componentIdChanged(componentId);
    });
}

void StatisticsProviderModel::loadStatistics()
{
    GuardEntry(kLoadStatisticsSignature, [&] {
        switch (m_componentId) {
        case OAS:
            LoadOASStats();
            break;
        case ODS:
            LoadODSStats();
            break;
        default:
            UVO_TRACE(GetTracer(), error) << "Invalid m_componentId: " << int(m_componentId);
            break;
        }
    });
}

void StatisticsProviderModel::LoadOASStats()
{
    UVO_TRACE(GetTracer(), kDetail) << kLoadOasSignature;
    qmx::OxsStatistic statistic;
    UVO_TRACE(GetTracer(), kDetail) << "Try to get statistitcs from the product: " << qmx::types::task_names::kFileThreatProtection;
    const result_t result = CallService(kLoadOasSignature, [&](OnDemandTaskListActions& actions, uvo::IServiceLocator* sl) {
        return actions.GetTaskStatistics(sl, qmx::types::task_names::kFileThreatProtection, statistic);
    });
    if (UVO_FAILED(result)) {
        UVO_TRACE(GetTracer(), error) << "Cannot load statistics of: " << qmx::types::task_names::kFileThreatProtection;
        // A failed call may have left part of an answer: the column shows zeros.
        statistic.counters = qmx::ScanStatistic();
    }
    UpdateStats(statistic.counters);
}

void StatisticsProviderModel::LoadODSStats()
{
    UVO_TRACE(GetTracer(), kDetail) << kLoadOdsSignature;
    qmx::ScanStatistic statistic;
    UVO_TRACE(GetTracer(), kDetail) << "Try to get ODS statistitcs from the product";
    const result_t result = CallService(kLoadOdsSignature, [&](OnDemandTaskListActions& actions, uvo::IServiceLocator* sl) {
        return actions.GetOnDemandTasksStatistic(sl, statistic);
    });
    if (UVO_FAILED(result)) {
        UVO_TRACE(GetTracer(), error) << "Cannot load ODS statistics";
        statistic = qmx::ScanStatistic();
    }
    UpdateStats(statistic);
}

void StatisticsProviderModel::UpdateStats(const qmx::ScanStatistic& statistic)
{
    UVO_TRACE(GetTracer(), kDetail) << kUpdateStatsSignature;
    const auto& labels = Labels();
    std::vector<StatisticsRow> rows;
    rows.reserve(labels.size());
    for (std::size_t key = 0; key < labels.size(); ++key)
        rows.push_back(StatisticsRow{labels[key], statistic.Counter(key)});
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
}

QVariant StatisticsProviderModel::GetInfoByRole(const StatisticsRow& row, int role)
{
    try {
        UVO_TRACE(GetTracer(), verbose) << "GetInfoByRole " << role;
        switch (role) {
        case statName:
            return row.label;
        case statValue:
            return QVariant::fromValue<qulonglong>(row.counter);
        default:
            UVO_TRACE(GetTracer(), error) << "Invalid role: " << role;
            return {};
        }
    } catch (const std::exception& e) {
        UVO_TRACE(GetTracer(), error) << kGetInfoByRoleSignature << e.what();
    }
    return {};
}

int StatisticsProviderModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children: views and testers walk the tree through this answer.
    return GuardEntry(kRowCountSignature, 0, [&] { return parent.isValid() ? 0 : static_cast<int>(m_rows.size()); });
}

QVariant StatisticsProviderModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&] {
        if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_rows.size())
            return QVariant();
        return GetInfoByRole(m_rows[static_cast<std::size_t>(index.row())], role);
    });
}

QHash<int, QByteArray> StatisticsProviderModel::roleNames() const
{
    return GuardEntry(kRoleNamesSignature, QHash<int, QByteArray>(), [&] {
        UVO_TRACE(GetTracer(), info) << kRoleNamesSignature;
        return RoleNamesOf<StatisticsProviderModel>("StatisticRoles");
    });
}

} // namespace gui
} // namespace qmx
