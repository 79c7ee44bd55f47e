/*
 * Tests the helpers behind the QML pages: time and path texts, enum names, UTF-8 conversion, link
 * building, picture saving and the slots that QML calls. The text tests compare results with
 * literal expectations, while the picture tests work on real files in a TempDir. Whether an
 * application object exists matters: one link test expects none, so the last test keeps its
 * QGuiApplication local to its own body. Some tests change process-wide state. The locale, TMPDIR
 * and the URL handler are put back afterwards, but TZ and the Qt platform variables stay set for
 * whatever runs later.
 */
#include <gui/common/meta_enum.h>
#include <gui/qml_helpers/cursor_pos_provider.h>
#include <gui/qml_helpers/screen_saver.h>
#include <gui/qml_helpers/text_tools.h>
#include <gui/qml_helpers/url_helper.h>

#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointF>
#include <QQuickWindow>
#include <QUrl>

#include <qt_test_app.h>
#include <temp_dir.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using uvo::LocalDateTime;

// One second is 10'000'000 units, so a LocalDateTime unit is 100 ns. The larger constants are
// multiples of this one.
constexpr LocalDateTime kSecond = 10'000'000;
constexpr LocalDateTime kMinute = 60 * kSecond;
constexpr LocalDateTime kHour = 60 * kMinute;
// A fixed present that is passed in as an argument, so elapsed times do not depend on the clock.
constexpr LocalDateTime kNow = 1'700'000'000 * kSecond;

// The unit changes exactly at 60 seconds, 60 minutes and 24 hours, so the table sits on both sides
// of each limit. For example 59.9 s is 599'000'000 units, just under the 600'000'000 of kMinute,
// and still counts as less than a minute. A negative age is a last run in the future and falls
// into the same lowest class.
TEST(LastRunTimeDescription, PicksTheUnitByElapsedTime)
{
    struct Case {
        LocalDateTime ago;
        const char* expected;  // without translations the id is the text
    };
    const Case cases[] = {
        {0, "task-description-less-than-a-minute-ago"},
        {59 * kSecond + 9 * kSecond / 10, "task-description-less-than-a-minute-ago"},
        {-kHour, "task-description-less-than-a-minute-ago"},
        {kMinute, "task-description-minutes-ago"},
        {59 * kMinute, "task-description-minutes-ago"},
        {kHour, "task-description-hours-ago"},
        {23 * kHour + 59 * kMinute, "task-description-hours-ago"},
        {24 * kHour, "task-description-days-ago"},
        {30 * 24 * kHour, "task-description-days-ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<long long>(c.ago));
        // The chosen unit text takes the place of %1 in the caller's pattern.
        EXPECT_EQ(qmx::tools::detail::LastRunTimeDescription(QStringLiteral("Last run: %1"), kNow - c.ago, kNow),
                  QStringLiteral("Last run: ") + QString::fromLatin1(c.expected));
    }
}

// A path that fits is returned whole. A longer one keeps its first and last parts around "...".
// Control characters come out as two-character escapes, such as a tab as backslash and t.
TEST(MakeShortPath, Table)
{
    struct Case {
        std::string path;
        std::size_t maxLength;
        std::string expected;
    };
    const std::string longName(30, 'd');
    // The first path is 33 bytes long, so a limit of 33 leaves it alone, while a limit of 20 gives
    // "/home/.../file.txt" with 18. In the last case the 4 bytes of "/..." leave 16 of the 20 for
    // the tail.
    const Case cases[] = {
        {"/home/user/docs/projects/file.txt", 20, "/home/.../file.txt"},
        {"/home/user/docs/projects/file.txt", 33, "/home/user/docs/projects/file.txt"},
        {"/short", 50, "/short"},
        {"/with\ttab", 50, "/with\\ttab"},
        {"/a\a\b\n\v\f\r", 50, "/a\\a\\b\\n\\v\\f\\r"},
        // Two parts and a short last part cannot be shortened: the whole path comes back.
        {longName + "/f", 20, longName + "/f"},
        // Two parts, long last part: its tail.
        {"/" + std::string(40, 'x'), 20, "/..." + std::string(16, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qmx::tools::MakeShortPath(c.path, c.maxLength), c.expected);
    }
}

TEST(MakeShortPath, NeverCutsAUtf8Character)
{
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    // "я" is two bytes; 17 of them in the last part, cut to an odd number of bytes.
    std::string name;
    // The name takes 34 bytes. A limit of 21 less the 4 bytes of "/..." leaves 17, which would
    // split a character, so the tail may have at most 16.
    for (int i = 0; i < 17; ++i)
        name += "\xD1\x8F";
    const std::string shortened = qmx::tools::MakeShortPath("/" + name, 21);
    // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // leave the locale changed.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(shortened.rfind("/...", 0), 0u);
    const std::string tail = shortened.substr(4);
    EXPECT_EQ(tail.size() % 2, 0u);
    EXPECT_LE(tail.size(), 17u);
    EXPECT_EQ(tail.find("\xD1\x8F"), 0u);
}

TEST(DateToString, FormatsAndRefusesBadFormats)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Time 0 prints as the epoch only because the zone was set to UTC and tzset made the C library
    // read it again.
    EXPECT_EQ(qmx::utils::DateToString(0, "%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
    EXPECT_EQ(qmx::utils::DateToString(0, ""), "");
    // The format has no conversions, so its output would be 2048 characters long. That is refused
    // with an exception rather than cut, whereas an empty format simply gives an empty text.
    EXPECT_THROW(qmx::utils::DateToString(0, std::string(2048, 'x').c_str()), std::out_of_range);
}

TEST(MetaEnumToHash, MapsValuesToNamesLaterKeysWinning)
{
    // The hash is keyed by value, so two enum keys with the same value share one entry and the
    // later key replaces the earlier.
    const QHash<int, QByteArray> hash = qmx::tools::MetaEnumToHash("Language", QLocale::staticMetaObject);
    EXPECT_EQ(hash.value(QLocale::English), QByteArray("English"));
    // Oromo is listed before its alias Afan.
    EXPECT_EQ(hash.value(QLocale::Oromo), QByteArray("Afan"));
    // An enum name that the meta object does not know gives an empty hash, not an error.
    EXPECT_TRUE(qmx::tools::MetaEnumToHash("Missing", QLocale::staticMetaObject).isEmpty());
}

TEST(TextConversions, AreUtf8BothWays)
{
    // The bytes D1 8F are the UTF-8 form of U+044F, so a Latin-1 conversion would give two
    // characters here instead of one.
    EXPECT_EQ(qmx::tools::ToQString("\xD1\x8F"), QString(QChar(0x044F)));
    EXPECT_EQ(qmx::tools::ToStdString(QString(QChar(0x044F))), "\xD1\x8F");
}

TEST(InterceptorLink, InsertsTheLinkIdUnchangedInOnePass)
{
    // The id may carry further query parameters, so its "&" and "=" must not be percent-encoded.
    EXPECT_EQ(qmx::tools::detail::BuildInterceptorLink(QStringLiteral("online_help&helpid=index"), QStringLiteral("en")),
              QStringLiteral("https://go.morvantis.com/?hl=en&version=3.3.99&pid=ZOLM&link=online_help&helpid=index"));
    // An id that looks like a placeholder must survive. With chained arg() calls, a text already
    // inserted can be taken for a marker by a later call.
    EXPECT_TRUE(qmx::tools::detail::BuildInterceptorLink(QStringLiteral("%1"), QStringLiteral("ru"))
                    .endsWith(QStringLiteral("hl=ru&version=3.3.99&pid=ZOLM&link=%1")));
}

// Must run while no application object exists; the four placeholders then come back unfilled.
TEST(InterceptorLink, WithoutTheApplicationObjectGivesTheTemplate)
{
    EXPECT_EQ(qmx::tools::GetInterceptorLink(QStringLiteral("x")),
              QStringLiteral("https://go.morvantis.com/?hl=%1&version=%2&pid=%3&link=%4"));
}

using zolm_test::ReadAll;
using zolm_test::TempDir;

QImage Picture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    return image;
}

TEST(ScreenSaver, WritesAPictureAndOverwritesItsOwnFile)
{
    TempDir dir;
    const std::string path = dir.File("screen-1.png");
    // The old content is not a PNG, so loading the file below succeeds only if it was really
    // replaced. The temporary stream closes at the end of the statement, before SavePicture runs.
    std::ofstream(path) << "older picture of the same second";
    ASSERT_TRUE(qmx::tools::ScreenSaver::SavePicture(Picture(), QString::fromStdString(path)));
    QImage read;
    ASSERT_TRUE(read.load(QString::fromStdString(path), "PNG"));
    EXPECT_EQ(read.size(), QSize(4, 4));
}

TEST(ScreenSaver, RefusesALinkPlantedAtTheName)
{
    TempDir dir;
    const std::string victim = dir.File("victim");
    const std::string path = dir.File("screen-2.png");
    std::ofstream(victim) << "precious";
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    // The link must not be followed: saving reports failure and the file it points to keeps its
    // content.
    EXPECT_FALSE(qmx::tools::ScreenSaver::SavePicture(Picture(), QString::fromStdString(path)));
    EXPECT_EQ(ReadAll(victim), "precious");
}

TEST(ScreenSaver, RefusesAFileOfAnotherUser)
{
    // Only root can give a file to another user, so the case cannot be set up otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file away";
    TempDir dir;
    const std::string path = dir.File("screen-3.png");
    std::ofstream(path) << "theirs";
    // Everyone may write to the file, so the refusal has to come from its owner and not from its
    // mode.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chown(path.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(qmx::tools::ScreenSaver::SavePicture(Picture(), QString::fromStdString(path)));
    EXPECT_EQ(ReadAll(path), "theirs");
}

// Catches the links the program opens, so that no browser starts.
class LinkCatcher : public QObject {
    Q_OBJECT

public slots:
    // A slot, because QDesktopServices calls its handler by name through the meta object.
    void Open(const QUrl& url) { opened.push_back(url.toString()); }

public:
    std::vector<QString> opened;
};

// The slots a QML helper object declares itself.
std::set<std::string> OwnSlots(const QObject& object)
{
    std::set<std::string> names;
    const QMetaObject* meta = object.metaObject();
    // Starting at methodOffset leaves out inherited slots such as deleteLater, and the type check
    // leaves out signals and plain invokable methods.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Slot)
            names.insert(meta->className() + std::string("::") + meta->method(i).name().constData());
    return names;
}

// Every slot of the QML helper objects, called the way QML calls it, where its work cannot
// be done: no window, a window whose picture has nowhere to go, no application object to
// name the language of a link. Each returns to Qt, and no exception reaches the caller.
TEST(QmlObjects, SlotsNeverThrowIntoQt)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    // QGuiApplication keeps references to the argument count and values, so their holder is
    // declared first and destroyed after it. The platform variables are set earlier because the
    // constructor reads them.
    zolm_test::ProgramArguments arguments("qml_helpers_test");
    QGuiApplication app(arguments.Count(), arguments.Values());
    TempDir dir;
    // TMPDIR will name this regular file, so nothing can be created beneath it and saving a
    // screenshot has to fail.
    const std::string notADirectory = dir.File("file");
    std::ofstream(notADirectory) << "in the way";
    const char* const temp = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Later the pointer
    // is only tested for null.
    const std::string savedTemp = temp ? temp : "";
    ::setenv("TMPDIR", notADirectory.c_str(), 1);
    QQuickWindow window;
    window.resize(16, 16);
    window.show();
    LinkCatcher links;
    // The handler is registered without passing ownership, so it is removed below before links
    // goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "Open");

    qmx::tools::ScreenSaver saver;
    qmx::tools::CursorPosProvider cursor;
    qmx::tools::UrlHelper url;
    // A start value that the slot is expected to replace, which shows that an answer was written.
    QPointF position(-1, -1);
    struct Call {
        const char* slot;
        std::function<bool()> invoke;
    };
    // invokeMethod returns false when the name or the argument types match no slot, so a renamed
    // slot fails here too. The objects live in this thread, so the calls are direct and an
    // exception would reach EXPECT_NO_THROW.
    const Call calls[] = {
        {"qmx::tools::ScreenSaver::TakeScreenshot",
         [&] {
             // Tries a real window first and then a null one. The second call is made only if the
             // first found its slot.
             return QMetaObject::invokeMethod(&saver, "TakeScreenshot", Q_ARG(QQuickWindow*, &window)) &&
                    QMetaObject::invokeMethod(&saver, "TakeScreenshot", Q_ARG(QQuickWindow*, nullptr));
         }},
        {"qmx::tools::CursorPosProvider::cursorPos",
         [&] { return QMetaObject::invokeMethod(&cursor, "cursorPos", Q_RETURN_ARG(QPointF, position)); }},
        {"qmx::tools::UrlHelper::OpenUrlExternally",
         [&] {
             return QMetaObject::invokeMethod(&url, "OpenUrlExternally", Q_ARG(QString, QStringLiteral("wun_license")));
         }},
    };
    std::set<std::string> covered;
    for (const Call& call : calls) {
        SCOPED_TRACE(call.slot);
        covered.insert(call.slot);
        bool returned = false;
        EXPECT_NO_THROW(returned = call.invoke());
        EXPECT_TRUE(returned);
    }
    std::set<std::string> declared;
    for (const QObject* object : {static_cast<const QObject*>(&saver), static_cast<const QObject*>(&cursor),
                                  static_cast<const QObject*>(&url)})
        for (const std::string& name : OwnSlots(*object))
            declared.insert(name);
    // Comparing both ways means that a slot added to one of these classes fails the test until it
    // gets an entry in calls.
    EXPECT_EQ(covered, declared) << "every slot is called";
    EXPECT_NE(position, QPointF(-1, -1)) << "the position was answered";
    EXPECT_LE(links.opened.size(), 1u);

    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // An unset TMPDIR is not the same as an empty one, so it is removed again rather than set to
    // "".
    if (temp)
        ::setenv("TMPDIR", savedTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace

#include "qml_helpers_test.moc"
