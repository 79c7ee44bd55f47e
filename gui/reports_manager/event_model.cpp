/*
 * Turns a journal event into display texts and shows the selected event as rows of label and
 * value. FillDetails fills a record for the owner without touching the model's state. Writing an
 * index makes SelectEvent call the installed provider, which puts the event and its texts into
 * m_eventDescription inside a model reset; rowCount and data then read from there. The title and
 * hasInfo are updated after the reset. The provider has to be installed before an index is
 * selected, or the selection finds nothing.
 */
#include <gui/reports_manager/event_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/role_names.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/text_escape.h>
#include <gui/common/tr_once.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/reports_manager/event_texts.h>
#include <gui/vrek_gui.h>

#include <types/value_text.h>

#include <uvo/text/cast.h>
#include <uvo/trace.h>

#include <charconv>

namespace qmx {
namespace gui {

namespace {

using qmx::types::AdditionalName;

constexpr char kFillDetailsSignature[] =
    "void qmx::gui::EventModel::FillDetails(const qmx::Event&, qmx::gui::DetailedEventInfo&) const";
constexpr char kSetIndexSignature[] = "void qmx::gui::EventModel::setCurrentEventIdx(int)";
constexpr char kRowCountSignature[] = "virtual int qmx::gui::EventModel::rowCount(const QModelIndex&) const";
constexpr char kDataSignature[] = "virtual QVariant qmx::gui::EventModel::data(const QModelIndex&, int) const";
constexpr char kRoleNamesSignature[] = "virtual QHash<int, QByteArray> qmx::gui::EventModel::roleNames() const";

// Used for the date in the record and for the one in the title, so both look alike.
const std::string& MinuteFormat()
{
    return TrOnceUtf8("datetime-format-min");
}

// 0 is the most severe level and 4 the least; a value of 5 or more gets the error text.
const QString& SeverityText(std::uint32_t severity)
{
    switch (severity) {
    case 0: return TrOnce("reports-Critical");
    case 1: return TrOnce("reports-High");
    case 2: return TrOnce("reports-Medium");
    case 3: return TrOnce("reports-Low");
    case 4: return TrOnce("reports-Informational");
    default: return TrOnce("reports-Error");
    }
}

// What QString::number writes for an integer, without its trip through the C locale's data.
QString Decimal(qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars has room for
    // every value and its error code needs no check. It writes no terminator, hence the explicit
    // length below.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return QString::fromLatin1(digits, static_cast<int>(end - digits));
}

// The four texts joined by blanks, in lower case. ASCII letters are lowered here; a text
// with anything else goes through Qt's toLower as a whole, which lowers ASCII the same way.
QString SearchText(const QString& name, const QString& value, const QString& description, const QString& details)
{
    QString joined;
    // The 3 is for the blanks between the four texts.
    joined.reserve(name.size() + value.size() + description.size() + details.size() + 3);
    joined.append(name).append(QLatin1Char(' ')).append(value).append(QLatin1Char(' '));
    joined.append(description).append(QLatin1Char(' ')).append(details);
    // Taken after the last append, since appending could move the buffer.
    QChar* units = joined.data();
    for (int i = 0, n = joined.size(); i < n; ++i) {
        const ushort unit = units[i].unicode();
        if (unit > 0x7F)
            return joined.toLower();
        if (unit >= 'A' && unit <= 'Z')
            units[i] = QChar(static_cast<ushort>(unit - 'A' + 'a'));
    }
    return joined;
}

QString Utf8(const uvo::types::string16_t& text)
{
    return qmx::tools::ToQString(uvo::text::ToUtf8<std::string>(text));
}


} // namespace

int RegisterDetailedEventInfoMetaType()
{
    // The static makes the registration run once; later calls return the same id.
    static const int id = qRegisterMetaType<DetailedEventInfo>("qmx::gui::DetailedEventInfo");
    return id;
}

EventModel::EventModel(QObject* parent) : QAbstractListModel(parent) {}

EventModel::~EventModel() = default;

// The description is assigned only when a field supplies one, and the details only from a
// detection or a file change. A record reused from another event could keep old texts, so pass a
// fresh one. An exception can leave the record partly filled.
void EventModel::FillDetails(const qmx::Event& event, DetailedEventInfo& info) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kFillDetailsSignature << " " << event.id;
    info.eventId = event.id;
    info.dangerLevel = event.severity;
    info.date = QString::fromUtf8(
        qmx::utils::DateToString(static_cast<std::time_t>(event.date), MinuteFormat().c_str()).c_str());
    GetLocalizedEventType(static_cast<qmx::types::EventName::Type>(event.type), info.name);

    uvo::types::string16_t detectName;
    // A detection name takes precedence over a file change; the details show one of them, not
    // both.
    if (UVO_SUCCEEDED(event.GetAdditionalData(AdditionalName::DetectName, detectName))) {
        // A source that is missing or of another kind reads as 0.
        std::uint32_t source = 0;
        event_fields::Read(event, AdditionalName::DetectSource, source, &event_fields::AsUInt32);
        QString sourceText;
        GetLocalizedDetectSource(source, sourceText);
        // Both arguments are placed in one pass, so a "%2" inside a detection name stays as text.
        info.details = TrOnce("reports-detect name (source)").arg(Utf8(detectName), sourceText);
    } else {
        std::uint32_t change = 0;
        if (event_fields::Read(event, AdditionalName::FileModificationType, change, &event_fields::AsUInt32))
            GetLocalizedFileModificationType(change, info.details);
    }

    // The first field that is present and not empty wins, in this order. With an empty FileName,
    // no ModuleName and a filled UpdateSource, the update source is shown.
    for (const AdditionalName::Type name :
         {AdditionalName::FileName, AdditionalName::ModuleName, AdditionalName::UpdateSource, AdditionalName::Path}) {
        uvo::types::string16_t text;
        if (UVO_SUCCEEDED(event.GetAdditionalData(name, text)) && !text.empty()) {
            const std::string multibyte = uvo::text::Cast<std::string>(text.data(), text.size());
            info.description = EscapeForDisplay(multibyte);
            break;
        }
    }

    uvo::types::variant_t userId;
    // For initiator 1 a user name and id are shown, taken from initiatorInfo first and from the
    // AccessUser and AccessUserId fields second. With neither, or with another initiator, the
    // general text is used.
    if (event.initiator == 1 && event.initiatorInfo) {
        info.value = TrOnce("reports-Initiator info")
                         .arg(Utf8(event.initiatorInfo->userName), QString::number(event.initiatorInfo->userId));
    } else if (event.initiator == 1 && UVO_SUCCEEDED(event.GetAdditionalData(AdditionalName::AccessUserId, userId))) {
        uvo::types::string16_t user;
        // The result is not checked: the id alone chose this branch, and a missing name does not
        // stop the text.
        event.GetAdditionalData(AdditionalName::AccessUser, user);
        info.value = TrOnce("reports-Initiator info")
                         .arg(Utf8(user), qmx::tools::ToQString(::VariantToString(userId)));
    } else {
        GetLocalizedInitiator(event.initiator, info.value);
    }

    // Has to follow the four texts above, as it joins them.
    info.searchString = SearchText(info.name, info.value, info.description, info.details);

    // Three fixed rows come first, then one per additional field in the event's order: an event
    // with 5 fields gives 8 rows.
    info.rows.clear();
    info.rows.reserve(3 + event.additionalFields.size());
    info.rows.emplace_back(TrOnce("reports-Event ID:"), Decimal(static_cast<qint64>(event.id)));
    info.rows.emplace_back(TrOnce("reports-Date:"), info.date);
    info.rows.emplace_back(TrOnce("reports-Severity:"), SeverityText(event.severity));
    for (const qmx::AdditionalField& field : event.additionalFields) {
        QString label;
        GetLocalizedAdditionalName(static_cast<AdditionalName::Type>(field.name), label);
        QString value;
        // Guards only the value, so one unreadable field costs its own text and not the whole
        // event. An exception from the label above still leaves the method.
        try {
            GetLocalizedAdditionalValue(static_cast<AdditionalName::Type>(field.name), field.data, value);
        } catch (...) {
            value = QStringLiteral("<CORRUPTED>");
        }
        info.rows.emplace_back(std::move(label), std::move(value));
    }
}

void EventModel::setCurrentEventIdx(int index)
{
    GuardEntry(kSetIndexSignature, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSetIndexSignature << " " << index;
        // Set before SelectEvent because data reads it for the eventId role once the reset makes
        // views ask again. An unchanged index is not filtered out, so writing it again fetches the
        // event anew.
        m_currentEventIdx = index;
        // Deselecting only clears hasInfo; the rows and title of the last event stay until another
        // is selected.
        if (index == -1) {
            SetIfChanged(*this, m_hasInfo, false, &EventModel::hasInfoChanged);
            return;
        }
        SelectEvent(index);
    });
}

void EventModel::SelectEvent(int index)
{
    bool found = false;
    // The provider writes straight into the record the rows are read from, so its call sits
    // between the two reset calls. The reset must be ended on the failing path too, or attached
    // views would be left in the middle of it.
    beginResetModel();
    try {
        found = m_getEventDescription && m_getEventDescription(index, m_eventDescription);
    } catch (...) {
        endResetModel();
        // Goes on to GuardEntry in setCurrentEventIdx; the title and hasInfo keep their earlier
        // values.
        throw;
    }
    endResetModel();
    if (found) {
        // A title that cannot be made keeps the previous one; the rows are shown anyway.
        try {
            const QString date = QString::fromUtf8(
                qmx::utils::DateToString(static_cast<std::time_t>(m_eventDescription.first.date), MinuteFormat().c_str())
                    .c_str());
            SetIfChanged(*this, m_title, qtTrId("reports-details title").arg(date, m_eventDescription.second.name),
                         &EventModel::titleChanged);
        } catch (...) {
            uvo::HandleCurrentException(GetTracer(), kSetIndexSignature);
        }
    }
    // Comes after the title, so code that reacts to hasInfoChanged reads the new event's title.
    // The value is false as well when no provider is installed.
    SetIfChanged(*this, m_hasInfo, found, &EventModel::hasInfoChanged);
}

int EventModel::rowCount(const QModelIndex& parent) const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kRowCountSignature;
    // A list: rows have no children.
    if (parent.isValid())
        return 0;
    return static_cast<int>(m_eventDescription.second.rows.size());
}

QVariant EventModel::data(const QModelIndex& index, int role) const
{
    return GuardEntry(kDataSignature, QVariant(), [&]() -> QVariant {
        UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kDataSignature;
        const auto& rows = m_eventDescription.second.rows;
        // Covers row -1 of an invalid index; the sign is checked before the cast, which would turn
        // a negative row into a huge number.
        if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows.size()) {
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Index " << index.row() << " is out of range";
            return {};
        }
        const auto& row = rows[static_cast<std::size_t>(index.row())];
        switch (role) {
        case field: return row.first;
        case description: return row.second;
        // Gives the same id for each row, as they all describe one event. After a deselection the
        // rows remain but the id reads -1. Both branches yield qlonglong, so QML gets one type.
        case eventId:
            return m_currentEventIdx < 0 ? QVariant(qlonglong(-1))
                                         : QVariant(static_cast<qlonglong>(m_eventDescription.first.id));
        default:
            UVO_TRACE(GetTracer(), uvo::trace_level::error) << "Unknown role " << role;
            return {};
        }
    });
}

QHash<int, QByteArray> EventModel::roleNames() const
{
    UVO_TRACE(GetTracer(), uvo::trace_level::verbose) << kRoleNamesSignature;
    // The text names the OneEventRoles enum and must change with it.
    return RoleNamesOf<EventModel>("OneEventRoles");
}

} // namespace gui
} // namespace qmx
