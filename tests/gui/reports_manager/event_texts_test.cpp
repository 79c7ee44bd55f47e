// Display texts of event types, field labels and field values: the tables, the shared
// texts, the fallback to the internal name with its trace, and the value kinds.

#include <gui/common/tr_once.h>
#include <gui/reports_manager/event_texts.h>

#include <types/enum_registry.h>

#include <app_session.h>
#include <qt_test_app.h>
#include <stand_in_service.h>

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::types::AdditionalName;
using qmx::types::EventName;
using uvo::types::string16_t;
using uvo::types::variant_t;

// The initializer registers the environment during static initialization, before main starts the
// tests. GoogleTest takes ownership of the pointer, so nothing here deletes it, and the variable
// exists only for that side effect.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("event_texts_test"));

// Takes the raw number and casts it, so a test can also ask for an id that has no text in the
// tables.
std::string EventType(std::uint32_t type)
{
    QString text;
    qmx::gui::GetLocalizedEventType(static_cast<EventName::Type>(type), text);
    return text.toStdString();
}

std::string Label(std::uint32_t name)
{
    QString text;
    qmx::gui::GetLocalizedAdditionalName(static_cast<AdditionalName::Type>(name), text);
    return text.toStdString();
}

std::string Value(std::uint32_t name, const variant_t& value)
{
    // A starting text of its own makes a call that never writes its output show up as a mismatch
    // instead of passing for an empty result.
    QString text = "untouched";
    qmx::gui::GetLocalizedAdditionalValue(static_cast<AdditionalName::Type>(name), value, text);
    return text.toStdString();
}

TEST(EventTexts, EventTypesAndLabelsShareTheirIds)
{
    // The expected texts are the translation ids themselves, which come back unchanged in this
    // test run. Ids 64 and 65 share one text, and so do 67 and 72, so a lookup must not assume one
    // text per id.
    const std::pair<std::uint32_t, const char*> types[] = {
        {6, "reports-Threat is detected"}, {64, "reports-WUN/PXTN is unavailable"},
        {65, "reports-WUN/PXTN is unavailable"}, {67, "reports-File integrity monitoring alarm"},
        {72, "reports-File integrity monitoring alarm"}, {0, "reports-Integrity check failed"},
        {143, "reports-Device unblocked in test mode"},
    };
    for (const auto& [type, text] : types)
        EXPECT_EQ(EventType(type), text) << type;
    const std::pair<std::uint32_t, const char*> labels[] = {
        {25, "reports-Size:"}, {61, "reports-Size:"}, {33, "reports-Settings:"}, {50, "reports-Settings:"},
        {22, "reports-Reason:"}, {127, "reports-Reason:"}, {10, "reports-Previos task state:"},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(Label(name), text) << name;
}

// One lookup: the raw field number, a value whose variant kind matters as much as its content, and
// the text expected for the pair.
struct ValueCase {
    const char* name;
    std::uint32_t field;
    variant_t value;
    const char* text;
};

TEST(EventTexts, FieldValuesByTable)
{
    // Integers are read by value whatever their width or sign: an 8-bit 6, a 64-bit 13 and a
    // signed 2 all reach their tables. Field 13 is keyed by text and compares case exactly, so
    // "timeout" is translated and "Timeout" comes back as it is. Tab and newline in a path come
    // out as two visible characters each.
    const ValueCase cases[] = {
        {"task state 7", 9, variant_t(std::uint32_t{7}), "reports-Unknow"},
        {"previous task state", 10, variant_t(std::uint32_t{1}), "reports-Started"},
        {"detection types 3 and 7 share a text", 19, variant_t(std::uint32_t{7}), "reports-Malware"},
        {"object kinds 6 and 7 share a text", 1, variant_t(std::uint32_t{7}), "reports-Email message"},
        {"certainty 3", 18, variant_t(std::uint32_t{3}), "reports-Malicious"},
        {"detection source 7 is local without a trace", 20, variant_t(std::uint32_t{7}), "reports-local database"},
        {"detection source 1", 20, variant_t(std::uint32_t{1}), "reports-WUN/PXTN"},
        {"acceptance 5 is denied", 80, variant_t(std::uint32_t{5}), "reports-Agreement acceptance denied"},
        {"statistics acceptance 0", 82, variant_t(std::uint32_t{0}), "reports-Agreement acceptance accepted"},
        {"file change 7", 54, variant_t(std::uint32_t{7}), "reports-Object created"},
        {"a narrower integer by value", 9, variant_t(std::uint8_t{6}), "reports-Stopped"},
        {"a 64-bit integer in range by value", 86, variant_t(std::uint64_t{13}), "reports-Wi-Fi"},
        {"a signed integer in range by value", 93, variant_t(std::int32_t{2}), "reports-cloud analysis"},
        {"a processing error by text", 13, variant_t(string16_t(u"timeout")), "reports-Timeout"},
        {"a processing error in other case is itself", 13, variant_t(string16_t(u"Timeout")), "Timeout"},
        {"a path with control characters", 0, variant_t(string16_t(u"/tmp/a\tb\nc")), "/tmp/a\\tb\\nc"},
        {"a field without a table shows its number", 3, variant_t(std::uint32_t{3}), "3"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(c.field, c.value), c.text);
    }
}

// The tables read a number; a text or an out-of-range number is not one of their values.
TEST(EventTexts, OtherKindsOfEnumeratedFieldsGetTheGenericText)
{
    EXPECT_EQ(Value(9, variant_t(string16_t(u"running"))), "running");
    // 0x100000001 has 1 in its low 32 bits, so a conversion to 32 bits before the lookup would
    // show the text of state 1. The full number, 4294967297, has to come out instead.
    EXPECT_EQ(Value(9, variant_t(std::uint64_t{0x100000001ULL})), "4294967297");
    EXPECT_EQ(Value(9, variant_t(std::int64_t{-1})), "-1");
}

// Plain ASCII texts take a short way; every text must read as the locale, the registry and
// UTF-8 would have it, numbers, zeros and other letters included.
TEST(EventTexts, GenericTextsOfStringsReadAsThroughTheLocale)
{
    // The string returned by setlocale may be overwritten by the next call, so it is copied before
    // the locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The value with a zero inside is built with its length of 3; built from the literal alone it
    // would end after "a". The signed, padded and hexadecimal forms check that a text resembling a
    // number is not mistaken for one.
    const std::u16string values[] = {
        u"running", u"", std::u16string(u"a\0b", 3), u"3", u"+3", u"-1", u" 7", u"0x10", u"caf\u00e9", u"\u042f",
    };
    for (const char* locale : {"C", "C.UTF-8", "ru_RU.UTF-8"}) {
        // Stops when a locale is not installed, since the checks below would otherwise run under
        // the previous locale and prove nothing about this one.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
        for (const AdditionalName::Type field : {AdditionalName::TaskState, AdditionalName::FileObjectType}) {
            for (const std::u16string& units : values) {
                // Passing data and size carries the inner zero into the variant.
                const variant_t value(string16_t(units.data(), units.size()));
                const std::string name = qmx::types::ToString(field);
                // By its length: a zero inside the value stays.
                const std::string utf8 = qmx::gui::MultibyteToUtf8(qmx::gui::AdditionalValueToText(name, value));
                const QString expected = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
                QString text;
                qmx::gui::GetLocalizedAdditionalValue(field, value, text);
                EXPECT_EQ(text, expected) << locale << ", field " << name << ", value of " << units.size() << " units";
            }
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// Threads that meet an id for the first time at once all get the one text kept for it.
TEST(EventTexts, ConcurrentFirstUsesShareOneTranslation)
{
    // Static storage lets the thread lambdas use the array without capturing it.
    static const char* const ids[] = {"reports-Sunday", "reports-Monday", "reports-Object created",
                                      "reports-local database", "reports-Event ID:", "reports-Date:"};
    constexpr int kThreads = 4;
    // The outer vector gets its full size before any thread starts. Each thread then appends only
    // to its own inner vector, so no lock is needed and no element moves under another thread.
    std::vector<std::vector<const QString*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            // The first round is where the threads race to create a text. The later ones check
            // that the address stays the same, giving 50 times 6, or 300, addresses per thread.
            for (int round = 0; round < 50; ++round)
                for (const char* id : ids)
                    seen[t].push_back(&qmx::gui::TrOnce(id));
        });
    for (std::thread& thread : threads)
        thread.join();
    // Addresses are compared, not texts: two equal copies would fail here. The position modulo 6
    // gives back the id for the message, so entry 8 belongs to ids[2].
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), seen[0].size());
        for (std::size_t i = 0; i < seen[t].size(); ++i)
            EXPECT_EQ(seen[t][i], seen[0][i]) << ids[i % std::size(ids)];
    }
    // The first six entries of thread 0 are its first round, in the order of ids.
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(seen[0][i]->toStdString(), ids[i]);
}

TEST(EventTexts, FieldsNamedAfterAnEnumerationShowItsNames)
{
    // The expected name is taken from the registry instead of being written out. It must not be
    // empty, or the comparison would also pass for a field that shows nothing.
    const std::string name = qmx::types::ToString(std::string("FileObjectType"), 3u);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(Value(AdditionalName::FileObjectType, variant_t(std::uint32_t{3})), name);
}

TEST(EventTexts, WeekdaysMonthsAndTheInitiator)
{
    // Weekdays and months are counted from zero, so 7 and 12 lie just past the end. Such a call
    // must leave the caller's text alone, which the starting value "kept" makes visible.
    QString day = "kept";
    qmx::gui::GetLocalizedWeekDayName(7, day);
    EXPECT_EQ(day, QString("kept"));
    qmx::gui::GetLocalizedWeekDayName(1, day);
    EXPECT_EQ(day, QString("reports-Monday"));
    QString month = "kept";
    qmx::gui::GetLocalizedMonthName(12, month);
    EXPECT_EQ(month, QString("kept"));
    qmx::gui::GetLocalizedMonthName(11, month);
    EXPECT_EQ(month, QString("reports-December"));
    // The value 9 lies outside the four listed initiators and falls back to the same text as 2.
    const std::pair<std::uint32_t, const char*> initiators[] = {
        {0, "reports-Tarvacon"}, {1, "reports-User"}, {2, "reports-Application"}, {3, "reports-Scheduler"},
        {9, "reports-Application"}};
    for (const auto& [value, text] : initiators) {
        QString initiator;
        qmx::gui::GetLocalizedInitiator(value, initiator);
        EXPECT_EQ(initiator.toStdString(), text);
    }
}

TEST(EventTexts, FirstWeekDayOfTheLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
    // The result uses the numbering of the weekday names, where 1 is Monday; the US week starts on
    // Sunday, 0.
    EXPECT_EQ(qmx::gui::GetFirstWeekDay(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "en_US.UTF-8"), nullptr);
    EXPECT_EQ(qmx::gui::GetFirstWeekDay(), 0);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(EventTexts, MultibyteToUtf8MarksWhatDoesNotDecode)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "en_US.UTF-8"), nullptr);
    EXPECT_EQ(qmx::gui::MultibyteToUtf8(""), "");
    EXPECT_EQ(qmx::gui::MultibyteToUtf8("caf\xc3\xa9"), "caf\xc3\xa9");
    // The byte 0xff cannot occur in UTF-8, so it alone becomes a question mark and decoding goes
    // on with "z". Below, 0xc3 opens a two-byte sequence that the end of the text cuts short, and
    // it too gives a single mark.
    EXPECT_EQ(qmx::gui::MultibyteToUtf8("a\xffz"), "a?z");
    EXPECT_EQ(qmx::gui::MultibyteToUtf8("a\xc3"), "a?");
    EXPECT_EQ(qmx::gui::MultibyteToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
    std::setlocale(LC_ALL, saved.c_str());
}

// The fallback traces need the application's tracer: inside its run.
TEST(EventTextsFallback, UnknownValuesShowTheInternalNameAfterATrace)
{
    // The session is built on the service, so the service is declared first and destroyed last.
    StandInService service;
    AppSession app(service);
    // The text is a callable because the lookup has to run inside the event loop; a plain string
    // would be computed while the table is being built.
    struct Fallback {
        std::function<std::string()> text;
        const char* expected;
        const char* trace;
    };
    const Fallback cases[] = {
        {[] { return EventType(115); }, "UpdateMessage", "Unknown eventType = 115, fallback to internal name"},
        {[] { return Label(131); }, "LogPath", "Unknown additionalName = 131, fallback to internal name"},
        {[] { return Value(86, variant_t(std::uint32_t{2})); }, "RemovableDrive",
         "Unknown deviceClass = 2, fallback to internal name"},
        {[] { return Value(52, variant_t(std::uint32_t{3})); }, "SmbNotAvailable",
         "Unknown TaskNotStartedReason = 3, fallback to internal name"},
        {[] { return Value(52, variant_t(std::uint32_t{4})); }, "NfsNotAvailable",
         "Unknown TaskNotStartedReason = 4, fallback to internal name"},
        {[] { return Value(13, variant_t(string16_t(u"Timeout"))); }, "Timeout",
         "Unknown ObjectProcessError = Timeout, return initial value"},
    };
    app.InEventLoop([&] {
        for (const Fallback& c : cases)
            EXPECT_EQ(c.text(), c.expected);
    });
    // The traces are read once the loop has returned, when each lookup has run. Each expected
    // trace is searched for as a part of a line, so neither prefixes nor the order of lines
    // matter.
    const auto texts = app.Tracer().Texts();
    for (const Fallback& c : cases) {
        bool found = false;
        for (const auto& t : texts)
            found = found || t.find(c.trace) != std::string::npos;
        EXPECT_TRUE(found) << c.trace;
    }
}

} // namespace
