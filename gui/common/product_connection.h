#pragma once
// The process's one connection to the product's service. It re-checks the connection on
// every request for the remote locator and once a tick on its own, and publishes to QML
// whether the product is reachable and the user's role for it.
//
// GetRemoteServiceLocator may be called from any thread; everything else, the properties
// and their signals included, belongs to the GUI thread.

#include <gui/common/user_role.h>
#include <remote/remote_client_initializer.h>

#include <uvo/result.h>
#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>
#include <uvo/types/string.h>

#include <QObject>
#include <QTimer>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <mutex>

namespace qmx {
namespace loader {
struct StartupData;
} // namespace loader

namespace gui {

class ProductConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnectedToProduct READ isConnectedToProduct NOTIFY isConnectedToProductChanged)
    Q_PROPERTY(int currentUserRole READ currentUserRole NOTIFY currentUserRoleChanged)

public:
    static constexpr int kCheckIntervalMs = 1000;

    ProductConnection(uvo::IServiceLocator* localSl, const qmx::loader::StartupData& startupData,
                      QObject* parent = nullptr, int checkIntervalMs = kCheckIntervalMs);
    // `serviceAddress` is read at every connection attempt and must outlive the object.
    ProductConnection(uvo::IServiceLocator* localSl, const uvo::string8_t& serviceAddress,
                      QObject* parent = nullptr, int checkIntervalMs = kCheckIntervalMs);
    ~ProductConnection() override;

    // Re-checks the connection and hands out the remote locator with a reference of its
    // own, so that a concurrent check that drops it cannot free it under the caller.
    // None when there is no connection.
    uvo::objptr_t<uvo::IServiceLocator> GetRemoteServiceLocator();

    // True when the connection yields a remote locator; connects anew when there is no
    // client. Never throws.
    bool CheckConnection();
    // The user's role as the service tells it; 0 on any failure. Never throws.
    qint32 GetUserRole();

    bool isConnectedToProduct() const noexcept { return m_isConnectedToProduct; }
    int currentUserRole() const noexcept { return m_currentUserRole; }

    // Fired when a lost connection is noticed, and at destruction.
    boost::signals2::signal<void()>& DisconnectedSignal() noexcept { return m_disconnectedSignal; }
    // Fired when the connection is (re)established.
    boost::signals2::signal<void()>& ConnectedSignal() noexcept { return m_connectedSignal; }

signals:
    void isConnectedToProductChanged(bool isConnectedToProduct);
    void currentUserRoleChanged(int currentUserRole);

protected slots:
    void onTimer();

private:
    void setIsConnectedToProduct(bool value);
    void setCurrentUserRole(qint32 value);
    uvo::objptr_t<uvo::IServiceLocator> TakeRemoteServiceLocator();

    bool m_isConnectedToProduct = false;
    qint32 m_currentUserRole = UserRole::None;
    uvo::objptr_t<uvo::IServiceLocator> m_localSl;
    uvo::intrusive_ptr<uvo::ITracer> m_tracer;
    const uvo::string8_t* m_serviceAddress;
    std::unique_ptr<qmx::remote::UvoRemoteClientInitializer> m_remoteClient;
    uvo::objptr_t<uvo::IServiceLocator> m_remoteSl;
    bool m_wasConnected = false;
    QTimer* m_timer = nullptr;
    // Recursive, as its Part gives it; the standard kind (gui/common/model_mutex.h).
    std::recursive_mutex m_mutex;
    boost::signals2::signal<void()> m_disconnectedSignal;
    boost::signals2::signal<void()> m_connectedSignal;
};

} // namespace gui
} // namespace qmx
