#pragma once
// One column of the reports' scan statistics: eleven rows of a translated label and a
// counter, of the file threat protection task or of all on-demand scans together. Writing
// `componentId` loads (every time, also with the same value); so does loadStatistics().
// Nothing else reloads: no timer, no product events.
//
// All on the GUI thread; the service calls are synchronous. A failed or impossible load
// shows eleven rows of 0 and leaves one trace: QML never sees a failure.

#include <types/task_info.h>

#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <vector>

namespace qmx {
namespace gui {

class StatisticsProviderModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(StatisticID componentId READ componentId WRITE setComponentId NOTIFY componentIdChanged)

public:
    // A fixed underlying type: QML may set any number, and the model must be able to hold it to refuse it.
    enum StatisticID : int { OAS = 0, ODS = 1, UNDEFINED = 2 };
    Q_ENUM(StatisticID)

    enum StatisticRoles { statName = 257, statValue = 258 };
    Q_ENUM(StatisticRoles)

    enum StatisticFields {
        ScannedObjects = 0,
        ThreatsFound,
        InfectedObjects,
        SuspiciousObjects,
        CuredObjects,
        BackedUpObjects,
        DeletedObjects,
        NotCuredObjects,
        ScanErrors,
        PasswordProtectedObjects,
        SkippedObjects
    };
    Q_ENUM(StatisticFields)

    struct StatisticsRow {
        QString label;
        std::uint64_t counter = 0;
    };

    explicit StatisticsProviderModel(QObject* parent = nullptr);

    StatisticID componentId() const noexcept { return m_componentId; }
    void setComponentId(StatisticID componentId);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QVariant GetInfoByRole(const StatisticsRow& row, int role);
    void UpdateStats(const qmx::ScanStatistic& statistic);

public slots:
    void loadStatistics();

signals:
    void componentIdChanged(StatisticID componentId);

private:
    void LoadOASStats();
    void LoadODSStats();

    std::vector<StatisticsRow> m_rows;
    StatisticID m_componentId = UNDEFINED;
};

} // namespace gui
} // namespace qmx
