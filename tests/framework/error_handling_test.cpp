/*
 * Checks how exceptions become text and result codes. The tests start with the description of a
 * single exception and the full text built from it, then cover the padded appends, the detailed
 * text of a root exception with its properties and call stack, and finally the catch-all that
 * picks a code and writes one trace message. A recording tracer captures what is written, a
 * counting allocator injects failures and shows leaks, and FixedStack makes call stacks
 * predictable. The catch-all works on the exception being handled, so the tests call it from
 * inside a catch block.
 */
#include <uvo/rtl/error_handling.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/service_locator.h>

#include "counting_allocator.h"
#include "recording_tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using uvo::types::string16_t;
using uvo_test::RecordingTracer;

// A standard string compares directly with the u"" literals and the expected values in the tables.
std::u16string Text(const string16_t& s) { return std::u16string(s.data(), s.size()); }

uvo::stream::format_options Options(std::uint32_t width, std::int32_t alignment, wchar_t fill, bool showbase = false)
{
    uvo::stream::format_options o;
    o.width = width;
    // The appends under test take their base as a separate argument, and the expected decimal,
    // octal and base 36 results show that this one does not override it.
    o.base = 16;
    // Means no limit. A value of 2 cuts "abcdef" to "ab" further down.
    o.precision = -1;
    // -1 puts the fill after the text, 1 before it, and 0 between the sign or prefix and the
    // digits.
    o.alignment = alignment;
    o.fill = fill;
    o.showbase = showbase;
    return o;
}

// Injects a fixed call stack: frames 0x1000 + i, of which the check constructor keeps
// those from index 5 on.
class FixedStack {
public:
    // The exception must be created while this object is alive, because the stack is walked in its
    // constructor. A depth of 7 leaves two frames, 0x1005 and 0x1006, and a depth of 0 leaves
    // none.
    explicit FixedStack(int depth)
    {
        s_depth = depth;
        m_previous = uvo::detail::SetBacktraceFunction(&Walk);
    }
    // Puts the earlier function back so that later tests are not given invented frames.
    ~FixedStack() { uvo::detail::SetBacktraceFunction(m_previous); }

private:
    static int Walk(void** buffer, int size)
    {
        // buffer has room for size entries, so a greater depth is cut to fit.
        const int n = std::min(size, s_depth);
        for (int i = 0; i < n; ++i)
            buffer[i] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + i));
        return n;
    }
    // Static because the installed function is a plain pointer without a context argument. A
    // second instance would therefore change the depth of the first.
    static inline int s_depth = 0;
    uvo::detail::BacktraceFunction m_previous;
};

// --- descriptions ----------------------------------------------------------------------------

TEST(ExceptionDescriptionTest, ResultCodeFamilyDescribesItsCode)
{
    struct Case {
        std::u16string message;
        std::uint32_t code;
        std::u16string expected;
    };
    // The message and the code are joined by a colon, which is dropped when the message is empty.
    // The code has eight lower-case hex digits with leading zeroes, and a value without a known
    // text is still described.
    const std::vector<Case> cases = {
        {u"Cannot get interface from the service", 0x8000004C,
         u"Cannot get interface from the service: 0x8000004c (Not found)"},
        {u"Cannot get interface from the service", 0x80010102,
         u"Cannot get interface from the service: 0x80010102 (File not found)"},
        {u"", 0x80000046, u"0x80000046 (Invalid argument)"},
        {u"", 0x0000002A, u"0x0000002a (Unknown result code)"},
    };
    for (const Case& c : cases) {
        const uvo::ResultCodeException e("a.cpp", 1, string16_t(c.message.c_str()), uvo::make_result(c.code));
        EXPECT_EQ(Text(e.GetDescription()), c.expected);
    }
    // An exception without a result code gives back its message unchanged.
    EXPECT_EQ(Text(uvo::RuntimeError("a.cpp", 1, u"plain").GetDescription()), u"plain");
}

TEST(ExceptionDescriptionTest, DescriptionUsesTheMessageAllocator)
{
    uvo_test::CountingAllocator allocator;
    {
        const uvo::ResultCodeException e("a.cpp", 1, string16_t(u"m", &allocator), -1);
        EXPECT_EQ(e.GetDescription().get_allocator().get(), &allocator);
    }
    EXPECT_EQ(allocator.refs(), 0u);
}

TEST(ExceptionDescriptionTest, GetInterfaceExceptionAddsTheInterfaceId)
{
    EXPECT_EQ(Text(uvo::GetInterfaceException("a", 1, uvo::make_result(0x80000001u), 0x9CCA5603u).GetDescription()),
              u"0x80000001 (Interface not supported): iid:0x9cca5603");
    // An id of 0 is written like any other, not left out.
    EXPECT_EQ(Text(uvo::GetInterfaceException("a", 1, uvo::make_result(0x80000001u), 0).GetDescription()),
              u"0x80000001 (Interface not supported): iid:0x00000000");
    const std::u16string some = Text(uvo::GetInterfaceException("a", 1, -1, 0x06509D9Bu).GetDescription());
    // The tail is 2 characters for the colon and blank, 4 for "iid:", 2 for "0x" and 8 digits, so
    // 16. The leading zero of the id must be kept.
    EXPECT_EQ(some.substr(some.size() - 16), u": iid:0x06509d9b");
}

TEST(ExceptionTextTest, FullTextNamesClassDescriptionAndLocation)
{
    uvo::CheckResultFailedException check("a.cpp", 42, "Expression failed", uvo::make_result(0x80000046u));
    // The streamed text is what appears as the message. "Expression failed" from the constructor
    // is absent from the full text.
    check << "Cannot start task";
    EXPECT_EQ(Text(uvo::GetExceptionFullText(check)),
              u"CheckResultFailedException - Cannot start task: 0x80000046 (Invalid argument). At a.cpp(42) ");
    EXPECT_EQ(Text(uvo::GetExceptionFullText(uvo::RuntimeError("gui/app.cpp", -3, u"No connection to product"))),
              u"RuntimeError - No connection to product. At gui/app.cpp(-3) ");
    // With neither a message nor a file, the separators and the brackets are still written, so the
    // shape of the line stays the same.
    EXPECT_EQ(Text(uvo::GetExceptionFullText(uvo::CheckFailedException(nullptr, 0))),
              u"CheckFailedException - . At (null)(0) ");
    // A path the locale cannot read is still shown, its bad bytes as "?".
    EXPECT_EQ(Text(uvo::GetExceptionFullText(uvo::RuntimeError("caf\xE9.cpp", 1, u"x"))),
              u"RuntimeError - x. At caf?.cpp(1) ");
}

TEST(ExceptionTextTest, FullTextIsEmptyWhenMemoryRunsOut)
{
    uvo_test::CountingAllocator allocator;
    {
        const uvo::ResultCodeException e("a.cpp", 1, string16_t(u"a message that lives on the heap", &allocator), -1);
        // The description takes the allocator of the message, as tested above, so building it now
        // fails. The result is an empty text and not a second exception, which matters when this
        // is called while one is already being handled.
        allocator.FailAfter(0);
        EXPECT_TRUE(uvo::GetExceptionFullText(e).empty());
        // Allocation is allowed again before the exception ends, and the block count afterwards
        // shows that the abandoned text left nothing behind.
        allocator.FailAfter(-1);
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

// --- formatted appends -------------------------------------------------------------------------

TEST(FormattedAppendTest, PaddingPrefixAndBase)
{
    struct Case {
        const char* name;
        // Returns how many characters were appended, padding and prefix included.
        std::function<std::size_t(string16_t&)> append;
        std::u16string expected;
    };
    using namespace uvo::detail;
    // Width counts the prefix: 0x00ff is 2 characters of prefix, 2 of fill and 2 digits. A fill
    // that does not fit one UTF-16 unit means no padding at all. A given prefix replaces the one
    // showbase would add, and a base below two falls back to decimal. Negative numbers get a sign
    // in decimal but are written as their 32-bit pattern in hex, so -42 is ffffffd6. Plain text
    // ends at the first byte beyond ASCII, and a null text adds nothing, not even the fill.
    const std::vector<Case> cases = {
        {"showbase internal", [](string16_t& t) { return AppendFormattedUInt(t, 255, 16, Options(6, 0, L'0', true)); },
         u"0x00ff"},
        {"showbase right", [](string16_t& t) { return AppendFormattedUInt(t, 255, 16, Options(6, 1, L'0', true)); },
         u"000xff"},
        {"showbase left", [](string16_t& t) { return AppendFormattedUInt(t, 255, 16, Options(6, -1, L'.', true)); },
         u"0xff.."},
        {"fill beyond UTF-16", [](string16_t& t) { return AppendFormattedUInt(t, 255, 16, Options(6, 1, 0x1F600)); },
         u"ff"},
        {"caller prefix wins", [](string16_t& t) { return AppendFormattedUInt(t, 8, 8, Options(0, 1, L' ', true), u"#"); },
         u"#10"},
        {"octal showbase", [](string16_t& t) { return AppendFormattedUInt(t, 8, 8, Options(0, 1, L' ', true)); }, u"010"},
        {"base 36", [](string16_t& t) { return AppendFormattedUInt(t, 35, 36, Options(0, 1, L' ')); }, u"z"},
        {"zero", [](string16_t& t) { return AppendFormattedUInt(t, 0, 10, Options(0, 1, L' ')); }, u"0"},
        {"base below two", [](string16_t& t) { return AppendFormattedUInt(t, 12, 0, Options(0, 1, L' ')); }, u"12"},
        {"negative decimal", [](string16_t& t) { return AppendFormattedInt(t, -42, 10, Options(5, 0, L'0')); },
         u"-0042"},
        {"negative hex", [](string16_t& t) { return AppendFormattedInt(t, -42, 16, Options(0, 1, L' ')); },
         u"ffffffd6"},
        {"64-bit", [](string16_t& t) { return AppendFormattedUInt64(t, ~0ull, 16, Options(0, 1, L' ')); },
         u"ffffffffffffffff"},
        {"digits", [](string16_t& t) { return AppendFormattedDigits(t, u"2024", 4, Options(6, 1, L'0')); }, u"002024"},
        {"text", [](string16_t& t) { return AppendFormattedText(t, "iid:", Options(0, 1, L' ')); }, u"iid:"},
        {"text stops at non-ASCII", [](string16_t& t) { return AppendFormattedText(t, "ab\xC3\xA9z", Options(0, 1, L' ')); },
         u"ab"},
        {"text padded", [](string16_t& t) { return AppendFormattedText(t, "ab", Options(4, 1, L'-')); }, u"--ab"},
        {"text null", [](string16_t& t) { return AppendFormattedText(t, nullptr, Options(4, 1, L'-')); }, u""},
    };
    for (const Case& c : cases) {
        // Starts with one character so that an append that replaced the content, or counted what
        // was there before, would be noticed.
        string16_t text(u">");
        const std::size_t appended = c.append(text);
        EXPECT_EQ(Text(text), u">" + c.expected) << c.name;
        EXPECT_EQ(appended, c.expected.size()) << c.name;
    }
    uvo::stream::format_options precise = Options(0, 1, L' ');
    precise.precision = 2;
    string16_t text;
    EXPECT_EQ(AppendFormattedText(text, "abcdef", precise), 2u);
    EXPECT_EQ(Text(text), u"ab");
}

// --- the detailed text of a bare root exception ---------------------------------------------------

class DetailsTest : public ::testing::Test {
protected:
    std::string Details(const uvo::exception& e, result_t* result = nullptr)
    {
        // The level has to be accepted before the stream is built on the tester; 300 is also the
        // level the catch-all uses.
        uvo::detail::TraceLevelTester tester;
        EXPECT_TRUE(tester.ShouldTrace(&tracer, 300));
        uvo::detail::TraceStream2 stream(tester);
        const result_t r = uvo::detail::TraceExceptionDetails(stream, e);
        if (result)
            *result = r;
        // The text reaches the tracer with this call, so it must come before the messages are
        // read.
        stream.SubmitMessage();
        // A copy is needed because the tracer is cleared next, which lets one test call this
        // helper several times.
        const auto texts = tracer.Texts();
        tracer.Clear();
        return texts.empty() ? std::string() : texts.back();
    }
    static uvo::detail::ExceptionInfo& Info(const uvo::exception& e)
    {
        // Lets a test edit the block of a finished exception. The pointer is dereferenced
        // unchecked, so the exception must be one that was constructed with a result code.
        return const_cast<uvo::detail::ExceptionInfo&>(*e.GetInfo());
    }

    RecordingTracer tracer;
};

TEST_F(DetailsTest, WithoutBlockEndsAfterWhat)
{
    result_t result = 0;
    EXPECT_EQ(Details(uvo::exception("f.cpp", 3), &result), "f.cpp(3): Unknown exception.");
    // There is no stored code to return, so a general failure code takes its place, the same one
    // the catch-all gives for a bare root exception.
    EXPECT_EQ(result, uvo::make_result(0x80000151u));
    EXPECT_EQ(Details(uvo::exception(nullptr, 0)), "(null)(0): Unknown exception.");
}

TEST_F(DetailsTest, PropertiesAndCallStack)
{
    // Seven frames are offered, and the five lowest are dropped by the constructor of the
    // exception.
    const FixedStack stack(7);
    const uvo::exception e("f.cpp", 3, "Expression failed", uvo::make_result(0x80000046u));
    result_t result = 0;
    // The code is written as a signed decimal: 0x80000046 - 2^32 = -2147483578. Frames are
    // renumbered from 0 and shown in hex without a prefix.
    EXPECT_EQ(Details(e, &result),
              "f.cpp(3): Expression failed. Properties:\nuvo.result=-2147483578\nCall stack:\n 0# 1005\n 1# 1006\n");
    EXPECT_EQ(result, uvo::make_result(0x80000046u));
}

TEST_F(DetailsTest, EmptyBlockWritesABlankBeforeTheCallStack)
{
    const FixedStack stack(0);
    const uvo::exception e("f.cpp", 3, "w", -1);
    // Removes the stored result as well, so the heading for properties disappears along with the
    // last entry.
    Info(e).properties.clear();
    EXPECT_EQ(Details(e), "f.cpp(3): w. Call stack:\n");
}

TEST_F(DetailsTest, AddressesInsideAModuleAreWrittenAsOffsets)
{
    const FixedStack stack(8);  // frames 0x1005, 0x1006, 0x1007
    const uvo::exception e("f.cpp", 3, "w", -1);
    Info(e).properties.clear();
    auto& modules = Info(e).modules;
    modules.emplace_back();
    modules.back().name = "first.so";
    // This module spans 0x0100 to 0x0110 and contains none of the frames, so the search has to go
    // on to the next one.
    modules.back().base = 0x0100;
    modules.back().size = 0x10;
    modules.emplace_back();
    modules.back().name = "libx.so";
    modules.back().base = 0x1006;
    modules.back().size = 0x1;
    // 0x1005 is below libx.so, 0x1006 and 0x1007 (its end) count as inside it.
    EXPECT_EQ(Details(e), "f.cpp(3): w. Call stack:\n 0# 1005\n 1# libx.so!0\n 2# libx.so!1\n");
}

TEST_F(DetailsTest, PropertyValuesByKind)
{
    const FixedStack stack(0);
    uvo::exception e("f.cpp", 3, "w", -1);
    // The second byte repeats the kind given in the value: 22 is printed as signed and 23 as
    // unsigned 64-bit, 7 is a narrow string, and 9 is a kind the text has no format for.
    static const std::uint8_t i64[2] = {0x01, 22}, u64[2] = {0x01, 23}, other[2] = {0x01, 9}, text[2] = {0x01, 7};
    // The eight bytes are copied into heap memory that goes to the exception together with the
    // value, so the test does not free it.
    auto plain = [](const std::uint8_t* code, std::uint32_t kind, std::uint64_t value) {
        void* copy = std::malloc(8);
        std::memcpy(copy, &value, 8);
        return uvo::DescribedValue{uvo::CompactDescriptor{nullptr, 8, 0x1E, code, 2}, copy, kind};
    };
    e.SetProperty("i64", plain(i64, 22, static_cast<std::uint64_t>(-5)), 0);
    e.SetProperty("u64", plain(u64, 23, ~0ull), 0);
    e.SetProperty("other", plain(other, 9, 1), 0);
    void* string = std::malloc(sizeof(uvo::types::string8_t));
    // Built in place because the property owns both the raw storage and the string in it.
    new (string) uvo::types::string8_t("libx.so \xC3\xA9");
    e.SetProperty("os.module_result",
                  uvo::DescribedValue{uvo::CompactDescriptor{nullptr, sizeof(uvo::types::string8_t), 0, text, 2}, string, 7}, 0);
    // The result stored by the constructor comes first, then the others in the order they were
    // set. An unknown kind is named by its number instead of being skipped, and the UTF-8 bytes of
    // the string pass through unchanged.
    EXPECT_EQ(Details(e), "f.cpp(3): w. Properties:\nuvo.result=-1\ni64=-5\nu64=18446744073709551615\nother=<typeid=9>"
                          "\nos.module_result=libx.so \xC3\xA9\nCall stack:\n");
}

// --- the catch-all ------------------------------------------------------------------------------

struct CatchCase {
    const char* name;
    // Throws when called, so that each test can bring the exception into its own catch block.
    std::function<void()> raise;
    std::uint32_t result;
    std::string text;  // the whole trace message
};

// Zero and positive codes mean success and cannot be returned for a failure, so those cases expect
// 0x80000152, while the text keeps the original code. The standard classes are more specific than
// std::exception and have to be recognised before it: out_of_range gives 0x8000005E and not the
// general 0x80000151. The text of a standard exception is passed on byte for byte, even where it
// is not valid UTF-8.
std::vector<CatchCase> CatchCases()
{
    return {
        {"result-code exception", [] { throw uvo::ResultCodeException("r.cpp", 5, u"m", uvo::make_result(0x8000004Cu)); },
         0x8000004C, "ResultCodeException - m: 0x8000004c (Not found). At r.cpp(5) "},
        {"success code", [] { throw uvo::ResultCodeException("r.cpp", 5, u"", 0); }, 0x80000152,
         "ResultCodeException - 0x00000000 (No error). At r.cpp(5) "},
        {"positive code", [] { throw uvo::InvalidResultException("r.cpp", 5, u"", 1); }, 0x80000152,
         "InvalidResultException - 0x00000001 (False). At r.cpp(5) "},
        {"framework exception", [] { throw uvo::RuntimeError("r.cpp", 6, u"No connection to product"); }, 0x80000151,
         "RuntimeError - No connection to product. At r.cpp(6) "},
        {"bare root", [] { throw uvo::exception("r.cpp", 7); }, 0x80000151, "r.cpp(7): Unknown exception."},
        {"bare root with success code",
         [] {
             // Needed just while the exception is constructed. It ends as the throw leaves the
             // lambda, after the empty stack has been stored.
             const FixedStack none(0);
             throw uvo::exception("r.cpp", 7, "w", 0);
         },
         0x80000152, "r.cpp(7): w. Properties:\nuvo.result=0\nCall stack:\n"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, 0x80000041, "std::bad_alloc"},
        {"bad_cast", [] { throw std::bad_cast(); }, 0x80000047, "std::bad_cast"},
        {"length_error", [] { throw std::length_error("uvo::basic_string_t::reserve_extra()"); }, 0x8000005C,
         "uvo::basic_string_t::reserve_extra()"},
        {"out_of_range before exception", [] { throw std::out_of_range("uvo::vector_t::at() const"); }, 0x8000005E,
         "uvo::vector_t::at() const"},
        {"invalid_argument", [] { throw std::invalid_argument("bad"); }, 0x80000046, "bad"},
        {"other standard exception", [] { throw std::runtime_error("caf\xE9"); }, 0x80000151, "caf\xE9"},
        {"thrown int", [] { throw 5; }, 0x80000072, "unknown exception"},
    };
}

TEST(CatchAllTest, MapsEachExceptionAndTracesItsText)
{
    for (const CatchCase& c : CatchCases()) {
        RecordingTracer tracer;
        result_t result = 0;
        try {
            c.raise();
        } catch (...) {
            // A null context adds nothing in front, so the message must equal the expected text
            // exactly.
            result = uvo::HandleCurrentException(&tracer, nullptr);
        }
        EXPECT_EQ(result, uvo::make_result(c.result)) << c.name;
        // Stops here if nothing was written, since the next checks read the first message.
        ASSERT_EQ(tracer.Messages().size(), 1u) << c.name;
        EXPECT_EQ(tracer.Messages()[0].level, 300u) << c.name;
        EXPECT_EQ(tracer.Messages()[0].text, c.text) << c.name;
    }
}

TEST(CatchAllTest, WithoutTracingOnlyTheCodeIsReturned)
{
    for (const CatchCase& c : CatchCases()) {
        // Refuses messages at level 300, the one the catch-all writes at.
        RecordingTracer refusing(200);
        result_t quiet = 0, refused = 0;
        try {
            c.raise();
        } catch (...) {
            quiet = uvo::HandleCurrentException();
            // Handling does not use up the exception, so the same one can be examined again, and
            // the code must not depend on whether tracing took place.
            refused = uvo::HandleCurrentException(&refusing, "context: ");
        }
        EXPECT_EQ(quiet, uvo::make_result(c.result)) << c.name;
        EXPECT_EQ(refused, uvo::make_result(c.result)) << c.name;
        EXPECT_TRUE(refusing.Messages().empty()) << c.name;
    }
}

TEST(CatchAllTest, NoCurrentException)
{
    RecordingTracer tracer;
    EXPECT_EQ(uvo::HandleCurrentException(), uvo::make_result(0x80000150u));
    EXPECT_EQ(uvo::HandleCurrentException(&tracer, "context: "), uvo::make_result(0x80000150u));
    // The context is written even though there is no exception to describe.
    EXPECT_EQ(tracer.Single(), "context: ");
    EXPECT_EQ(uvo::detail::ResultFromException(nullptr, nullptr), uvo::make_result(0x80000150u));
}

TEST(CatchAllTest, NestedExceptionsAreWrittenInOrderAndTheOuterCodeWins)
{
    auto raise = [] {
        try {
            throw uvo::ResultCodeException("in.cpp", 1, u"inner", uvo::make_result(0x8000004Cu));
        } catch (...) {
            // Called inside the catch block because that is where the inner exception can be
            // captured. What is thrown is a library type derived from the given exception, yet the
            // text still names ResultCodeException.
            std::throw_with_nested(uvo::ResultCodeException("out.cpp", 2, u"outer", uvo::make_result(0x80000045u)));
        }
    };
    RecordingTracer tracer;
    result_t traced = 0, quiet = 0;
    try {
        raise();
    } catch (...) {
        traced = uvo::HandleCurrentException(&tracer, "Context: ");
        quiet = uvo::HandleCurrentException();
    }
    EXPECT_EQ(traced, uvo::make_result(0x80000045u));
    EXPECT_EQ(quiet, uvo::make_result(0x80000045u));
    // The texts are joined without a separator; the blank between them is the one that ends each
    // full text.
    EXPECT_EQ(tracer.Single(), "Context: ResultCodeException - outer: 0x80000045 (Access denied). At out.cpp(2) "
                               "ResultCodeException - inner: 0x8000004c (Not found). At in.cpp(1) ");

    // A standard exception nesting a framework one.
    RecordingTracer second;
    try {
        try {
            throw uvo::RuntimeError("in.cpp", 3, u"deep");
        } catch (...) {
            std::throw_with_nested(std::out_of_range("range"));
        }
    } catch (...) {
        EXPECT_EQ(uvo::HandleCurrentException(&second, nullptr), uvo::make_result(0x8000005Eu));
    }
    // The text of a standard exception has no trailing blank, so here the two run together.
    EXPECT_EQ(second.Single(), "rangeRuntimeError - deep. At in.cpp(3) ");
}

// Hands out one tracer, or fails with a chosen code. The reference count is constant because the
// locator lives on the stack of the test.
class TracerLocator final : public uvo::IServiceLocator {
public:
    explicit TracerLocator(uvo::ITracer* tracer, result_t answer = uvo::sOk) : m_tracer(tracer), m_answer(answer) {}
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(uvo::iid_t, void**) override { return uvo::errors::eNoInterface; }
    result_t GetInterface(uvo::iid_t iid, std::uint32_t, void** object) override
    {
        // Recorded before the outcome is decided, so failed requests are listed too.
        asked.push_back(iid);
        // A negative answer is returned as it is, and a missing tracer turns success into
        // eNotFound. In both cases object is left unwritten.
        if (m_answer < 0 || !m_tracer)
            return m_answer < 0 ? m_answer : uvo::errors::eNotFound;
        // The caller receives a reference of its own and has to release it.
        m_tracer->AddRef();
        *object = m_tracer;
        return m_answer;
    }
    std::vector<uvo::iid_t> asked;

private:
    uvo::ITracer* m_tracer;
    result_t m_answer;
};

TEST(CatchAllTest, LocatorFormFetchesAndReleasesTheTracer)
{
    RecordingTracer tracer;
    TracerLocator locator(&tracer);
    try {
        throw std::invalid_argument("x");
    } catch (...) {
        EXPECT_EQ(uvo::HandleCurrentException(&locator, "Exception during object construction: "),
                  uvo::make_result(0x80000046u));
    }
    // Exactly one request, for the tracer's interface id.
    EXPECT_THAT(locator.asked, ::testing::ElementsAre(0x6EF3329Bu));
    EXPECT_EQ(tracer.Single(), "Exception during object construction: x");
    // The recording tracer starts without references, so 0 means the one taken through the locator
    // was returned.
    EXPECT_EQ(tracer.Refs(), 0u);

    // Without a tracer the code must still come back; losing the trace may not hide the failure.
    TracerLocator failing(&tracer, uvo::errors::eNotFound);
    try {
        throw 1;
    } catch (...) {
        EXPECT_EQ(uvo::HandleCurrentException(&failing, "ctx"), uvo::make_result(0x80000072u));
        // The cast selects the locator overload, since a bare nullptr would fit the tracer one as
        // well.
        EXPECT_EQ(uvo::HandleCurrentException(static_cast<uvo::IServiceLocator*>(nullptr), "ctx"),
                  uvo::make_result(0x80000072u));
    }
    // Still the message from the first part, so neither of the two calls wrote to the tracer.
    EXPECT_EQ(tracer.Messages().size(), 1u);

    // A tracer that is present but discards everything takes the successful path through the
    // locator, and the code is unaffected.
    TracerLocator nullTracer(uvo::detail::NullTracer::Instance());
    try {
        throw 1;
    } catch (...) {
        EXPECT_EQ(uvo::HandleCurrentException(&nullTracer, "ctx"), uvo::make_result(0x80000072u));
    }
}

TEST(CatchAllTest, FullTextInATraceFollowsWidthAndFill)
{
    RecordingTracer tracer;
    uvo::detail::TraceLevelTester tester;
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    uvo::detail::TraceStream2 stream(tester);
    // The full text has 26 characters, so a width of 40 adds 14 dots in front. The accented letter
    // counts as one character although it becomes two bytes in the trace; counting bytes would
    // give 13.
    stream << uvo::detail::setw(40) << uvo::detail::setfill('.') << uvo::RuntimeError("a", 1, u"\u00e9");
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single(), "..............RuntimeError - \xC3\xA9. At a(1) ");
}

} // namespace
