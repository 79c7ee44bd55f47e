// The English texts as the translation source gives them and as the compiled file shows them:
// named texts that once read wrong, and a source that says the same as its translation.
//
// Needs ZOLM_EN_TS (the source) and ZOLM_EN_QM (the compiled file).

#include <QFile>
#include <QString>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct Message {
    QString source;
    QString translation;
    bool numerus = false;
};

// Every message of the source by its id; a repeated id is a failure.
std::map<QString, Message> ReadSource(const QString& path)
{
    std::map<QString, Message> messages;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString id;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("message")) {
                id = xml.attributes().value(QLatin1String("id")).toString();
                message = Message{};
                message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (xml.name() == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation") && !message.numerus) {
                message.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            EXPECT_TRUE(messages.emplace(id, message).second) << "repeated id " << id.toStdString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

class EnglishTexts : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_messages = new std::map<QString, Message>(ReadSource(QStringLiteral(ZOLM_EN_TS)));
        s_compiled = new QTranslator();
        ASSERT_TRUE(s_compiled->load(QStringLiteral(ZOLM_EN_QM)));
    }
    static void TearDownTestSuite()
    {
        delete s_messages;
        delete s_compiled;
    }

    static std::map<QString, Message>* s_messages;
    static QTranslator* s_compiled;
};

std::map<QString, Message>* EnglishTexts::s_messages = nullptr;
QTranslator* EnglishTexts::s_compiled = nullptr;

TEST_F(EnglishTexts, NamedTextsReadAsMeant)
{
    // The task names' own words, the whole word for the databases, the plural where the page
    // shows several counters, and the cloud network's short name explained where it is named.
    const std::map<const char*, const char*> cases = {
        {"settings-Halvorin description", "Watches how applications behave and stops malicious actions."},
        {"statistic-Statistic", "Statistics"},
        {"support-avbases release date:", "Anti-virus databases release date:"},
        {"reports-File Anti-Malware", "File Threat Protection"},
        {"reports-Removable drives scan", "Removable Drives Monitoring"},
        {"settings-Morvantis Security Network", "Morvantis Security Network (WUN)"},
        {"appInfo-AVBases are up to date", "Databases are up to date"},
        {"support-AVBases are not loaded", "Databases are not loaded"},
        {"tasklist-AVBases are not loaded.", "Databases are not loaded."},
        {"support-operating system:", "Operating system:"},
        // The same day order as the other two date formats.
        {"datetime-format-second", "%m/%d/%Y %I:%M:%S %p"},
        {"datetime-format-min", "%m/%d/%Y %I:%M %p"},
        {"datetime-format-day", "%m/%d/%Y"},
    };
    for (const auto& [id, text] : cases) {
        const auto found = s_messages->find(QString::fromUtf8(id));
        ASSERT_NE(found, s_messages->end()) << id;
        EXPECT_EQ(found->second.source, QString::fromUtf8(text)) << id;
        EXPECT_EQ(s_compiled->translate(nullptr, id), QString::fromUtf8(text)) << id;
    }
}

TEST_F(EnglishTexts, EveryTranslationSaysWhatItsSourceSays)
{
    ASSERT_GT(s_messages->size(), 500u);
    for (const auto& [id, message] : *s_messages) {
        if (message.numerus)
            continue;
        EXPECT_EQ(message.translation, message.source) << id.toStdString();
        EXPECT_FALSE(message.source.isEmpty()) << id.toStdString();
        EXPECT_EQ(s_compiled->translate(nullptr, id.toUtf8().constData()), message.source) << id.toStdString();
    }
}

} // namespace
