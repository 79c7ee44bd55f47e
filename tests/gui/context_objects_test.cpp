// The owner list of the engine's context properties: what it owns goes in the reverse
// order of creation, what it was only shown stays, and every name reaches QML.

#include <gui/context_objects.h>

#include <qt_test_app.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// GoogleTest takes ownership of the environment, hence the bare new. The pointer exists only so
// that registration happens during static initialization, before the tests run.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("context_objects_test"));

// Names in the order their objects were destroyed, kept outside the objects so that the record
// outlasts them.
std::vector<std::string> g_destroyed;

class Named : public QObject {
public:
    explicit Named(std::string name) : m_name(std::move(name)) { setObjectName(QString::fromStdString(m_name)); }
    ~Named() override { g_destroyed.push_back(m_name); }

private:
    std::string m_name;
};

TEST(ContextObjectsTest, OwnedObjectsGoLastFirstAndEveryNameReachesQml)
{
    g_destroyed.clear();
    QQmlEngine engine;
    // Declared outside the inner block, so its own destructor writes to the list only after the
    // last check.
    Named connection("connection");
    {
        qmx::gui::ContextObjects objects(engine.rootContext());
        objects.Set("serviceConnection", &connection);
        objects.Own<Named>("screenSaver", "screenSaver");
        objects.Own<Named>("urlHelper", "urlHelper");
        objects.Set("isTrayOnly", true);
        objects.Own<Named>("mousePosition", "mousePosition");
        objects.Set("language", QStringLiteral("en"));

        QQmlComponent component(&engine);
        // One binding reads all six names, so a single name missing from the context spoils the
        // joined string. The bool joins as "true".
        component.setData("import QtQml 2.2\n"
                          "QtObject { property string seen: [serviceConnection.objectName, screenSaver.objectName,"
                          " urlHelper.objectName, isTrayOnly, mousePosition.objectName, language].join(',') }",
                          QUrl());
        std::unique_ptr<QObject> probe(component.create());
        ASSERT_TRUE(probe) << component.errorString().toStdString();
        EXPECT_EQ(probe->property("seen").toString().toStdString(),
                  "connection,screenSaver,urlHelper,true,mousePosition,en");
        // The probe's binding refers to the context objects, so it goes before they do.
        probe.reset();

        objects.Clear();
        EXPECT_EQ(g_destroyed, (std::vector<std::string>{"mousePosition", "urlHelper", "screenSaver"}));
        objects.Clear();
        EXPECT_EQ(g_destroyed.size(), 3u) << "a second Clear, and the destructor, find nothing left";
    }
    // The list's destructor has run by now; had it deleted the connection too, the count would be
    // 4.
    EXPECT_EQ(g_destroyed.size(), 3u) << "an object the list was only shown is not its own";
}

} // namespace
