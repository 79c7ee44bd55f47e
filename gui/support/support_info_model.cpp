/*
 * Feeds the support pages with values read from the service and sends trace level changes back.
 * Each refresh has two halves: a Fetch method calls the service and touches no property, an Apply
 * method writes the properties. The constructor and the recovery after a failed command run both
 * halves in place, while the event handlers fetch on the delivery thread and post the other half
 * to the model's thread. The selected trace level lives outside the object in one atomic, whereas
 * the on/off switch is a member of each model.
 */
#include <gui/support/support_info_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/policy_queries.h>
#include <gui/common/remote_locator.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/tr_once.h>

#include <types/services/service_ids.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <QSysInfo>

#include <atomic>

namespace qmx::gui {
namespace {

constexpr char kSourceFile[] = "gui/support/support_info_model.cpp";
constexpr int kNoConnectionLine = 62;

constexpr char kConstructorSignature[] = "qmx::gui::SupportInfoModel::SupportInfoModel(QObject*)";
constexpr char kDestructorSignature[] = "virtual qmx::gui::SupportInfoModel::~SupportInfoModel()";
constexpr char kSetAvBasesDateInfoSignature[] = "void qmx::gui::SupportInfoModel::SetAvBasesDateInfo()";
constexpr char kSetProductTraceInfoSignature[] = "void qmx::gui::SupportInfoModel::SetProductTraceInfo()";
constexpr char kSetSelectedTraceLevelSignature[] =
    "void qmx::gui::SupportInfoModel::setSelectedTraceLevel(qmx::gui::SupportInfoModel::TraceLevels)";
constexpr char kToggleTraceLevelSignature[] = "void qmx::gui::SupportInfoModel::toggleTraceLevel()";
constexpr char kOnEventSignature[] = "result_t qmx::gui::SupportInfoModel::OnEvent(const qmx::Event&)";
constexpr char kOnApplicationSettingsChangedSignature[] =
    "result_t qmx::gui::SupportInfoModel::OnApplicationSettingsChanged(const qmx::Event&)";
constexpr char kOnAVBasesStateChangedSignature[] =
    "result_t qmx::gui::SupportInfoModel::OnAVBasesStateChanged(const qmx::Event&)";
constexpr char kCannotUpdate[] = "cannot update product info";

using qmx::types::EventName;
constexpr std::uint32_t kTraceLevelNone = qmx::types::TraceLevel::None;

// The level the pages show and send; shared by every instance, written from the GUI
// thread and, through SetProductTraceInfo's results, only there too.
std::atomic<std::uint32_t> g_selectedTraceLevel{SupportInfoModel::TraceLevelNotDetailed};

// Built on the first call and kept for the life of the process: product name, then the kernel
// version in parentheses. The reference stays valid because the string is a function static.
const QString& OsInfoText()
{
    static const QString text = QSysInfo::prettyProductName() + " (" + QSysInfo::kernelVersion() + ")";
    return text;
}


// A 1 from the actions is their catch-all, not a service answer.
bool Failed(result_t result) noexcept
{
    return UVO_FAILED(result) || result == 1;
}

} // namespace

// One table serves twice: the constructor derives the subscription filter from it and OnEvent
// dispatches by it, so a new event needs one entry here and no second list to keep in step.
const EventHandlers<SupportInfoModel>& SupportInfoModel::Handlers()
{
    static const EventHandlers<SupportInfoModel> handlers{
        {EventName::ApplicationSettingsChanged, &SupportInfoModel::OnApplicationSettingsChanged},
        {EventName::BasesApplied, &SupportInfoModel::OnAVBasesStateChanged},
    };
    return handlers;
}

// The return after a failed Create leaves only the lambda: the object still exists, with default
// property values and no subscription. m_sl and m_actions are set before that point, so commands
// from QML still find an actions object.
SupportInfoModel::SupportInfoModel(QObject* parent) : QObject(parent)
{
    GuardEntry(kConstructorSignature, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kConstructorSignature;
        m_sl = LocalLocator();
        m_actions = std::make_shared<ProductSettingsActions>(m_sl);
        if (!m_events.Create(m_sl, "SupportInfoModel"))
            return;
        // Subscribing precedes the first reads below. A change that falls between the two then
        // still brings an event and a new read; in the opposite order it could go unnoticed.
        GuardEntry(m_events.Tracer(), "SupportInfoModel", [&] {
            m_events.Subscribe(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                               uvo::types::string16_t(u"SupportInfoModel"), FilterOf(Handlers()),
                               [this](const qmx::Event& event) { return OnEvent(event); });
        });
        SetOsInfo(OsInfoText());
        SetKbLink(QStringLiteral("knowledge_base"));
        SetSupportLink(QStringLiteral("support"));
        SetSettingsChanging(false);
        SetAvBasesDateInfo();
        SetProductTraceInfo();
        GuardEntry(m_events.Tracer(), "SupportInfoModel", [&] { SetPolicyType(policy::GetPolicyType()); });
    });
}

SupportInfoModel::~SupportInfoModel()
{
    // The event callback and the posted calls hold a bare this, so events have to stop before the
    // members they use are destroyed. m_events is also declared last in the class and is therefore
    // destroyed first.
    m_events.Stop();
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kDestructorSignature;
}

// ---- refreshes: fetched where they run, applied on the model's thread --------------------

SupportInfoModel::BasesDate SupportInfoModel::FetchAvBasesDate()
{
    // Runs on the delivery thread as well as in the constructor, so it only fills a value. The
    // result code travels with the text and is judged in ApplyAvBasesDate.
    BasesDate date;
    date.result = m_actions->GetAvBasesReleaseDate(RemoteLocator(kSourceFile, kNoConnectionLine).get(), date.text);
    return date;
}

void SupportInfoModel::ApplyAvBasesDate(const BasesDate& date)
{
    // A failure code and an empty text end in the same message, so a call that succeeds without a
    // date does not leave a blank field.
    if (UVO_FAILED(date.result) || date.text.empty())
        SetAvBasesDate(TrOnce("support-AVBases are not loaded"));
    else
        SetAvBasesDate(QString::fromUtf8(date.text.data(), static_cast<int>(date.text.size())));
}

SupportInfoModel::TraceInfo SupportInfoModel::FetchProductTraceInfo()
{
    // After a failed call the fields copied below need not come from the service;
    // ApplyProductTraceInfo therefore looks at the result before it uses them.
    qmx::settings::AppSettings settings;
    TraceInfo info;
    info.result = m_actions->GetAppSettings(RemoteLocator(kSourceFile, kNoConnectionLine).get(), settings);
    info.traceLevel = settings.TraceLevel;
    info.traceFolder = QString::fromStdU16String(std::u16string(settings.TraceFolder.data(), settings.TraceFolder.size()));
    return info;
}

void SupportInfoModel::ApplyProductTraceInfo(const TraceInfo& info)
{
    // Set before the failure check, so that a denied read still reaches the pages. With
    // eAccessDenied the property turns false and the rest stays as it was; with a result of 1 it
    // turns true and the rest stays as well.
    SetAppSettingsAreAccessible(info.result != uvo::errors::eAccessDenied);
    // A catch-all 1 read nothing: the defaults would show tracing off.
    if (Failed(info.result)) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
        return;
    }
    // Tracing that is off leaves the selected level alone, so it can be switched on again at the
    // same detail: with 2 selected and None read, the switch goes off, 2 remains, and the next
    // toggle sends 2.
    if (info.traceLevel == kTraceLevelNone) {
        SetProductTracesTurnedOn(false);
    } else {
        // The level goes first: whoever reacts to the switch signal by reading productTraceLevel
        // already gets the new value.
        SetSelectedLevel(info.traceLevel);
        SetProductTracesTurnedOn(true);
    }
    SetTracingTraceFolder(info.traceFolder);
}

void SupportInfoModel::SetAvBasesDateInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSetAvBasesDateInfoSignature;
    try {
        ApplyAvBasesDate(FetchAvBasesDate());
    } catch (...) {
        // The exception ends here, so the constructor goes on to its next step and the date shown
        // before stays.
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
    }
}

void SupportInfoModel::SetProductTraceInfo()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSetProductTraceInfoSignature;
    try {
        ApplyProductTraceInfo(FetchProductTraceInfo());
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
    }
}

// ---- commands from QML ----------------------------------------------------------------

void SupportInfoModel::SendTraceLevel(std::uint32_t level)
{
    SetSettingsChanging(true);
    // Clears the flag on every way out. It lives until the end of the method, so settingsChanging
    // also covers the re-read after a failure.
    struct Done {
        SupportInfoModel* model;
        ~Done() { model->SetSettingsChanging(false); }
    } done{this};
    // Starts as 1, which Failed counts as a failure, so an exception from the call leads to the
    // re-read below. After a success no property but settingsChanging is touched; the switch
    // follows when an ApplicationSettingsChanged event is handled.
    result_t result = 1;
    try {
        result = m_actions->ChangeTraceLevel(RemoteLocator(kSourceFile, kNoConnectionLine).get(),
                                             static_cast<qmx::types::TraceLevel::Type>(level));
    } catch (...) {
        uvo::HandleCurrentException(m_events.Tracer(), "cannot change trace level: ");
    }
    // What is shown must be what the service keeps.
    if (Failed(result))
        SetProductTraceInfo();
}

void SupportInfoModel::setSelectedTraceLevel(TraceLevels traceLevel)
{
    GuardEntry(kSetSelectedTraceLevelSignature, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kSetSelectedTraceLevelSignature << " " << int(traceLevel);
        SetSelectedLevel(static_cast<std::uint32_t>(traceLevel));
        // While tracing is off, sending the level would turn it on. The stored level waits for
        // toggleTraceLevel.
        if (!m_productTracesTurnedOn)
            return;
        SendTraceLevel(g_selectedTraceLevel.load());
    });
}

void SupportInfoModel::toggleTraceLevel()
{
    GuardEntry(kToggleTraceLevelSignature, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kToggleTraceLevelSignature;
        // The switch itself is not flipped here; only a value read back from the service does
        // that. When on, None is sent; when off with level 3 selected, 3 is sent.
        SendTraceLevel(m_productTracesTurnedOn ? kTraceLevelNone : g_selectedTraceLevel.load());
    });
}

SupportInfoModel::TraceLevels SupportInfoModel::productTraceLevel() const
{
    return static_cast<TraceLevels>(g_selectedTraceLevel.load());
}

void SupportInfoModel::setProductTraceLevel(TraceLevels level)
{
    SetSelectedLevel(static_cast<std::uint32_t>(level));
}

// ---- events (delivery thread) ---------------------------------------------------------

result_t SupportInfoModel::OnEvent(const qmx::Event& event)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnEventSignature << " " << event.type;
    try {
        return DispatchEvent(*this, Handlers(), event);
    } catch (const std::exception& e) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kOnEventSignature << e.what();
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kOnEventSignature << ": unspecified error";
    }
    // Reached only after an exception, which must not travel on into the delivery thread.
    return 1;
}

// The trace settings and the policy are read in separate try blocks, so that a failure of one does
// not cost the update of the other. Both are then applied in one posted call.
result_t SupportInfoModel::OnApplicationSettingsChanged(const qmx::Event&)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnApplicationSettingsChangedSignature;
    TraceInfo info;
    bool fetched = false;
    try {
        info = FetchProductTraceInfo();
        fetched = true;
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
    }
    // This value is posted even when the query throws, so the pages then show NoPolicy.
    std::uint32_t policyType = NoPolicy;
    try {
        policyType = policy::GetPolicyType();
    } catch (...) {
        uvo::HandleCurrentException(m_events.Tracer(), kOnApplicationSettingsChangedSignature);
    }
    // The values are captured by copy, because this method's locals may be gone by the time the
    // call runs. fetched only records that no exception came; a failure code from the service
    // still goes through ApplyProductTraceInfo.
    m_events.Post(kOnApplicationSettingsChangedSignature, [this, info, fetched, policyType] {
        if (fetched)
            ApplyProductTraceInfo(info);
        SetPolicyType(policyType);
    });
    return uvo::sOk;
}

result_t SupportInfoModel::OnAVBasesStateChanged(const qmx::Event&)
{
    UVO_TRACE(m_events.Tracer(), uvo::trace_level::detail) << kOnAVBasesStateChangedSignature;
    try {
        // If the fetch throws, nothing is posted and the previous date stays on the page.
        const BasesDate date = FetchAvBasesDate();
        m_events.Post(kOnAVBasesStateChangedSignature, [this, date] { ApplyAvBasesDate(date); });
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
    }
    return uvo::sOk;
}

// ---- property setters: each signals only a change ---------------------------------------

void SupportInfoModel::SetAvBasesDate(const QString& value)
{
    SetIfChanged(*this, m_avBasesDate, value, &SupportInfoModel::avBasesDateChanged);
}
void SupportInfoModel::SetOsInfo(const QString& value)
{
    SetIfChanged(*this, m_osInfo, value, &SupportInfoModel::osInfoChanged);
}
void SupportInfoModel::SetKbLink(const QString& value)
{
    SetIfChanged(*this, m_kbLink, value, &SupportInfoModel::kbLinkChanged);
}
void SupportInfoModel::SetSupportLink(const QString& value)
{
    SetIfChanged(*this, m_supportLink, value, &SupportInfoModel::supportLinkChanged);
}
void SupportInfoModel::SetTracingTraceFolder(const QString& value)
{
    SetIfChanged(*this, m_tracingTraceFolder, value, &SupportInfoModel::tracingTraceFolderChanged);
}
void SupportInfoModel::SetSettingsChanging(bool value)
{
    SetIfChanged(*this, m_settingsChanging, value, &SupportInfoModel::settingsChangingChanged);
}
void SupportInfoModel::SetProductTracesTurnedOn(bool value)
{
    SetIfChanged(*this, m_productTracesTurnedOn, value, &SupportInfoModel::productTracesTurnedOnChanged);
}
void SupportInfoModel::SetAppSettingsAreAccessible(bool value)
{
    SetIfChanged(*this, m_appSettingsAreAccessible, value, &SupportInfoModel::appSettingsAreAccessibleChanged);
}
// The number is cast without a check, so the values of the policy query and the PolicyType
// enumerators have to agree.
void SupportInfoModel::SetPolicyType(std::uint32_t value)
{
    SetIfChanged(*this, m_policyType, static_cast<PolicyType>(value), &SupportInfoModel::policyTypeChanged);
}

void SupportInfoModel::SetSelectedLevel(std::uint32_t level)
{
    // The exchange stores the level and yields the old one in a single step, so the comparison
    // cannot be upset by a write in between. Setting 3 over 3 emits nothing.
    if (g_selectedTraceLevel.exchange(level) != level)
        emit productTraceLevelChanged(static_cast<TraceLevels>(level));
}

} // namespace qmx::gui
