#pragma once
// One Qt application object for a whole test program, made before the first test and
// gone after the last: Qt allows one per process, and tests share it.
//
//   [[maybe_unused]] ::testing::Environment* const g_environment =
//       ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("name"));

#include <gui/vrek_gui.h>

#include <qmx_common/startup_data.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace zolm_test {

// Qt keeps a reference to argc and the argv pointers for the application's lifetime.
class ProgramArguments {
public:
    explicit ProgramArguments(std::string name) : m_name(std::move(name)) { m_argv[0] = &m_name[0]; }
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int& Count() { return m_argc; }
    char** Values() { return m_argv; }

private:
    std::string m_name;
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
};

// A plain QCoreApplication, for code that only needs an event loop.
class CoreAppEnvironment : public ::testing::Environment {
public:
    explicit CoreAppEnvironment(std::string name) : m_arguments(std::move(name)) {}

    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_arguments.Count(), m_arguments.Values()); }
    void TearDown() override { m_app.reset(); }

private:
    ProgramArguments m_arguments;
    std::unique_ptr<QCoreApplication> m_app;
};

// The program's own application object (a QApplication), on the offscreen platform so
// that no display is needed.
class GuiAppEnvironment : public ::testing::Environment {
public:
    explicit GuiAppEnvironment(std::string name, qmx::loader::StartupData startupData = {})
        : m_arguments(std::move(name)), m_startupData(std::move(startupData))
    {
    }

    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        auto* app = new qmx::gui::VrekGuiApp(&m_startupData, m_arguments.Count(), m_arguments.Values());
        qmx::gui::VrekGuiApp::GetInstance(app, true);
    }
    void TearDown() override { qmx::gui::VrekGuiApp::GetInstance(nullptr, true); }

private:
    ProgramArguments m_arguments;
    // The application object keeps a pointer to it.
    qmx::loader::StartupData m_startupData;
};

} // namespace zolm_test
