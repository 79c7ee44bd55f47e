// The Qt Quick tests' runner: qmltestrunner's command line, with the program's own QML
// types and resources registered first, so that the views under test import the real
// modules ("zq.qt.userRoles", "zq.customFonts", the models) and not copies of them.
//
//   zolm-qml-tests -input tests/qml/tst_page_stack.qml

#include <gui/qml_types.h>

#include <QObject>
#include <QString>
#include <QtQuickTest>

// Resources of a static library must be pulled in by name.
static void InitShellResources()
{
    Q_INIT_RESOURCE(zolm_shell);
}

class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        InitShellResources();
        qmx::gui::RegisterQmlTypes(qmx::gui::FontsSingletonUrl(QStringLiteral("en")));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(zolm_qml, QmlTestSetup)

#include "qml_test_main.moc"
