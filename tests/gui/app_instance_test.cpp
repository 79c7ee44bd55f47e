// The process-wide holder of the application object when memory runs out while it takes
// a new object: the reference it took is given back exactly once.

#include <gui/vrek_gui.h>

#include <qt_test_app.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

// Armed on one thread only: Qt's own threads keep allocating meanwhile.
thread_local bool t_failNextAllocation = false;

} // namespace

void* operator new(std::size_t size)
{
    if (t_failNextAllocation) {
        t_failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("app_instance_test"));

TEST(AppInstance, FailedResetKeepsTheHolderAndItsReference)
{
    qmx::gui::VrekGuiApp* app = qmx::gui::VrekGuiApp::GetInstance().get();
    ASSERT_NE(app, nullptr);
    // The holder's reference and this test's.
    ASSERT_EQ(app->AddRef(), 2u);

    t_failNextAllocation = true;
    EXPECT_THROW(qmx::gui::VrekGuiApp::GetInstance(app, true), std::bad_alloc);
    t_failNextAllocation = false;

    EXPECT_EQ(qmx::gui::VrekGuiApp::GetInstance().get(), app);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(app->AddRef(), 3u) << "the reference taken for the new holder went back once";
    app->Release();
    app->Release();
}

} // namespace
