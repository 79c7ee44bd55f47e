#pragma once
// The application object's Run over a stand-in service, for tests of what reaches the
// service the way the program does (models, policy queries): the loader hands Run a root
// locator whose connection factory is the service's, and the test's body runs inside the
// event loop, with the product connection in place.
//
//   zolm_test::StandInService service;
//   zolm_test::AppSession app(service);
//   app.InEventLoop([&] { TaskListModel model; ... });
//
// Needs the program's application object: a global zolm_test::GuiAppEnvironment.

#include <loader_objects.h>
#include <recording_tracer.h>
#include <stand_in_service.h>

#include <gui/popups/popup_events_model.h>
#include <gui/vrek_gui.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlProperty>
#include <QTimer>
#include <QWindow>

#include <uvo/allocator.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace zolm_test {

class AppSession : private LoaderObjects {
public:
    explicit AppSession(StandInService& service)
    {
        m_locator.connectionFactory = service.Factory();
        // Models create their events processors over the root locator.
        m_locator.allocator = uvo::ProcessHeapAllocator();
    }
    ~AppSession()
    {
        // Run installs the program's signal dispositions; the next test starts clean.
        for (int signum : {SIGINT, SIGTERM, SIGUSR1, SIGPIPE, SIGHUP})
            std::signal(signum, SIG_DFL);
    }
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Runs `body` inside the application's event loop, then ends the loop. Fails the test
    // when Run does not succeed. The program's pages are set aside first.
    void InEventLoop(const std::function<void()>& body) { Run(body, true); }

    // The same with the pages and the notifications as the program has them, `body` running
    // at the loop's first turn.
    void InEventLoopWithPages(const std::function<void()>& body) { Run(body, false); }

    uvo_test::RecordingTracer& Tracer() noexcept { return m_tracer; }

private:
    void Run(const std::function<void()>& body, bool pagesAside)
    {
        QTimer::singleShot(0, [&] {
            if (pagesAside)
                SetPagesAside();
            body();
            QCoreApplication::quit();
        });
        EXPECT_EQ(qmx::gui::VrekGuiApp::GetInstance()->Run(&m_loader, &m_reporter), 0);
    }

    // The program's pages make models of their own (the main page's status panel), which
    // would subscribe to events and call the service beside the model under test: the page
    // stack is emptied and no longer follows the connection and the role. The main window's
    // notifications, which live outside the stack, stop listening.
    static void SetPagesAside()
    {
        for (QWindow* window : QGuiApplication::allWindows()) {
            for (auto* popups : window->findChildren<qmx::gui::PopupEventsModel*>())
                popups->Unsubscribe();
            QObject* stack = window->findChild<QObject*>(QStringLiteral("stack"));
            if (!stack)
                continue;
            // A write from outside ends the property's binding.
            for (const char* name : {"isConnectedToProduct", "currentUserRole"}) {
                QQmlProperty property(stack, QString::fromLatin1(name));
                property.write(property.read());
            }
            if (QObject* view = stack->findChild<QObject*>(QStringLiteral("stackView")))
                QMetaObject::invokeMethod(view, "clear");
        }
        // The pages go now, with their models' subscriptions, not when the loop is next idle.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace zolm_test
