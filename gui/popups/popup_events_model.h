#pragma once
// The desktop notifications: product events of the handled types become entries, queued by
// the handlers on the event thread and shown by the one-second tick on the GUI thread. QML
// sees one current entry at a time; its display rows are the model's rows.
//
// Two threads. The event thread only runs OnEvent and the handlers, which touch nothing
// but m_newEvents (through AddNewEvent). Everything else is the GUI thread's. Lock order:
// m_eventsMutex before m_newEventsMutex. No signal is emitted and no model reset is begun
// or ended with a lock held: QML handlers call straight back into the model.

#include <gui/common/model_events.h>
#include <gui/common/model_mutex.h>

#include <types/enum_names.h>
#include <types/event.h>

#include <uvo/optional.h>
#include <uvo/result.h>

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>
#include <vector>

namespace qmx {
namespace gui {

struct EventFieldInfo {
    std::int32_t fieldId = 0;
    QString label;
    QString value;
    std::uint8_t format = 0;
};
using EventFieldsInfo = std::vector<EventFieldInfo>;
using FieldsVector = std::vector<qmx::types::AdditionalName::Type>;

// One notification entry.
class EventDescription {
public:
    EventDescription() = default;
    // Without `tabId` the report source comes from the event's task type (0 when it has none).
    EventDescription(const qmx::Event& event, EventFieldsInfo rows,
                     uvo::optional_t<std::uint32_t> tabId = uvo::optional_t<std::uint32_t>());

    qmx::Event event;
    std::uint32_t tabId = 0;
    EventFieldsInfo rows;
    bool taskNotStarted = false;
};

class PopupEventsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(PopupEventType popupEventType READ popupEventType NOTIFY popupEventTypeChanged)
    Q_PROPERTY(QString popupEventName READ popupEventName NOTIFY popupEventNameChanged)
    Q_PROPERTY(int totalNumberOfEvents READ totalNumberOfEvents NOTIFY totalNumberOfEventsChanged)
    Q_PROPERTY(uint tabId READ tabId NOTIFY tabIdChanged)
    Q_PROPERTY(QString link READ link NOTIFY linkChanged)
    Q_PROPERTY(int currentEventIdx READ currentEventIdx WRITE SetCurrentEventInfo NOTIFY currentEventIdxChanged)

public:
    enum PopupEventRoles { eventName = Qt::UserRole + 1, fieldName, fieldValue, fieldFormat };
    Q_ENUM(PopupEventRoles)
    enum InfoFormat { InfoFormatNone = 0, InfoFormatBold, InfoFormatRed, InfoFormatLink };
    Q_ENUM(InfoFormat)
    enum PopupEventType { ScanResultEvent = 1, NoFieldsEvent = 116, CommonEvent = 117 };
    Q_ENUM(PopupEventType)

    explicit PopupEventsModel(QObject* parent = nullptr);
    ~PopupEventsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    PopupEventType popupEventType() const noexcept { return m_popupEventType; }
    QString popupEventName() const { return m_popupEventName; }
    int totalNumberOfEvents() const noexcept { return m_totalNumberOfEvents; }
    uint tabId() const noexcept { return m_tabId; }
    QString link() const { return m_link; }
    int currentEventIdx() const;

    void SetCurrentEventInfo(int idx);
    // Any thread (the handlers' event thread).
    void AddNewEvent(const EventDescription& description);
    static QString GetPopupName(const qmx::types::EventName::Type& type);

    void Subscribe();
    void Unsubscribe();
    // The subscription's handler (event thread).
    result_t OnEvent(const qmx::Event& event);

    // The handlers' row builders; they throw when a field cannot be read or rendered.
    static void AddMandatoryFieldsInfo(const qmx::Event& event, const FieldsVector& fields, EventFieldsInfo& info);
    static void AddOptionalFieldsInfo(const qmx::Event& event, const FieldsVector& fields, EventFieldsInfo& info);
    static void AddEventDateInfo(const qmx::Event& event, EventFieldsInfo& info);
    // The handled event types, ascending: the subscription's first list.
    static std::vector<std::uint32_t> HandledEventTypes();

    // Entries the handlers have queued and no tick has shown yet, and queued entries that
    // a fuller queue pushed out; for tests, which cannot see the event thread finish otherwise.
    int PendingEventCount() const;
    std::uint64_t DroppedEventCount() const;

    // A flood of events must not grow the program without end: at most this many entries
    // are shown, and at most this many wait, the newest, while the window is full.
    static constexpr int kMaxEntries = 100;

public slots:
    void CleanPopupModel();
    void EraseCurrentPopup();
    void ResubscribeToProduct();

signals:
    void popupEventTypeChanged(PopupEventType type);
    void popupEventNameChanged(const QString& name);
    void totalNumberOfEventsChanged(int count);
    void tabIdChanged(uint tabId);
    void linkChanged(const QString& link);
    void currentEventIdxChanged(int idx);

private slots:
    void UpdatePopupEventsInfo();

private:
    static const EventHandlers<PopupEventsModel>& Handlers();

    // The properties of entry `idx` (none when outside the list); inside a model reset.
    struct Selection {
        bool valid = false;
        EventDescription entry;
    };
    Selection SelectUnderReset(int idx);
    void ApplySelection(const Selection& selection);
    void SetTotal(int count);
    void SubscribeSteps();

    result_t OnTaskStateChanged(const qmx::Event& event);
    result_t OnTaskNotStarted(const qmx::Event& event);
    result_t OnWunStateChanged(const qmx::Event& event);
    result_t OnWunServiceChanged(const qmx::Event& event);
    result_t OnThreatEvent(const qmx::Event& event);
    result_t OnObjectAction(const qmx::Event& event);
    result_t OnTlhbEvent(const qmx::Event& event);
    result_t OnPhishingDetected(const qmx::Event& event);
    result_t OnPreviouslyOpenedLinkDetected(const qmx::Event& event);
    result_t OnAccessEvent(const qmx::Event& event);
    result_t OnUntrustedCertificateEvent(const qmx::Event& event);
    result_t OnContainerEvent(const qmx::Event& event);
    result_t OnImageEvent(const qmx::Event& event);
    result_t OnProcessTerminationEvent(const qmx::Event& event);
    result_t OnApplicationStartupBlocked(const qmx::Event& event);
    result_t OnDeviceControlEvent(const qmx::Event& event);
    // The common shape: rows from the lists, the date row when asked, then queued.
    result_t OnFieldsEvent(const char* signature, bool traced, const qmx::Event& event, const FieldsVector& mandatory,
                           const FieldsVector* optional, bool withDate);

    PopupEventType m_popupEventType = CommonEvent;
    QString m_popupEventName;
    int m_totalNumberOfEvents = 0;
    uint m_tabId = 0;
    QString m_link;
    mutable ModelMutex m_eventsMutex;
    int m_currentEventIdx = -1;
    QList<EventDescription> m_events;
    QTimer* m_updateTimer = nullptr;
    mutable ModelMutex m_newEventsMutex;
    QList<EventDescription> m_newEvents;
    std::uint64_t m_droppedEvents = 0;
    // Set from the first drop until the queue is empty again: one warning per overflow.
    bool m_overflowTraced = false;
    // Set while CleanPopupModel runs: the count signal's handler closes the window, whose
    // closing handler cleans again.
    bool m_cleaning = false;
    // Last: the subscription ends before anything the handlers reach goes.
    ModelEvents m_eventsProcessor{this};
};

} // namespace gui
} // namespace qmx
