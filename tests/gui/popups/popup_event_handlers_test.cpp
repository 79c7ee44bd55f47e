// Which product events become notifications and what their rows show, against the
// stand-in service's task manager for the task events.

#include <gui/popups/popup_events_model.h>
#include <gui/reports_manager/event_texts.h>
#include <gui/reports_manager/components_info_model.h>

#include <types/predefined_task_names.h>

#include <app_session.h>
#include <make_event.h>
#include <stand_in_service.h>
#include <status_fixtures.h>
#include <test_translator.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QMetaObject>

#include <qt_test_app.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::PopupEventsModel;
using uvo::types::string16_t;
using uvo::types::variant_t;

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("popup_event_handlers_test"));

// Held as plain int so that they compare directly with what the model's format role gives through
// toInt().
constexpr int kNone = PopupEventsModel::InfoFormatNone;
constexpr int kBold = PopupEventsModel::InfoFormatBold;
constexpr int kRed = PopupEventsModel::InfoFormatRed;
constexpr int kLink = PopupEventsModel::InfoFormatLink;

// One display row as the test expects it: the field it was made from, or a fixed text.
struct Row {
    // Two numbers get their own treatment in the row test: 56 is the date row and 66 the link row,
    // and neither is looked up among the event's fields.
    std::uint32_t field;
    int format;
    const char* value = nullptr;   // checked when given
};

// A copy of the displayed state, so that it can be checked after the model has moved on. The
// defaults stand for no notification. The three vectors run in parallel, one element per row.
struct Shown {
    bool shown = false;
    QString title;
    unsigned tabId = 0;
    int kind = 0;
    QString link;
    std::vector<QString> labels;
    std::vector<QString> values;
    std::vector<int> formats;
};

variant_t Text(const char16_t* text) { return variant_t(string16_t(text)); }
// The width matters: a variant keeps the type it was made from, and several cases send the same
// number as 32 and as 64 bits to check that handlers accept both.
variant_t U32(std::uint32_t value) { return variant_t(value); }
variant_t U64(std::uint64_t value) { return variant_t(value); }

struct Field {
    std::uint32_t name;
    variant_t value;
};

// Fields go in exactly in the given order, which lets a case supply them in another order than the
// rows are expected in.
qmx::Event EventOf(std::uint32_t type, const std::vector<Field>& fields)
{
    qmx::Event event = MakeEvent(type);
    for (const Field& field : fields)
        AddField(event, field.name, field.value);
    return event;
}

class PopupHandlersTest : public ::testing::Test {
protected:
    // The body runs in the application's event loop with a subscribed model.
    void WithModel(const std::function<void(PopupEventsModel&)>& body)
    {
        // The body waits until the service counts a subscriber, as an event pushed earlier would
        // have no one to go to. If that assertion fails, only the lambda returns and the body is
        // skipped. The explicit reset destroys the model inside the event loop and while the
        // tester is still attached; scope order alone would destroy the tester first.
        m_app.InEventLoop([&] {
            auto model = std::make_unique<PopupEventsModel>();
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            ASSERT_TRUE(m_service.WaitForSubscribers(1));
            body(*model);
            model.reset();
        });
    }

    static void Tick(PopupEventsModel& model)
    {
        // The slot is found by name at run time, so renaming it does not break the build. The
        // direct connection runs it in this call, and the entries are in place when Tick returns.
        QMetaObject::invokeMethod(&model, "UpdatePopupEventsInfo", Qt::DirectConnection);
    }

    // What the window would show for `event` alone.
    static Shown Show(PopupEventsModel& model, const qmx::Event& event)
    {
        // Entries left from an earlier call must go first: a new entry is appended behind those
        // already shown and the old one stays current, so the properties read below would describe
        // the wrong event.
        model.CleanPopupModel();
        model.OnEvent(event);
        Shown shown;
        Tick(model);
        // The event was refused or raised nothing, and the defaults are returned with shown still
        // false.
        if (model.totalNumberOfEvents() == 0)
            return shown;
        shown.shown = true;
        shown.title = model.popupEventName();
        shown.tabId = model.tabId();
        shown.kind = model.popupEventType();
        shown.link = model.link();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            shown.labels.push_back(model.data(index, PopupEventsModel::fieldName).toString());
            shown.values.push_back(model.data(index, PopupEventsModel::fieldValue).toString());
            shown.formats.push_back(model.data(index, PopupEventsModel::fieldFormat).toInt());
            // The role gives the event's numeric type, repeated on each row, and not a title.
            EXPECT_EQ(model.data(index, PopupEventsModel::eventName).toUInt(), event.type);
        }
        return shown;
    }

    // The order of these three members counts. The core pointer and the session are both
    // initialised from the service, and destruction in reverse order ends the session before the
    // service.
    StandInService m_service;
    product_service::ServiceCore* m_core = &m_service.Core();
    AppSession m_app{m_service};
};

// Expected labels come from the product's own lookup, so the row test checks which field a row was
// made from and does not depend on the wording. If the lookup leaves the text untouched, the
// result is an empty string.
QString Label(std::uint32_t field)
{
    QString text;
    qmx::gui::GetLocalizedAdditionalName(static_cast<qmx::types::AdditionalName::Type>(field), text);
    return text;
}

QString Value(std::uint32_t field, const variant_t& value)
{
    QString text;
    qmx::gui::GetLocalizedAdditionalValue(static_cast<qmx::types::AdditionalName::Type>(field), value, text);
    return text;
}

// An empty list of rows is not the same as none: type 116 expects a notification that has a title
// and no rows, while std::nullopt expects no notification at all.
struct FieldsCase {
    const char* name;
    std::uint32_t type;
    std::vector<Field> fields;
    std::optional<std::vector<Row>> rows;   // none: no notification
};

// GoogleTest prints a test parameter through this operator; without it, listings and failure
// messages would show the object's raw bytes.
std::ostream& operator<<(std::ostream& out, const FieldsCase& c) { return out << c.name; }

const variant_t kFile = Text(u"/home/user/eicar.com");
const variant_t kDetectType = U32(1);
const variant_t kDetectName = Text(u"EICAR-Test-File");
// Contains markup on purpose: the phishing case expects these characters back unchanged, neither
// escaped nor stripped.
const variant_t kUrl = Text(u"http://example.test/<b>x</b>");
const variant_t kMethod = U32(1);

// Each case reads as name, event type, fields sent and rows expected in display order. A mandatory
// field left out suppresses the notification, as when type 6 comes without field 11; an optional
// one left out costs just its row, as when the same type comes without 91 and still shows 0 and
// 119. For type 89, field 80 decides on the link row: the number 1, sent as wide text, narrow
// text, 32 or 64 bits, removes it, while 0, no field, the text "yes" and even a boolean true leave
// it in.
std::vector<FieldsCase> FieldsCases()
{
    return {
        {"ThreatWithoutUrlKeepsTheOtherOptionalFields", 6,
         {{19, kDetectType}, {11, kDetectName}, {0, kFile}, {119, Text(u"sha256:12")}},
         std::vector<Row>{{19, kBold}, {11, kRed}, {0, kNone}, {119, kNone}}},
        {"ThreatWithAllOptionalFieldsInTheListsOrder", 19,
         {{119, Text(u"img")}, {97, Text(u"ctr")}, {91, kUrl}, {0, kFile}, {11, kDetectName}, {19, kDetectType}},
         std::vector<Row>{{19, kBold}, {11, kRed}, {0, kNone}, {91, kNone}, {97, kNone}, {119, kNone}}},
        {"ThreatWithoutDetectNameShowsNothing", 6, {{19, kDetectType}, {0, kFile}}, std::nullopt},
        {"ObjectDeletedInAContainer", 8, {{0, kFile}, {97, Text(u"ctr")}},
         std::vector<Row>{{0, kNone}, {97, kNone}}},
        {"ObjectNotDisinfectedWithoutFileNameShowsNothing", 10, {{97, Text(u"ctr")}}, std::nullopt},
        {"HostBlocked", 74, {{71, Text(u"Cryptor")}, {70, Text(u"host-1")}},
         std::vector<Row>{{70, kBold}, {71, kRed}}},
        {"HostUnblockedWithoutCryptorShowsNothing", 76, {{70, Text(u"host-1")}}, std::nullopt},
        {"PhishingDetected", 96, {{19, kDetectType}, {91, kUrl}, {92, Text(u"http://phish.test")}},
         std::vector<Row>{{19, kBold}, {91, kNone, "http://example.test/<b>x</b>"}, {92, kRed}}},
        {"AccessBlocked", 98, {{19, kDetectType}, {93, kMethod}, {91, kUrl}},
         std::vector<Row>{{19, kBold}, {93, kNone}, {91, kNone}}},
        {"PreviouslyOpenedLinkDetected", 101, {{19, kDetectType}, {93, kMethod}, {91, kUrl}},
         std::vector<Row>{{19, kBold}, {93, kNone}, {91, kNone}}},
        {"AccessAllowedWithoutMethodShowsNothing", 97, {{19, kDetectType}, {91, kUrl}}, std::nullopt},
        {"UntrustedCertificateBlocked", 113, {{105, Text(u"bad.test")}, {107, U32(1)}},
         std::vector<Row>{{105, kNone, "bad.test"}, {107, kNone}}},
        {"ContainerSkipped", 105, {{97, Text(u"ctr")}}, std::vector<Row>{{97, kNone, "ctr"}}},
        {"ImageDeleted", 107, {{119, Text(u"img")}}, std::vector<Row>{{119, kNone, "img"}}},
        {"ProcessTerminated", 118, {{0, kFile}, {130, U64(77)}}, std::vector<Row>{{0, kNone}, {130, kNone}}},
        {"ApplicationStartupBlockedHasTheFileThenTheDate", 122, {{0, kFile}},
         std::vector<Row>{{0, kNone}, {56, kNone}}},
        {"DeviceBlocked", 94, {{86, U32(1)}, {88, Text(u"USB stick")}}, std::vector<Row>{{86, kNone}, {88, kNone}}},
        {"WunServiceChangedHasATitleOnly", 116, {}, std::vector<Row>{}},
        {"WunAcceptanceAsTextOneHasNoLinkRow", 89, {{83, U32(1)}, {80, Text(u"1")}}, std::vector<Row>{{83, kNone}}},
        {"WunAcceptanceAsNarrowTextOneHasNoLinkRow", 89, {{83, U32(1)}, {80, variant_t(uvo::types::string8_t("1"))}},
         std::vector<Row>{{83, kNone}}},
        {"WunAcceptanceAsNumberOneHasNoLinkRow", 89, {{83, U32(1)}, {80, U32(1)}}, std::vector<Row>{{83, kNone}}},
        {"WunAcceptanceAsU64OneHasNoLinkRow", 89, {{83, U32(1)}, {80, U64(1)}}, std::vector<Row>{{83, kNone}}},
        {"WunAcceptanceZeroHasTheLinkRow", 89, {{83, U32(1)}, {80, U32(0)}},
         std::vector<Row>{{83, kNone}, {66, kLink, "/opt/morvantis/zolm/doc/wun_license.en"}}},
        {"WunAcceptanceMissingHasTheLinkRow", 89, {{83, U32(1)}},
         std::vector<Row>{{83, kNone}, {66, kLink, "/opt/morvantis/zolm/doc/wun_license.en"}}},
        {"WunAcceptanceNotANumberCountsAsZero", 89, {{83, U32(1)}, {80, Text(u"yes")}},
         std::vector<Row>{{83, kNone}, {66, kLink}}},
        {"WunAcceptanceOfAnotherKindCountsAsZero", 89, {{83, U32(1)}, {80, variant_t(true)}},
         std::vector<Row>{{83, kNone}, {66, kLink}}},
        {"WunStateMissingShowsNothing", 89, {{80, U32(0)}}, std::nullopt},
    };
}

// Every case becomes a test of its own, with a new service and session, so no state passes from
// one case to the next.
class PopupFieldsTest : public PopupHandlersTest, public ::testing::WithParamInterface<FieldsCase> {};

TEST_P(PopupFieldsTest, RowsFollowTheHandlersFieldLists)
{
    const FieldsCase& c = GetParam();
    WithModel([&](PopupEventsModel& model) {
        const Shown shown = Show(model, EventOf(c.type, c.fields));
        // This has to be an assertion: it ends the lambda on a mismatch, and past the next check
        // c.rows can be dereferenced.
        ASSERT_EQ(shown.shown, c.rows.has_value());
        if (!c.rows)
            return;
        // Guards the indexing below, which uses one index for the expected rows and for the
        // vectors in Shown.
        ASSERT_EQ(shown.labels.size(), c.rows->size());
        for (std::size_t i = 0; i < c.rows->size(); ++i) {
            const Row& row = (*c.rows)[i];
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(shown.formats[i], row.format);
            // No case sends field 56; the handler supplies this row itself. Its value is a date
            // the test cannot predict, so it is enough that there is one.
            if (row.field == 56) {
                EXPECT_EQ(shown.labels[i], QStringLiteral("reports-Date:"));
                EXPECT_FALSE(shown.values[i].isEmpty());
            } else if (row.field == 66) {
                // The link row carries no label, and its text is compared only in the cases that
                // give a literal value.
                EXPECT_TRUE(shown.labels[i].isEmpty());
            } else {
                EXPECT_EQ(shown.labels[i], Label(row.field));
                // Finds the sent value the row came from and formats it with the product's
                // function. A row whose field was not sent gets no value check here.
                for (const Field& field : c.fields) {
                    if (field.name == row.field) {
                        EXPECT_EQ(shown.values[i], Value(row.field, field.value));
                    }
                }
            }
            // A literal pins the final text independently of the lookup that Value() shares with
            // the product.
            if (row.value) {
                EXPECT_EQ(shown.values[i], QString::fromUtf8(row.value));
            }
        }
        EXPECT_EQ(shown.kind, c.type == 116 ? PopupEventsModel::NoFieldsEvent : PopupEventsModel::CommonEvent);
        QString typeName;
        qmx::gui::GetLocalizedEventType(static_cast<qmx::types::EventName::Type>(c.type), typeName);
        EXPECT_EQ(shown.title, typeName);
        EXPECT_EQ(shown.link, QStringLiteral("popup-Open reports"));
    });
}

// The case names become parts of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Events, PopupFieldsTest, ::testing::ValuesIn(FieldsCases()),
                         [](const ::testing::TestParamInfo<FieldsCase>& info) { return info.param.name; });

TEST_F(PopupHandlersTest, TheSubscriptionAsksForTheHandledTypesAndLeavesOutTheDefaultList)
{
    // The vectors are compared element by element, so the ascending order is part of the
    // expectation. A newly handled type has to be inserted at its place here.
    const std::vector<std::uint32_t> handled = {1,  6,  8,  9,   10,  19,  24,  73,  74,  75,  76,  89,  94,  96,
                                                97, 98, 101, 104, 105, 106, 107, 110, 111, 113, 116, 118, 119, 122};
    EXPECT_EQ(PopupEventsModel::HandledEventTypes(), handled);
    WithModel([&](PopupEventsModel& model) {
        // An unhandled type the service would never deliver is refused, not a crash.
        EXPECT_LT(model.OnEvent(MakeEvent(42)), 0);
        // A handled type pushed by the service reaches the model; an unhandled one does not.
        m_core->PushEvent(EventOf(42, {}));
        // Pushed after the unhandled event, so that one has had its turn by the time this one is
        // pending. A total of one entry after the tick then shows it was left out.
        m_core->PushEvent(EventOf(116, {}));
        ASSERT_TRUE(WaitUntil([&] { return model.PendingEventCount() == 1; }));
        Tick(model);
        EXPECT_EQ(model.totalNumberOfEvents(), 1);
        EXPECT_EQ(model.popupEventType(), PopupEventsModel::NoFieldsEvent);
    });
}

// Task types: the event's TaskType decides the report source unless the handler gives one.
TEST_F(PopupHandlersTest, TheReportSourceComesFromTheTaskType)
{
    struct Case {
        const char16_t* taskType;   // none: no field
        unsigned tabId;
    };
    // The match is exact and case-sensitive: "ODS" leads to tab 11 but "ods" to 0, the same tab as
    // for an unlisted type such as "Rollback" or for no type at all.
    const Case cases[] = {{nullptr, 0}, {u"ODS", 11}, {u"BootScan", 11}, {u"Rollback", 0}, {u"ods", 0}, {u"WTP", 4}};
    WithModel([&](PopupEventsModel& model) {
        for (const Case& c : cases) {
            std::vector<Field> fields = {{0, kFile}};
            if (c.taskType)
                fields.push_back({12, Text(c.taskType)});
            EXPECT_EQ(Show(model, EventOf(8, fields)).tabId, c.tabId);
        }
    });
}

TEST_F(PopupHandlersTest, TaskNotStartedNamesTheTaskAndTheReasonInOnePass)
{
    // The format makes both substitutions visible. The task named "My %2 %1 task" shows why they
    // must happen in one pass: with two chained arg() calls, the second would replace the %1
    // inside the task name and leave the reason's own marker standing.
    TestTranslator translator{{"Task not started reason (two)", "%1 | %2"}};
    QString oasName;
    qmx::gui::GetLocalizedTaskTypeName(1, oasName);
    // An empty name would still give a well-formed expected text, so the lookup is checked before
    // it is relied on.
    ASSERT_FALSE(oasName.isEmpty());
    struct Case {
        const char* name;
        std::vector<Field> fields;
        std::optional<QString> text;   // none: no notification
        unsigned tabId = 0;
    };
    // In the first case the task with id 1 shows the translated name and not the event's own,
    // whereas ids from 500 on show the event's text. Reasons 0, 1, 2 and 5 have their own wording;
    // 3 and 7 both fall back to the internal issue. Leaving out any one of fields 12, 5, 52 and 8
    // suppresses the notification, and so does type "ODS" with all four present.
    const std::vector<Case> cases = {
        {"BuiltInTaskTakesItsTranslatedName",
         {{12, Text(u"OAS")}, {5, Text(u"File_Threat_Protection")}, {52, U32(1)}, {8, U64(1)}},
         oasName + " | appInfo-file interceptor driver error", 10},
        {"OtherTaskTakesTheEventsNameAsItIs",
         {{12, Text(u"Firewall")}, {5, Text(u"My %2 %1 task")}, {52, U32(7)}, {8, U32(500)}},
         QStringLiteral("My %2 %1 task | appInfo-internal issue"), 3},
        {"ReasonZero", {{12, Text(u"WTP")}, {5, Text(u"W")}, {52, U32(0)}, {8, U64(501)}},
         QStringLiteral("W | appInfo-file interceptor configuring error"), 4},
        {"ReasonTwo", {{12, Text(u"NTP")}, {5, Text(u"N")}, {52, U32(2)}, {8, U64(502)}},
         QStringLiteral("N | appInfo-network services error"), 8},
        {"ReasonFive", {{12, Text(u"RDS")}, {5, Text(u"R")}, {52, U32(5)}, {8, U64(503)}},
         QStringLiteral("R | appInfo-network interceptor driver error"), 7},
        {"TypeWithoutAComponentGoesToTheSystemAudit",
         {{12, Text(u"VELUEDR")}, {5, Text(u"E")}, {52, U32(3)}, {8, U64(504)}},
         QStringLiteral("E | appInfo-internal issue"), 0},
        {"ScanTaskShowsNothing", {{12, Text(u"ODS")}, {5, Text(u"S")}, {52, U32(1)}, {8, U64(2)}}, std::nullopt},
        {"NoTaskType", {{5, Text(u"S")}, {52, U32(1)}, {8, U64(2)}}, std::nullopt},
        {"NoTaskName", {{12, Text(u"OAS")}, {52, U32(1)}, {8, U64(1)}}, std::nullopt},
        {"NoReason", {{12, Text(u"OAS")}, {5, Text(u"F")}, {8, U64(1)}}, std::nullopt},
        {"NoTaskId", {{12, Text(u"OAS")}, {5, Text(u"F")}, {52, U32(1)}}, std::nullopt},
    };
    WithModel([&](PopupEventsModel& model) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Shown shown = Show(model, EventOf(24, c.fields));
            ASSERT_EQ(shown.shown, c.text.has_value());
            if (!c.text)
                continue;
            ASSERT_EQ(shown.values.size(), 1u);
            EXPECT_EQ(shown.values[0], *c.text);
            EXPECT_TRUE(shown.labels[0].isEmpty());
            EXPECT_EQ(shown.formats[0], kNone);
            EXPECT_EQ(shown.tabId, c.tabId);
            EXPECT_EQ(shown.title, QStringLiteral("popup-Failed to start task"));
            EXPECT_EQ(shown.link, QStringLiteral("popup-Open task reports"));
        }
    });
}

// A temporary task, started by the user `starter`.
product_service::StandInTask TemporaryTask(qmx::core::TaskId id, const char16_t* type, uid_t starter)
{
    // The starter is stored with the task; the tests pass the user running the process.
    return Temporary(MakeNumberedTask(id, type), static_cast<std::uint32_t>(starter));
}

TEST_F(PopupHandlersTest, OnlyAFinishedCustomScanOfTheUserRaisesAScanResult)
{
    TestTranslator translator{{"popup-n threats found (formatted)", "%n threats found"}};
    const uid_t me = ::getuid();
    // Each task differs from the accepted one, 202, in one respect: 2 is not temporary, 201 has
    // another type, 204 is not visible, 203 found nothing and 205 has no statistics at all.
    const auto permanent = MakeNumberedTask(2, u"ODS");
    const auto temporaryUpdate = TemporaryTask(201, u"Update", me);
    const auto custom = TemporaryTask(202, u"ODS", me);
    const auto clean = TemporaryTask(203, u"ODS", me);
    auto hiddenScan = TemporaryTask(204, u"ODS", me);
    hiddenScan.visible = false;
    const auto withoutStatistics = TemporaryTask(205, u"ODS", me);
    for (const auto& task : {permanent, temporaryUpdate, custom, clean, hiddenScan, withoutStatistics})
        m_core->tasks().PutTask(task);
    // Statistics are put for 202 and 203 only, so 205 exercises the path where the task is known
    // but its result is not.
    m_core->tasks().PutStatistic(StatisticOf(custom, 3));
    m_core->tasks().PutStatistic(StatisticOf(clean, 0));

    struct Case {
        const char* name;
        std::vector<Field> fields;
        std::optional<QString> text;   // none: no notification
    };
    // A result needs state 6 in field 9; states 1 and 5 raise nothing for the same task. The task
    // id is accepted as 32 or 64 bits, but not as the text "202". A count of 3 fills the %n of the
    // translated format, while 0 selects a different, fixed text.
    const std::vector<Case> cases = {
        {"ThreeThreats", {{8, U64(202)}, {9, U32(6)}}, QStringLiteral("3 threats found")},
        {"TaskIdAsU32", {{8, U32(202)}, {9, U32(6)}}, QStringLiteral("3 threats found")},
        {"NoThreats", {{8, U64(203)}, {9, U32(6)}}, QStringLiteral("popup-No threats found.")},
        {"NoStatisticsCountsAsNoThreats", {{8, U64(205)}, {9, U32(6)}}, QStringLiteral("popup-No threats found.")},
        {"StillRunning", {{8, U64(202)}, {9, U32(1)}}, std::nullopt},
        {"Stopping", {{8, U64(202)}, {9, U32(5)}}, std::nullopt},
        {"PermanentTask", {{8, U64(2)}, {9, U32(6)}}, std::nullopt},
        {"TemporaryTaskOfAnotherType", {{8, U64(201)}, {9, U32(6)}}, std::nullopt},
        {"TaskHiddenFromTheUser", {{8, U64(204)}, {9, U32(6)}}, std::nullopt},
        {"UnknownTask", {{8, U64(999)}, {9, U32(6)}}, std::nullopt},
        {"NoTaskId", {{9, U32(6)}}, std::nullopt},
        {"TaskIdOfAnotherKind", {{8, Text(u"202")}, {9, U32(6)}}, std::nullopt},
        {"NoTaskState", {{8, U64(202)}}, std::nullopt},
    };
    WithModel([&](PopupEventsModel& model) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Shown shown = Show(model, EventOf(1, c.fields));
            ASSERT_EQ(shown.shown, c.text.has_value());
            if (!c.text)
                continue;
            ASSERT_EQ(shown.values.size(), 1u);
            EXPECT_EQ(shown.values[0], *c.text);
            EXPECT_EQ(shown.tabId, 11u);
            EXPECT_EQ(shown.kind, PopupEventsModel::ScanResultEvent);
            EXPECT_EQ(shown.title, QStringLiteral("popup-Custom scan completed"));
        }
    });
}

// A field that cannot be read is traced by the internal names of the field and the event
// type, the mandatory one's failure ending the handler, the optional one's costing its row.
TEST_F(PopupHandlersTest, AMissingFieldIsTracedByItsNameAndTheEventTypesName)
{
    // Cuts each matching message from " failed to get " on, which drops whatever precedes it, and
    // appends the level: a trace at level 700 ends in " @700". Other messages are ignored.
    const auto fieldTraces = [&] {
        std::vector<std::string> found;
        for (const auto& message : m_app.Tracer().Messages())
            if (message.text.find(" failed to get ") != std::string::npos)
                found.push_back(message.text.substr(message.text.find(" failed to get ")) + " @" +
                                std::to_string(message.level));
        return found;
    };
    WithModel([&](PopupEventsModel& model) {
        // DetectType and DetectName; no FileName, URL, ContainerId or ImageId.
        EXPECT_TRUE(Show(model, EventOf(6, {{19, U32(1)}, {11, Text(u"EICAR")}})).shown);
        // Field 71 is absent here, and since it is mandatory for type 74 the event shows nothing,
        // unlike the one before, which lost four optional fields and is still displayed.
        EXPECT_FALSE(Show(model, EventOf(74, {{70, Text(u"host")}})).shown);
    });
    // The whole list is compared, so an additional trace or another order fails too. The optional
    // fields appear in the order their rows would have had.
    EXPECT_EQ(fieldTraces(), (std::vector<std::string>{" failed to get FileName from ThreatDetected @700",
                                                       " failed to get URL from ThreatDetected @700",
                                                       " failed to get ContainerId from ThreatDetected @700",
                                                       " failed to get ImageId from ThreatDetected @700",
                                                       " failed to get CryptorName from HostBlocked @700"}));
}

TEST_F(PopupHandlersTest, TaskInfoFailureQueuesNothing)
{
    // The task and the event are ones that would otherwise raise a result, even without
    // statistics, so the empty queue can be put down to the failed call.
    m_core->tasks().PutTask(TemporaryTask(202, u"ODS", ::getuid()));
    WithModel([&](PopupEventsModel& model) {
        // The high bit makes the code negative as a result_t, the failure convention that the
        // check on OnEvent() relies on.
        m_core->FailNextCall("GetTaskList", static_cast<result_t>(0x8000004B));
        model.CleanPopupModel();
        // OnEvent() is called directly because Show() discards its return value.
        EXPECT_LT(model.OnEvent(EventOf(1, {{8, U64(202)}, {9, U32(6)}})), 0);
        EXPECT_EQ(model.PendingEventCount(), 0);
    });
}

TEST_F(PopupHandlersTest, ACustomScanThatFindsThreatsEndsInOneScanResult)
{
    TestTranslator translator{{"popup-n threats found (formatted)", "%n threats found"}};
    // Short steps let the simulated scan run through to its end quickly.
    m_core->tasks().SetRunStep(std::chrono::milliseconds(20));
    WithModel([&](PopupEventsModel& model) {
        // The final argument, 4, is the number of threats expected back in the row's text.
        m_core->tasks().StartCustomScan({u"/home"}, true, ::getuid(), 4);
        // The wait occupies the thread of the event loop, so pending Qt events are processed by
        // hand on each check.
        ASSERT_TRUE(WaitUntil([&] {
            QCoreApplication::processEvents();
            return model.PendingEventCount() > 0;
        }));
        Tick(model);
        // The scan passes through several states on its way, but just its end may produce an
        // entry.
        ASSERT_EQ(model.totalNumberOfEvents(), 1);
        EXPECT_EQ(model.popupEventName(), QStringLiteral("popup-Custom scan completed"));
        EXPECT_EQ(model.tabId(), 11u);
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.data(model.index(0), PopupEventsModel::fieldValue).toString(),
                  QStringLiteral("4 threats found"));
    });
}

} // namespace
