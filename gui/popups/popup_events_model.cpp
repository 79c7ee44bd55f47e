/*
 * Turns product events into desktop notifications and shows QML one of them at a time, with the
 * event's display fields as rows. Handlers call AddNewEvent on the event thread; a timer tick on
 * the GUI thread moves entries from m_newEvents to m_events, selects the first one if none was
 * shown, and then publishes the count. A selection runs through SelectUnderReset inside a model
 * reset and ApplySelection after it, so the properties follow the rows. Subscribing is separate
 * from this flow and can be repeated through ResubscribeToProduct when the first attempt found no
 * service.
 */
#include <gui/popups/popup_events_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/remote_locator.h>
#include <gui/common/role_names.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/tr_once.h>
#include <gui/reports_manager/event_texts.h>
#include <gui/reports_manager/components_info_model.h>

#include <types/enum_registry.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <algorithm>
#include <utility>

namespace qmx {
namespace gui {

namespace {

using uvo::types::string16_t;

constexpr char kSourceFile[] = "gui/popups/popup_events_model";
constexpr int kNoConnectionLine = 1;

constexpr int kTimerInterval = 1000;

constexpr std::uint32_t kDetail = uvo::trace_level::detail;
constexpr std::uint32_t kWarning = uvo::trace_level::warning;
constexpr std::uint32_t kError = uvo::trace_level::error;
constexpr std::uint32_t kVerbose = uvo::trace_level::verbose;

constexpr char kConstructorContext[] = "PopupEventsModel";
constexpr char kDestructorContext[] = "~PopupEventsModel";
constexpr char kSetCurrentSignature[] = "void qmx::gui::PopupEventsModel::SetCurrentEventInfo(int)";
constexpr char kEraseSignature[] = "void qmx::gui::PopupEventsModel::EraseCurrentPopup()";
constexpr char kCleanSignature[] = "void qmx::gui::PopupEventsModel::CleanPopupModel()";
constexpr char kUpdateSignature[] = "void qmx::gui::PopupEventsModel::UpdatePopupEventsInfo()";
constexpr char kResubscribeSignature[] = "void qmx::gui::PopupEventsModel::ResubscribeToProduct()";
constexpr char kSubscribeSignature[] = "void qmx::gui::PopupEventsModel::Subscribe()";
constexpr char kUnsubscribeSignature[] = "void qmx::gui::PopupEventsModel::Unsubscribe()";
constexpr char kAddNewEventSignature[] =
    "void qmx::gui::PopupEventsModel::AddNewEvent(const qmx::gui::EventDescription&)";
constexpr char kRowCountSignature[] = "virtual int qmx::gui::PopupEventsModel::rowCount(const QModelIndex&) const";
constexpr char kDataSignature[] =
    "virtual QVariant qmx::gui::PopupEventsModel::data(const QModelIndex&, int) const";
constexpr char kRoleNamesSignature[] =
    "virtual QHash<int, QByteArray> qmx::gui::PopupEventsModel::roleNames() const";
constexpr char kGetPopupNameSignature[] =
    "static QString qmx::gui::PopupEventsModel::GetPopupName(const qmx::types::EventName::Type&)";
constexpr char kWrongIndex[] = " wrong index. The number of events is ";

const QString& LinkText(bool taskNotStarted)
{
    return TrOnce(taskNotStarted ? "popup-Open task reports" : "popup-Open reports");
}

// Types 1 and 116 have a kind of their own; other types, 117 included, are shown as CommonEvent.
// Event type numbers double as enumerator values here, so those two enumerators cannot be
// renumbered freely.
PopupEventsModel::PopupEventType KindOf(std::uint32_t eventType)
{
    if (eventType == PopupEventsModel::ScanResultEvent)
        return PopupEventsModel::ScanResultEvent;
    if (eventType == PopupEventsModel::NoFieldsEvent)
        return PopupEventsModel::NoFieldsEvent;
    return PopupEventsModel::CommonEvent;
}

// Last resort for a heading: a type on which ToString throws comes back as its decimal number, so
// 116 would give the text "116".
std::string EventTypeName(std::uint32_t type)
{
    try {
        return qmx::types::ToString(static_cast<qmx::types::EventName::Type>(type));
    } catch (...) {
        return std::to_string(type);
    }
}

} // namespace

EventDescription::EventDescription(const qmx::Event& source, EventFieldsInfo fieldRows,
                                   uvo::optional_t<std::uint32_t> givenTabId)
    : event(source), rows(std::move(fieldRows)), taskNotStarted(source.type == qmx::types::EventName::TaskNotStarted)
{
    if (givenTabId) {
        tabId = *givenTabId;
        return;
    }
    // An event without a readable or known task type must still become a notification, so a
    // failure here costs only the report source, which is then 0.
    try {
        string16_t taskType;
        if (event_fields::Read(event, qmx::types::AdditionalName::TaskType, taskType, &event_fields::AsText16)) {
            if (const auto component = GetComponentIdByTaskType(taskType))
                tabId = *component;
        }
    } catch (...) {
        tabId = 0;
    }
}

PopupEventsModel::PopupEventsModel(QObject* parent) : QAbstractListModel(parent)
{
    GuardEntry(kConstructorContext, [&] { Subscribe(); });
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(kTimerInterval);
    connect(m_updateTimer, &QTimer::timeout, this, &PopupEventsModel::UpdatePopupEventsInfo);
    m_updateTimer->start();
}

PopupEventsModel::~PopupEventsModel()
{
    // The members still exist while this body runs, so a handler finishing now can reach the queue
    // and its mutex. The subscription's callback holds this and must not outlive them.
    GuardEntry(kDestructorContext, [&] { Unsubscribe(); });
    m_eventsProcessor.Stop();
}

int PopupEventsModel::currentEventIdx() const
{
    ModelLock lock(m_eventsMutex);
    return m_currentEventIdx;
}

int PopupEventsModel::PendingEventCount() const
{
    ModelLock lock(m_newEventsMutex);
    return m_newEvents.size();
}

std::uint64_t PopupEventsModel::DroppedEventCount() const
{
    ModelLock lock(m_newEventsMutex);
    return m_droppedEvents;
}

// Appends a copy and leaves the shown list alone; a later tick takes it from there. With 100
// entries waiting, the next one pushes out the oldest, so the queue stays at 100 and
// m_droppedEvents grows by one.
void PopupEventsModel::AddNewEvent(const EventDescription& description)
{
    UVO_TRACE(GetTracer(), kDetail) << kAddNewEventSignature;
    bool firstDrop = false;
    {
        ModelLock lock(m_newEventsMutex);
        // The journal keeps every event; a notification that waited behind a hundred newer
        // ones has nothing left to tell.
        if (m_newEvents.size() >= kMaxEntries) {
            m_newEvents.removeFirst();
            ++m_droppedEvents;
            firstDrop = !m_overflowTraced;
            m_overflowTraced = true;
        }
        m_newEvents.append(description);
    }
    if (firstDrop) {
        UVO_TRACE(GetTracer(), kWarning) << kAddNewEventSignature << " more than " << kMaxEntries
                                         << " notifications wait: the oldest waiting ones are dropped";
    }
}

void PopupEventsModel::UpdatePopupEventsInfo()
{
    GuardEntry(kUpdateSignature, [&] {
        int oldSize = 0;
        int newSize = 0;
        {
            ModelLock eventsLock(m_eventsMutex);
            ModelLock newEventsLock(m_newEventsMutex);
            oldSize = m_events.size();
            // What does not fit waits for the window to make room.
            const int moved = std::min(m_newEvents.size(), kMaxEntries - oldSize);
            // With 98 shown and 5 waiting, moved is min(5, 100 - 98) = 2 and 3 stay queued. With
            // 100 shown it is 0 and the tick changes nothing.
            if (moved <= 0)
                return;
            for (int i = 0; i < moved; ++i)
                m_events.append(m_newEvents.takeFirst());
            if (m_newEvents.isEmpty())
                m_overflowTraced = false;
            newSize = m_events.size();
        }
        // The view learns the first entry's kind before the count that opens the window.
        if (oldSize == 0)
            SetCurrentEventInfo(0);
        // When entries were already shown, only the count changes: the current entry and its rows
        // stay, so no reset is needed.
        SetTotal(newSize);
    });
}

// Stores the index and copies out the chosen entry in one locked step. The caller must have begun
// a model reset, since this changes what rowCount and data return. The copy lets ApplySelection
// emit signals without the lock. An index outside the list is stored too and leaves the model
// without rows; -1 arrives here when the last entry is erased.
PopupEventsModel::Selection PopupEventsModel::SelectUnderReset(int idx)
{
    Selection selection;
    int size = 0;
    {
        ModelLock lock(m_eventsMutex);
        m_currentEventIdx = idx;
        size = m_events.size();
        if (idx >= 0 && idx < size) {
            selection.valid = true;
            selection.entry = m_events.at(idx);
        }
    }
    if (!selection.valid) {
        UVO_TRACE(GetTracer(), kWarning) << kSetCurrentSignature << kWrongIndex << size;
    }
    return selection;
}

// Call it after endResetModel and with no lock held. An invalid selection leaves the name, tab,
// link and kind as they were, so after the last entry is erased they still describe it.
void PopupEventsModel::ApplySelection(const Selection& selection)
{
    if (!selection.valid)
        return;
    SetIfChanged(*this, m_popupEventName,
                 GetPopupName(static_cast<qmx::types::EventName::Type>(selection.entry.event.type)),
                 &PopupEventsModel::popupEventNameChanged);
    SetIfChanged(*this, m_tabId, selection.entry.tabId, &PopupEventsModel::tabIdChanged);
    SetIfChanged(*this, m_link, LinkText(selection.entry.taskNotStarted), &PopupEventsModel::linkChanged);
    SetIfChanged(*this, m_popupEventType, KindOf(selection.entry.event.type), &PopupEventsModel::popupEventTypeChanged);
}

void PopupEventsModel::SetTotal(int count)
{
    SetIfChanged(*this, m_totalNumberOfEvents, count, &PopupEventsModel::totalNumberOfEventsChanged);
}

void PopupEventsModel::SetCurrentEventInfo(int idx)
{
    GuardEntry(kSetCurrentSignature, [&] {
        UVO_TRACE(GetTracer(), kDetail) << kSetCurrentSignature << ", idx = " << idx;
        beginResetModel();
        const Selection selection = SelectUnderReset(idx);
        endResetModel();
        if (!selection.valid)
            return;
        // After the reset, so that the handlers see the new rows.
        ApplySelection(selection);
        emit currentEventIdxChanged(idx);
    });
}

void PopupEventsModel::EraseCurrentPopup()
{
    GuardEntry(kEraseSignature, [&] {
        int erased = -1;
        int left = 0;
        Selection selection;
        {
            std::unique_lock<ModelMutex> lock(m_eventsMutex);
            const int size = m_events.size();
            if (m_currentEventIdx < 0 || m_currentEventIdx >= size) {
                lock.unlock();
                UVO_TRACE(GetTracer(), kWarning) << kEraseSignature << kWrongIndex << size;
                return;
            }
            // Stays valid after the lock is released: entries leave m_events only on the GUI
            // thread, and the event thread appends to the other list.
            erased = m_currentEventIdx;
        }
        // The removal and the choice of the next entry are one reset: the view never sees
        // the rows of an entry that is gone.
        beginResetModel();
        {
            ModelLock lock(m_eventsMutex);
            m_events.removeAt(erased);
            left = m_events.size();
        }
        // The entry after the removed one slides into its place, so the index is kept unless the
        // last entry was removed. Of three entries, erasing index 0 leaves 2 and selects 0, while
        // erasing index 2 leaves 2 and selects 1. Erasing a sole entry gives -1, the selection is
        // invalid and the count becomes 0.
        const int next = erased == left ? erased - 1 : erased;
        // SelectUnderReset locks m_eventsMutex itself, so the block above has to be closed first.
        selection = SelectUnderReset(next);
        endResetModel();
        UVO_TRACE(GetTracer(), kDetail) << erased << "th was removed, " << left << " events are left";
        ApplySelection(selection);
        if (selection.valid)
            emit currentEventIdxChanged(next);
        // Last: a count of 0 closes the window, whose handler cleans the model.
        SetTotal(left);
    });
}

// Empties what is shown but not m_newEvents: entries still waiting come up on the next tick, which
// finds an empty list and selects index 0.
void PopupEventsModel::CleanPopupModel()
{
    GuardEntry(kCleanSignature, [&] {
        if (m_cleaning)
            return;
        m_cleaning = true;
        // Clears the flag on every way out, an exception included; left set, it would make later
        // calls return at once.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{m_cleaning};
        SetTotal(0);
        // After the count's handlers, which may close the window and land here again.
        beginResetModel();
        {
            ModelLock lock(m_eventsMutex);
            m_currentEventIdx = -1;
            m_events.clear();
        }
        endResetModel();
    });
}

// Counts the fields of the current entry, not the notifications. The list is flat, so a valid
// parent gives 0, and so does having no current entry.
int PopupEventsModel::rowCount(const QModelIndex& parent) const
{
    return GuardEntry(kRowCountSignature, 0, [&] {
        UVO_TRACE(GetTracer(), kVerbose) << kRowCountSignature;
        if (parent.isValid())
            return 0;
        ModelLock lock(m_eventsMutex);
        if (m_currentEventIdx < 0 || m_currentEventIdx >= m_events.size())
            return 0;
        return static_cast<int>(m_events.at(m_currentEventIdx).rows.size());
    });
}

QVariant PopupEventsModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        UVO_TRACE(GetTracer(), kVerbose) << kDataSignature;
        // Filled with a copy, so the lock is released before the errors are traced and the values
        // built. The copy is made on each call, that is for each role of each row a view asks for.
        EventDescription entry;
        int current = -1;
        bool inRange = false;
        {
            ModelLock lock(m_eventsMutex);
            current = m_currentEventIdx;
            inRange = current >= 0 && current < m_events.size();
            if (inRange)
                entry = m_events.at(current);
        }
        if (!inRange) {
            UVO_TRACE(GetTracer(), kError) << "Event index " << current << " is out of range";
            return {};
        }
        const int row = index.row();
        if (row < 0 || static_cast<std::size_t>(row) >= entry.rows.size()) {
            UVO_TRACE(GetTracer(), kError) << "Index " << row << " is out of range";
            return {};
        }
        const EventFieldInfo& field = entry.rows[static_cast<std::size_t>(row)];
        switch (role) {
        case eventName: return static_cast<int>(entry.event.type);
        case fieldName: return field.label;
        case fieldValue: return field.value;
        case fieldFormat: return static_cast<int>(field.format);
        default: break;
        }
        UVO_TRACE(GetTracer(), kError) << "Unknown role " << role;
        return {};
    });
}

QHash<int, QByteArray> PopupEventsModel::roleNames() const
{
    UVO_TRACE(GetTracer(), kVerbose) << kRoleNamesSignature;
    return GuardEntry(kRoleNamesSignature, QHash<int, QByteArray>(),
                      [] { return RoleNamesOf<PopupEventsModel>("PopupEventRoles"); });
}

// Two types have headings of their own; the rest take the localized type name. An exception is
// reported and leads on to EventTypeName, so a type on which the localization throws still gets a
// heading.
QString PopupEventsModel::GetPopupName(const qmx::types::EventName::Type& type)
{
    UVO_TRACE(GetTracer(), kVerbose) << kGetPopupNameSignature;
    try {
        if (static_cast<std::uint32_t>(type) == qmx::types::EventName::TaskNotStarted)
            return qtTrId("popup-Failed to start task");
        if (static_cast<std::uint32_t>(type) == ScanResultEvent)
            return qtTrId("popup-Custom scan completed");
        QString text;
        GetLocalizedEventType(type, text);
        return text;
    } catch (...) {
        uvo::HandleCurrentException(GetTracer(), kGetPopupNameSignature);
    }
    return QString::fromStdString(EventTypeName(static_cast<std::uint32_t>(type)));
}

void PopupEventsModel::Subscribe()
{
    UVO_TRACE(GetTracer(), kDetail) << kSubscribeSignature;
    if (!m_eventsProcessor.Create(LocalLocator(), "Subscribe"))
        return;
    SubscribeSteps();
}

// Needs a processor that was already created. The filter is built from Handlers(), which
// HandledEventTypes() reads too, so a new handler there widens both. A failure is only traced;
// neither caller learns of it.
void PopupEventsModel::SubscribeSteps()
{
    const auto remoteSl = RemoteLocator(kSourceFile, kNoConnectionLine);
    const result_t result =
        m_eventsProcessor.Subscribe(remoteSl.get(), string16_t(u"PopupEventsModel"),
                                    FilterOf(Handlers()),
                                    [this](const qmx::Event& event) { return OnEvent(event); });
    if (UVO_FAILED(result)) {
        UVO_TRACE(GetTracer(), kError) << kSubscribeSignature << " subscription failed, result = " << result;
    }
}

void PopupEventsModel::Unsubscribe()
{
    UVO_TRACE(GetTracer(), kDetail) << kUnsubscribeSignature;
    if (m_eventsProcessor.Processor())
        m_eventsProcessor.Unsubscribe();
}

void PopupEventsModel::ResubscribeToProduct()
{
    GuardEntry(kResubscribeSignature, [&] {
        UVO_TRACE(GetTracer(), kDetail) << kResubscribeSignature;
        // The old subscription ends first, so that one event does not arrive twice, once through
        // each.
        Unsubscribe();
        // The processor may never have come into being: the program started before the
        // service, or the framework refused it then.
        if (!m_eventsProcessor.Processor()) {
            if (!m_eventsProcessor.Create(LocalLocator(), "ResubscribeToProduct"))
                return;
        }
        SubscribeSteps();
    });
}

std::vector<std::uint32_t> PopupEventsModel::HandledEventTypes()
{
    // The qualification is needed: inside the class the bare name finds this static member, which
    // takes no arguments.
    return qmx::gui::HandledEventTypes(Handlers());
}

} // namespace gui
} // namespace qmx
