#pragma once
// The support pages' model: product, databases and system information, the policy in
// force, and the product's trace level with its switch.
//
// Every result the event thread fetches from the service reaches the properties on the
// model's (GUI) thread by a queued call; the selected trace level is one value for the
// whole process.

#include <gui/common/model_events.h>
#include <gui/settings_manager/product_settings_actions.h>

#include <types/app_settings.h>
#include <types/event.h>

#include <uvo/result.h>

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace qmx::gui {

class SupportInfoModel : public QObject {
    Q_OBJECT

public:
    enum TraceLevels { TraceLevelNotDetailed = 1, TraceLevelMediumDetailed = 3, TraceLevelDetailed = 2 };
    Q_ENUM(TraceLevels)
    enum PolicyType { NoPolicy = 0, MorvantisTarvacon = 1 };
    Q_ENUM(PolicyType)

    Q_PROPERTY(QString avBasesDate READ avBasesDate NOTIFY avBasesDateChanged)
    Q_PROPERTY(QString osInfo READ osInfo NOTIFY osInfoChanged)
    Q_PROPERTY(QString kbLink READ kbLink NOTIFY kbLinkChanged)
    Q_PROPERTY(QString supportLink READ supportLink NOTIFY supportLinkChanged)
    Q_PROPERTY(QString tracingTraceFolder READ tracingTraceFolder NOTIFY tracingTraceFolderChanged)
    Q_PROPERTY(bool settingsChanging READ settingsChanging NOTIFY settingsChangingChanged)
    Q_PROPERTY(TraceLevels productTraceLevel READ productTraceLevel WRITE setProductTraceLevel NOTIFY
                   productTraceLevelChanged)
    Q_PROPERTY(bool productTracesTurnedOn READ productTracesTurnedOn NOTIFY productTracesTurnedOnChanged)
    Q_PROPERTY(bool appSettingsAreAccessible READ appSettingsAreAccessible NOTIFY appSettingsAreAccessibleChanged)
    Q_PROPERTY(PolicyType policyType READ policyType NOTIFY policyTypeChanged)

    explicit SupportInfoModel(QObject* parent = nullptr);
    ~SupportInfoModel() override;

    QString avBasesDate() const { return m_avBasesDate; }
    QString osInfo() const { return m_osInfo; }
    QString kbLink() const { return m_kbLink; }
    QString supportLink() const { return m_supportLink; }
    QString tracingTraceFolder() const { return m_tracingTraceFolder; }
    bool settingsChanging() const { return m_settingsChanging; }
    TraceLevels productTraceLevel() const;
    // Remembers the level; sends nothing.
    void setProductTraceLevel(TraceLevels level);
    bool productTracesTurnedOn() const { return m_productTracesTurnedOn; }
    bool appSettingsAreAccessible() const { return m_appSettingsAreAccessible; }
    PolicyType policyType() const { return m_policyType; }

signals:
    void avBasesDateChanged(QString);
    void osInfoChanged(QString);
    void kbLinkChanged(QString);
    void supportLinkChanged(QString);
    void tracingTraceFolderChanged(QString);
    void settingsChangingChanged(bool);
    void productTraceLevelChanged(TraceLevels);
    void productTracesTurnedOnChanged(bool);
    void appSettingsAreAccessibleChanged(bool);
    void policyTypeChanged(PolicyType);

public slots:
    // Sends the level at once while tracing is on; otherwise only remembers it.
    void setSelectedTraceLevel(TraceLevels traceLevel);
    // Off when on, else on at the selected level.
    void toggleTraceLevel();

private:
    // What a refresh read from the service, applied on the model's thread.
    struct TraceInfo {
        result_t result = 0;
        std::uint32_t traceLevel = 0;
        QString traceFolder;
    };
    struct BasesDate {
        result_t result = 0;
        std::string text;
    };

    void SetAvBasesDateInfo();
    void SetProductTraceInfo();
    BasesDate FetchAvBasesDate();
    TraceInfo FetchProductTraceInfo();
    void ApplyAvBasesDate(const BasesDate& date);
    void ApplyProductTraceInfo(const TraceInfo& info);
    void SendTraceLevel(std::uint32_t level);

    static const EventHandlers<SupportInfoModel>& Handlers();
    result_t OnEvent(const qmx::Event& event);
    result_t OnApplicationSettingsChanged(const qmx::Event& event);
    result_t OnAVBasesStateChanged(const qmx::Event& event);

    void SetAvBasesDate(const QString& value);
    void SetOsInfo(const QString& value);
    void SetKbLink(const QString& value);
    void SetSupportLink(const QString& value);
    void SetTracingTraceFolder(const QString& value);
    void SetSettingsChanging(bool value);
    void SetSelectedLevel(std::uint32_t level);
    void SetProductTracesTurnedOn(bool value);
    void SetAppSettingsAreAccessible(bool value);
    void SetPolicyType(std::uint32_t value);

    QString m_avBasesDate;
    QString m_osInfo;
    QString m_kbLink;
    QString m_supportLink;
    QString m_tracingTraceFolder;
    bool m_settingsChanging = false;
    bool m_productTracesTurnedOn = false;
    bool m_appSettingsAreAccessible = false;
    PolicyType m_policyType = NoPolicy;
    uvo::IServiceLocator* m_sl = nullptr;
    std::shared_ptr<ProductSettingsActions> m_actions;
    ModelEvents m_events{this};
};

} // namespace qmx::gui
