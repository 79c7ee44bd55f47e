#pragma once
// What the status models' tests share: a stand-in task with the fields those models read,
// and the program's English texts, so that a test checks the lines as the user reads them.
// The English texts need ZOLM_EN_QM, the path of the built en.qm.

#include <service_core.h>

#include <uvo/types/string.h>

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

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
#endif

} // namespace zolm_test
