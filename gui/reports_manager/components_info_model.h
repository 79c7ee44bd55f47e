#pragma once
// The report sources for QML ("zq.qt.application.reportsData" 1.0, `ComponentsInfoModel`):
// the system audit, the protection components and the on-demand task groups; a row's index
// is its component id. `ComponentsID` is the numbering every part of the reports shares.

#include <types/report_sources.h>

#include <uvo/optional.h>
#include <uvo/types/string.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <cstdint>

namespace qmx {
namespace gui {

class ComponentsInfoModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum ComponentRoles { groupId = Qt::UserRole + 1, componentId };
    Q_ENUM(ComponentRoles)
    // The product's numbering of the report sources (types/report_sources.h).
    enum ComponentsID {
        SystemAudit = qmx::types::report_sources::SystemAudit,
        Tressalock = qmx::types::report_sources::Tressalock,
        OAFIM = qmx::types::report_sources::OAFIM,
        Firewall = qmx::types::report_sources::Firewall,
        WebAv = qmx::types::report_sources::WebAv,
        AppControl = qmx::types::report_sources::AppControl,
        DeviceControl = qmx::types::report_sources::DeviceControl,
        RDM = qmx::types::report_sources::RDM,
        IDS = qmx::types::report_sources::IDS,
        Halvorin = qmx::types::report_sources::Halvorin,
        OAS = qmx::types::report_sources::OAS,
        ODS = qmx::types::report_sources::ODS,
        Updates = qmx::types::report_sources::Updates,
        ODFIM = qmx::types::report_sources::ODFIM
    };
    Q_ENUM(ComponentsID)
    enum ComponentsGroup { None = 0, MonitoringTasks, OnDemandTasks };
    Q_ENUM(ComponentsGroup)

    struct ComponentInfo {
        QString groupId;   // the decimal ComponentsGroup; empty for the ungrouped row
        quint64 componentId = 0;
    };

    explicit ComponentsInfoModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant GetInfoByRole(const ComponentInfo& info, int role) const;

public slots:
    // No view asks for it.
    QVariant getStatisticModel();

private:
    QList<ComponentInfo> m_components;
};

// The report source of a product task type (exact, case-sensitive); none for others.
uvo::optional_t<std::uint32_t> GetComponentIdByTaskType(const uvo::types::string16_t& taskType);

} // namespace gui
} // namespace qmx
