/*
 * Feeds a Qt list view with journal events page by page, and adds new events on top as they
 * arrive. A change of source, period or search text ends in ReloadTaskEventList, which empties the
 * rows and gives the request a new number. The query runs on the loader's thread and its answer
 * returns by queued signal to batchLoaded, which drops answers to older requests. Live events pass
 * from OnEvent through another queued signal and wait in a queue while the first page of a request
 * is loading. Event texts are built on demand through EventModel and cached by event id.
 */
#include <gui/reports_manager/events_list_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/remote_locator.h>
#include <gui/common/role_names.h>
#include <gui/common/set_if_changed.h>
#include <gui/reports_manager/event_texts.h>
#include <gui/reports_manager/report_periods.h>

#include <types/report_sources.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace qmx {
namespace gui {

namespace {

using qmx::types::AdditionalName;

constexpr char kSourceFile[] = "gui/reports_manager/events_list_model.cpp";
// Both zeros fill the source line argument that goes with kSourceFile, one in the exception for a
// task event without a TaskId and one in the RemoteLocator call.
constexpr int kNoTaskIdLine = 0;
constexpr int kNoConnectionLine = 0;

// These texts name the entry point in traces and error handling. They are plain strings, so
// renaming a method or changing its parameters does not update them.
constexpr char kConstructorSignature[] = "qmx::gui::EventsListModel::EventsListModel(QObject*)";
constexpr char kDataSignature[] = "virtual QVariant qmx::gui::EventsListModel::data(const QModelIndex&, int) const";
constexpr char kRoleNamesSignature[] = "virtual QHash<int, QByteArray> qmx::gui::EventsListModel::roleNames() const";
constexpr char kChangePeriodSignature[] =
    "void qmx::gui::EventsListModel::changePeriod(int, qmx::gui::EventsListModel::EventPeriod)";
constexpr char kSetSourceSignature[] = "void qmx::gui::EventsListModel::setEventSource(qulonglong)";
constexpr char kPeriodNameSignature[] =
    "QString qmx::gui::EventsListModel::getPeriodName(qmx::gui::EventsListModel::EventPeriod)";
constexpr char kBatchLoadedSignature[] = "void qmx::gui::EventsListModel::batchLoaded(QVariant)";
constexpr char kNeedMoreDataSignature[] = "void qmx::gui::EventsListModel::needMoreData()";
constexpr char kReceivedSignature[] = "void qmx::gui::EventsListModel::processReceivedEvent(const qmx::Event&)";
constexpr char kSearchSignature[] = "void qmx::gui::EventsListModel::setSearchString(const QString&)";
constexpr char kOnEventSignature[] = "result_t qmx::gui::EventsListModel::OnEvent(const qmx::Event&)";
constexpr char kMatchSignature[] = "bool qmx::gui::EventsListModel::MatchCurrentFilters(const qmx::Event&) const";
constexpr char kByIdxSignature[] =
    "bool qmx::gui::EventsListModel::GetEventByIdx(int, qmx::gui::EventModel::EventDescriptionType&)";
constexpr char kLoaderSignature[] = "void qmx::gui::BackgroundEventLoader::loadBatch(QVariant)";
constexpr char kSubscribeSignature[] = "void qmx::gui::EventsListModel::Subscribe()";
constexpr char kFilterSignature[] = "void qmx::gui::EventsListModel::AppendFiltered()";

// Current time in 100-nanosecond ticks since the system clock's epoch: nanoseconds divided by 100,
// so one second is 10,000,000 ticks. Period bounds and the anchor use this scale, while event
// dates and query bounds are in seconds and are converted with period::kTicksPerSecond.
std::int64_t NowTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

uvo::ITracer* Tracer()
{
    return GetTracer();
}

void RegisterMetaTypes()
{
    // The initializer of a function-local static runs once per process, even when several models
    // are created, and later calls cost only a check.
    static const bool registered = [] {
        qmx::RegisterEventMetaType();
        RegisterDetailedEventInfoMetaType();
        qRegisterMetaType<QReportsActions>("qmx::gui::QReportsActions");
        qRegisterMetaType<QEventList>("qmx::gui::QEventList");
        return true;
    }();
    (void)registered;
}

} // namespace

// --- the loader --------------------------------------------------------------------------

BackgroundEventLoader::BackgroundEventLoader() : QObject(nullptr) {}

BackgroundEventLoader::~BackgroundEventLoader() = default;

// Runs on the loader's thread through a queued connection. The answer carries the request's
// number, by which the model tells a current result from an outdated one.
void BackgroundEventLoader::loadBatch(QVariant actions)
{
    // Whatever happens, the model hears back, so that its loading state ends.
    QEventList list;
    // Created outside the guard so that the answer has a valid, empty vector even when unpacking
    // or running the query fails.
    list.events = QSharedPointer<uvo::types::vector_t<qmx::Event>>::create();
    GuardEntry(kLoaderSignature, [&] {
        const QReportsActions query = actions.value<QReportsActions>();
        // Copied before the query runs: if Query throws, the answer still bears the right number
        // and batchLoaded can end the loading state of that request.
        list.requestId = query.requestId;
        if (query.actions)
            query.actions->Query(*list.events);
    });
    emit finished(QVariant::fromValue(list));
}

// --- construction ------------------------------------------------------------------------

EventsListModel::EventsListModel(QObject* parent)
    : QAbstractListModel(parent),
      m_periodAnchor(period::kUnsetTime),
      m_oldestEventTime(period::kUnsetTime),
      m_rangeFrom(period::kUnsetTime),
      m_rangeTo(period::kUnsetTime)
{
    GuardEntry(kConstructorSignature, [&] {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << kConstructorSignature;
        // Must come before the connections below, because a queued signal can only copy its
        // arguments for later delivery when their types are registered with Qt.
        RegisterMetaTypes();
        Subscribe();

        m_eventModel = new EventModel(this);
        // The details model reads its rows through this callback, so a row number there means the
        // same as a row of this list, and a bad row comes back as false with an empty description.
        m_eventModel->SetDescriptionProvider([this](int row, EventDescriptionType& out) { return GetEventByIdx(row, out); });
        m_columns = new QStringListModel(this);
        m_columns->setStringList({QString(), qtTrId("reports-Date"), qtTrId("reports-Type"), qtTrId("reports-Initiator"),
                                  qtTrId("reports-Details"), qtTrId("reports-Description")});

        // Finds the start of the journal with one query on the calling thread: ascending by id,
        // one row. Its date in seconds becomes ticks, and an empty journal counts as starting now.
        // The value later limits how far back the period can be moved and is not read again.
        ReportsActions oldest;
        oldest.SetLimitOffset(1, 0);
        oldest.SetOrder(uvo::types::string16_t(u"EventID ASC"));
        uvo::types::vector_t<qmx::Event> first;
        oldest.Query(first);
        m_oldestEventTime = first.empty() ? NowTicks() : first.front().date * period::kTicksPerSecond;

        // Before the first reload, so that no query can leave without a loader.
        m_loader = new BackgroundEventLoader();
        m_loaderThread = new QThread();
        // Qt refuses to move an object that has a parent, which is why the loader is created
        // without one and is deleted by hand in the destructor.
        m_loader->moveToThread(m_loaderThread);
        // Queued in both directions: the query runs on the loader's thread, and its result is
        // handled on the model's thread, where rows may be changed.
        connect(m_loader, &BackgroundEventLoader::finished, this, &EventsListModel::batchLoaded, Qt::QueuedConnection);
        connect(this, &EventsListModel::loadBatch, m_loader, &BackgroundEventLoader::loadBatch, Qt::QueuedConnection);
        // OnEvent may be called on a thread other than the model's. The queued connection copies
        // the event and handles it later in the model's event loop, so filters and rows need no
        // lock.
        connect(this, &EventsListModel::eventReceived, this, &EventsListModel::processReceivedEvent,
                Qt::QueuedConnection);
        m_loaderThread->start(QThread::InheritPriority);

        changePeriod(0, Day);
    });
}

// The order matters. Live events stop first because their callback holds a bare pointer to this
// object, then the loader thread is asked to quit and waited for, so that no query is running when
// the loader is deleted.
EventsListModel::~EventsListModel()
{
    m_events.Stop();
    if (m_loaderThread) {
        m_loaderThread->quit();
        m_loaderThread->wait();
    }
    // The member is cleared and the change announced before the object is deleted, so that
    // bindings let go of the pointer while it is still valid. The details model below is handled
    // the same way.
    QStringListModel* columns = m_columns;
    m_columns = nullptr;
    emit columnsChanged(nullptr);
    delete columns;
    EventModel* details = m_eventModel;
    m_eventModel = nullptr;
    emit eventModelChanged(nullptr);
    delete details;
    delete m_loaderThread;
    delete m_loader;
}

// Registers OnEvent for live events through the remote locator. Without an application instance,
// or if the event source cannot be created, it returns quietly and the list shows only what
// queries deliver.
void EventsListModel::Subscribe()
{
    try {
        if (!VrekGuiApp::GetInstance() || !m_events.Create(LocalLocator(), "Subscribe"))
            return;
        const uvo::objptr_t<uvo::IServiceLocator> remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
        const qmx::EventFilter filter;   // the first list empty, the second the eight fixed types
        m_events.Subscribe(remoteSl.get(), uvo::types::string16_t(u"EventsListModel"), filter,
                           [this](const qmx::Event& event) { return OnEvent(event); });
    } catch (...) {
        // The model goes on without live events.
        uvo::HandleCurrentException(Tracer(), kSubscribeSignature);
    }
}

// --- sources and requests ----------------------------------------------------------------

void EventsListModel::setEventSource(qulonglong componentId)
{
    // Picks one of three kinds of filter: fixed event types for the system audit, a single task
    // when the table gives a task id, otherwise the task types of the journal. An id above
    // kLastSource leaves the current source in place, while kLastSource itself is a valid index.
    GuardEntry(kSetSourceSignature, [&] {
        UVO_TRACE(Tracer(), uvo::trace_level::info) << kSetSourceSignature << " " << componentId;
        namespace sources = qmx::types::report_sources;
        if (componentId > sources::kLastSource)
            return;
        const sources::Source& source = sources::kSources[componentId];
        if (componentId == sources::SystemAudit)
            LoadSystemAudit();
        else if (source.taskId != 0)
            LoadByTaskId(qtTrId(source.titleId), source.taskId);
        else
            LoadByTaskTypes(qtTrId(source.titleId), sources::JournalTaskTypes(source.id));
    });
}

// The three Load methods each fill one of m_taskId, m_taskTypes and m_eventTypes and clear the
// other two. A filter left over from the previous source would otherwise narrow the next query and
// let unrelated live events through.
void EventsListModel::LoadSystemAudit()
{
    SetTitle(qtTrId("reports-System audit"));
    m_taskId = 0;
    m_taskTypes.clear();
    m_eventTypes.assign(std::begin(qmx::types::report_sources::kSystemAuditEventTypes),
                        std::end(qmx::types::report_sources::kSystemAuditEventTypes));
    ReloadTaskEventList();
}

void EventsListModel::LoadByTaskId(const QString& title, std::uint64_t taskId)
{
    SetTitle(title);
    m_taskId = taskId;
    m_taskTypes.clear();
    m_eventTypes.clear();
    ReloadTaskEventList();
}

void EventsListModel::LoadByTaskTypes(const QString& title, const std::vector<uvo::types::string16_t>& taskTypes)
{
    SetTitle(title);
    m_taskId = 0;
    m_taskTypes = taskTypes;
    m_eventTypes.clear();
    ReloadTaskEventList();
}

// Starts the list afresh with the current filters. The request number rises before anything is
// sent, so an answer still on its way from the loader no longer matches and is ignored by
// batchLoaded.
void EventsListModel::ReloadTaskEventList()
{
    m_hasMoreEvents = true;
    SetHasMoreData(true);
    ++m_requestId;
    // Zero means that no page has been read: the query gets no upper id, and any event id above
    // zero counts as newer than the queried ones.
    m_lastEventId = 0;
    m_highestQueriedId = 0;
    // From here until the first page is in, live events are held back. Which of them the query
    // will also return is unknown before that, and showing them at once could list an event twice.
    m_queueLiveEvents = true;
    m_pendingEvents.clear();
    // A query of an earlier request no longer counts as this request's loading.
    m_outstandingRequestId = 0;
    m_isLoadingMore.store(false);
    beginResetModel();
    m_batches.Clear();
    endResetModel();
    SetDataLoading(false);
    LoadTaskEventList();
}

// Sends one query for the next page to the loader. Callers learn whether a query really left by
// looking at the outstanding request, as both early returns send nothing.
void EventsListModel::LoadTaskEventList()
{
    if (!m_hasMoreEvents) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Nothing is no more event, do not re-query product";
        return;
    }
    auto actions = QSharedPointer<ReportsActions>::create();
    if (!CreateQueryObject(*actions)) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Nothing is selected, do not re-query product";
        // No batch will come to end the queueing: a live event with no source matches nothing.
        m_queueLiveEvents = false;
        m_pendingEvents.clear();
        return;
    }
    // Recorded before the signal is emitted, so that needMoreData sees the query as under way and
    // does not ask for the same page again.
    m_outstandingRequestId = m_requestId;
    SetDataLoading(true);
    emit loadBatch(QVariant::fromValue(QReportsActions{actions, m_requestId}));
}

// Turns the current filters into a query for one page and returns false when no source is chosen.
// It changes no member, so the same state gives the same query until an answer moves
// m_lastEventId.
bool EventsListModel::CreateQueryObject(ReportsActions& actions) const
{
    if (m_taskId == 0 && m_taskTypes.empty() && m_eventTypes.empty()) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Nothing is selected, cannot create query object";
        return false;
    }
    actions.Reset();
    // Pages are cut by id and not by offset, which is why the offset below stays 0. If the last
    // page ended at id 401, the next query asks for ids below 401, and events added to the journal
    // meanwhile do not shift the page.
    if (m_lastEventId > 0) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding LastEventId filter: " << m_lastEventId;
        actions.AddEventIDFilter(m_lastEventId, uvo::types::string16_t(qmx::query::kLess));
    }
    if (m_isRangeSet) {
        // Integer division drops the part of a second, so both bounds are rounded down to whole
        // seconds for positive times.
        const std::int64_t from = m_rangeFrom / period::kTicksPerSecond;
        const std::int64_t to = m_rangeTo / period::kTicksPerSecond;
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding select range filter: [" << from << " - " << to << "]";
        actions.AddDateRangeFilter(from, to);
    }
    if (m_taskId != 0) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding TaskId filter: " << m_taskId;
        actions.AddTaskIDFilter(m_taskId);
    }
    for (const auto& type : m_taskTypes) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding TaskType filter: " << uvo::text::ToUtf8<std::string>(type);
        actions.AddTaskTypeFilter(type);
    }
    for (const std::uint32_t type : m_eventTypes) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding EventType filter: " << type;
        actions.AddEventTypeFilter(type);
    }
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding Limit Offset clause: " << "100" << ", " << "0";
    actions.SetLimitOffset(static_cast<std::uint32_t>(kPageSize), 0);
    return true;
}

// Called for the next page. It does nothing when the journal is exhausted or a query is already
// under way, so it may be called repeatedly while scrolling.
void EventsListModel::needMoreData()
{
    GuardEntry(kNeedMoreDataSignature, [&] {
        UVO_TRACE(Tracer(), uvo::trace_level::detail)
            << kNeedMoreDataSignature << " loading more: " << m_isLoadingMore.load() << ", has more events:" << m_hasMoreEvents;
        // One query of a request at a time: a second one would ask for the same page.
        if (!m_hasMoreEvents || m_isLoadingMore.load() || IsQueryOutstanding())
            return;
        m_isLoadingMore.store(true);
        LoadTaskEventList();
        // No query left, so no batch will arrive to clear the flag. Left set, it would block every
        // further call until the next reload.
        if (!IsQueryOutstanding())
            m_isLoadingMore.store(false);
    });
}

// --- batches -----------------------------------------------------------------------------

void EventsListModel::batchLoaded(QVariant eventList)
{
    GuardEntry(kBatchLoadedSignature, [&] {
        QEventList list;
        if (eventList.canConvert<QEventList>())
            list = eventList.value<QEventList>();
        // Number 0 is what a result without a usable list is taken for. With request 7 current, a
        // late answer to request 6 stops here, before it can touch rows or the loading state of
        // request 7.
        if (list.requestId == 0 || list.requestId != m_requestId) {
            UVO_TRACE(Tracer(), uvo::trace_level::info) << "Ignoring result of previous batch";
            return;
        }
        // The current request's query has answered: its loading state ends whatever follows.
        m_outstandingRequestId = 0;
        // Runs when the lambda is left in any way, so the loading indicators are cleared even if
        // accepting the batch throws. It is set up only after the number check, as an outdated
        // answer must not end the loading of the current request.
        const auto endLoading = qScopeGuard([this] {
            m_isLoadingMore.store(false);
            SetDataLoading(false);
        });
        Batch none;
        Batch& events = list.events ? *list.events : none;
        if (events.empty()) {
            UVO_TRACE(Tracer(), uvo::trace_level::info) << "Got empty batch, no more events expected";
            m_hasMoreEvents = false;
            SetHasMoreData(false);
        } else {
            AcceptBatch(events);
        }
        // True only for the first answer of a request. The merge comes after the batch because it
        // compares against m_highestQueriedId, which the batch has just raised.
        if (m_queueLiveEvents)
            MergePendingEvents();
    });
}

// Takes over one non-empty page, whose events are moved out of it. Paging relies on ids falling
// within a page: the id of the last event becomes the upper limit of the next query.
void EventsListModel::AcceptBatch(Batch& events)
{
    // Both ids are taken from the whole page before the search filter. A page in which nothing
    // matches must still move the paging on, or the same page would be requested again.
    m_lastEventId = events.back().id;
    for (const qmx::Event& e : events)
        m_highestQueriedId = std::max(m_highestQueriedId, e.id);
    // A page shorter than kPageSize is the last. A full page may also be the last; then the next
    // query returns an empty batch, and batchLoaded ends the paging.
    const bool more = events.size() == kPageSize;
    m_hasMoreEvents = more;
    SetHasMoreData(more);
    if (!m_searchString.isEmpty()) {
        AppendFiltered(events);
        return;
    }
    // The row numbers are fixed before the move, as the batch no longer holds its events
    // afterwards. With 200 rows and a page of 100, rows 200 to 299 are announced.
    const int first = rowCount();
    const int n = static_cast<int>(events.size());
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding " << n << " events, " << "last eventID: " << m_lastEventId
                                                   << ", expecting more events: " << (more ? 1 : 0);
    m_batches.PushBack(std::move(events), [&] { beginInsertRows(QModelIndex(), first, first + n - 1); });
    endInsertRows();
}

// Adds only those events of a page whose texts contain the search string. The search runs on the
// built display texts, so each event not yet cached has them made here, and matching ones are
// cached to spare that work when the row is shown.
void EventsListModel::AppendFiltered(Batch& events)
{
    const std::string search = m_searchString.toUtf8().toStdString();
    Batch matched;
    std::vector<EventDescriptionType> texts;
    for (qmx::Event& e : events) {
        EventDescriptionType pair;
        if (const EventDescriptionType* cached = m_detailsCache.Peek(e.id)) {
            pair = *cached;
        } else {
            pair.first = e;
            try {
                m_eventModel->FillDetails(e, pair.second);
            } catch (...) {
                // An event whose texts cannot be made cannot match: it is left out.
                uvo::HandleCurrentException(Tracer(), kFilterSignature);
                continue;
            }
        }
        // The comparison is case-sensitive. m_searchString is already in lower case, so this works
        // only with a searchString that is in lower case too.
        if (!pair.second.searchString.contains(m_searchString))
            continue;
        texts.push_back(std::move(pair));
        // Moved last, since the cached pair needs its own copy of the event, made earlier from the
        // intact original.
        matched.push_back(std::move(e));
    }
    // Returning without rows leaves m_hasMoreEvents as the page set it, so a full page without a
    // match still allows needMoreData to go on to older events.
    if (matched.empty()) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Skipping all event batch filtered by search string: " << search;
        return;
    }
    const int first = rowCount();
    const int k = static_cast<int>(matched.size());
    UVO_TRACE(Tracer(), uvo::trace_level::detail)
        << "Adding " << k << "events, " << " filtered by search string '" << search << "', last eventID: " << m_lastEventId
        << ", expecting more events: " << (m_hasMoreEvents ? 1 : 0);
    // A pair the cache cannot keep is built again when its row is shown.
    for (auto& pair : texts)
        m_detailsCache.Put(pair.first.id, std::move(pair));
    m_batches.PushBack(std::move(matched), [&] { beginInsertRows(QModelIndex(), first, first + k - 1); });
    endInsertRows();
}

// Puts the events that arrived during the first query on top of the list. The queue is filled from
// the front, so it is already newest first. With a highest queried id of 120 and 122, 121 and 120
// waiting, 120 is skipped as already read and 122 and 121 are tested against the filters.
void EventsListModel::MergePendingEvents()
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << "There are pending events in queue: " << m_pendingEvents.size();
    Batch collected;
    for (const qmx::Event& e : m_pendingEvents) {
        bool matches = false;
        try {
            // The cheap id test comes first, so filters, which may build texts or throw, run only
            // for events that the query did not cover. An event whose check throws is skipped
            // without losing the others.
            matches = e.id > m_highestQueriedId && MatchCurrentFilters(e);
        } catch (...) {
            uvo::HandleCurrentException(Tracer(), kMatchSignature);
        }
        if (matches)
            collected.push_back(e);
    }
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding " << collected.size() << " pending events.";
    if (!collected.empty()) {
        const int k = static_cast<int>(collected.size());
        m_batches.PushFront(std::move(collected), [&] { beginInsertRows(QModelIndex(), 0, k - 1); });
        endInsertRows();
    }
    // Reached even if nothing matched: the queue ends with the first answer, and later events go
    // straight to InsertLive.
    m_pendingEvents.clear();
    m_queueLiveEvents = false;
}

int EventsListModel::rowCount(const QModelIndex& parent) const
{
    // A list: rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_batches.size());
}

// Rows count through the batches from front to back, so a row moves down when live events are
// added above it. The reference is into the batches and should not be kept across a change of the
// list.
const qmx::Event& EventsListModel::EventAt(int row) const
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("Invalid eventID - it is out of range");
    return m_batches[static_cast<std::size_t>(row)];
}

QVariant EventsListModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        UVO_TRACE(Tracer(), uvo::trace_level::verbose) << kDataSignature;
        if (role != event) {
            UVO_TRACE(Tracer(), uvo::trace_level::error) << "Invalid role: " << role;
            return {};
        }
        // The const_cast is needed because looking up a description may fill the cache. The
        // variant holds its own copy, so a later change of the cache does not affect the view.
        return QVariant::fromValue(const_cast<EventsListModel*>(this)->CachedDescription(EventAt(index.row())).second);
    });
}

QHash<int, QByteArray> EventsListModel::roleNames() const
{
    UVO_TRACE(Tracer(), uvo::trace_level::verbose) << kRoleNamesSignature;
    return RoleNamesOf<EventsListModel>("EventRoles");
}

// --- live events -------------------------------------------------------------------------

result_t EventsListModel::OnEvent(const qmx::Event& e)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kOnEventSignature << " " << e.id;
    emit eventReceived(e);
    return uvo::sOk;
}

// Decides on the model's thread what becomes of a live event: queued, ignored as already read,
// rejected by the filters, or inserted. An exception, such as the one for a missing TaskId, drops
// this event alone.
void EventsListModel::processReceivedEvent(qmx::Event e)
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kReceivedSignature << " " << e.id;
    try {
        if (m_queueLiveEvents) {
            UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Event received, but putted in queue.";
            m_pendingEvents.push_front(std::move(e));
            return;
        }
        // An event stored just before a query can be returned by it and also arrive live. With a
        // highest queried id of 500, event 500 is ignored and 501 goes on to the filters.
        if (e.id <= m_highestQueriedId) {
            UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Event received, already listed";
            return;
        }
        if (!MatchCurrentFilters(e)) {
            UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Event received, won`t accepted";
            return;
        }
        InsertLive(e);
    } catch (...) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << kReceivedSignature << ": unknown exception is catched";
    }
}

// Rows are announced once nothing can fail any more: a view told of a row finds it there,
// and an event that cannot be stored is dropped unseen.
void EventsListModel::InsertLive(const qmx::Event& e)
{
    const auto announce = [this] { beginInsertRows(QModelIndex(), 0, 0); };
    // A front batch with room takes the event; a full one gets a new batch before it. With a page
    // size of 100, a batch of 99 grows to 100, and the next event starts a batch of its own. Space
    // for a whole page is reserved so that later events need no reallocation.
    if (m_batches.BatchCount() == 0 || m_batches.Front().size() > kPageSize - 1) {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding new event list to the front";
        Batch batch;
        batch.reserve(kPageSize);
        batch.push_back(e);
        m_batches.PushFront(std::move(batch), announce);
    } else {
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Adding new event to existing event list";
        m_batches.PrependToFront(e, announce);
    }
    endInsertRows();
}

// Applies to a live event the same choices that CreateQueryObject makes for a query, so a new
// filter must be added in both. Period and search must both agree; after that one match of task
// id, task type or event type is enough. With no source chosen, nothing matches.
bool EventsListModel::MatchCurrentFilters(const qmx::Event& e) const
{
    UVO_TRACE(Tracer(), uvo::trace_level::detail) << kMatchSignature;
    // A live event is taken to happen now, so a period that has already ended cannot contain it.
    // The event's own date is not looked at.
    if (m_periodType != All && m_rangeTo < NowTicks())
        return false;
    if (!m_searchString.isEmpty()) {
        DetailedEventInfo info;
        m_eventModel->FillDetails(e, info);
        if (!info.searchString.contains(m_searchString))
            return false;
    }
    if (m_taskId != 0) {
        const auto field = std::find_if(e.additionalFields.begin(), e.additionalFields.end(),
                                        [](const qmx::AdditionalField& f) { return f.name == AdditionalName::TaskId; });
        // An event without a usable TaskId cannot be assigned to a task. The exception ends the
        // check, and both callers catch it and leave the event out.
        if (field == e.additionalFields.end() || field->data.empty())
            throw uvo::CheckResultFailedException(kSourceFile, kNoTaskIdLine, uvo::detail::kExpressionFailed,
                                                  uvo::errors::eNotFound)
                << "There is no TaskId field in task event!";
        // A task id of another kind matches no task.
        std::uint64_t taskId = 0;
        event_fields::AsUnsigned(field->data, taskId);
        if (taskId == m_taskId)
            return true;
    }
    const auto type = std::find_if(e.additionalFields.begin(), e.additionalFields.end(),
                                   [](const qmx::AdditionalField& f) { return f.name == AdditionalName::TaskType; });
    // A TaskType that is absent or not text is no error: the event can still match by its event
    // type, as system audit events do.
    uvo::types::string16_t taskType;
    if (type != e.additionalFields.end() && event_fields::AsText16(type->data, taskType)) {
        for (const auto& wanted : m_taskTypes)
            if (wanted == taskType)
                return true;
    }
    return std::find(m_eventTypes.begin(), m_eventTypes.end(), e.type) != m_eventTypes.end();
}

// --- search and the details cache --------------------------------------------------------

void EventsListModel::setSearchString(const QString& text)
{
    GuardEntry(kSearchSignature, [&] {
        UVO_TRACE(Tracer(), uvo::trace_level::info) << kSearchSignature << " " << text.toUtf8().constData();
        const QString lower = text.toLower();
        if (lower == m_searchString)
            return;
        m_searchString = lower;
        UVO_TRACE(Tracer(), uvo::trace_level::detail) << "Search string changed.";
        emit searchStringChanged(m_searchString);
        ReloadTaskEventList();
    });
}

bool EventsListModel::GetEventByIdx(int row, EventDescriptionType& out)
{
    UVO_TRACE(Tracer(), uvo::trace_level::verbose) << kByIdxSignature << " " << row;
    try {
        GetEventDescription(EventAt(row), out);
        return true;
    } catch (...) {
        // The caller may pass a description that is still filled from another row, so it is
        // emptied on failure.
        out = EventDescriptionType();
        return false;
    }
}

void EventsListModel::GetEventDescription(const qmx::Event& e, EventDescriptionType& out)
{
    out = CachedDescription(e);
}

// Returns the event with its texts, building them on a miss. The reference points into the cache
// or to m_uncached, both of which a later call may overwrite, so callers copy from it at once.
const EventsListModel::EventDescriptionType& EventsListModel::CachedDescription(const qmx::Event& e)
{
    if (const EventDescriptionType* hit = m_detailsCache.Find(e.id)) {
        UVO_TRACE(Tracer(), uvo::trace_level::verbose) << "Cache hit.";
        return *hit;
    }
    EventDescriptionType pair;
    pair.first = e;
    m_eventModel->FillDetails(e, pair.second);
    if (EventDescriptionType* kept = m_detailsCache.Put(e.id, std::move(pair)))
        return *kept;
    // Put gave no place to the pair, so it is held here to outlive this call. This depends on Put
    // leaving the pair untouched when it returns null.
    m_uncached = std::move(pair);
    return m_uncached;
}

// The cache replaces a stored id's pair itself.
void EventsListModel::CachePut(qmx::Event::IdType id, const EventDescriptionType& pair)
{
    CacheInsert(id, pair);
}

void EventsListModel::CacheInsert(qmx::Event::IdType id, const EventDescriptionType& pair)
{
    // A failure only costs building the texts again.
    try {
        m_detailsCache.Put(id, EventDescriptionType(pair));
    } catch (...) {
    }
}

// --- periods -----------------------------------------------------------------------------

void EventsListModel::changePeriod(int position, EventPeriod newPeriod)
{
    GuardEntry(kChangePeriodSignature, [&] {
        UVO_TRACE(Tracer(), uvo::trace_level::info) << kChangePeriodSignature << " " << position << " " << newPeriod;
        // A new kind of period starts from the current time and not from the period shown before.
        // Going from an older week to Day with position 0 therefore shows today.
        if (newPeriod != m_periodType) {
            m_periodType = newPeriod;
            m_periodAnchor = NowTicks();
        }
        try {
            m_periodAnchor = period::Step(m_periodType, m_periodAnchor, position);
            UpdatePeriodRange();
        } catch (...) {
            // The list is reloaded with the bounds it has.
            uvo::HandleCurrentException(Tracer(), kChangePeriodSignature);
        }
        ReloadTaskEventList();
    });
}

// Recomputes bounds, step flags and title from the anchor. The current time is passed in each
// time, so the result can differ for the same anchor as time goes on.
void EventsListModel::UpdatePeriodRange()
{
    const period::Range range = period::Compute(m_periodType, m_periodAnchor, NowTicks(),
                                                m_oldestEventTime, GetFirstWeekDay());
    m_isRangeSet = range.isRangeSet;
    // Without a range the old bounds stay in the members, but m_isRangeSet keeps them out of the
    // query.
    if (range.isRangeSet) {
        m_rangeFrom = range.from;
        m_rangeTo = range.to;
    }
    SetCanBePeriodDecreased(range.canBeDecreased);
    SetCanBePeriodIncreased(range.canBeIncreased);
    if (range.textFailed) {
        UVO_TRACE(Tracer(), uvo::trace_level::error) << "Cannot make the period's date texts";
    }
    setPeriod(range.text);
}

QString EventsListModel::getPeriodName(EventPeriod type)
{
    return GuardEntry(kPeriodNameSignature, QString(), [&] { return period::PeriodName(type); });
}

// --- published members -------------------------------------------------------------------

void EventsListModel::SetTitle(const QString& title)
{
    SetIfChanged(*this, m_title, title, &EventsListModel::titleChanged);
}

// Called last in UpdatePeriodRange, so whoever reacts to the new text finds the bounds and step
// flags already updated. The rows are still those of the previous period, as the reload follows.
void EventsListModel::setPeriod(const QString& text)
{
    SetIfChanged(*this, m_period, text, &EventsListModel::periodChanged);
}

// Covers any query of the current request, the first page included, whereas m_isLoadingMore is set
// only for pages asked for by needMoreData.
void EventsListModel::SetDataLoading(bool value)
{
    SetIfChanged(*this, m_isDataLoading, value, &EventsListModel::isDataLoadingChanged);
}

// Published counterpart of m_hasMoreEvents, which is the one that decides about further queries.
// The two are set separately and must be changed together, or the view would offer pages that are
// never requested.
void EventsListModel::SetHasMoreData(bool value)
{
    SetIfChanged(*this, m_hasMoreData, value, &EventsListModel::hasMoreDataChanged);
}

void EventsListModel::SetCanBePeriodIncreased(bool value)
{
    SetIfChanged(*this, m_canBePeriodIncreased, value, &EventsListModel::canBePeriodIncreasedChanged);
}

void EventsListModel::SetCanBePeriodDecreased(bool value)
{
    SetIfChanged(*this, m_canBePeriodDecreased, value, &EventsListModel::canBePeriodDecreasedChanged);
}

} // namespace gui
} // namespace qmx
