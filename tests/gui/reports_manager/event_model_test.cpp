// The details of one event: the texts FillDetails builds for the journal's rows and the
// details panel, and the details model as the page drives it (under
// QAbstractItemModelTester).

#include <gui/reports_manager/event_model.h>

#include <make_event.h>
#include <qt_test_app.h>
#include <test_translator.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string_view>

#include <functional>
#include <string>

namespace {

using namespace zolm_test;
using qmx::gui::DetailedEventInfo;
using qmx::gui::EventModel;
using qmx::types::AdditionalName;
using uvo::types::string16_t;
using uvo::types::variant_t;

// Registered during static initialization, so it is in place before the first test runs;
// GoogleTest deletes it.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("event_model_test"));

// Gives the model real patterns only where a text has placeholders or is a date format. Other ids
// are expected to come back as they are, which is why results contain texts like
// "reports-Application".
class EventDetails : public ::testing::Test {
protected:
    TestTranslator m_translator{
        {"reports-detect name (source)", "%1 (%2)"},
        {"reports-Initiator info", "%1 (ID: %2)"},
        {"reports-details title", "%1 / %2"},
        {"datetime-format-min", "%Y-%m-%d %H:%M"},
    };
    EventModel m_model;
};

// Builds an event with id 42 and lets the caller change only the fields its case is about.
qmx::Event With(std::uint32_t type, std::function<void(qmx::Event&)> fill)
{
    qmx::Event event = MakeEvent(type, EventId{42});
    fill(event);
    return event;
}

struct DetailsCase {
    const char* name;
    qmx::Event event;
    const char* text;   // the record's value, description and details, joined by " | "
};

// The value names the initiator, the description the file or module, and the details the detection
// or the change. A detection without a source is put down to the local database. The name "%2evil"
// guards the way the pattern is filled: with chained arg() calls its %2 would be replaced as well,
// giving "reports-local databaseevil".
TEST_F(EventDetails, RowTextsFromTheEventsFields)
{
    const DetailsCase cases[] = {
        {"a detection and its source",
         With(6, [](qmx::Event& e) {
             AddField(e, AdditionalName::DetectName, variant_t(string16_t(u"EICAR-Test-File")));
             AddField(e, AdditionalName::DetectSource, variant_t(std::uint32_t{1}));
         }),
         "reports-Application |  | EICAR-Test-File (reports-WUN/PXTN)"},
        {"a detection name is put in as it is",
         With(6, [](qmx::Event& e) { AddField(e, AdditionalName::DetectName, variant_t(string16_t(u"%2evil"))); }),
         "reports-Application |  | %2evil (reports-local database)"},
        {"a file change without a detection",
         With(67, [](qmx::Event& e) { AddField(e, AdditionalName::FileModificationType, variant_t(std::uint32_t{7})); }),
         "reports-Application |  | reports-Object created"},
        {"an empty file name gives way to the module",
         With(12, [](qmx::Event& e) {
             // A field that is present but empty counts as missing, so the module name is used.
             AddField(e, AdditionalName::FileName, variant_t(string16_t(u"")));
             AddField(e, AdditionalName::ModuleName, variant_t(string16_t(u"libscan.so")));
         }),
         "reports-Application | libscan.so | "},
        {"a path with a tab",
         With(12, [](qmx::Event& e) { AddField(e, AdditionalName::Path, variant_t(string16_t(u"/tmp/a\tb"))); }),
         "reports-Application | /tmp/a\\tb | "},
        {"the scheduler", With(1, [](qmx::Event& e) { e.initiator = 3; }), "reports-Scheduler |  | "},
        {"a user without details", With(1, [](qmx::Event& e) { e.initiator = 1; }), "reports-User |  | "},
        {"a user with details",
         With(1, [](qmx::Event& e) {
             e.initiator = 1;
             // The details of the initiator give both name and id, and they replace the plain
             // "reports-User".
             e.initiatorInfo = qmx::InitiatorInfo{1000, string16_t(u"alice")};
         }),
         "alice (ID: 1000) |  | "},
        {"a user by the access fields",
         With(1, [](qmx::Event& e) {
             // Without initiatorInfo, the name and id are taken from two separate fields and put
             // into the same pattern.
             e.initiator = 1;
             AddField(e, AdditionalName::AccessUser, variant_t(string16_t(u"bob")));
             AddField(e, AdditionalName::AccessUserId, variant_t(std::uint32_t{1001}));
         }),
         "bob (ID: 1001) |  | "},
    };
    for (const DetailsCase& c : cases) {
        SCOPED_TRACE(c.name);
        DetailedEventInfo info;
        m_model.FillDetails(c.event, info);
        // The separators keep empty parts visible, so a text that lands in the wrong part fails
        // the comparison.
        EXPECT_EQ((info.value + " | " + info.description + " | " + info.details).toStdString(), c.text);
        EXPECT_EQ(info.eventId, 42u);
    }
}

// The order is name, value, description, details, with one blank between neighbours.
TEST_F(EventDetails, SearchTextJoinsTheFourTextsInLowerCase)
{
    // An empty description leaves two blanks in a row; letters beyond ASCII are lowered too,
    // and so is every ASCII letter around them.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Trojan.X", "reports-threat is detected reports-application  trojan.x (reports-local database)"},
        {u"\u00c4\u00d6\u00dc.Wurm.B",
         "reports-threat is detected reports-application  \u00e4\u00f6\u00fc.wurm.b (reports-local database)"},
        {u"X.\u0416\u0423\u041a", "reports-threat is detected reports-application  x.\u0436\u0443\u043a (reports-local database)"},
    };
    for (const auto& [detection, search] : cases) {
        DetailedEventInfo info;
        // A structured binding cannot be captured directly in C++17, so the detection is copied
        // into d.
        m_model.FillDetails(With(6,
                                 [d = detection](qmx::Event& e) {
                                     AddField(e, AdditionalName::DetectName, variant_t(string16_t(d)));
                                 }),
                            info);
        EXPECT_EQ(info.name.toStdString(), "reports-Threat is detected");
        EXPECT_EQ(info.searchString, QString::fromUtf8(search)) << search;
    }
}

// Each event starts with three rows for id, date and severity, followed by one row for each added
// field.
TEST_F(EventDetails, DetailRowsForEveryFieldWithSeverityAndId)
{
    DetailedEventInfo info;
    qmx::Event bare = MakeEvent(22, EventId{7});
    bare.severity = 5;
    m_model.FillDetails(bare, info);
    ASSERT_EQ(info.rows.size(), 3u);
    EXPECT_EQ(info.rows[0].first.toStdString(), "reports-Event ID:");
    EXPECT_EQ(info.rows[0].second.toStdString(), "7");
    EXPECT_EQ(info.rows[1].second, info.date);
    // Severity 5 appears as a text in the row and as the plain number in dangerLevel.
    EXPECT_EQ(info.rows[2].second.toStdString(), "reports-Error");
    EXPECT_EQ(info.dangerLevel, 5u);

    // The id is shown as a signed 64-bit number, so 2^63, the smallest value with the top bit set,
    // prints as -9223372036854775808.
    qmx::Event full = MakeEvent(1, EventId{0x8000000000000000ULL});
    AddField(full, AdditionalName::TaskState, variant_t(std::uint32_t{1}));
    AddField(full, 999, variant_t(1.5));   // a kind no text is made of
    // The same info is filled a second time. Five rows, 3 fixed and 2 fields, show that the old
    // three were replaced and not added to.
    m_model.FillDetails(full, info);
    ASSERT_EQ(info.rows.size(), 5u);
    EXPECT_EQ(info.rows[0].second.toStdString(), "-9223372036854775808");
    EXPECT_EQ(info.rows[3].first.toStdString(), "reports-Current task state:");
    EXPECT_EQ(info.rows[3].second.toStdString(), "reports-Started");
    // A value that cannot be turned into text still gets its row, with this marker in place of the
    // text.
    EXPECT_EQ(info.rows[4].second.toStdString(), "<CORRUPTED>");
}

// Texts with a zero inside are shown whole: the framework's strings and conversions keep
// the zero, and so does every text the details are made of.
TEST_F(EventDetails, TextsWithAZeroInsideAreShownWhole)
{
    // Builds the expected text from pointer and size, since a conversion that looks for a
    // terminator would stop at the zero inside.
    const auto q = [](std::u16string_view text) {
        return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
    };
    using namespace std::string_view_literals;
    DetailedEventInfo info;
    m_model.FillDetails(With(6,
                             [](qmx::Event& e) {
                                 // The lengths count the inner zero, as in 3 + 1 + 3 = 7 here;
                                 // without them the text could end at that zero.
                                 AddField(e, AdditionalName::DetectName, variant_t(string16_t(u"Ctl\0Nul", 7)));
                                 AddField(e, AdditionalName::FileName, variant_t(string16_t(u"/tmp/a\0b.txt", 12)));
                                 e.initiator = 1;
                                 AddField(e, AdditionalName::AccessUser, variant_t(string16_t(u"b\0ob", 4)));
                                 AddField(e, AdditionalName::AccessUserId, variant_t(std::uint32_t{1001}));
                             }),
                        info);
    EXPECT_EQ(info.details, q(u"Ctl\0Nul (reports-local database)"sv));
    EXPECT_EQ(info.description, q(u"/tmp/a\0b.txt"sv));
    EXPECT_EQ(info.value, q(u"b\0ob (ID: 1001)"sv));
    // The detail rows: id, date, severity, then the fields in order.
    ASSERT_EQ(info.rows.size(), 7u);
    // Fields start at row 3, after id, date and severity, in the order they were added.
    EXPECT_EQ(info.rows[3].second, q(u"Ctl\0Nul"sv));
    EXPECT_EQ(info.rows[4].second, q(u"/tmp/a\0b.txt"sv));
}

// A file name cannot disguise itself: in the description and its detail row the characters
// that break a line or reorder the name show by their numbers.
TEST_F(EventDetails, FileNamesShowTheirReorderingCharactersByNumber)
{
    DetailedEventInfo info;
    m_model.FillDetails(With(6,
                             [](qmx::Event& e) {
                                 AddField(e, AdditionalName::FileName,
                                          variant_t(string16_t(u"/tmp/invoice\u202Eexe.txt")));
                                 // U+2028 is a line separator. The file name already fills the
                                 // description, so this module name is checked only in its detail
                                 // row.
                                 AddField(e, AdditionalName::ModuleName, variant_t(string16_t(u"line\u2028break")));
                             }),
                        info);
    EXPECT_EQ(info.description, QString::fromUtf8("/tmp/invoice\\u202Eexe.txt"));
    ASSERT_EQ(info.rows.size(), 5u);
    EXPECT_EQ(info.rows[3].second, QString::fromUtf8("/tmp/invoice\\u202Eexe.txt"));
    EXPECT_EQ(info.rows[4].second, QString::fromUtf8("line\\u2028break"));
}

TEST_F(EventDetails, AnUnpairedSurrogateReachesTheCaller)
{
    DetailedEventInfo info;
    // 0xD800 is the first half of a surrogate pair with no second half after it, so the text is
    // not valid UTF-16. The closing 0 ends the array as a string.
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    // FillDetails does not swallow the failure. The test leaves the type of the exception open.
    EXPECT_ANY_THROW(m_model.FillDetails(
        With(6, [&](qmx::Event& e) { AddField(e, AdditionalName::DetectName, variant_t(string16_t(broken))); }), info));
}

// The page's side: an index chosen, cleared, chosen again.
class EventDetailsModel : public EventDetails {
protected:
    void SetUp() override
    {
        // The tester belongs to the derived fixture, so it is destroyed before m_model, which
        // lives in the base.
        m_tester = std::make_unique<QAbstractItemModelTester>(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Stands in for the journal: it turns an index into an event and its texts, and returns
        // false when there is no such event.
        m_model.SetDescriptionProvider([this](int index, EventModel::EventDescriptionType& out) {
            // Counted before the throw, so a failing lookup is counted too.
            ++m_lookups;
            if (m_throw)
                throw std::runtime_error("lookup failed");
            // The negative check comes first, because -1 cast to size_t would become a huge index.
            if (index < 0 || index >= static_cast<int>(m_events.size()))
                return false;
            out.first = m_events[static_cast<std::size_t>(index)];
            // The provider calls back into the same model, so FillDetails has to work while the
            // model is in the middle of a lookup.
            m_model.FillDetails(out.first, out.second);
            return true;
        });
    }

    // Index 0 leads to event id 5 and index 1 to id 6, so an index mistaken for an id shows up.
    std::vector<qmx::Event> m_events{MakeEvent(22, EventId{5}), MakeEvent(23, EventId{6})};
    int m_lookups = 0;
    bool m_throw = false;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Follows one model through four choices and counts its signals, since the page updates only on
// what the model announces.
TEST_F(EventDetailsModel, ChoosingClearingAndChoosingAgain)
{
    QSignalSpy titles(&m_model, &EventModel::titleChanged);
    QSignalSpy infos(&m_model, &EventModel::hasInfoChanged);
    QSignalSpy resets(&m_model, &QAbstractItemModel::modelReset);

    m_model.setCurrentEventIdx(1);
    EXPECT_TRUE(m_model.hasInfo());
    EXPECT_EQ(m_model.rowCount(), 3);
    // Only the end of the title is compared, the part that the pattern "%1 / %2" takes from the
    // event's name.
    EXPECT_TRUE(m_model.title().endsWith(" / reports-General settings changed")) << m_model.title().toStdString();
    EXPECT_EQ(m_model.data(m_model.index(0), EventModel::eventId).toLongLong(), 6);
    EXPECT_EQ(m_model.data(m_model.index(0), EventModel::field).toString().toStdString(), "reports-Event ID:");
    EXPECT_EQ(m_model.data(m_model.index(0), EventModel::description).toString().toStdString(), "6");

    m_model.setCurrentEventIdx(1);
    // Choosing the same index again loads the event afresh and resets the rows. Title and hasInfo
    // keep their values, so their signals stay at one.
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(infos.count(), 1);

    m_model.setCurrentEventIdx(-1);
    EXPECT_FALSE(m_model.hasInfo());
    // Clearing keeps the three rows and causes no reset. Only hasInfo turns false and the event id
    // reads as -1.
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(m_model.data(m_model.index(2), EventModel::eventId).toLongLong(), -1);
    EXPECT_EQ(resets.count(), 2);

    const QString title = m_model.title();
    // There are only two events, so the lookup for 9 returns false. The model then has no info but
    // keeps its last title.
    m_model.setCurrentEventIdx(9);
    EXPECT_FALSE(m_model.hasInfo());
    EXPECT_EQ(m_model.title(), title);
}

TEST_F(EventDetailsModel, AFailingLookupOrRoleNeverReachesQt)
{
    // A successful choice first, so the model already holds rows when the next lookup throws.
    m_model.setCurrentEventIdx(0);
    m_throw = true;
    m_model.setCurrentEventIdx(1);
    // Both lookups took place, so the exception was really thrown and stayed inside
    // setCurrentEventIdx.
    EXPECT_EQ(m_lookups, 2);
    // An unknown role and a row far past the end are answered with an invalid value rather than an
    // exception.
    EXPECT_FALSE(m_model.data(m_model.index(0), Qt::UserRole + 9).isValid());
    EXPECT_FALSE(m_model.data(m_model.index(0).sibling(40, 0), EventModel::field).isValid());
}

} // namespace
