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

#include <gui/vrek_gui.h>

#include <QCoreApplication>
#include <QTimer>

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
    // when Run does not succeed.
    void InEventLoop(const std::function<void()>& body)
    {
        QTimer::singleShot(0, [&] {
            body();
            QCoreApplication::quit();
        });
        EXPECT_EQ(qmx::gui::VrekGuiApp::GetInstance()->Run(&m_loader, &m_reporter), 0);
    }

    uvo_test::RecordingTracer& Tracer() noexcept { return m_tracer; }
};

} // namespace zolm_test
