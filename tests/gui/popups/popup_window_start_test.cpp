// The program's notification window at start-up, over the stand-in service: the window is
// made by the first notification, while the notification model hears the product from the
// start, so a notification that comes before the window exists shows all the same.

#include <app_session.h>
#include <make_event.h>
#include <stand_in_service.h>
#include <wait.h>

#include <QGuiApplication>
#include <QQmlProperty>
#include <QWindow>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace zolm_test;
using uvo::types::string16_t;
using uvo::types::variant_t;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("popup_window_start_test"));

constexpr auto kLimit = std::chrono::seconds(20);

QWindow* WindowNamed(const char* name)
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->objectName() == QLatin1String(name))
            return window;
    return nullptr;
}

QObject* Popups()
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (QObject* popups = window->findChild<QObject*>(QStringLiteral("applicationPopups")))
            return popups;
    return nullptr;
}

QString Counter(QWindow* popupWindow)
{
    QObject* counter = popupWindow ? popupWindow->findChild<QObject*>(QStringLiteral("popupCounter")) : nullptr;
    return counter ? QQmlProperty::read(counter, QStringLiteral("text")).toString() : QString();
}

TEST(PopupWindowStart, ANotificationOfTheFirstMomentShows)
{
    StandInService service;
    AppSession app(service);
    app.InEventLoopWithPages([&] {
        // The model subscribed while the main window was built, before anything was drawn.
        ASSERT_NE(Popups(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return service.Core().SubscriberCount() >= 1; }, kLimit));
        qmx::Event event = MakeEvent(8);
        AddField(event, 0, variant_t(string16_t(u"/home/user/eicar.com")));
        service.Core().PushEvent(event);

        QWindow* popupWindow = nullptr;
        EXPECT_TRUE(WaitUntil(
            [&] {
                popupWindow = WindowNamed("popupWindow");
                return popupWindow && popupWindow->isVisible() && Counter(popupWindow) == QLatin1String("1/1");
            },
            kLimit))
            << "the notification window did not show the notification: "
            << (popupWindow ? Counter(popupWindow).toStdString() : std::string("no window"));
        if (popupWindow) {
            // Made by the holder, beside the main window.
            EXPECT_EQ(QQmlProperty::read(Popups(), QStringLiteral("popupWindow")).value<QObject*>(), popupWindow);
            EXPECT_NE(popupWindow->transientParent(), nullptr);
        }
    });
}

} // namespace
