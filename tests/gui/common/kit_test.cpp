// The kit's pieces beyond events (gui/common/README.md): the service lookup, translate-once,
// set-if-changed, the typed readers of an event's fields and the control-character escape.

#include <gui/common/event_fields.h>
#include <gui/common/model_events.h>
#include <gui/common/remote_locator.h>
#include <gui/common/set_if_changed.h>
#include <gui/common/text_escape.h>
#include <gui/common/tr_once.h>

#include <types/event.h>

#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>

#include <make_event.h>
#include <qt_test_app.h>
#include <test_translator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fields = qmx::gui::event_fields;
namespace kinds = uvo::types::variant_kind;
using qmx::types::AdditionalName;
using uvo::types::string16_t;
using uvo::types::variant_t;

// Registered by a static initialiser, so it is in place before the tests run. The test framework
// owns the environment and deletes it, so nothing here may. The variable exists just to make the
// call happen.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::CoreAppEnvironment("kit_test"));

std::string Text(const string16_t& text)
{
    return uvo::text::ToUtf8<std::string>(text);
}

// --- the service lookup -----------------------------------------------------------------

// Without an application object there is no connection either; the trace quotes the
// caller's source and line, as each caller's own lookup did.
TEST(RemoteLocator, WithoutTheApplicationThrowsNoConnectionAtTheCallersPlace)
{
    // The rest depends on there being no application instance, so the test stops here if one
    // exists.
    ASSERT_FALSE(qmx::gui::VrekGuiApp::GetInstance());
    EXPECT_EQ(qmx::gui::LocalLocator(), nullptr);
    // Caught by hand because the file, line and message carried by the exception are checked,
    // which a plain throw expectation cannot do.
    try {
        qmx::gui::RemoteLocator("gui/task_manager/tasklist_model", 520);
        FAIL() << "no exception";
    } catch (const uvo::RuntimeError& e) {
        EXPECT_STREQ(e.GetFile(), "gui/task_manager/tasklist_model");
        EXPECT_EQ(e.GetLine(), 520);
        EXPECT_EQ(Text(e.GetMessage()), "No connection to product");
    }
    EXPECT_THROW(qmx::gui::RemoteInterface<uvo::IServiceLocator>("gui/common/app_settings.cpp", 21), uvo::RuntimeError);
}

// --- translate-once ---------------------------------------------------------------------

TEST(TrOnce, KeepsTheLanguageOfItsFirstUseAndOneTextPerId)
{
    // The text of an id outlives the translator that gave it, so these ids must not be used by
    // another test: an earlier use would fix a different text.
    static const char kId[] = "kit-test-first language";
    static const char kFormat[] = "kit-test-date format";
    const QString* first = nullptr;
    {
        zolm_test::TestTranslator english({{kId, "Protected"}, {kFormat, "%d.%m.%Y \xC3\xA9"}});
        // The address is kept, not a copy, so that the later call can be shown to return the very
        // same string after this translator has gone out of scope.
        first = &qmx::gui::TrOnce(kId);
        EXPECT_EQ(*first, QStringLiteral("Protected"));
        EXPECT_EQ(qmx::gui::TrOnceUtf8(kFormat), "%d.%m.%Y \xC3\xA9");
    }
    // This translator offers different texts for both ids. Getting the earlier ones back shows
    // that the stored text is used and not looked up again.
    zolm_test::TestTranslator other({{kId, "Geschützt"}, {kFormat, "%Y"}});
    EXPECT_EQ(&qmx::gui::TrOnce(kId), first);
    EXPECT_EQ(*first, QStringLiteral("Protected"));
    EXPECT_EQ(qmx::gui::TrOnceUtf8(kFormat), "%d.%m.%Y \xC3\xA9");
}

TEST(TrOnce, ThreadsShareOneTextPerId)
{
    // An id not used before, so that the first use, the one that creates the text, happens while
    // the threads compete for it.
    static const char kId[] = "kit-test-shared";
    // Sized before the threads start and not resized afterwards. Each thread writes its own slot,
    // so no lock is needed, and the joins make the slots readable here.
    std::vector<const QString*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &qmx::gui::TrOnce(kId); });
    for (auto& thread : threads)
        thread.join();
    // Addresses are compared, not contents: two threads that each made an equal copy would fail
    // this check.
    for (const QString* text : seen)
        EXPECT_EQ(text, &qmx::gui::TrOnce(kId));
}

// --- set-if-changed ---------------------------------------------------------------------

// A published property with its change signal (a plain member function stands for it).
struct Published {
    // Records the argument and the stored property side by side. The first change must give
    // "Reports|Reports"; a signal sent before the store would give "Reports|", as the property
    // would still be empty.
    void titleChanged(const QString& title) { signalled.push_back(title + "|" + this->title); }

    QString title;
    std::vector<QString> signalled;
};

TEST(SetIfChanged, SignalsOnlyAChangeAndAfterTheValueIsStored)
{
    Published owner;
    EXPECT_TRUE(qmx::gui::SetIfChanged(owner, owner.title, QStringLiteral("Reports"), &Published::titleChanged));
    EXPECT_FALSE(qmx::gui::SetIfChanged(owner, owner.title, QStringLiteral("Reports"), &Published::titleChanged));
    // Setting an empty string over "Reports" counts as a change too. With the repeated call in
    // between adding nothing, two entries remain.
    EXPECT_TRUE(qmx::gui::SetIfChanged(owner, owner.title, QString(), &Published::titleChanged));
    // The handler reads the property back and sees the new value.
    EXPECT_EQ(owner.signalled, (std::vector<QString>{"Reports|Reports", "|"}));
}

// --- the typed readers of an event's fields ---------------------------------------------

struct KindCase {
    const char* name;
    variant_t value;
    // What each reader answers: false, or true with this number.
    bool unsignedOk;
    // Takes the 32-bit kinds, signed or not. A negative value is not refused but keeps its bits:
    // -1 is read as 0xFFFFFFFF.
    bool number32Ok;
    // As the reader above, but it also takes an unsigned 64-bit value that fits 32 bits: 7 passes,
    // 1 << 40 does not.
    bool fittingOk;
    bool uint32Ok;
    // Takes signed and unsigned integers of the widths listed in the table, as long as the value
    // is not negative.
    bool nonNegativeOk;
    // The same with a 32-bit output, so 1 << 40 is refused here and accepted by the wide reader.
    bool nonNegative32Ok;
    // Compared just where a reader accepts, cut to 32 bits for the narrow ones. Rows that every
    // reader refuses hold 0, which is not looked at.
    std::uint64_t number;
};

std::vector<KindCase> KindCases()
{
    // The low 32 bits of this value are all zero, so a reader that cut it down instead of refusing
    // it would show up as a 0 in the output.
    const std::uint64_t big = std::uint64_t{1} << 40;
    // The text row holds a digit on purpose: "7" must be refused by the number readers, not
    // parsed.
    return {
        {"u64", variant_t(std::uint64_t{7}), true, false, true, false, true, true, 7},
        {"u64 above 32 bits", variant_t(big), true, false, false, false, true, false, big},
        {"u32", variant_t(std::uint32_t{0xFFFFFFFFu}), true, true, true, true, true, true, 0xFFFFFFFFu},
        {"i32", variant_t(std::int32_t{42}), false, true, true, false, true, true, 42},
        {"negative i32", variant_t(std::int32_t{-1}), false, true, true, false, false, false, 0xFFFFFFFFu},
        {"i64", variant_t(std::int64_t{5}), false, false, false, false, true, true, 5},
        {"negative i64", variant_t(std::int64_t{-5}), false, false, false, false, false, false, 0},
        {"u16", variant_t::make<kinds::UInt16>(std::uint16_t{9}), false, false, false, false, true, true, 9},
        {"i8", variant_t::make<kinds::Int8>(std::int8_t{3}), false, false, false, false, true, true, 3},
        {"negative i16", variant_t::make<kinds::Int16>(std::int16_t{-3}), false, false, false, false, false,
         false, 0},
        {"text", variant_t(string16_t(u"7")), false, false, false, false, false, false, 0},
        {"empty", variant_t(), false, false, false, false, false, false, 0},
    };
}

// Each reader takes the kinds it names and nothing else, and leaves its output alone
// when it refuses.
TEST(EventFields, EachReaderTakesItsKindsOnly)
{
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        // 99 is not the number of any row, so finding it afterwards means that the reader did not
        // write to its output.
        std::uint64_t wide = 99;
        std::uint32_t narrow = 99;
        EXPECT_EQ(fields::AsUnsigned(c.value, wide), c.unsignedOk);
        EXPECT_EQ(wide, c.unsignedOk ? c.number : 99u);
        // Set again before each reader. Otherwise a value accepted by the previous reader would
        // still be there, and a refusal by the next one would fail the check for 99.
        narrow = 99;
        EXPECT_EQ(fields::AsNumber32(c.value, narrow), c.number32Ok);
        EXPECT_EQ(narrow, c.number32Ok ? static_cast<std::uint32_t>(c.number) : 99u);
        narrow = 99;
        EXPECT_EQ(fields::AsFittingNumber32(c.value, narrow), c.fittingOk);
        EXPECT_EQ(narrow, c.fittingOk ? static_cast<std::uint32_t>(c.number) : 99u);
        narrow = 99;
        EXPECT_EQ(fields::AsUInt32(c.value, narrow), c.uint32Ok);
        EXPECT_EQ(narrow, c.uint32Ok ? static_cast<std::uint32_t>(c.number) : 99u);
        wide = 99;
        EXPECT_EQ(fields::AsNonNegative(c.value, wide), c.nonNegativeOk);
        EXPECT_EQ(wide, c.nonNegativeOk ? c.number : 99u);
        narrow = 99;
        EXPECT_EQ(fields::AsNonNegative32(c.value, narrow), c.nonNegative32Ok);
        EXPECT_EQ(narrow, c.nonNegative32Ok ? static_cast<std::uint32_t>(c.number) : 99u);
    }
}

TEST(EventFields, ReadTakesTheFirstFieldOfTheNameAndRefusesMissingOrEmptyOnes)
{
    qmx::Event event = zolm_test::MakeEvent(1);
    // The name is added twice with different numbers and kinds, both of which the reader accepts,
    // so reading 12 and not 13 shows that the first field wins.
    zolm_test::AddField(event, AdditionalName::TaskId, variant_t(std::uint32_t{12}));
    zolm_test::AddField(event, AdditionalName::TaskId, variant_t(std::uint64_t{13}));
    zolm_test::AddField(event, AdditionalName::TaskName, variant_t());
    zolm_test::AddField(event, AdditionalName::TaskType, variant_t(string16_t(u"ODS")));
    std::uint64_t id = 0;
    EXPECT_TRUE(fields::Read(event, AdditionalName::TaskId, id, &fields::AsUnsigned));
    EXPECT_EQ(id, 12u);
    string16_t text(u"kept");
    // Three refusals follow: a field that is present but empty, a name the event lacks, and a text
    // field given to a number reader. The text must still be "kept" after them.
    EXPECT_FALSE(fields::Read(event, AdditionalName::TaskName, text, &fields::AsText16));
    EXPECT_FALSE(fields::Read(event, AdditionalName::DetectName, text, &fields::AsText16));
    EXPECT_FALSE(fields::Read(event, AdditionalName::TaskType, id, &fields::AsUnsigned));
    EXPECT_EQ(Text(text), "kept");
    EXPECT_TRUE(fields::Read(event, AdditionalName::TaskType, text, &fields::AsText16));
    EXPECT_EQ(Text(text), "ODS");
}

// --- handler tables ---------------------------------------------------------------------

// A model with a handler table of the kit's shape.
struct Handled {
    // The comma stores the type first and then yields the result. The two handlers return
    // different numbers, so the result of a dispatch tells which one ran.
    result_t OnProgress(const qmx::Event& event) { return seen.push_back(event.type), 0; }
    result_t OnState(const qmx::Event& event) { return seen.push_back(event.type), 1; }
    std::vector<std::uint32_t> seen;
};

TEST(HandlerTables, TheFilterIsTheTablesTypesAndDispatchFindsTheirHandlers)
{
    // Listed out of order, with one handler serving two types. The types are expected back in
    // ascending order: 1, 42, 47.
    const qmx::gui::EventHandlers<Handled> handlers{
        {47, &Handled::OnProgress}, {1, &Handled::OnState}, {42, &Handled::OnProgress}};
    EXPECT_EQ(qmx::gui::HandledEventTypes(handlers), (std::vector<std::uint32_t>{1, 42, 47}));
    const qmx::EventFilter filter = qmx::gui::FilterOf(handlers);
    EXPECT_EQ(std::vector<std::uint32_t>(filter.eventTypes.begin(), filter.eventTypes.end()),
              (std::vector<std::uint32_t>{1, 42, 47}));
    // These types do not come from the table: none of its entries appears here. They are compared
    // in order, so a reordering fails too.
    EXPECT_EQ(std::vector<std::uint32_t>(filter.defaultEventTypes.begin(), filter.defaultEventTypes.end()),
              (std::vector<std::uint32_t>{14, 66, 38, 115, 159, 160}));

    Handled model;
    EXPECT_EQ(qmx::gui::DispatchEvent(model, handlers, zolm_test::MakeEvent(42)), 0);
    EXPECT_EQ(qmx::gui::DispatchEvent(model, handlers, zolm_test::MakeEvent(1)), 1);
    // A type the table lacks fails as the Parts' tables do.
    EXPECT_THROW(qmx::gui::DispatchEvent(model, handlers, zolm_test::MakeEvent(5)), std::out_of_range);
    // The failed dispatch of type 5 reached no handler, so just the two successful ones are
    // recorded, in call order.
    EXPECT_EQ(model.seen, (std::vector<std::uint32_t>{42, 1}));
}

// --- the control-character escape -------------------------------------------------------

TEST(EscapeControls, EscapesBytesSevenToThirteenOnly)
{
    // Both sides are strings with a length, because one case holds a zero byte: "zero", the zero
    // and "byte" make 9 bytes, and a plain literal would end after 4. Bytes 6 and 14, just outside
    // the range, stay as they are, and so do the bytes of accented UTF-8 letters.
    const struct {
        std::string given;
        std::string shown;
    } cases[] = {
        {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
        {"a\x06z\x0E", "a\x06z\x0E"},
        {std::string("zero\0byte", 9), std::string("zero\0byte", 9)},
        {"/home/d\xC3\xA9j\xC3\xA0\tvu", "/home/d\xC3\xA9j\xC3\xA0\\tvu"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qmx::gui::EscapeControls(c.given), c.shown);
}

// What a page shows of an outside name: nothing in it breaks its line or reorders it.
TEST(EscapeForDisplay, ShowsLineBreakingAndReorderingCharactersByTheirNumbers)
{
    // Turns a UTF-16 literal into the UTF-8 bytes that the function takes. The cast relies on
    // QChar holding one 16-bit unit.
    const auto utf8 = [](std::u16string_view text) {
        const QString q(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
        return q.toStdString();
    };
    // The escaped characters are U+2028 to U+202E and U+2066 to U+2069. The neighbours row holds
    // the character on either side of both ranges, so a range one too wide fails. Tabs are escaped
    // here as well, as backslash and t.
    const struct {
        std::u16string_view given;
        const char* shown;
    } cases[] = {
        {u"invoice\u202Eexe.txt", "invoice\\u202Eexe.txt"},
        {u"a\u2028b\u2029c", "a\\u2028b\\u2029c"},
        {u"\u202A\u202B\u202C\u202D\u202E", "\\u202A\\u202B\\u202C\\u202D\\u202E"},
        {u"\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069"},
        // Their neighbours stay as they are.
        {u"\u2027\u202F\u2065\u206A", "\u2027\u202F\u2065\u206A"},
        {u"tab\there", "tab\\there"},
        {u"caf\u00e9 \u042f", "caf\u00e9 \u042f"},
    };
    for (const auto& c : cases) {
        const QString shown = qmx::gui::EscapeForDisplay(utf8(c.given));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << shown.toStdString();
    }
    // The explicit lengths carry the text past its zero byte. The input is a, the zero and the
    // three bytes of U+202E, 5 in all; the output is a, the zero and six characters of escape, 8
    // in all.
    EXPECT_EQ(qmx::gui::EscapeForDisplay(std::string("a\0\xE2\x80\xAE", 5)), QString::fromUtf8("a\0\\u202E", 8));
}

} // namespace
