/*
 * Keeps a client and a remote locator for the product's service and turns the outcome of periodic
 * checks into property changes and signals. CheckConnection does the connecting and is reached
 * both from the timer and from GetRemoteServiceLocator, so the mutex guards client and locator.
 * Only onTimer compares the outcome with m_wasConnected and publishes the change, which keeps
 * these notifications on the object's own thread. A loss that another caller's check finds is
 * therefore published at the next tick, and only if the connection is still down then.
 */
#include <gui/common/product_connection.h>

#include <gui/common/set_if_changed.h>

#include <qmx_common/startup_data.h>
#include <types/services/product_info_provider.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>

#include <cstdint>
#include <utility>

namespace qmx {
namespace gui {

namespace {

constexpr char kSourceFile[] = "gui/common/product_connection";
constexpr int kInitializeLine = 96;
constexpr int kRemoteLocatorLine = 123;
constexpr int kInfoProviderLine = 126;
constexpr int kUserRoleLine = 130;

constexpr char kConstructorSignature[] =
    "qmx::gui::ProductConnection::ProductConnection(uvo::IServiceLocator*, const qmx::loader::StartupData&, QObject*)";
constexpr char kDestructorSignature[] = "virtual qmx::gui::ProductConnection::~ProductConnection()";
constexpr char kGetRemoteServiceLocatorSignature[] =
    "uvo::IServiceLocator* qmx::gui::ProductConnection::GetRemoteServiceLocator()";
constexpr char kCheckConnectionSignature[] = "bool qmx::gui::ProductConnection::CheckConnection()";
constexpr char kGetUserRoleSignature[] = "qint32 qmx::gui::ProductConnection::GetUserRole()";
constexpr char kOnTimerSignature[] = "void qmx::gui::ProductConnection::onTimer()";

uvo::intrusive_ptr<uvo::ITracer> TracerOf(uvo::IServiceLocator* locator) noexcept
{
    uvo::ITracer* tracer = nullptr;
    if (UVO_FAILED(uvo::GetInterface(locator, &tracer)))
        return {};
    return uvo::intrusive_ptr<uvo::ITracer>(tracer, false);
}

} // namespace

// Passes on a reference into startupData whose address is kept, so the startup data must outlive
// the object too.
ProductConnection::ProductConnection(uvo::IServiceLocator* localSl, const qmx::loader::StartupData& startupData,
                                     QObject* parent, int checkIntervalMs)
    : ProductConnection(localSl, startupData.ServiceAddress, parent, checkIntervalMs)
{
}

ProductConnection::ProductConnection(uvo::IServiceLocator* localSl, const uvo::string8_t& serviceAddress,
                                     QObject* parent, int checkIntervalMs)
    : QObject(parent), m_localSl(localSl), m_tracer(TracerOf(localSl)), m_serviceAddress(&serviceAddress)
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail)
        << kConstructorSignature;
    // Both values equal the member defaults, so SetIfChanged emits nothing here.
    setIsConnectedToProduct(false);
    setCurrentUserRole(UserRole::None);

    // The first check waits for the first tick: construction makes no connection attempt.
    // The main page waits for that check, so the tick comes on time: a coarse timer may
    // shift it by a twentieth of its interval to fall in with other wake-ups.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(false);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ProductConnection::onTimer);
    m_timer->start(checkIntervalMs);
}

ProductConnection::~ProductConnection()
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail) << kDestructorSignature;
    m_wasConnected = false;
    try {
        // Fired whether or not a connection was ever made, so slots must accept a disconnect
        // without an earlier connect.
        m_disconnectedSignal();
    } catch (...) {
        uvo::HandleCurrentException(m_tracer.get(), nullptr);
    }
    m_disconnectedSignal.disconnect_all_slots();
    m_connectedSignal.disconnect_all_slots();

    // Deleted here rather than as a child by the QObject base, whose destructor runs after the
    // members are gone.
    delete m_timer;
    m_timer = nullptr;

    // Waits for a check still running on another thread. The locator then goes before the client
    // that supplied it.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_remoteSl.reset();
    m_remoteClient.reset();
    m_localSl.reset();
}

uvo::objptr_t<uvo::IServiceLocator> ProductConnection::GetRemoteServiceLocator()
{
    UVO_TRACE(m_tracer, uvo::trace_level::verbose)
        << kGetRemoteServiceLocatorSignature << "()";
    // Held over the check and the copy of the result, so no other thread swaps the locator in
    // between; CheckConnection locks again, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The answer is ignored, as m_remoteSl tells the outcome. After the check that first finds a
    // loss it still holds the old locator; the following check replaces or clears it.
    CheckConnection();
    return m_remoteSl;
}

uvo::objptr_t<uvo::IServiceLocator> ProductConnection::TakeRemoteServiceLocator()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_remoteSl;
}

bool ProductConnection::CheckConnection()
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail) << kCheckConnectionSignature << "()";
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    try {
        // There is no client on the first check and after any failure. The old locator goes first,
        // so a failed attempt leaves none.
        if (!m_remoteClient) {
            m_remoteSl.reset();
            m_remoteClient = std::make_unique<qmx::remote::UvoRemoteClientInitializer>(m_localSl.get());
            UVO_THROW_IF_FAILED_AT(kSourceFile, kInitializeLine, m_remoteClient->Initialize(*m_serviceAddress))
                << "Cannot connect to service";
        }

        // An existing client is asked again at each check; an empty answer is taken as a lost
        // connection.
        uvo::objptr_t<uvo::IServiceLocator> remoteSl = m_remoteClient->GetRemoteServiceLocator();
        if (remoteSl) {
            m_remoteSl = std::move(remoteSl);
            return true;
        }

        UVO_TRACE(m_tracer, uvo::trace_level::error) << "Connection lost or can`t be established.";
        // The locator stays until the next check: whoever noticed the loss may still use it.
        m_remoteClient.reset();
        return false;
    } catch (...) {
        uvo::HandleCurrentException(m_tracer.get(), nullptr);
        m_remoteSl.reset();
        m_remoteClient.reset();
        return false;
    }
}

qint32 ProductConnection::GetUserRole()
{
    UVO_TRACE(m_tracer, uvo::trace_level::detail) << kGetUserRoleSignature;
    try {
        // Uses the locator left by the last check, so asking for the role does not start a
        // connection attempt.
        const uvo::objptr_t<uvo::IServiceLocator> remoteSl = TakeRemoteServiceLocator();
        UVO_THROW_UNLESS_AT(kSourceFile, kRemoteLocatorLine, remoteSl);

        uvo::objptr_t<qmx::IProductInfoProvider> provider;
        UVO_THROW_IF_FAILED_AT(kSourceFile, kInfoProviderLine, uvo::GetInterface(remoteSl.get(), provider.Ref()))
            << "Cannot get product info provider";

        std::uint32_t role = 0;
        UVO_THROW_IF_FAILED_AT(kSourceFile, kUserRoleLine, provider->GetCurrentUserRole(role)) << " failed to obtain user role";

        UVO_TRACE(m_tracer, uvo::trace_level::info)
            << kGetUserRoleSignature << " current role is " << role;
        return static_cast<qint32>(role);
    } catch (...) {
        uvo::HandleCurrentException(m_tracer.get(), nullptr);
        return 0;
    }
}

void ProductConnection::onTimer()
{
    try {
        UVO_TRACE(m_tracer, uvo::trace_level::detail) << kOnTimerSignature << "()";
        // The new and the previous state give four cases, and only a change publishes. Results
        // false, true, true, false over four ticks give nothing, connected, nothing, disconnected.
        const bool connected = CheckConnection();

        if (connected && m_wasConnected) {
            UVO_TRACE(m_tracer, uvo::trace_level::detail) << "Connection with product successfully checked";
        } else if (connected) {
            UVO_TRACE(m_tracer, uvo::trace_level::info) << "Established connection with product";
            // Set before anything is published: if a slot throws, or runs an event loop in which
            // the timer ticks again, the connection is not announced twice.
            m_wasConnected = true;
            // QML sees the connection first and the role in a second notification.
            setIsConnectedToProduct(true);
            // Asked once per connection, so a role that changes meanwhile shows only after a
            // reconnect. A failed query gives 0 and does not hold back the connected signal.
            const qint32 role = GetUserRole();
            if (role == UserRole::None) {
                UVO_TRACE(m_tracer, uvo::trace_level::error) << "GUI does not have access to the product";
            }
            setCurrentUserRole(role);
            m_connectedSignal();
        } else if (m_wasConnected) {
            UVO_TRACE(m_tracer, uvo::trace_level::error) << "Connection to service lost!";
            m_wasConnected = false;
            setIsConnectedToProduct(false);
            setCurrentUserRole(UserRole::None);
            m_disconnectedSignal();
        } else {
            UVO_TRACE(m_tracer, uvo::trace_level::detail) << "Still no connection to product service.";
        }
    } catch (...) {
        // Keeps exceptions from slots out of Qt's event loop; the timer goes on ticking.
        uvo::HandleCurrentException(m_tracer.get(), kOnTimerSignature);
    }
}

void ProductConnection::setIsConnectedToProduct(bool value)
{
    SetIfChanged(*this, m_isConnectedToProduct, value, &ProductConnection::isConnectedToProductChanged);
}

void ProductConnection::setCurrentUserRole(qint32 value)
{
    SetIfChanged(*this, m_currentUserRole, value, &ProductConnection::currentUserRoleChanged);
}

} // namespace gui
} // namespace qmx
