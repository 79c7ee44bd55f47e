// The Qt Quick tests' runner: qmltestrunner's command line, with the program's own QML
// types and resources registered first, so that the views under test import the real
// modules ("zq.qt.userRoles", "zq.customFonts", the models) and not copies of them.
//
//   zolm-qml-tests -input tests/qml/tst_page_stack.qml
//
// The views show their text ids, each with a place for every argument its English text
// takes (ZOLM_EN_TS), so that a test compares ids and a text filled in the view warns of
// nothing. The fonts come from the build tree (ZOLM_FONTS_DIR) in place of the product's
// resource folder, which a test machine has not got.

#include <gui/qml_types.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QString>
#include <QTranslator>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtQuickTest>

#include <cstdio>

// Resources of a static library must be pulled in by name.
static void InitShellResources()
{
    Q_INIT_RESOURCE(zolm_shell);
}

namespace {

// Each id of the translation source whose English text has arguments, as the id followed by
// the markers that the id itself lacks ("%1", "%n", ...); other ids stay untranslated.
class IdsWithArguments final : public QTranslator {
public:
    explicit IdsWithArguments(const QString& source)
    {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read the translation source %s\n", qPrintable(source));
            return;
        }
        static const QRegularExpression marker(QStringLiteral("%L?([0-9]+|n)"));
        QXmlStreamReader xml(&file);
        QString id;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("message")) {
                id = xml.attributes().value(QLatin1String("id")).toString();
            } else if (xml.name() == QLatin1String("translation")) {
                QString text = id;
                auto it = marker.globalMatch(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                while (it.hasNext()) {
                    const QString place = QLatin1Char('%') + it.next().captured(1);
                    if (!text.contains(place))
                        text += QLatin1Char(' ') + place;
                }
                if (text != id)
                    m_texts.insert(id, text);
            }
        }
        if (xml.hasError())
            std::fprintf(stderr, "the translation source %s: %s\n", qPrintable(source), qPrintable(xml.errorString()));
    }

    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return m_texts.value(QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};

class BuiltFonts final : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& url, DataType) override
    {
        static const QString product = QStringLiteral("file:///opt/morvantis/zolm/resource/");
        const QString text = url.toString();
        if (!text.startsWith(product))
            return url;
        return QUrl::fromLocalFile(QStringLiteral(ZOLM_FONTS_DIR "/") + text.mid(product.size()));
    }
};

} // namespace

class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        InitShellResources();
        qmx::gui::RegisterQmlTypes(qmx::gui::FontsSingletonUrl(QStringLiteral("en")));
        static IdsWithArguments ids(QStringLiteral(ZOLM_EN_TS));
        QCoreApplication::installTranslator(&ids);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        static BuiltFonts fonts;
        engine->setUrlInterceptor(&fonts);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(zolm_qml, QmlTestSetup)

#include "qml_test_main.moc"
