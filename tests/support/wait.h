#pragma once
// The one wait of the tests: polls `condition` until it holds or `limit` has passed, for
// states reached through another thread. In a test program built with Qt, and while a
// QCoreApplication exists on the calling thread, it runs the event loop between polls, so
// that queued calls (a model's updates, timers) arrive while it waits.

#include <chrono>
#include <thread>
#include <utility>

#if __has_include(<QCoreApplication>)
#include <QCoreApplication>
#include <QThread>
#define ZOLM_TEST_WAIT_WITH_QT 1
#endif

namespace zolm_test {

template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
#ifdef ZOLM_TEST_WAIT_WITH_QT
        QCoreApplication* app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            continue;
        }
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zolm_test
