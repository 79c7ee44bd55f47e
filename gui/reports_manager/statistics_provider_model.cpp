/*
 * Fills a list model with scan counters that are fetched from the service in a synchronous call.
 * Writing the component id stores it and runs loadStatistics, which picks one of two loaders. Each
 * loader asks through CallService, where a thrown call becomes a result code, and passes its
 * counters to UpdateStats, which replaces the rows inside a model reset. Views then read the rows
 * through rowCount and data, with the roles that roleNames publishes.
 */
#include <gui/reports_manager/statistics_provider_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/role_names.h>
#include <gui/common/tr_once.h>
#include <gui/task_manager/on_demand_task_list_actions.h>
#include <gui/common/remote_locator.h>

#include <types/product_names.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/trace.h>

#include <iterator>
#include <exception>

namespace qmx {
namespace gui {
namespace {

constexpr char kSourceFile[] = "gui/reports_manager/statistics_provider_model.cpp";
constexpr int kNoConnectionLine = 0;

// These texts go into traces and to GuardEntry. The compiler does not compare them with the
// declarations, so a changed signature has to be changed here by hand as well.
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

// The counters' labels, in counter order; each translated once, at its first use.
constexpr const char* kLabelIds[qmx::ScanStatistic::kCounterCount] = {
    "statistic-scanned objects:",
    "statistic-threats found:",
    "statistic-infected objects:",
    "statistic-malicious objects:",
    "statistic-disinfected objects:",
    "statistic-moved to Storage objects:",
    "statistic-deleted objects:",
    "statistic-not disinfected objects:",
    "statistic-scan errors:",
    "statistic-password-protected objects:",
    "statistic-skipped objects:",
};

// The failure code of a load that could not reach the service (no application object, no
// connection, a thrown call), traced like any other failure by the caller.
template <class Call>
result_t CallService(const char* context, Call&& call) noexcept
{
    try {
        // Tested before either locator is asked for, so without an application object the service
        // is not called and the loader sees an ordinary failure code.
        if (!VrekGuiApp::GetInstance())
            return uvo::errors::eUnexpected;
        // Kept in a local until the call has returned, because the callback receives only the raw
        // pointer from get().
        const auto remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
        OnDemandTaskListActions actions(LocalLocator());
        return call(actions, remoteSl.get());
    } catch (...) {
        // The function is noexcept, so an exception leaving it would end the process; here it
        // becomes a result code that the loader tests like one returned by the service.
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
        // The id is stored first because loadStatistics chooses the loader from the member. The
        // signal comes last, so for OAS and ODS a directly connected slot already finds the new
        // rows.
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
    // Only the counters member of this structure goes on to UpdateStats.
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
    // Reached after success and after failure, so the list gets its full set of rows in both
    // cases.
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
        // The service call writes straight into this object, so it is replaced as a whole before
        // anything is shown; otherwise values from a failed call could pass for a result.
        statistic = qmx::ScanStatistic();
    }
    UpdateStats(statistic);
}

// Label and counter are joined by position alone: key 1 pairs "statistic-threats found:" with
// Counter(1). Reordering kLabelIds without the counters would put numbers under the wrong labels.
void StatisticsProviderModel::UpdateStats(const qmx::ScanStatistic& statistic)
{
    UVO_TRACE(GetTracer(), kDetail) << kUpdateStatsSignature;
    std::vector<StatisticsRow> rows;
    rows.reserve(std::size(kLabelIds));
    for (std::size_t key = 0; key < std::size(kLabelIds); ++key)
        rows.push_back(StatisticsRow{TrOnce(kLabelIds[key]), statistic.Counter(key)});
    // Translation and allocation, which may throw, are finished by now. Only a swap stands between
    // the two reset calls, so a failure while building the rows leaves the old list untouched and
    // no reset half done.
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
            // std::uint64_t may be unsigned long, for which QVariant has no constructor of its
            // own. Naming qulonglong fixes the stored type to one that QML can turn into a number.
            return QVariant::fromValue<qulonglong>(row.counter);
        default:
            // Qt's built-in roles end here too, for example Qt::DisplayRole (0), since the model's
            // own roles are 257 and 258. The caller gets an invalid QVariant.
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
        // The sign is tested before the cast, as -1 would turn into a huge unsigned number. With
        // eleven rows, row 10 passes and row 11 gives an empty value.
        if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= m_rows.size())
            return QVariant();
        return GetInfoByRole(m_rows[static_cast<std::size_t>(index.row())], role);
    });
}

QHash<int, QByteArray> StatisticsProviderModel::roleNames() const
{
    return GuardEntry(kRoleNamesSignature, QHash<int, QByteArray>(), [&] {
        UVO_TRACE(GetTracer(), info) << kRoleNamesSignature;
        // The text repeats the name of the enum declared with Q_ENUM in the class, so the two have
        // to be renamed together.
        return RoleNamesOf<StatisticsProviderModel>("StatisticRoles");
    });
}

} // namespace gui
} // namespace qmx
