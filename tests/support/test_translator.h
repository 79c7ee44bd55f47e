#pragma once
// A translator for tests that gives a few ids a text with their arguments' markers, so
// that a test sees what was put where; every other id stays untranslated (Qt then shows
// the id). Install it on a running QCoreApplication.

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QTranslator>

#include <initializer_list>
#include <utility>

namespace zolm_test {

class TestTranslator final : public QTranslator {
public:
    TestTranslator(std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        for (const auto& [id, text] : texts)
            m_texts.insert(QString::fromUtf8(id), QString::fromUtf8(text));
        QCoreApplication::installTranslator(this);
    }
    ~TestTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return m_texts.value(QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};

} // namespace zolm_test
