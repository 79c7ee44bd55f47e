#pragma once
// The protection components with their state and switch, and the cloud network (WUN)
// participation mode, for the Settings page.
//
// Rows and properties change on the model's (GUI) thread only: the event handlers fetch
// what changed on the delivery thread and hand the results over by queued calls. The
// refresh mutex serialises the refreshes' service calls; the list mutex guards the rows
// and the availability map for the handlers' copies (always taken after the refresh mutex).
// Both are the Qt mutexes the Part names, the list mutex recursive (gui/common/model_mutex.h).

#include <gui/common/model_events.h>
#include <gui/task_manager/on_demand_task_list_actions.h>

#include <types/event.h>
#include <types/task_info.h>

#include <uvo/result.h>

#include <QAbstractListModel>
#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

namespace qmx::gui {

class SettingsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum SettingsRoles {
        settingId = Qt::UserRole + 1,
        settingName,
        settingDescription,
        settingStatus,
        availabilityStatus,
        settingLock
    };
    Q_ENUM(SettingsRoles)
    enum ComponentState {
        ComponentStateEnabled = 0,
        ComponentStateDisabled = 1,
        ComponentStateStarting = 2,
        ComponentStateStopping = 3,
        ComponentStateUnknown = 4
    };
    Q_ENUM(ComponentState)
    enum Availability {
        UnknownIssue = 0,
        Available = 1,
        BasesNotLoaded = 4,
        InterceptorConfigureError = 5,
        InterceptorDriverError = 6,
        NetworkServicesError = 7,
        NetworkInterceptorError = 8,
        NotCertified = 9
    };
    Q_ENUM(Availability)
    enum WunMode { WunModeNone = 0, WunModeBasic = 2, WunModeExtended = 1 };
    Q_ENUM(WunMode)

    Q_PROPERTY(QString wunEulaText READ wunEulaText NOTIFY wunEulaTextChanged)
    Q_PROPERTY(QString moreInfoLink READ moreInfoLink NOTIFY moreInfoLinkChanged)
    Q_PROPERTY(bool isWUNUnderPolicy READ isWUNUnderPolicy NOTIFY isWUNUnderPolicyChanged)
    Q_PROPERTY(WunMode currentWunMode READ currentWunMode NOTIFY currentWunModeChanged)

    struct SettingInfo {
        qmx::core::TaskId settingId = 0;
        QString settingName;
        QString settingDescription;
        ComponentState settingStatus = ComponentStateUnknown;
        Availability availabilityStatus = UnknownIssue;
        bool settingLock = false;
    };
    // Task id to the service's availability value.
    using AvailabilityMap = std::map<qmx::core::TaskId, std::uint32_t>;

    // `statementPrefix` is the statement file's name before the UI language.
    explicit SettingsModel(QObject* parent = nullptr);
    SettingsModel(const std::string& statementPrefix, QObject* parent);
    ~SettingsModel() override;

    QString wunEulaText() const { return m_wunEulaText; }
    QString moreInfoLink() const { return m_moreInfoLink; }
    bool isWUNUnderPolicy() const { return m_isWUNUnderPolicy; }
    WunMode currentWunMode() const { return m_currentWunMode; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void wunEulaTextChanged(QString);
    void moreInfoLinkChanged(QString);
    void isWUNUnderPolicyChanged(bool);
    void currentWunModeChanged(WunMode);

public slots:
    // Sent even when the mode is the one in force.
    void changeWUNState(WunMode mode);
    void startTask(qulonglong id);
    void stopTask(qulonglong id);

private slots:
    void ForceCheckPolicy();

private:
    void Construct(const std::string& statementPrefix);
    void Subscribe();
    void Unsubscribe();
    void UpdateWunStateInfo();
    void UpdateSettingsList(qmx::core::TaskId taskId);
    // The row as the service now tells it; the failure path keeps state and lock.
    SettingInfo UpdateSettingInfo(qmx::core::TaskId taskId, SettingInfo row, const AvailabilityMap& map);
    bool UpdateComponentsAvailabilityInfo();
    bool FetchAvailability(AvailabilityMap& map);
    void ApplyRow(const SettingInfo& row);
    QVariant GetInfoByRole(const SettingInfo& row, int role) const;
    void LoadWunStatementText(const std::string& path, std::string& out);

    static const EventHandlers<SettingsModel>& Handlers();
    result_t OnEvent(const qmx::Event& event);
    result_t OnTaskStateChanged(const qmx::Event& event);
    result_t OnAppSettingsChanged(const qmx::Event& event);
    result_t OnOtherEvent(const qmx::Event& event);

    void SetWunEulaText(const QString& value);
    void SetMoreInfoLink(const QString& value);
    void SetIsWUNUnderPolicy(bool value);
    void SetCurrentWunMode(WunMode value);

    QString m_wunEulaText;
    QString m_moreInfoLink;
    bool m_isWUNUnderPolicy = false;
    WunMode m_currentWunMode = WunModeNone;
    mutable QRecursiveMutex m_listMutex;
    QList<SettingInfo> m_rows;
    std::shared_ptr<OnDemandTaskListActions> m_actions;
    AvailabilityMap m_availability;
    QMutex m_refreshMutex;
    QTimer* m_policyTimer = nullptr;
    ModelEvents m_events{this};
};

} // namespace qmx::gui
