#pragma once
// What the models' tests share: stand-in tasks with the fields the models read, their scan
// statistics, the service states the status models react to, and the program's English
// texts, so that a test checks the lines as the user reads them. The English texts need
// ZOLM_EN_QM, the path of the built en.qm.

#include <service_core.h>

#include <uvo/types/string.h>

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#ifdef ZOLM_EN_QM
#include <app_session.h>

#include <functional>
#endif

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace zolm_test {

constexpr std::uint32_t kTaskStarting = 0;
constexpr std::uint32_t kTaskStarted = 1;
constexpr std::uint32_t kTaskStopped = 6;

inline product_service::StandInTask MakeTask(std::uint64_t id, const char16_t* name, const char16_t* type,
                                             std::uint32_t state = kTaskStopped)
{
    product_service::StandInTask task;
    task.info.taskId = id;
    task.info.taskName = uvo::types::string16_t(name);
    task.info.taskType = uvo::types::string16_t(type);
    task.info.state = state;
    return task;
}

// A task called after its id: "Task_7".
inline product_service::StandInTask MakeNumberedTask(std::uint64_t id, const char16_t* type,
                                                     std::uint32_t state = kTaskStopped)
{
    const std::string name = "Task_" + std::to_string(id);
    return MakeTask(id, std::u16string(name.begin(), name.end()).c_str(), type, state);
}

// The task as a temporary one (a custom scan), started by the user `starter` when given.
inline product_service::StandInTask Temporary(product_service::StandInTask task,
                                              std::optional<std::uint32_t> starter = std::nullopt)
{
    task.info.isTemporary = true;
    if (starter) {
        qmx::core::TaskStarter who;
        who.userId = *starter;
        task.info.starter = who;
    }
    return task;
}

// The task's statistics after a run over ten objects.
inline qmx::OxsStatistic StatisticOf(const product_service::StandInTask& task, std::uint64_t threats = 0)
{
    qmx::OxsStatistic statistic;
    statistic.taskId = task.info.taskId;
    statistic.taskName = task.info.taskName;
    statistic.taskType = task.info.taskType;
    statistic.isTemporary = task.info.isTemporary;
    statistic.counters.scannedObjects = 10;
    statistic.counters.threatsFound = threats;
    return statistic;
}

// The task's state, and when its current or last run started.
inline void SetTaskRun(product_service::ServiceCore& core, std::uint64_t id, std::uint32_t state,
                       std::int64_t startTime)
{
    core.tasks().SetState(id, state);
    core.tasks().Update([&](product_service::TasksState& s) {
        for (auto& task : s.tasks)
            if (task.info.taskId == id)
                task.info.startTime = startTime;
    });
}

// The backup storage filled to `megabytes` of a 100 MB limit.
inline void FillStorage(product_service::ServiceCore& core, std::uint64_t megabytes)
{
    qmx::settings::BackupSettings settings;
    settings.sizeLimit = 100;
    core.backup().SetSettings(settings);
    product_service::BackupObject object;
    object.info.id = 1;
    object.info.size = megabytes * 1'048'576;
    core.backup().Save(object);
}

#ifdef ZOLM_EN_QM
// Loaded once per process and kept: Qt holds on to an installed translator.
inline void InstallEnglish()
{
    static QTranslator* translator = nullptr;
    if (!translator) {
        translator = new QTranslator();
        ASSERT_TRUE(translator->load(QStringLiteral(ZOLM_EN_QM)));
    }
    QCoreApplication::installTranslator(translator);
}

// `body` inside the session's event loop, with the English texts installed.
inline void InEnglish(AppSession& app, const std::function<void()>& body)
{
    app.InEventLoop([&] {
        InstallEnglish();
        body();
    });
}
#endif

} // namespace zolm_test
