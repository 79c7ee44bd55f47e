#include <gui/support/support_info_model.h>

#include <gui/common/entry_guard.h>
#include <gui/common/policy_queries.h>
#include <gui/vrek_gui.h>

#include <types/services/service_ids.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/trace.h>

#include <QSysInfo>
#include <QtQml>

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

constexpr std::uint32_t kApplicationSettingsChanged = 23;
constexpr std::uint32_t kBasesApplied = 28;
constexpr std::uint32_t kTraceLevelNone = 0;

// The level the pages show and send; shared by every instance, written from the GUI
// thread and, through SetProductTraceInfo's results, only there too.
std::atomic<std::uint32_t> g_selectedTraceLevel{SupportInfoModel::TraceLevelNotDetailed};

// OnEvent's handlers.
constexpr std::uint32_t kHandledEvents[] = {kApplicationSettingsChanged, kBasesApplied};

const QString& OsInfoText()
{
    static const QString text = QSysInfo::prettyProductName() + " (" + QSysInfo::kernelVersion() + ")";
    return text;
}

const QString& BasesNotLoadedText()
{
    static const QString text = qtTrId("support-AVBases are not loaded");
    return text;
}

// Without the application object (a view loaded on its own) there is no connection either.
uvo::objptr_t<uvo::IServiceLocator> RemoteLocator()
{
    const auto& app = VrekGuiApp::GetInstance();
    if (!app)
        throw uvo::RuntimeError(kSourceFile, kNoConnectionLine, uvo::types::string16_t(u"No connection to product"));
    return app->GetRemoteServiceLocator();
}

// A 1 from the actions is their catch-all, not a service answer.
bool Failed(result_t result) noexcept
{
    return UVO_FAILED(result) || result == 1;
}

} // namespace

void SupportInfoModel::RegisterQmlType()
{
    qmlRegisterType<SupportInfoModel>("zq.qt.application.supportInfo", 1, 0, "SupportInfoModel");
}

SupportInfoModel::SupportInfoModel(QObject* parent) : QObject(parent)
{
    GuardEntry(kConstructorSignature, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kConstructorSignature;
        const auto& app = VrekGuiApp::GetInstance();
        m_sl = app ? app->GetServiceLocator() : nullptr;
        m_actions = std::make_shared<ProductSettingsActions>(m_sl);
        if (!m_events.Create(m_sl, "SupportInfoModel"))
            return;
        GuardEntry(m_events.Tracer(), "SupportInfoModel", [&] {
            m_events.Subscribe(RemoteLocator().get(), uvo::types::string16_t(u"SupportInfoModel"),
                               qmx::MakeEventFilter(kHandledEvents),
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
    m_events.Stop();
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kDestructorSignature;
}

// ---- refreshes: fetched where they run, applied on the model's thread --------------------

SupportInfoModel::BasesDate SupportInfoModel::FetchAvBasesDate()
{
    BasesDate date;
    date.result = m_actions->GetAvBasesReleaseDate(RemoteLocator().get(), date.text);
    return date;
}

void SupportInfoModel::ApplyAvBasesDate(const BasesDate& date)
{
    if (UVO_FAILED(date.result) || date.text.empty())
        SetAvBasesDate(BasesNotLoadedText());
    else
        SetAvBasesDate(QString::fromUtf8(date.text.data(), static_cast<int>(date.text.size())));
}

SupportInfoModel::TraceInfo SupportInfoModel::FetchProductTraceInfo()
{
    qmx::settings::AppSettings settings;
    TraceInfo info;
    info.result = m_actions->GetAppSettings(RemoteLocator().get(), settings);
    info.traceLevel = settings.TraceLevel;
    info.traceFolder = QString::fromStdU16String(std::u16string(settings.TraceFolder.data(), settings.TraceFolder.size()));
    return info;
}

void SupportInfoModel::ApplyProductTraceInfo(const TraceInfo& info)
{
    SetAppSettingsAreAccessible(info.result != uvo::errors::eAccessDenied);
    // A catch-all 1 read nothing: the defaults would show tracing off.
    if (Failed(info.result)) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
        return;
    }
    if (info.traceLevel == kTraceLevelNone) {
        SetProductTracesTurnedOn(false);
    } else {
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
    struct Done {
        SupportInfoModel* model;
        ~Done() { model->SetSettingsChanging(false); }
    } done{this};
    result_t result = 1;
    try {
        result = m_actions->ChangeTraceLevel(RemoteLocator().get(), static_cast<qmx::types::TraceLevel::Type>(level));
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
        if (!m_productTracesTurnedOn)
            return;
        SendTraceLevel(g_selectedTraceLevel.load());
    });
}

void SupportInfoModel::toggleTraceLevel()
{
    GuardEntry(kToggleTraceLevelSignature, [&] {
        UVO_TRACE(GetTracer(), uvo::trace_level::info) << kToggleTraceLevelSignature;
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
        switch (event.type) {
        case kApplicationSettingsChanged:
            return OnApplicationSettingsChanged(event);
        case kBasesApplied:
            return OnAVBasesStateChanged(event);
        default:
            UVO_TRACE(m_events.Tracer(), uvo::trace_level::error)
                << kOnEventSignature << ": no handler for event type " << event.type;
            return 1;
        }
    } catch (const std::exception& e) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kOnEventSignature << e.what();
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kOnEventSignature << ": unspecified error";
    }
    return 1;
}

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
    std::uint32_t policyType = NoPolicy;
    try {
        policyType = policy::GetPolicyType();
    } catch (...) {
        uvo::HandleCurrentException(m_events.Tracer(), kOnApplicationSettingsChangedSignature);
    }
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
        const BasesDate date = FetchAvBasesDate();
        m_events.Post(kOnAVBasesStateChangedSignature, [this, date] { ApplyAvBasesDate(date); });
    } catch (...) {
        UVO_TRACE(m_events.Tracer(), uvo::trace_level::error) << kCannotUpdate;
    }
    return uvo::sOk;
}

// ---- property setters: each signals only a change ---------------------------------------

#define ZOLM_SET_PROPERTY(member, value, signal) \
    if (member == (value))                       \
        return;                                  \
    member = (value);                            \
    emit signal(member)

void SupportInfoModel::SetAvBasesDate(const QString& value) { ZOLM_SET_PROPERTY(m_avBasesDate, value, avBasesDateChanged); }
void SupportInfoModel::SetOsInfo(const QString& value) { ZOLM_SET_PROPERTY(m_osInfo, value, osInfoChanged); }
void SupportInfoModel::SetKbLink(const QString& value) { ZOLM_SET_PROPERTY(m_kbLink, value, kbLinkChanged); }
void SupportInfoModel::SetSupportLink(const QString& value) { ZOLM_SET_PROPERTY(m_supportLink, value, supportLinkChanged); }
void SupportInfoModel::SetTracingTraceFolder(const QString& value)
{
    ZOLM_SET_PROPERTY(m_tracingTraceFolder, value, tracingTraceFolderChanged);
}
void SupportInfoModel::SetSettingsChanging(bool value) { ZOLM_SET_PROPERTY(m_settingsChanging, value, settingsChangingChanged); }
void SupportInfoModel::SetProductTracesTurnedOn(bool value)
{
    ZOLM_SET_PROPERTY(m_productTracesTurnedOn, value, productTracesTurnedOnChanged);
}
void SupportInfoModel::SetAppSettingsAreAccessible(bool value)
{
    ZOLM_SET_PROPERTY(m_appSettingsAreAccessible, value, appSettingsAreAccessibleChanged);
}
void SupportInfoModel::SetPolicyType(std::uint32_t value)
{
    ZOLM_SET_PROPERTY(m_policyType, static_cast<PolicyType>(value), policyTypeChanged);
}

#undef ZOLM_SET_PROPERTY

void SupportInfoModel::SetSelectedLevel(std::uint32_t level)
{
    if (g_selectedTraceLevel.exchange(level) != level)
        emit productTraceLevelChanged(static_cast<TraceLevels>(level));
}

} // namespace qmx::gui
