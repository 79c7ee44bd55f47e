/*
 * Checks the text conversions, hexadecimal readers and code point helpers of uvo::text against
 * literal expected values. Conversion cases are rows of one table: for each row the test switches
 * the C locale, runs the row's callable, which flattens the converted string or a thrown bad_cast
 * to printable text, and compares that with the expected column. The locale is state of the whole
 * process, so the locale-dependent tests hold a ScopedLocale while they convert and it puts the
 * old one back. The other tests call their functions directly and look at capacities, pointer
 * movement, exceptions and boundary values.
 */
#include <uvo/text/cast.h>
#include <uvo/text/code_points.h>
#include <uvo/text/hex.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using uvo::string16_t;
using uvo::types::string8_t;
namespace text = uvo::text;

// Results are compared as hexadecimal element lists: "c3 a9" for bytes, "d83d de00" for
// UTF-16 units, "bad_cast" when the conversion throws it.
std::string Hex(const char* data, std::size_t n)
{
    std::string out;
    // A separator, two digits and the terminator take four bytes, so eight are enough.
    char buf[8];
    for (std::size_t i = 0; i < n; ++i) {
        // The cast to unsigned char keeps a negative char from sign-extending: 0xFF prints as
        // "ff", not "ffffffff". The separator goes before each element except the first, so
        // expected strings carry no space at either end.
        std::snprintf(buf, sizeof buf, "%s%02x", i ? " " : "", static_cast<unsigned char>(data[i]));
        out += buf;
    }
    return out;
}
// The overloads let Checked format whichever string type a conversion returns without naming it.
std::string Hex(const std::string& s) { return Hex(s.data(), s.size()); }
std::string Hex(const string8_t& s) { return Hex(s.data(), s.size()); }
std::string Hex(const string16_t& s)
{
    std::string out;
    char buf[8];
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Four digits keep unit boundaries visible, so 0x41 prints as "0041". With separator and
        // terminator that is six bytes of the eight.
        std::snprintf(buf, sizeof buf, "%s%04x", i ? " " : "", static_cast<unsigned>(s[i]));
        out += buf;
    }
    return out;
}

// Takes the length from the list and not from a terminator, so zero units and unpaired surrogates
// survive: Units({0x41, 0, 0x42}) has three units.
string16_t Units(std::initializer_list<char16_t> units) { return string16_t(units.begin(), units.size()); }

// Holds the C locale for one scope. setlocale acts on the whole process, so conversions must run
// while the object lives, and nested objects must end in reverse order or the wrong name is
// restored.
class ScopedLocale {
public:
    // With a null name setlocale only reports the current locale. The answer is copied into a
    // std::string at once, because the next setlocale call may overwrite the storage it points to.
    explicit ScopedLocale(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr))
    {
        // A null return means the name is not available and the locale is unchanged, so callers
        // have to look at ok() before trusting any converted text.
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    bool m_ok = false;
};

// One row of the table. The conversion is stored as a callable so that it runs after the row's
// locale has been set and not while the table is being built.
struct ConversionCase {
    const char* locale;
    const char* what;
    std::function<std::string()> run;
    const char* expected;
};

// Wraps a conversion so that functions returning different string types fit one std::function
// signature. The callable is captured by value because the stored wrapper outlives the temporary
// lambda passed in.
template <class F>
std::function<std::string()> Checked(F f)
{
    return [f]() -> std::string {
        try {
            return Hex(f());
        } catch (const std::bad_cast&) {
            // Only bad_cast becomes a comparable value. Any other exception leaves the wrapper and
            // fails the test.
            return "bad_cast";
        }
    };
}

const char* const kUtf8 = "C.UTF-8";

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Building it runs no conversion.
const std::vector<ConversionCase>& Cases()
{
    // U+1F600 shows where the surrogates come from: minus 0x10000 it is 0xF600, whose upper ten
    // bits 0x3D give d83d and whose lower ten bits 0x200 give de00. Literals with an embedded zero
    // are passed with a length, since a bare pointer would end at the zero. In the escaped rows a
    // lone high surrogate leaves only its low byte, so 0xD83D gives 3d, while a lone low one is
    // encoded in three bytes.
    static const std::vector<ConversionCase> cases = {
        // UTF-32 to UTF-16.
        {kUtf8, "UTF-32 U+1F600", Checked([] { return text::Cast<string16_t>(std::wstring(1, wchar_t(0x1F600))); }), "d83d de00"},
        {kUtf8, "UTF-32 U+10FFFF", Checked([] { return text::Cast<string16_t>(std::wstring(1, wchar_t(0x10FFFF))); }), "dbff dfff"},
        {kUtf8, "UTF-32 U+110000", Checked([] { return text::Cast<string16_t>(std::wstring(L"a") + wchar_t(0x110000)); }), "bad_cast"},
        {kUtf8, "UTF-32 surrogate value copied", Checked([] { return text::Cast<string16_t>(std::wstring(1, wchar_t(0xD800))); }), "d800"},
        {kUtf8, "UTF-32 embedded zero", Checked([] { return text::Cast<string16_t>(std::wstring(L"a\0b", 3)); }), "0061 0000 0062"},

        // Locale multibyte to UTF-16.
        {kUtf8, "multibyte e-acute and emoji", Checked([] { return text::Cast<string16_t>(std::string("\xC3\xA9\xF0\x9F\x98\x80")); }), "00e9 d83d de00"},
        {kUtf8, "multibyte embedded zero", Checked([] { return text::Cast<string16_t>(std::string("a\0b", 3)); }), "0061 0000 0062"},
        {kUtf8, "multibyte C3 28", Checked([] { return text::Cast<string16_t>(std::string("\xC3\x28")); }), "bad_cast"},
        {kUtf8, "multibyte incomplete", Checked([] { return text::Cast<string16_t>(std::string("a\xE2\x82")); }), "bad_cast"},
        {kUtf8, "multibyte encoded surrogate", Checked([] { return text::Cast<string16_t>(std::string("\xED\xA0\x80")); }), "bad_cast"},
        {kUtf8, "NUL-terminated stops at zero", Checked([] { return text::Cast<string16_t>("ab\0c"); }), "0061 0062"},
        {kUtf8, "null text", Checked([] { return text::Cast<string16_t>(static_cast<const char*>(nullptr)); }), ""},
        {kUtf8, "framework narrow source", Checked([] { return text::Cast<string16_t>(string8_t("\xD0\xAF")); }), "042f"},
        {"ru_RU.UTF-8", "Cyrillic under ru_RU", Checked([] { return text::Cast<string16_t>(std::string("\xD0\xAF")); }), "042f"},
        {"C", "non-ASCII under C", Checked([] { return text::Cast<string16_t>(std::string("\xC3\xA9")); }), "bad_cast"},

        // UTF-16 to locale multibyte: strict and lenient.
        {kUtf8, "to multibyte pair", Checked([] { return text::Cast<std::string>(Units({0xD83D, 0xDE00, 0x41})); }), "f0 9f 98 80 41"},
        {kUtf8, "to multibyte zero unit", Checked([] { return text::Cast<std::string>(Units({0x41, 0, 0x42})); }), "41 00 42"},
        {kUtf8, "to multibyte lone surrogate", Checked([] { return text::Cast<std::string>(Units({0x41, 0xD83D})); }), "bad_cast"},
        {kUtf8, "to framework narrow", Checked([] { return text::Cast<string8_t>(Units({0xE9})); }), "c3 a9"},
        {kUtf8, "elements strict, lone surrogate", Checked([] {
             // 0xDC00 is a low surrogate with no high one before it, which the strict form must
             // reject.
             const char16_t units[] = {0x41, 0xDC00};
             return text::ToMultibyteStrict(units, 2);
         }),
         "bad_cast"},
        {kUtf8, "elements lenient, lone surrogate", Checked([] {
             // The lone surrogate costs one '?' (3f) and the conversion goes on, so 0x42 still
             // arrives.
             const char16_t units[] = {0x41, 0xDC00, 0x42};
             // Elements with a length select the lenient conversion. A string16_t argument, as in
             // the strict rows, selects the one that throws.
             return text::Cast<std::string>(units, 3ul);
         }),
         "41 3f 42"},
        {"C", "strict e-acute under C", Checked([] { return text::Cast<std::string>(Units({0x61, 0xE9})); }), "bad_cast"},
        {"C", "lenient e-acute under C", Checked([] {
             // The replacement counts code points, not units: 0xE9 gives one '?' and the surrogate
             // pair gives one more, so four units become three bytes.
             const char16_t units[] = {0x61, 0xE9, 0xD83D, 0xDE00};
             return text::Cast<std::string>(units, 4ul);
         }),
         "61 3f 3f"},
        {kUtf8, "lenient empty", Checked([] { return text::Cast<std::string>(static_cast<const char16_t*>(nullptr), 0ul); }), ""},

        // UTF-16 to UTF-8: strict, common and escape-aware forms.
        {kUtf8, "ToUtf8 pair", Checked([] { return text::ToUtf8(Units({0xD83D, 0xDE00})); }), "f0 9f 98 80"},
        {kUtf8, "common pair", Checked([] { return text::ToUtf8Lenient(Units({0xD83D, 0xDE00})); }), "f0 9f 98 80"},
        {kUtf8, "escaped pair", Checked([] { return text::ToUtf8Escaped(Units({0xD83D, 0xDE00})); }), "f0 9f 98 80"},
        {kUtf8, "ToUtf8 lone high", Checked([] { return text::ToUtf8(Units({0xD83D})); }), "bad_cast"},
        {kUtf8, "ToUtf8 lone low", Checked([] { return text::ToUtf8<string8_t>(Units({0x41, 0xDE00})); }), "bad_cast"},
        {kUtf8, "common lone high", Checked([] { return text::ToUtf8Lenient(Units({0xD83D})); }), "ed a0 bd"},
        {kUtf8, "escaped lone high", Checked([] { return text::ToUtf8Escaped(Units({0xD83D})); }), "3d"},
        {kUtf8, "escaped lone low", Checked([] { return text::ToUtf8Escaped(Units({0xDE00})); }), "ed b8 80"},
        {kUtf8, "escaped high, high, low", Checked([] { return text::ToUtf8Escaped(Units({0xD801, 0xD83D, 0xDE00})); }), "01 f0 9f 98 80"},
        {kUtf8, "one to three bytes", Checked([] { return text::ToUtf8(Units({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0})); }),
         "7f c2 80 df bf e0 a0 80 ef bf bf 00"},
        {kUtf8, "ToUtf8 into framework narrow", Checked([] { return text::ToUtf8<string8_t>(Units({0x42F})); }), "d0 af"},

        // Locale multibyte to UTF-8.
        {kUtf8, "lenient C3 28", Checked([] { return text::MultibyteToUtf8Lenient(std::string("\xC3\x28")); }), "3f 28"},
        {kUtf8, "strict C3 28", Checked([] { return text::MultibyteToUtf8(std::string("\xC3\x28")); }), "bad_cast"},
        {kUtf8, "lenient incomplete tail", Checked([] { return text::MultibyteToUtf8Lenient(std::string("a\xF0\x9F\x98")); }), "61 3f 3f 3f"},
        {kUtf8, "lenient zero and emoji", Checked([] { return text::MultibyteToUtf8Lenient(std::string("\0\xF0\x9F\x98\x80", 5)); }),
         "00 f0 9f 98 80"},
        {kUtf8, "strict valid", Checked([] { return text::MultibyteToUtf8(std::string("\xC3\xA9")); }), "c3 a9"},
        {"C", "lenient high byte under C", Checked([] { return text::MultibyteToUtf8Lenient(std::string("A\xFF" "B")); }), "41 3f 42"},

        // Copies.
        {kUtf8, "UTF-16 copy", Checked([] {
             // With UTF-16 on both sides the units are copied unchecked, so the lone surrogate and
             // the zero are both kept.
             const char16_t units[] = {0xD800, 0, 0x41};
             return text::Cast<string16_t>(units, 3ul);
         }),
         "d800 0000 0041"},
        {kUtf8, "framework narrow to standard", Checked([] { return text::Cast<std::string>(string8_t("a\0\xFF", 3)); }), "61 00 ff"},
        {kUtf8, "standard to framework narrow", Checked([] { return text::Cast<string8_t>(std::string("a\0\xFF", 3)); }), "61 00 ff"},
    };
    return cases;
}

TEST(TextConversionTest, EdgeCases)
{
    for (const ConversionCase& c : Cases()) {
        // Declared inside the loop so that each row's locale is undone before the next row saves
        // and sets its own.
        ScopedLocale locale(c.locale);
        // A missing locale ends the whole test here, because the remaining results would be judged
        // under the wrong encoding.
        ASSERT_TRUE(locale.ok()) << "locale " << c.locale << " is not installed";
        EXPECT_EQ(c.run(), c.expected) << c.what << " (" << c.locale << ")";
    }
}

TEST(TextConversionTest, ResultsAreSizedOnceByTheStringGrowthRule)
{
    ScopedLocale locale(kUtf8);
    const string16_t bmp = text::Cast<string16_t>(std::wstring(L"abcdefg"));
    // Seven units are exactly what the string stores inside itself, so this conversion needs no
    // allocation.
    EXPECT_TRUE(bmp.is_inline());
    EXPECT_EQ(bmp.capacity(), 7u);

    const string16_t astral = text::Cast<string16_t>(std::wstring(4, wchar_t(0x1F600)));
    EXPECT_EQ(astral.size(), 8u);
    // Eight units are one more than the inline seven, and the growth rule takes the larger of the
    // need and twice the old capacity: max(8, 14) is 14.
    EXPECT_EQ(astral.capacity(), 14u);

    const string16_t longer = text::Cast<string16_t>(std::string(40, 'x'));
    // Here the need wins over doubling, max(40, 14). Appending unit by unit would instead pass
    // through 14 and 28 and end at 56.
    EXPECT_EQ(longer.capacity(), 40u) << "one exact allocation, no doubling";
    EXPECT_EQ(longer.get_allocator().get(), nullptr);

    const string8_t narrow = text::Cast<string8_t>(std::string(16, 'x'));
    // The narrow string holds 15 characters inline, so 16 doubles the capacity to 30 while 15
    // still fits.
    EXPECT_EQ(narrow.capacity(), 30u);
    EXPECT_EQ(text::Cast<string8_t>(std::string(15, 'x')).capacity(), 15u);
}

TEST(TextConversionTest, RoundTripsThroughTheLocaleAndUtf8)
{
    ScopedLocale locale("en_US.UTF-8");
    ASSERT_TRUE(locale.ok());
    // The sample mixes one-, two- and four-byte sequences: 23 bytes become 14 UTF-16 units, two of
    // them a surrogate pair.
    const std::string original = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80 caf\xC3\xA9";
    const string16_t wide = text::Cast<string16_t>(original);
    EXPECT_EQ(text::Cast<std::string>(wide), original);
    // In a UTF-8 locale the multibyte form and UTF-8 are the same bytes, so all these routes must
    // return the original.
    EXPECT_EQ(text::ToUtf8(wide), original);
    EXPECT_EQ(text::MultibyteToUtf8(original), original);
    EXPECT_EQ(text::Cast<std::string>(wide.data(), wide.size()), original);
}

// ASCII text, zero included, is the same in every encoding, whichever way a cast takes.
TEST(TextConversionTest, AsciiIsTheSameInEveryEncoding)
{
    // Both strings hold the values 0x00 to 0x7F in order. The first is zero, so a route that
    // stopped at a terminator would return nothing.
    std::string bytes;
    string16_t units;
    for (int c = 0; c < 0x80; ++c) {
        bytes += static_cast<char>(c);
        units.push_back(static_cast<char16_t>(c));
    }
    for (const char* name : {"C", kUtf8, "ru_RU.UTF-8"}) {
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.ok()) << name;
        EXPECT_TRUE(text::LocaleKeepsAscii()) << name;
        EXPECT_EQ(text::Cast<std::string>(units), bytes) << name;
        EXPECT_EQ(text::Cast<std::string>(units.data(), units.size()), bytes) << name;
        EXPECT_EQ(text::ToMultibyteStrict(units.data(), units.size()), bytes) << name;
        // The hex form brings both string types to one comparable text and keeps control
        // characters readable in a failure message.
        EXPECT_EQ(Hex(text::Cast<string8_t>(units)), Hex(bytes)) << name;
        EXPECT_EQ(Hex(text::Cast<string16_t>(bytes)), Hex(units)) << name;
        EXPECT_EQ(text::MultibyteToUtf8(bytes), bytes) << name;
        EXPECT_EQ(text::MultibyteToUtf8Lenient(bytes), bytes) << name;
        // One unit beyond ASCII sends the whole text the general way.
        string16_t wider = units;
        wider.push_back(char16_t(0xE9));
        // What follows the ASCII part depends on the locale, '?' under "C" and c3 a9 under UTF-8,
        // so only the first 128 bytes are compared.
        EXPECT_EQ(text::Cast<std::string>(wider.data(), wider.size()).substr(0, bytes.size()), bytes) << name;
    }
}

TEST(HexTest, DigitValuesOfEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        std::uint8_t expected = 0xFF;
        // Letters beyond F have values too: 'g' is 16 and 'Z' is 35. A caller that wants
        // hexadecimal must therefore reject values above 15 itself; 0xFF alone marks a character
        // that is no digit or letter.
        if (b >= '0' && b <= '9')
            expected = static_cast<std::uint8_t>(b - '0');
        else if (b >= 'A' && b <= 'Z')
            expected = static_cast<std::uint8_t>(b - 'A' + 10);
        else if (b >= 'a' && b <= 'z')
            expected = static_cast<std::uint8_t>(b - 'a' + 10);
        // Where char is signed, bytes from 0x80 up arrive as negative values and must still give
        // 0xFF.
        EXPECT_EQ(text::detail::CharToDigit(static_cast<char>(b)), expected) << b;
        EXPECT_EQ(text::detail::CharToDigit(static_cast<char16_t>(b)), expected) << b;
    }
    // The unit is 0x131, whose low byte is '1'. Looking at that byte alone would wrongly give 1.
    EXPECT_EQ(text::detail::CharToDigit(char16_t(0x100 + '1')), 0xFF);
}

TEST(HexTest, PairToByte)
{
    struct Case {
        const char* input;
        result_t result;
        // The input pointer moves on failure as well: by one when the first character is bad, by
        // two when the second is.
        std::ptrdiff_t consumed;
        int byte;   // -1: nothing written
    };
    const Case cases[] = {
        {"7f", uvo::sOk, 2, 0x7F}, {"7F", uvo::sOk, 2, 0x7F}, {"00", uvo::sOk, 2, 0x00}, {"aB", uvo::sOk, 2, 0xAB},
        {"7g", text::eNonHexSymbol, 2, -1}, {"g7", text::eNonHexSymbol, 1, -1}, {"z0", text::eNonHexSymbol, 1, -1},
        {"-1", text::eNonHexSymbol, 1, -1},
    };
    for (const Case& c : cases) {
        // 0xEE is none of the expected bytes, so a stray write shows up.
        std::uint8_t buffer[2] = {0xEE, 0xEE};
        std::uint8_t* out = buffer;
        const char* in = c.input;
        EXPECT_EQ(text::detail::HexPairToByte(in, out), c.result) << c.input;
        EXPECT_EQ(in - c.input, c.consumed) << c.input;
        if (c.byte < 0) {
            // After a failure the output pointer must not have moved, so a caller can tell how
            // many bytes are valid.
            EXPECT_EQ(out, buffer) << c.input;
            EXPECT_EQ(buffer[0], 0xEE) << c.input;
        } else {
            EXPECT_EQ(out, buffer + 1) << c.input;
            EXPECT_EQ(buffer[0], c.byte) << c.input;
        }
    }
    EXPECT_EQ(static_cast<std::uint32_t>(text::eNonHexSymbol), 0x80000302u);
}

TEST(HexTest, GuidReader)
{
    // Bytes come out in the order they are written. The first three groups are not swapped as they
    // would be in a little-endian GUID structure.
    const text::GuidBytes ordered = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(text::ParseGuid("{00112233-4455-6677-8899-AABBCCDDEEFF}"), ordered);
    EXPECT_EQ(text::ParseGuid("00112233-4455-6677-8899-aabbccddeeff"), ordered);
    EXPECT_EQ(text::ParseGuid("5d169bb7-ac8d-418d-5c3c-21b2af05c4fb")[15], 0xFB);

    // Most entries break one rule and keep the rest: the length, matching braces, the hyphen
    // positions or the digits. "001122334-455-..." has the right length with one hyphen a place
    // late, and 'x' has the digit value 33, which is not hexadecimal. The embedded zero needs the
    // explicit length 36 to reach the parser.
    const std::string bad[] = {
        "",
        "00112233-4455-6677-8899-AABBCCDDEEF",     // 35
        "00112233-4455-6677-8899-AABBCCDDEEFF0",   // 37
        "{00112233-4455-6677-8899-AABBCCDDEEFF",   // 37, no closing brace
        "{00112233-4455-6677-8899-AABBCCDDEEFF)",
        "(00112233-4455-6677-8899-AABBCCDDEEFF}",
        "{00112233-4455-6677-8899-AABBCCDDEEFF}}",
        "00112233+4455-6677-8899-AABBCCDDEEFF",
        "001122334-455-6677-8899-AABBCCDDEEFF",
        "00112233-4455-6677-8899-AABBCCDDEEFG",
        "0x112233-4455-6677-8899-AABBCCDDEEFF",
        "00112233-4455-6677-8899-AABBCCDDEEFF\r",
        std::string("00112233-4455-6677-8899-AABBCCDDEE\0F", 36),
        "000000000000000000000000000000000000",
    };
    for (const std::string& guid : bad) {
        try {
            text::ParseGuid(guid);
            ADD_FAILURE() << "accepted " << guid;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Bad guid syntax") << guid;
        }
    }
}

TEST(HexTest, WritesLowercasePairsHighNibbleFirst)
{
    // The values 0x0F and 0xF0 would trade places if the nibbles were written in the wrong order.
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xF0, 0xFF};
    EXPECT_EQ(text::ToHex(bytes, sizeof bytes), "000fa5f0ff");
    EXPECT_EQ(text::ToHex(bytes, 0), "");
    std::string out = "id:";
    // Appending keeps what the string already holds; bytes + 2 points at 0xA5.
    text::AppendHex(out, bytes + 2, 1);
    EXPECT_EQ(out, "id:a5");
}

// The walker's reading of surrogates is what decides whether a text has a UTF-8 form.
TEST(CodePointWalkerTest, PairsOnlyAHighSurrogateDirectlyFollowedByALowOne)
{
    const struct {
        std::u16string text;
        const char* walked;   // code points, "!" after a lone surrogate
        bool wellFormed;
    } cases[] = {
        {u"", "", true},
        {{u'a', 0xE9}, "61 e9", true},
        {{0xD83D, 0xDE00}, "1f600", true},
        {{0xD83D}, "d83d!", false},
        {{0xDE00, 0xD83D}, "de00! d83d!", false},
        {{0xD83D, 0xD83D, 0xDE00}, "d83d! 1f600", false},
        {{u'x', 0xDBFF, 0xDFFF, u'y'}, "78 10ffff 79", true},
    };
    for (const auto& c : cases) {
        std::string walked;
        // For D83D D83D DE00 the first unit is followed by another high surrogate, so it is
        // reported alone; the second then pairs with DE00 and gives 1f600.
        text::ForEachCodePoint(c.text.data(), c.text.size(), [&](std::uint32_t cp, bool lone) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%x%s", walked.empty() ? "" : " ", static_cast<unsigned>(cp), lone ? "!" : "");
            walked += buf;
        });
        EXPECT_EQ(walked, c.walked);
        // The check must agree with the walk: a text is well formed exactly when no unit was
        // reported as lone.
        EXPECT_EQ(text::IsWellFormedUtf16(c.text.data(), c.text.size()), c.wellFormed) << c.walked;
    }
}

TEST(CodePointWalkerTest, WritersProduceTheLengthTheyAnnounce)
{
    // The values sit on both sides of each length change: 7F and 80, 7FF and 800, FFFF and 10000.
    for (const std::uint32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        char bytes[4];
        char16_t units[2];
        // The writers return the position after their last element, so the difference is the
        // length written, such as 2 for 0x7FF and 3 for 0x800.
        EXPECT_EQ(static_cast<std::size_t>(text::PutUtf8(bytes, cp) - bytes), text::Utf8Length(cp)) << cp;
        EXPECT_EQ(static_cast<std::size_t>(text::PutUtf16(units, cp) - units), text::Utf16Length(cp)) << cp;
        // The second unit is written only for code points from 0x10000 up, so it is read only when
        // the length is 2.
        std::uint32_t back = units[0];
        if (text::Utf16Length(cp) == 2)
            back = text::CombineSurrogates(units[0], units[1]);
        EXPECT_EQ(back, cp);
    }
}

} // namespace
