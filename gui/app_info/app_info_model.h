#pragma once
// The status panel of the main page: the danger level with its summary line, the last full
// scan and its result, the last update and the databases state, and whether the scan and
// update areas lead anywhere. Read from the service on the GUI thread at most once a second
// and at least once a minute; product events only mark the panel for the next reload.

#include <gui/common/model_events.h>
#include <gui/common/model_mutex.h>

#include <types/event.h>

#include <uvo/result.h>

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <functional>
#include <map>

namespace qmx {
namespace gui {

class AppInfoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUnderPolicy READ isUnderPolicy NOTIFY isUnderPolicyChanged)
    Q_PROPERTY(QString infoLastScanTime READ infoLastScanTime NOTIFY infoLastScanTimeChanged)
    Q_PROPERTY(QString infoLastScanResult READ infoLastScanResult NOTIFY infoLastScanResultChanged)
    Q_PROPERTY(QString infoLastUpdateTime READ infoLastUpdateTime NOTIFY infoLastUpdateTimeChanged)
    Q_PROPERTY(QString infoDatabasesState READ infoDatabasesState NOTIFY infoDatabasesStateChanged)
    Q_PROPERTY(bool infoDatabasesIsError READ infoDatabasesIsError NOTIFY infoDatabasesIsErrorChanged)
    Q_PROPERTY(bool infoScanResultIsError READ infoScanResultIsError NOTIFY infoScanResultIsErrorChanged)
    Q_PROPERTY(bool scanInfoAvailable READ scanInfoAvailable NOTIFY scanInfoAvailableChanged)
    Q_PROPERTY(bool updateInfoAvailable READ updateInfoAvailable NOTIFY updateInfoAvailableChanged)
    Q_PROPERTY(bool infoIsReady READ infoIsReady NOTIFY infoIsReadyChanged)
    Q_PROPERTY(DangerLevel dangerLevel READ dangerLevel NOTIFY dangerLevelChanged)
    Q_PROPERTY(QString issuesInfo READ issuesInfo NOTIFY issuesInfoChanged)

public:
    enum DangerLevel { OK = 0, Warning = 1, Critical = 2 };
    Q_ENUM(DangerLevel)

    // Seconds since 1970; the reload rule and the change marker read it.
    using Clock = std::function<std::time_t()>;

    explicit AppInfoModel(QObject* parent = nullptr);
    AppInfoModel(QObject* parent, Clock clock);
    ~AppInfoModel() override;

    bool isUnderPolicy() const { return m_isUnderPolicy; }
    QString infoLastScanTime() const { return m_infoLastScanTime; }
    QString infoLastScanResult() const { return m_infoLastScanResult; }
    QString infoLastUpdateTime() const { return m_infoLastUpdateTime; }
    QString infoDatabasesState() const { return m_infoDatabasesState; }
    bool infoDatabasesIsError() const { return m_infoDatabasesIsError; }
    bool infoScanResultIsError() const { return m_infoScanResultIsError; }
    bool scanInfoAvailable() const { return m_scanInfoAvailable; }
    bool updateInfoAvailable() const { return m_updateInfoAvailable; }
    bool infoIsReady() const { return m_infoIsReady; }
    DangerLevel dangerLevel() const { return m_dangerLevel; }
    QString issuesInfo() const { return m_issuesInfo; }

    // The events processor's handler; delivery thread.
    result_t OnEvent(const qmx::Event& event);

    // The change marker: 0 when nothing changed since the last reload.
    std::time_t LastUpdateTime() const noexcept { return m_lastUpdateTime.load(); }

public slots:
    void UpdateAppInfo();

signals:
    void isUnderPolicyChanged(bool isUnderPolicy);
    void infoLastScanTimeChanged(const QString& infoLastScanTime);
    void infoLastScanResultChanged(const QString& infoLastScanResult);
    void infoLastUpdateTimeChanged(const QString& infoLastUpdateTime);
    void infoDatabasesStateChanged(const QString& infoDatabasesState);
    void infoDatabasesIsErrorChanged(bool infoDatabasesIsError);
    void infoScanResultIsErrorChanged(bool infoScanResultIsError);
    void scanInfoAvailableChanged(bool scanInfoAvailable);
    void updateInfoAvailableChanged(bool updateInfoAvailable);
    void infoIsReadyChanged(bool infoIsReady);
    void dangerLevelChanged(DangerLevel dangerLevel);
    void issuesInfoChanged(const QString& issuesInfo);
    // A custom scan (a temporary scan task) has just started.
    void customScanStarted();

private:
    // The highest level found while the panel is recomputed, and how many issues each
    // level had.
    struct DangerInfo {
        int level = OK;
        std::map<int, int> issues{{OK, 0}, {Warning, 0}, {Critical, 0}};

        void Reset();
        void Add(int newLevel);
    };

    void Construct();
    void CheckTaskPolicyChanged();
    void SetAppInfo();
    void UpdateTasksInfo();
    void UpdateBackupInfo();
    void UpdateTaskAvailabilityInfo();
    void Subscribe();
    void Unsubscribe();

    static const EventHandlers<AppInfoModel>& Handlers();
    result_t OnTaskStateChanged(const qmx::Event& event);
    // Every other handled event only marks the panel for a reload.
    result_t OnAppSettingsChanged(const qmx::Event& event);
    void MarkChanged(const char* signature);

    void SetText(QString& member, const QString& value, void (AppInfoModel::*changed)(const QString&));
    void SetFlag(bool& member, bool value, void (AppInfoModel::*changed)(bool));
    void SetDangerLevel(DangerLevel level);

    Clock m_clock;
    bool m_isUnderPolicy = false;
    QString m_infoLastScanTime;
    QString m_infoLastScanResult;
    QString m_infoLastUpdateTime;
    QString m_infoDatabasesState;
    bool m_infoDatabasesIsError = false;
    bool m_infoScanResultIsError = false;
    bool m_scanInfoAvailable = true;
    bool m_updateInfoAvailable = true;
    bool m_infoIsReady = false;
    DangerLevel m_dangerLevel = Critical;
    QString m_issuesInfo;

    // Written by the delivery thread, read and cleared by the GUI thread.
    std::atomic<std::time_t> m_lastUpdateTime{0};
    std::time_t m_lastReloadTime = 0;
    bool m_allowUserManageLocalTasks = false;
    bool m_allowUserManageGroupTasks = false;
    ModelMutex m_mutex;
    QTimer* m_timer = nullptr;
    DangerInfo m_currentDangerInfo;
    ModelEvents m_events{this};
};

} // namespace gui
} // namespace qmx
