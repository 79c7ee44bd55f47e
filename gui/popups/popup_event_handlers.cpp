// Which product events become notifications, and what each one shows. Runs on the
// subscription's event thread; the only model state it reaches is AddNewEvent's queue.

#include <gui/popups/popup_events_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/event_fields.h>
#include <gui/common/remote_locator.h>
#include <gui/common/tr_once.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/reports_manager/event_texts.h>
#include <gui/reports_manager/components_info_model.h>
#include <gui/task_manager/on_demand_task_list_actions.h>
#include <gui/vrek_gui.h>

#include <types/enum_registry.h>
#include <types/predefined_task_names.h>
#include <types/product_names.h>
#include <types/qt_text.h>
#include <types/report_sources.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace qmx {
namespace gui {

namespace {

using uvo::types::string16_t;
using uvo::types::variant_t;
using Name = qmx::types::AdditionalName::Type;
namespace vk = uvo::types::variant_kind;

// The source name and the line numbers below are handed to traces and exceptions as the place of a
// failure. They are fixed constants, so moving code does not change what is reported. kFieldLine
// serves both the failed read in GetFieldText and the throw in AddMandatoryFieldsInfo.
constexpr char kSourceFile[] = "gui/popups/popup_event_handlers";
constexpr int kTaskIdLine = 231;
constexpr int kTaskInfoLine = 244;
constexpr int kTaskStateLine = 257;
constexpr int kTaskTypeLine = 301;
constexpr int kTaskNameLine = 308;
constexpr int kReasonLine = 310;
constexpr int kTaskIdOfNotStartedLine = 322;
constexpr int kFieldLine = 121;
constexpr int kRemoteLine = 90;

constexpr std::uint32_t kDetail = uvo::trace_level::detail;
constexpr std::uint32_t kInfo = uvo::trace_level::info;
constexpr std::uint32_t kVerbose = uvo::trace_level::verbose;

using Field = qmx::types::AdditionalName;
using qmx::types::EventName;

// The rows that carry no field of the event have ids of their own.
constexpr std::int32_t kDateRowId = 56;
constexpr std::int32_t kLinkRowId = 66;

// Signatures are spelled out as text because they serve twice: as the trace line on entry and, in
// the functions that catch, as the context given to HandleCurrentException.
constexpr char kOnEventSignature[] = "result_t qmx::gui::PopupEventsModel::OnEvent(const qmx::Event&)";
constexpr char kAddMandatorySignature[] =
    "static void qmx::gui::PopupEventsModel::AddMandatoryFieldsInfo(const qmx::Event&, "
    "const qmx::gui::FieldsVector&, qmx::gui::EventFieldsInfo&)";
constexpr char kAddOptionalSignature[] =
    "static void qmx::gui::PopupEventsModel::AddOptionalFieldsInfo(const qmx::Event&, "
    "const qmx::gui::FieldsVector&, qmx::gui::EventFieldsInfo&)";
constexpr char kAddDateSignature[] =
    "static void qmx::gui::PopupEventsModel::AddEventDateInfo(const qmx::Event&, qmx::gui::EventFieldsInfo&)";
constexpr char kGetFieldTextContext[] = "result_t GetFieldText(const qmx::Event&, AdditionalName, QString&)";


// A field missing from the table gets InfoFormatNone, the same as those listed with it: DetectName
// is red, while DeviceName, which has no entry, is plain. Only the bold and red entries therefore
// change how a row looks.
PopupEventsModel::InfoFormat GetFieldFormat(std::uint32_t field)
{
    static const std::map<std::uint32_t, PopupEventsModel::InfoFormat> formats = {
        {Field::FileName, PopupEventsModel::InfoFormatNone},
        {Field::URL, PopupEventsModel::InfoFormatNone},
        {Field::ContainerId, PopupEventsModel::InfoFormatNone},
        {Field::Domain, PopupEventsModel::InfoFormatNone},
        {Field::CertificateStatus, PopupEventsModel::InfoFormatNone},
        {Field::ImageId, PopupEventsModel::InfoFormatNone},
        {Field::DetectType, PopupEventsModel::InfoFormatBold},
        {Field::HostName, PopupEventsModel::InfoFormatBold},
        {Field::DetectName, PopupEventsModel::InfoFormatRed},
        {Field::CryptorName, PopupEventsModel::InfoFormatRed},
        {Field::PhishingUrl, PopupEventsModel::InfoFormatRed},
    };
    const auto it = formats.find(field);
    return it == formats.end() ? PopupEventsModel::InfoFormatNone : it->second;
}

// Reads one field and turns it into display text. Failures and exceptions both come back as a
// result code, so the caller decides what a missing field means: AddMandatoryFieldsInfo throws,
// AddOptionalFieldsInfo leaves the row out.
result_t GetFieldText(const qmx::Event& event, Name field, QString& text)
{
    try {
        variant_t data;
        const result_t result = event.GetAdditionalData(field, data);
        // Returns before `text` is touched, so a field that cannot be read leaves the caller's
        // string as it was.
        if (UVO_FAILED(result)) {
            UVO_TRACE_CHECK_FAILED_AT(kInfo, kSourceFile, kFieldLine, GetTracer(),
                                      "event.GetAdditionalData(fieldName, data)", result)
                << " failed to get " << qmx::types::NameOrNumber(field) << " from "
                << qmx::types::NameOrNumber(static_cast<EventName::Type>(event.type));
            return result;
        }
        GetLocalizedAdditionalValue(field, data, text);
        return 0;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), kGetFieldTextContext);
    }
}

// A field's value as an unsigned number: integers as they are, texts as a decimal number
// with an optional sign, nothing as 0.
std::uint64_t VariantToU64(const variant_t& value)
{
    // std::stoll stops at the first character that is not part of the number, so `used` is
    // compared with the length: "12" passes, "12x" throws. A value outside the signed 64-bit range
    // throws std::out_of_range from stoll itself. A negative text wraps, "-1" giving
    // 18446744073709551615.
    const auto parse = [](const std::string& text) -> std::uint64_t {
        if (text.empty())
            throw std::invalid_argument("Invalid number in VariantToU64");
        std::size_t used = 0;
        const long long number = std::stoll(text, &used, 10);
        if (used != text.size())
            throw std::invalid_argument("Invalid number in VariantToU64");
        return static_cast<std::uint64_t>(number);
    };
    switch (value.kind()) {
    case vk::UInt32: return value.get<vk::UInt32>();
    case vk::UInt64: return value.get<vk::UInt64>();
    // The sign is extended to 64 bits, so -1 becomes 18446744073709551615 and not 4294967295; a
    // text "-1" gives the same number.
    case vk::Int32: return static_cast<std::uint64_t>(value.get<vk::Int32>());
    case vk::Int64: return static_cast<std::uint64_t>(value.get<vk::Int64>());
    case vk::Empty: return 0;
    case vk::String8: {
        const auto& text = value.get<vk::String8>();
        return parse(std::string(text.data(), text.size()));
    }
    // Goes through UTF-8 so that both text kinds obey the same parsing rules.
    case vk::String16: return parse(qmx::tools::ToQString(value.get<vk::String16>()).toStdString());
    default: break;
    }
    // A kind not listed above is an error and not 0. OnWunStateChanged, which calls this, catches
    // the exception and goes on with 0.
    throw std::invalid_argument("Invalid type in VariantToU64");
}

// Throws instead of returning a code, so a handler can check a required field in one `if` and use
// the value right after it. The handler's own catch block turns the exception into its result.
[[noreturn]] void Missing(int line, const char* message)
{
    throw uvo::CheckFailedException(kSourceFile, line) << message;
}

// Decides whether a task that did not start is worth a notification. A type that is not in the
// list makes OnTaskNotStarted end with success and show nothing, so a new task type stays silent
// until it is added here.
bool RaisesNotStartedPopup(const string16_t& taskType)
{
    namespace types = qmx::types::task_types;
    for (const uvo::types::string16_t* type :
         {&types::kOAS, &types::kOAFIM, &types::kTressalock, &types::kFirewall, &types::kDeviceControl, &types::kWTP,
          &types::kRDS, &types::kNTP, &types::kBehaviorDetection, &types::kAppControl, &types::kVELUEDR})
        if (*type == taskType)
            return true;
    return false;
}

// Codes 3 and 4, like other values without a case, fall to the general "internal issue" text, so
// an unknown reason still gives a readable row.
QString NotStartedReasonText(std::uint32_t reason)
{
    switch (reason) {
    case 0: return qtTrId("appInfo-file interceptor configuring error");
    case 1: return qtTrId("appInfo-file interceptor driver error");
    case 2: return qtTrId("appInfo-network services error");
    case 5: return qtTrId("appInfo-network interceptor driver error");
    default: return qtTrId("appInfo-internal issue");
    }
}

// The reference stays valid for the whole process, which lets AddEventDateInfo pass its c_str() on
// without keeping a copy.
const std::string& DateFormat()
{
    return TrOnceUtf8("datetime-format-second");
}

// The path is made on the first call and kept, so the interface language of that moment stays in
// it: "de" gives a path ending in "wun_license.de". The application instance should exist by then,
// because without one the language part is empty.
const QString& StatementPath()
{
    static const QString path = [] {
        std::string language;
        if (const auto& instance = VrekGuiApp::GetInstance())
            language = instance->GetUiLanguage();
        QString text = QStringLiteral("/opt/morvantis/zolm/doc/wun_license.<lang>");
        text.replace(QStringLiteral("<lang>"), QString::fromStdString(language));
        return text;
    }();
    return path;
}

// Fills the given vector and returns the same object, so one expression can initialise a static
// reference to it.
const FieldsVector& List(std::initializer_list<Name> fields, FieldsVector& storage)
{
    storage.assign(fields);
    return storage;
}

// Makes a function that returns one fixed field list. `storage` must be declared before `list`,
// whose initialiser fills it. That initialiser runs once, on the first call and under the
// language's guard for local statics, so later calls only hand out the filled vector.
#define FIELDS(name, ...)                                                                                     \
    const FieldsVector& name()                                                                                \
    {                                                                                                         \
        static FieldsVector storage;                                                                          \
        static const FieldsVector& list = List({__VA_ARGS__}, storage);                                       \
        return list;                                                                                          \
    }

// The order within a list is the order of the rows shown. A field in a Mandatory list must be
// readable or the whole notification is dropped, so a field that an event may lack belongs in an
// optional list such as ThreatOptional or ContainerOrImage.
FIELDS(ThreatMandatory, Field::DetectType, Field::DetectName)
FIELDS(ThreatOptional, Field::FileName, Field::URL, Field::ContainerId, Field::ImageId)
FIELDS(ObjectMandatory, Field::FileName)
FIELDS(ContainerOrImage, Field::ContainerId, Field::ImageId)
FIELDS(TlhbMandatory, Field::HostName, Field::CryptorName)
FIELDS(PhishingMandatory, Field::DetectType, Field::URL, Field::PhishingUrl)
FIELDS(LinkMandatory, Field::DetectType, Field::DetectionMethod, Field::URL)
FIELDS(CertificateMandatory, Field::Domain, Field::CertificateStatus)
FIELDS(ContainerMandatory, Field::ContainerId)
FIELDS(ImageMandatory, Field::ImageId)
FIELDS(ProcessMandatory, Field::FileName, Field::AccessUniqueProcessId)
FIELDS(DeviceMandatory, Field::DeviceClass, Field::DeviceName)
FIELDS(WunMandatory, Field::WunState)

#undef FIELDS

} // namespace

// Event types that show the same fields share a method, for example the three object results that
// go to OnObjectAction. The event itself is passed on to EventDescription, so the type is still
// known there. A new notification needs an entry here and a method with the same signature.
const EventHandlers<PopupEventsModel>& PopupEventsModel::Handlers()
{
    static const EventHandlers<PopupEventsModel> handlers = {
        {EventName::TaskStateChanged, &PopupEventsModel::OnTaskStateChanged},
        {EventName::ThreatDetected, &PopupEventsModel::OnThreatEvent},
        {EventName::ObjectDeleted, &PopupEventsModel::OnObjectAction},
        {EventName::ObjectDisinfected, &PopupEventsModel::OnObjectAction},
        {EventName::ObjectNotDisinfected, &PopupEventsModel::OnObjectAction},
        {EventName::OtherObjectDetected, &PopupEventsModel::OnThreatEvent},
        {EventName::TaskNotStarted, &PopupEventsModel::OnTaskNotStarted},
        {EventName::EncryptionDetected, &PopupEventsModel::OnTlhbEvent},
        {EventName::HostBlocked, &PopupEventsModel::OnTlhbEvent},
        {EventName::HostNotBlocked, &PopupEventsModel::OnTlhbEvent},
        {EventName::HostUnblocked, &PopupEventsModel::OnTlhbEvent},
        {EventName::WunStateChanged, &PopupEventsModel::OnWunStateChanged},
        {EventName::DeviceBlocked, &PopupEventsModel::OnDeviceControlEvent},
        {EventName::PhishingDetected, &PopupEventsModel::OnPhishingDetected},
        {EventName::AccessAllowed, &PopupEventsModel::OnAccessEvent},
        {EventName::AccessBlocked, &PopupEventsModel::OnAccessEvent},
        {EventName::PreviouslyOpenedLinkDetected, &PopupEventsModel::OnPreviouslyOpenedLinkDetected},
        {EventName::ContainerStopped, &PopupEventsModel::OnContainerEvent},
        {EventName::ContainerSkipped, &PopupEventsModel::OnContainerEvent},
        {EventName::ImageSkipped, &PopupEventsModel::OnImageEvent},
        {EventName::ImageDeleted, &PopupEventsModel::OnImageEvent},
        {EventName::UntrustedCertificateDetected, &PopupEventsModel::OnUntrustedCertificateEvent},
        {EventName::UntrustedCertificateAllowed, &PopupEventsModel::OnUntrustedCertificateEvent},
        {EventName::UntrustedCertificateBlocked, &PopupEventsModel::OnUntrustedCertificateEvent},
        {EventName::WunServiceChanged, &PopupEventsModel::OnWunServiceChanged},
        {EventName::ProcessTerminated, &PopupEventsModel::OnProcessTerminationEvent},
        {EventName::ProcessNotTerminated, &PopupEventsModel::OnProcessTerminationEvent},
        {EventName::ApplicationStartupBlocked, &PopupEventsModel::OnApplicationStartupBlocked},
    };
    return handlers;
}

// The handlers catch their own exceptions; this outer block also covers the trace and the
// dispatch, so a failure there becomes a result code too instead of unwinding into the event
// thread.
result_t PopupEventsModel::OnEvent(const qmx::Event& event)
{
    try {
        UVO_TRACE(GetTracer(), kDetail) << kOnEventSignature << "(" << event.type << ")";
        return DispatchEvent(*this, Handlers(), event);
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), kOnEventSignature);
    }
}

// Appends one row per field, in list order. It throws at the first field that cannot be read and
// may leave earlier rows in `info`, so callers must drop that vector on an exception; here it is a
// local of the handler.
void PopupEventsModel::AddMandatoryFieldsInfo(const qmx::Event& event, const FieldsVector& fields,
                                              EventFieldsInfo& info)
{
    UVO_TRACE(GetTracer(), kVerbose) << kAddMandatorySignature;
    for (const Name field : fields) {
        EventFieldInfo row;
        row.fieldId = static_cast<std::int32_t>(field);
        GetLocalizedAdditionalName(field, row.label);
        // This throw is what makes a field mandatory: it skips the caller's AddNewEvent, so no
        // notification with a gap is queued.
        UVO_THROW_IF_FAILED_AT(kSourceFile, kFieldLine, GetFieldText(event, field, row.value));
        row.format = static_cast<std::uint8_t>(GetFieldFormat(field));
        info.push_back(std::move(row));
    }
}

// Appends a row for each field the event has and passes over the others, so the number of rows
// varies while their order stays that of the list.
void PopupEventsModel::AddOptionalFieldsInfo(const qmx::Event& event, const FieldsVector& fields,
                                             EventFieldsInfo& info)
{
    UVO_TRACE(GetTracer(), kVerbose) << kAddOptionalSignature;
    for (const Name field : fields) {
        EventFieldInfo row;
        row.fieldId = static_cast<std::int32_t>(field);
        // The value is read before the label, so an absent field costs no label lookup and leaves
        // no half-filled row. GetFieldText has already traced the failure.
        if (UVO_FAILED(GetFieldText(event, field, row.value)))
            continue;
        GetLocalizedAdditionalName(field, row.label);
        row.format = static_cast<std::uint8_t>(GetFieldFormat(field));
        info.push_back(std::move(row));
    }
}

void PopupEventsModel::AddEventDateInfo(const qmx::Event& event, EventFieldsInfo& info)
{
    UVO_TRACE(GetTracer(), kVerbose) << kAddDateSignature;
    EventFieldInfo row;
    row.fieldId = kDateRowId;
    row.label = qtTrId("reports-Date:");
    // Shows when the event happened, from its own time stamp, and not when the notification is
    // built.
    row.value = QString::fromStdString(qmx::utils::DateToString(static_cast<std::time_t>(event.date),
                                                                DateFormat().c_str()));
    row.format = InfoFormatNone;
    info.push_back(std::move(row));
}

// The common path of the handlers that only list fields: mandatory rows, then optional ones, then
// the date if asked for. A null `optional` means there are none. `traced` switches just the entry
// trace; `signature` is still the context of an exception when it is false.
result_t PopupEventsModel::OnFieldsEvent(const char* signature, bool traced, const qmx::Event& event,
                                         const FieldsVector& mandatory, const FieldsVector* optional,
                                         bool withDate)
{
    try {
        if (traced) {
            UVO_TRACE(GetTracer(), kDetail) << signature;
        }
        EventFieldsInfo rows;
        AddMandatoryFieldsInfo(event, mandatory, rows);
        if (optional)
            AddOptionalFieldsInfo(event, *optional, rows);
        if (withDate)
            AddEventDateInfo(event, rows);
        // Queued last, when the rows are complete. An exception in a step above leaves the model's
        // queue untouched and comes back as a failed result.
        AddNewEvent(EventDescription(event, std::move(rows)));
        return 0;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), signature);
    }
}

// The name is turned into text and the neighbouring literals are joined at compile time, so
// OnImageEvent gives "result_t qmx::gui::PopupEventsModel::OnImageEvent(const qmx::Event&)".
// Renaming a handler means changing the name given here as well.
#define HANDLER_SIGNATURE(name) "result_t qmx::gui::PopupEventsModel::" #name "(const qmx::Event&)"

// An event with a detection type, a detection name, a file and a container id gives four rows in
// that order. Without the file it still gives three; without the detection name it gives no
// notification.
result_t PopupEventsModel::OnThreatEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnThreatEvent), true, event, ThreatMandatory(), &ThreatOptional(), false);
}

// The file name is required. A container or image id is added when the event carries one, so an
// object outside a container gives a single row.
result_t PopupEventsModel::OnObjectAction(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnObjectAction), true, event, ObjectMandatory(), &ContainerOrImage(),
                         false);
}

result_t PopupEventsModel::OnTlhbEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnTlhbEvent), true, event, TlhbMandatory(), &ContainerOrImage(), false);
}

// With no optional list, the detection type and both addresses must be present, or nothing is
// shown.
result_t PopupEventsModel::OnPhishingDetected(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnPhishingDetected), true, event, PhishingMandatory(), nullptr, false);
}

result_t PopupEventsModel::OnPreviouslyOpenedLinkDetected(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnPreviouslyOpenedLinkDetected), true, event, LinkMandatory(), nullptr,
                         false);
}

// Uses the same fields as OnPreviouslyOpenedLinkDetected; the separate method keeps the two apart
// in traces and error contexts.
result_t PopupEventsModel::OnAccessEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnAccessEvent), true, event, LinkMandatory(), nullptr, false);
}

result_t PopupEventsModel::OnUntrustedCertificateEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnUntrustedCertificateEvent), true, event, CertificateMandatory(), nullptr,
                         false);
}

result_t PopupEventsModel::OnContainerEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnContainerEvent), true, event, ContainerMandatory(), nullptr, false);
}

result_t PopupEventsModel::OnImageEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnImageEvent), true, event, ImageMandatory(), nullptr, false);
}

// Leaves no entry trace of its own, though a failure is still reported under its signature. The
// process id is as mandatory as the file name.
result_t PopupEventsModel::OnProcessTerminationEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnProcessTerminationEvent), false, event, ProcessMandatory(), nullptr,
                         false);
}

// The one handler that asks for the date: the result is a file name row followed by a date row,
// and the date comes from the event, so it cannot be missing as a field can.
result_t PopupEventsModel::OnApplicationStartupBlocked(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnApplicationStartupBlocked), false, event, ObjectMandatory(), nullptr,
                         true);
}

result_t PopupEventsModel::OnDeviceControlEvent(const qmx::Event& event)
{
    return OnFieldsEvent(HANDLER_SIGNATURE(OnDeviceControlEvent), true, event, DeviceMandatory(), nullptr, false);
}

result_t PopupEventsModel::OnWunServiceChanged(const qmx::Event& event)
{
    // An empty mandatory list yields no rows and no field that could fail, so the notification
    // consists of the event's own description alone.
    static const FieldsVector none;
    return OnFieldsEvent(HANDLER_SIGNATURE(OnWunServiceChanged), true, event, none, nullptr, false);
}

// Reports the outcome of a temporary ODS task once it has stopped. The event holds just the task
// id and state, so the task record is fetched to learn the type and, if stored there, the
// statistics. Tasks of other kinds and states end with success and no notification.
result_t PopupEventsModel::OnTaskStateChanged(const qmx::Event& event)
{
    // Declared outside the try block because the catch block needs it too.
    constexpr char signature[] = HANDLER_SIGNATURE(OnTaskStateChanged);
    try {
        UVO_TRACE(GetTracer(), kDetail) << signature;
        std::uint64_t id = 0;
        if (!event_fields::Read(event, Field::TaskId, id, &event_fields::AsUnsigned))
            Missing(kTaskIdLine, "There is no TaskId field in task event!");

        OnDemandTaskListActions actions(LocalLocator());
        // Holds the locator for the rest of the block: its raw pointer goes to GetTaskInfo and
        // again to GetTaskStatistics.
        const auto remoteSl = RemoteLocator(kSourceFile, kRemoteLine);
        qmx::gui::TaskInfo info;
        const result_t found = actions.GetTaskInfo(remoteSl.get(), std::to_string(id), info);
        // A task the current user may not see is an expected case, so it is traced and ends with
        // success instead of an error. This test must stay before the general failure check below,
        // which would throw for the same code.
        if (found == static_cast<result_t>(0x80000045)) {
            UVO_TRACE(GetTracer(), kInfo) << uvo::detail::file_line{kSourceFile, kTaskInfoLine}
                                          << ", current user doesn't have an access to " << id << " task info";
            return 0;
        }
        // Any other failure, the "several match" answer included: there is no one record.
        if (found != 0)
            throw uvo::CheckResultFailedException(kSourceFile, kTaskInfoLine, "Expression failed", found)
                << "Error while taking task info";
        // Checked before the state is read, so an event of another task that lacks TaskState is
        // not taken for an error.
        if (!info.isTemporary || info.taskType != qmx::types::task_types::kODS)
            return 0;

        std::uint32_t state = 0;
        if (!event_fields::Read(event, Field::TaskState, state, &event_fields::AsFittingNumber32))
            Missing(kTaskStateLine, "There is no TaskState field in task event!");
        UVO_TRACE(GetTracer(), kDetail) << "Got info about temporary ODS task " << id << ", current state: " << state;
        // Intermediate states pass silently; the counters are wanted when the task has ended.
        if (state != qmx::types::TaskState::Stopped)
            return 0;

        // The statistics in the task record come first, and the product is asked only when the
        // record has none.
        qmx::OxsStatistic statistics;
        if (info.statistics) {
            UVO_TRACE(GetTracer(), kDetail) << "Use offline statistics";
            statistics = *info.statistics;
        } else {
            UVO_TRACE(GetTracer(), kDetail) << "Try to get statistitcs from the product";
            if (UVO_FAILED(actions.GetTaskStatistics(remoteSl.get(), info.taskName, statistics))) {
                UVO_TRACE(GetTracer(), kDetail) << "Failed to get statistics from the product";
                // A failed request does not stop the notification. The record is reset so that
                // nothing the call may have written before failing is counted.
                statistics = qmx::OxsStatistic();
            }
        }
        const std::uint64_t threats = statistics.counters.threatsFound;
        EventFieldInfo row;
        row.fieldId = Field::DetectName;
        // Zero has a text of its own. From 1 on, the count is passed to qtTrId, which picks the
        // plural form and puts in the number, so 3 selects the form for 3.
        row.value = threats < 1 ? qtTrId("popup-No threats found.")
                                : qtTrId("popup-n threats found (formatted)", static_cast<int>(threats));
        row.format = InfoFormatNone;
        // The row has a value and no label. The source is named as ODS here, while OnFieldsEvent
        // gives none.
        AddNewEvent(EventDescription(event, EventFieldsInfo{row}, qmx::types::report_sources::ODS));
        return 0;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), signature);
    }
}

// Shows one sentence made of the task's name and the reason it did not start. The type is tested
// first, so for a task type that raises no notification the other three fields are not required;
// for the rest a missing one is an error.
result_t PopupEventsModel::OnTaskNotStarted(const qmx::Event& event)
{
    constexpr char signature[] = HANDLER_SIGNATURE(OnTaskNotStarted);
    try {
        UVO_TRACE(GetTracer(), kDetail) << signature;
        string16_t taskType;
        if (!event_fields::Read(event, Field::TaskType, taskType, &event_fields::AsText16))
            Missing(kTaskTypeLine, "There is no TaskType field in task event!");
        if (!RaisesNotStartedPopup(taskType))
            return 0;
        string16_t taskName;
        if (!event_fields::Read(event, Field::TaskName, taskName, &event_fields::AsText16))
            Missing(kTaskNameLine, "Cannot extract TaskName from event");
        std::uint32_t reason = 0;
        if (!event_fields::Read(event, Field::TaskNotStartedReason, reason, &event_fields::AsFittingNumber32))
            Missing(kReasonLine, "Cannot extract TaskNotStartedReason from event");
        std::uint64_t id = 0;
        if (!event_fields::Read(event, Field::TaskId, id, &event_fields::AsUnsigned))
            Missing(kTaskIdOfNotStartedLine, "Cannot extract TaskId from event");

        QString name;
        // The translated name is looked up by the task's id. An id without one leaves the string
        // empty, and the name from the event is shown instead, so the sentence does not lose its
        // subject.
        GetLocalizedTaskTypeName(static_cast<unsigned long>(id), name);
        if (name.isEmpty())
            name = qmx::tools::ToQString(taskName);
        EventFieldInfo row;
        row.fieldId = Field::TaskNotStartedReason;
        // One pass: a task name holding "%2" stays as it is.
        row.value = qtTrId("Task not started reason (two)").arg(name, NotStartedReasonText(reason));
        row.format = InfoFormatNone;
        const auto component = GetComponentIdByTaskType(taskType);
        // A task type with no component of its own is passed on as component 0; the notification
        // is still queued.
        AddNewEvent(EventDescription(event, EventFieldsInfo{row}, component ? *component : 0u));
        return 0;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), signature);
    }
}

// Shows the new state and, unless the event carries a non-zero acceptance value, a link to the
// statement. The state is mandatory, while the acceptance may be missing.
result_t PopupEventsModel::OnWunStateChanged(const qmx::Event& event)
{
    constexpr char signature[] = HANDLER_SIGNATURE(OnWunStateChanged);
    try {
        UVO_TRACE(GetTracer(), kDetail) << signature;
        std::uint64_t acceptance = 0;
        // The inner try keeps a malformed acceptance value from reaching the outer catch, which
        // would drop the notification. A failed read, an empty value and a text such as "yes" all
        // end as 0.
        try {
            variant_t value;
            if (UVO_SUCCEEDED(event.GetAdditionalData(Field::WunAcceptance, value)))
                acceptance = VariantToU64(value);
        } catch (...) {
            acceptance = 0;
        }
        EventFieldsInfo rows;
        AddMandatoryFieldsInfo(event, WunMandatory(), rows);
        // With 0 there are two rows, the state and then the link; with 1 the state stands alone.
        // An unreadable acceptance therefore shows the link.
        if (acceptance == 0) {
            EventFieldInfo link;
            link.fieldId = kLinkRowId;
            // The value is the bare path of the statement, and InfoFormatLink marks the row as a
            // link. The label stays empty.
            link.value = StatementPath();
            link.format = InfoFormatLink;
            rows.push_back(std::move(link));
        }
        AddNewEvent(EventDescription(event, std::move(rows)));
        return 0;
    } catch (...) {
        return uvo::HandleCurrentException(GetTracer(), signature);
    }
}

#undef HANDLER_SIGNATURE

} // namespace gui
} // namespace qmx
