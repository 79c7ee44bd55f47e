// The process-wide holder of the application object when memory runs out while it takes
// a new object: the reference it took is given back exactly once.

#include <gui/vrek_gui.h>

#include <failing_new.h>
#include <qt_test_app.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <new>

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("app_instance_test"));

TEST(AppInstance, FailedResetKeepsTheHolderAndItsReference)
{
    qmx::gui::VrekGuiApp* app = qmx::gui::VrekGuiApp::GetInstance().get();
    ASSERT_NE(app, nullptr);
    // The holder's reference and this test's.
    ASSERT_EQ(app->AddRef(), 2u);

    zolm_test::FailAllocationAfter(0);
    EXPECT_THROW(qmx::gui::VrekGuiApp::GetInstance(app, true), std::bad_alloc);
    zolm_test::AllowAllocations();

    EXPECT_EQ(qmx::gui::VrekGuiApp::GetInstance().get(), app);
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(app->AddRef(), 3u) << "the reference taken for the new holder went back once";
    app->Release();
    app->Release();
}

} // namespace
