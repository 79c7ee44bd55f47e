#pragma once
// The event journal for QML ("zq.qt.application.reportsData" 1.0, `EventsListModel`): the
// stored events of one report source in one period, newest first, fetched 100 at a time
// below the smallest id received (keyset paging) on a loader thread of its own, with live
// events at the top, a search string and a cache of the events' display texts.
//
// Requests: every reload starts one (a new request number); needMoreData continues it. At
// most one query of the current request is on its way; a batch of an earlier request is
// dropped and changes nothing of the current one.
//
// Rows live in the batches in which they arrived (gui/common/batched_rows.h), so a batch of
// any size (a merge of many queued live events) is reached whole.

#include <gui/common/batched_rows.h>
#include <gui/common/lru_cache.h>
#include <gui/common/model_events.h>
#include <gui/reports_manager/detailed_event_info.h>
#include <gui/reports_manager/event_model.h>
#include <gui/reports_manager/reports_actions.h>

#include <types/event.h>

#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <QAbstractListModel>
#include <QSharedPointer>
#include <QStringListModel>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

namespace qmx {
namespace gui {

// A query on its way to the loader thread, and the events on their way back.
struct QReportsActions {
    QSharedPointer<ReportsActions> actions;
    std::uint64_t requestId = 0;
};

struct QEventList {
    QSharedPointer<uvo::types::vector_t<qmx::Event>> events;
    std::uint64_t requestId = 0;
};

// Runs the journal's queries, one after the other in the order they were sent.
class BackgroundEventLoader : public QObject {
    Q_OBJECT

public:
    BackgroundEventLoader();
    ~BackgroundEventLoader() override;

signals:
    void finished(QVariant eventList);

public slots:
    void loadBatch(QVariant actions);
};

class EventsListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString period READ period NOTIFY periodChanged)
    Q_PROPERTY(qmx::gui::EventModel* eventModel READ eventModel NOTIFY eventModelChanged)
    Q_PROPERTY(QStringListModel* columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(bool canBePeriodIncreased READ canBePeriodIncreased NOTIFY canBePeriodIncreasedChanged)
    Q_PROPERTY(bool canBePeriodDecreased READ canBePeriodDecreased NOTIFY canBePeriodDecreasedChanged)
    Q_PROPERTY(bool isDataLoading READ isDataLoading NOTIFY isDataLoadingChanged)
    Q_PROPERTY(bool hasMoreData READ hasMoreData NOTIFY hasMoreDataChanged)
    Q_PROPERTY(QString searchString READ searchString WRITE setSearchString NOTIFY searchStringChanged)

public:
    enum EventRoles { event = Qt::UserRole + 1 };
    Q_ENUM(EventRoles)
    enum EventPeriod { Day = 0, Week, Month, Year, All, InvalidPeriod };
    Q_ENUM(EventPeriod)

    using EventDescriptionType = EventModel::EventDescriptionType;
    static constexpr std::size_t kPageSize = 100;
    static constexpr std::size_t kCacheCapacity = 8192;

    explicit EventsListModel(QObject* parent = nullptr);
    ~EventsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString title() const { return m_title; }
    QString period() const { return m_period; }
    EventModel* eventModel() const noexcept { return m_eventModel; }
    QStringListModel* columns() const noexcept { return m_columns; }
    bool canBePeriodIncreased() const noexcept { return m_canBePeriodIncreased; }
    bool canBePeriodDecreased() const noexcept { return m_canBePeriodDecreased; }
    bool isDataLoading() const noexcept { return m_isDataLoading; }
    bool hasMoreData() const noexcept { return m_hasMoreData; }
    QString searchString() const { return m_searchString; }
    void setSearchString(const QString& text);

    // The event of a row; std::out_of_range "Invalid eventID - it is out of range" outside.
    const qmx::Event& EventAt(int row) const;
    // The event and its texts through the cache; false with a default pair when there is
    // no such row or its texts cannot be made.
    bool GetEventByIdx(int row, EventDescriptionType& out);
    bool MatchCurrentFilters(const qmx::Event& event) const;
    bool CreateQueryObject(ReportsActions& actions) const;

    // The subscription's handler (delivery thread).
    result_t OnEvent(const qmx::Event& event);

    // For tests: the current request number, and whether a query of it is on its way.
    std::uint64_t RequestId() const noexcept { return m_requestId; }
    bool IsQueryOutstanding() const noexcept { return m_outstandingRequestId == m_requestId && m_requestId != 0; }
    std::size_t CacheSize() const noexcept { return m_detailsCache.size(); }
    bool IsCached(qmx::Event::IdType id) const { return m_detailsCache.Contains(id); }
    std::size_t PendingEventCount() const noexcept { return m_pendingEvents.size(); }
    bool QueuesLiveEvents() const noexcept { return m_queueLiveEvents; }
    void SetPeriodAnchorForTest(std::int64_t anchor) noexcept { m_periodAnchor = anchor; }

signals:
    void titleChanged(QString title);
    void periodChanged(QString period);
    void eventModelChanged(qmx::gui::EventModel* eventModel);
    void columnsChanged(QStringListModel* columns);
    void canBePeriodIncreasedChanged(bool value);
    void canBePeriodDecreasedChanged(bool value);
    void isDataLoadingChanged(bool value);
    void hasMoreDataChanged(bool value);
    void loadBatch(QVariant actions);
    void searchStringChanged(QString searchString);
    void eventReceived(qmx::Event event);

public slots:
    void changePeriod(int position, qmx::gui::EventsListModel::EventPeriod period);
    void setEventSource(qulonglong componentId);
    QString getPeriodName(qmx::gui::EventsListModel::EventPeriod period);
    void batchLoaded(QVariant eventList);
    void needMoreData();
    void processReceivedEvent(qmx::Event event);

private:
    using Batch = uvo::types::vector_t<qmx::Event>;

    void LoadByTaskId(const QString& title, std::uint64_t taskId);
    void LoadByTaskTypes(const QString& title, const std::vector<uvo::types::string16_t>& taskTypes);
    void LoadSystemAudit();
    void ReloadTaskEventList();
    void LoadTaskEventList();
    void UpdatePeriodRange();
    void AcceptBatch(Batch& events);
    void AppendFiltered(Batch& events);
    void MergePendingEvents();
    void InsertLive(const qmx::Event& event);
    void Subscribe();

    void GetEventDescription(const qmx::Event& event, EventDescriptionType& out);
    // The event and its texts as the cache holds them (built and stored on a miss); valid
    // until the cache next changes.
    const EventDescriptionType& CachedDescription(const qmx::Event& event);
    void CachePut(qmx::Event::IdType id, const EventDescriptionType& pair);
    void CacheInsert(qmx::Event::IdType id, const EventDescriptionType& pair);

    void SetTitle(const QString& title);
    void setPeriod(const QString& period);
    void SetDataLoading(bool value);
    void SetHasMoreData(bool value);
    void SetCanBePeriodIncreased(bool value);
    void SetCanBePeriodDecreased(bool value);

    QString m_title;
    QString m_period;
    EventModel* m_eventModel = nullptr;
    QStringListModel* m_columns = nullptr;
    bool m_canBePeriodIncreased = false;
    bool m_canBePeriodDecreased = false;
    bool m_isDataLoading = false;
    bool m_hasMoreData = false;
    std::uint64_t m_taskId = 0;
    std::vector<uvo::types::string16_t> m_taskTypes;
    std::vector<std::uint32_t> m_eventTypes;
    EventPeriod m_periodType = InvalidPeriod;
    std::int64_t m_periodAnchor;
    std::int64_t m_oldestEventTime;
    bool m_isRangeSet = false;
    std::int64_t m_rangeFrom;
    std::int64_t m_rangeTo;
    QString m_searchString;
    bool m_queueLiveEvents = true;
    std::deque<qmx::Event> m_pendingEvents;
    BatchedRows<Batch> m_batches;
    LruCache<qmx::Event::IdType, EventDescriptionType> m_detailsCache{kCacheCapacity};
    // The texts of the last lookup that the cache could not keep.
    EventDescriptionType m_uncached;
    bool m_hasMoreEvents = false;
    std::atomic<bool> m_isLoadingMore{false};
    qmx::Event::IdType m_lastEventId = 0;
    // The highest id the current request's queries returned; live events at or below it
    // are already among them.
    qmx::Event::IdType m_highestQueriedId = 0;
    std::uint64_t m_requestId = 0;
    // The request whose query is on its way; 0 when none.
    std::uint64_t m_outstandingRequestId = 0;
    BackgroundEventLoader* m_loader = nullptr;
    QThread* m_loaderThread = nullptr;
    ModelEvents m_events{this};
};

} // namespace gui
} // namespace qmx

Q_DECLARE_METATYPE(qmx::gui::QReportsActions)
Q_DECLARE_METATYPE(qmx::gui::QEventList)
