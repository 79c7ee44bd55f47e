/*
 * Checks the trace stream from the level gate to the message a tracer receives. A TraceLevelTester
 * asks the tracer for a buffer, a TraceStream2 built over that tester writes into it and asks for
 * a larger one when needed, and SubmitMessage hands it back. That order matters in each test:
 * gate, stream, insertions, submit. RecordingTracer stands at the far end and can be told to
 * refuse or to withhold buffers, so the tests can check both the text and the balance of opened
 * and returned buffers.
 */
#include <uvo/trace.h>
#include <uvo/types/string.h>

#include "recording_tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using uvo::detail::TraceLevelTester;
using uvo::detail::TraceStream2;
namespace flags = uvo::detail::trace_flags;
using uvo_test::RecordingTracer;

class TraceStreamTest : public ::testing::Test {
protected:
    // Runs the calling order of one message and returns what the tracer received.
    std::string Compose(const std::function<void(TraceStream2&)>& write)
    {
        TraceLevelTester tester;
        // The gate has to pass before the stream is built, because the stream takes its buffer
        // from the tester.
        EXPECT_NE(tester.ShouldTrace(&tracer, 800), nullptr);
        TraceStream2 stream(tester);
        write(stream);
        stream.SubmitMessage();
        const auto messages = tracer.Messages();
        // Clearing lets one test call Compose many times without seeing earlier messages.
        tracer.Clear();
        // The marker separates "no message arrived" from "an empty message arrived", which are
        // different outcomes of the stream.
        return messages.empty() ? std::string("<nothing sent>") : messages.back().text;
    }

    RecordingTracer tracer;
};

// --- the level gate ------------------------------------------------------------------------

TEST(TraceLevelTesterTest, AsksForA512ByteBufferAtTheLevelAndRecordsTheTracer)
{
    RecordingTracer tracer(800);
    TraceLevelTester tester;
    // The gate returns the tester itself or null, so its result can serve directly as a condition.
    EXPECT_EQ(tester.ShouldTrace(&tracer, 800), &tester);
    EXPECT_EQ(tester.tracer, &tracer);
    ASSERT_NE(tester.buffer, nullptr);
    ASSERT_EQ(tracer.Calls().size(), 1u);
    EXPECT_EQ(tracer.Calls()[0].level, 800u);
    EXPECT_EQ(tracer.Calls()[0].size, 512u);
    EXPECT_FALSE(tracer.Calls()[0].enlargement);
    // Submitting returns the buffer that the gate opened; without this the tracer would still
    // count it as open.
    TraceStream2(tester).SubmitMessage();
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
}

TEST(TraceLevelTesterTest, AnswersNoWithoutTracerRefusalPositiveResultOrMissingBuffer)
{
    TraceLevelTester tester;
    EXPECT_EQ(tester.ShouldTrace(nullptr, 300), nullptr);
    EXPECT_EQ(tester.ShouldTrace(uvo::detail::NullTracer::Instance(), 300), nullptr);

    // A tracer made with 500 accepts level 500 and refuses higher numbers such as 700.
    RecordingTracer above(500);
    EXPECT_EQ(tester.ShouldTrace(&above, 700), nullptr);

    RecordingTracer positive;
    // A result of 1 is not negative, yet the gate takes anything but plain success as a refusal.
    positive.FailOpenWith(1);
    EXPECT_EQ(tester.ShouldTrace(&positive, 300), nullptr);

    RecordingTracer bufferless;
    // Success without a buffer also counts as a refusal, since the stream would have nowhere to
    // write.
    bufferless.OpenWithoutBuffer(true);
    EXPECT_EQ(tester.ShouldTrace(&bufferless, 300), nullptr);
    EXPECT_EQ(tester.buffer, nullptr);
}

TEST(TraceLevelTesterTest, StreamOverARefusedTesterWritesNothing)
{
    RecordingTracer tracer(500);
    TraceLevelTester tester;
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 500));
    // The first round leaves the tester used once, so the refusal that follows also shows that
    // nothing of the earlier message is reused.
    TraceStream2(tester).SubmitMessage();
    ASSERT_FALSE(tester.ShouldTrace(&tracer, 800));
    TraceStream2 stream(tester);
    stream << "dropped";
    EXPECT_EQ(stream.SubmitMessage(), uvo::sFalse);
    // The two calls are the two gate requests. The dropped insertion asks the tracer for nothing.
    EXPECT_EQ(tracer.Calls().size(), 2u);
    EXPECT_EQ(tracer.Messages().size(), 1u);
}

TEST(NullTracerTest, IsOneUncountedInstanceThatSupportsNothing)
{
    auto* null = uvo::detail::NullTracer::Instance();
    EXPECT_EQ(null, uvo::detail::NullTracer::Instance());
    EXPECT_TRUE(uvo::detail::IsNullTracer(null));
    // Both calls return the fixed value 10, so the shared instance never reaches zero and is never
    // destroyed by a release.
    EXPECT_EQ(null->AddRef(), 10u);
    EXPECT_EQ(null->Release(), 10u);
    char* buffer = nullptr;
    EXPECT_EQ(null->PrepareMsg(300, &buffer, 512), uvo::make_result(0x80000042u));
    EXPECT_EQ(null->TraceMsg(buffer, 0), uvo::make_result(0x80000042u));
    EXPECT_EQ(uvo::intrusive_ptr_release(static_cast<uvo::ITracer*>(null)), 10u);

    RecordingTracer counted;
    {
        // The count starts at 0 and the pointer adds one reference, which it gives back at the end
        // of the block.
        uvo::intrusive_ptr<uvo::ITracer> held(&counted);
        EXPECT_EQ(counted.Refs(), 1u);
    }
    EXPECT_EQ(counted.Refs(), 0u);
}

// --- insertions ------------------------------------------------------------------------------

TEST_F(TraceStreamTest, NullTextsWriteNullMarker)
{
    EXPECT_EQ(Compose([](TraceStream2& s) { s << static_cast<const char*>(nullptr); }), "(null)");
    EXPECT_EQ(Compose([](TraceStream2& s) { s << static_cast<const char16_t*>(nullptr); }), "(null)");
    // Narrow, UTF-16 and single-character pieces join into one message.
    EXPECT_EQ(Compose([](TraceStream2& s) { s << "a" << u"b" << 'c'; }), "abc");
}

TEST_F(TraceStreamTest, IntegersFollowTheStreamFlags)
{
    struct Case {
        const char* name;
        // The flags replace the stream's whole flag word; they are not added to its defaults. A
        // row that wants decimal or skipws must name it.
        std::uint32_t flags;
        std::int64_t width;
        char fill;
        std::function<void(TraceStream2&)> insert;
        const char* expected;
    };
    const std::uint32_t start = flags::dec | flags::skipws;
    const std::uint32_t hex = flags::hex | flags::skipws;
    const std::uint32_t oct = flags::oct | flags::skipws;
    // The type's width decides the hex digits of a negative number: int -1 has eight f's, long -1
    // sixteen. A zero keeps its prefix with showbase, giving "0x0" and "00", and two base bits
    // together fall back to decimal. Padding fills up to the width: "-42" in 6 needs three fills,
    // which internal puts after the sign, "-***42", and "0xff" needs two after the prefix,
    // "0x00ff".
    const std::vector<Case> cases = {
        {"default negative", start, 0, ' ', [](TraceStream2& s) { s << -5; }, "-5"},
        {"hex int -1", hex, 0, ' ', [](TraceStream2& s) { s << -1; }, "ffffffff"},
        {"hex long -1", hex, 0, ' ', [](TraceStream2& s) { s << -1L; }, "ffffffffffffffff"},
        {"hex showbase", hex | flags::showbase, 0, ' ', [](TraceStream2& s) { s << 255; }, "0xff"},
        {"oct showbase", oct | flags::showbase, 0, ' ', [](TraceStream2& s) { s << 8; }, "010"},
        {"dec showbase", start | flags::showbase, 0, ' ', [](TraceStream2& s) { s << 10; }, "10"},
        {"hex zero", hex | flags::showbase, 0, ' ', [](TraceStream2& s) { s << 0; }, "0x0"},
        {"oct zero", oct | flags::showbase, 0, ' ', [](TraceStream2& s) { s << 0; }, "00"},
        {"both base bits", start | flags::hex | flags::showbase, 0, ' ', [](TraceStream2& s) { s << 255; }, "255"},
        {"internal", start | flags::internal, 6, '*', [](TraceStream2& s) { s << -42; }, "-***42"},
        {"left", start | flags::left, 6, '*', [](TraceStream2& s) { s << -42; }, "-42***"},
        {"no adjust", start, 6, '*', [](TraceStream2& s) { s << -42; }, "***-42"},
        {"right", start | flags::right, 6, '*', [](TraceStream2& s) { s << -42; }, "***-42"},
        {"internal hex", hex | flags::showbase | flags::internal, 6, '0', [](TraceStream2& s) { s << 255; }, "0x00ff"},
        {"narrower than text", start, 2, '*', [](TraceStream2& s) { s << 12345; }, "12345"},
        {"unsigned max", start, 0, ' ', [](TraceStream2& s) { s << std::numeric_limits<unsigned long>::max(); },
         "18446744073709551615"},
        {"long min", start, 0, ' ', [](TraceStream2& s) { s << std::numeric_limits<long>::min(); },
         "-9223372036854775808"},
        {"unsigned int", hex, 0, ' ', [](TraceStream2& s) { s << 0xDEADBEEFu; }, "deadbeef"},
        {"bool", start, 0, ' ', [](TraceStream2& s) { s << true << false; }, "10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compose([&](TraceStream2& s) {
                      // The state is set directly before the insertion, because the width is used
                      // up by the first piece written.
                      s.flags = c.flags;
                      s.width = c.width;
                      s.fill = c.fill;
                      c.insert(s);
                  }),
                  c.expected)
            << c.name;
    }
}

TEST_F(TraceStreamTest, WidthAppliesToTheNextInsertionOnly)
{
    // The width 4 pads "a" with three spaces and is then back to zero, so "b" and 7 follow without
    // padding.
    EXPECT_EQ(Compose([](TraceStream2& s) { s << uvo::detail::setw(4) << "a" << "b" << 7; }), "   ab7");
    // The accented letter is one unit, which leaves four dots of a width of 5. Counting its two
    // bytes would leave three.
    EXPECT_EQ(Compose([](TraceStream2& s) { s << uvo::detail::setw(5) << uvo::detail::setfill('.') << u"\u00e9"; }),
              "....\xC3\xA9");  // counted in UTF-16 units, not bytes
}

TEST_F(TraceStreamTest, StandardManipulatorsChangeTheFlags)
{
    // The base and showbase stay in force until changed. Decimal output has no prefix, so the
    // second number is bare although showbase is still set.
    EXPECT_EQ(Compose([](TraceStream2& s) { s << std::hex << std::showbase << 255 << " " << std::dec << 255; }),
              "0xff 255");
    EXPECT_EQ(Compose([](TraceStream2& s) { s << std::left << uvo::detail::setw(4) << 1 << "|"; }), "1   |");
}

TEST_F(TraceStreamTest, ResultCodesAreHexWithTheirMessage)
{
    using uvo::detail::result_formatter;
    EXPECT_EQ(Compose([](TraceStream2& s) { s << uvo::detail::format_result(0); }), "0x00000000 (No error)");
    EXPECT_EQ(Compose([](TraceStream2& s) { s << uvo::detail::format_result(uvo::make_result(0x80000046u)); }),
              "0x80000046 (Invalid argument)");
    // With a null message the parentheses are left out together with the text.
    EXPECT_EQ(Compose([](TraceStream2& s) { s << result_formatter{uvo::make_result(0x80000046u), nullptr}; }),
              "0x80000046");
    // The stream's hex flags and width do not reach the digits.
    EXPECT_EQ(Compose([](TraceStream2& s) {
                  // The width of 4 falls on the leading "0x" alone, which gains two spaces. The
                  // code still has eight digits and one prefix.
                  s << std::hex << std::showbase << uvo::detail::setw(4) << uvo::detail::format_result(0x2A);
              }),
              "  0x0000002a (Unknown result code)");
}

TEST_F(TraceStreamTest, Utf16IsWrittenAsUtf8WithLoneSurrogatesKept)
{
    // The units cover each UTF-8 length in turn: one byte for 0x41, two for 0xE9, three for 0x20AC
    // and four for the surrogate pair.
    const char16_t text[] = {0x0041, 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(Compose([&](TraceStream2& s) { s << text; }), "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // The 'x' keeps the two surrogates apart. Each is then encoded on its own in three bytes and
    // not replaced or dropped.
    const char16_t lone[] = {0xD800, u'x', 0xDC00, 0};
    EXPECT_EQ(Compose([&](TraceStream2& s) { s << lone; }), "\xED\xA0\x80x\xED\xB0\x80");
    const uvo::types::string16_t framework(u"ab\u00e9");
    EXPECT_EQ(Compose([&](TraceStream2& s) { s << framework << std::string("-") << framework; }),
              "ab\xC3\xA9-ab\xC3\xA9");
}

TEST_F(TraceStreamTest, CheckHeaderAndFileLine)
{
    using uvo::detail::file_line;
    using uvo::detail::format_check_error_header;
    EXPECT_EQ(Compose([](TraceStream2& s) { s << format_check_error_header{"a.cpp", 42, "f(x)", "bool"}; }),
              "a.cpp:42(f(x)),(bool) failed: ");
    // Null texts become the null marker and the line number is written as given, so a header is
    // complete even without its details.
    EXPECT_EQ(Compose([](TraceStream2& s) { s << format_check_error_header{nullptr, -1, nullptr, nullptr}; }),
              "(null):-1((null)),((null)) failed: ");
    EXPECT_EQ(Compose([](TraceStream2& s) { s << file_line{"b.cpp", 7} << file_line{nullptr, 0}; }),
              "b.cpp:7(null):0");
}

TEST_F(TraceStreamTest, ExplicitOptionsIgnoreTheStreamState)
{
    uvo::stream::format_options o;
    o.width = 6;
    o.base = 16;
    o.fill = L'0';
    o.showbase = true;
    // Captures the options by reference, so what one call sets is still there for the next use of
    // them.
    auto with = [&](std::int32_t alignment, wchar_t fill) {
        o.alignment = alignment;
        o.fill = fill;
        return Compose([&](TraceStream2& s) {
            // These values contradict the options on purpose. If the stream state were consulted,
            // the result would be octal or 20 wide.
            s.flags = flags::oct | flags::left;
            s.width = 20;
            uvo::detail::stream_insert_uint_base(s, o, 255u, 16, nullptr, 0);
        });
    };
    // "0xff" leaves two fills in a width of 6. Alignment 1 puts them before the prefix, 0 between
    // prefix and digits, and -1 after the digits.
    EXPECT_EQ(with(1, L'0'), "000xff");
    EXPECT_EQ(with(0, L'0'), "0x00ff");
    EXPECT_EQ(with(-1, L'0'), "0xff00");
    EXPECT_EQ(with(1, L'\u00e9'), "0xff");  // no single byte for the fill: no padding
    // The options still hold the accented fill from the call above, so the width of 6 adds no
    // padding here and only the given prefix "#" precedes the digit.
    EXPECT_EQ(Compose([&](TraceStream2& s) { uvo::detail::stream_insert_uint_base(s, o, 7ul, 10, "#", 1); }), "#7");
}

TEST_F(TraceStreamTest, StreamFillNarrowsTheWideCharacter)
{
    EXPECT_EQ(Compose([](TraceStream2& s) { uvo::detail::stream_fill(s, 3, L'0'); }), "000");
    // A zero character narrows successfully and is written as two zero bytes. The euro sign below
    // has no single byte, so nothing is written for it.
    EXPECT_EQ(Compose([](TraceStream2& s) { uvo::detail::stream_fill(s, 2, L'\0'); }), std::string(2, '\0'));
    EXPECT_EQ(Compose([](TraceStream2& s) { uvo::detail::stream_fill(s, 2, L'\u20ac'); }), "");
}

// --- buffer growth ---------------------------------------------------------------------------

class TraceGrowthTest : public ::testing::Test {
protected:
    // Sizes asked for after the opening call; every one of them must carry level 1000.
    std::vector<std::uint64_t> EnlargementSizes() const
    {
        const auto calls = tracer.Calls();
        std::vector<std::uint64_t> sizes;
        // Starts at 1 because call 0 is the one ShouldTrace made to open the buffer.
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].level, 1000u);
            sizes.push_back(calls[i].size);
        }
        return sizes;
    }

    RecordingTracer tracer;
    TraceLevelTester tester;
};

TEST_F(TraceGrowthTest, DoublesFrom512AndKeepsWhatWasWritten)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    std::string expected;
    // Each piece is 7 bytes, so 220 of them make 1540: past 512 and 1024 but below 2048, which
    // takes two doublings.
    for (int i = 0; i < 220; ++i) {
        const std::string piece = "piece" + std::to_string(i % 10) + ";";
        stream << piece.c_str();
        expected += piece;
    }
    ASSERT_GT(expected.size(), 1024u);
    ASSERT_LT(expected.size(), 2048u);
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single(), expected);
    // Growth requests carry level 1000, yet the message keeps the level it was opened with.
    EXPECT_EQ(tracer.Messages()[0].level, 300u);
    EXPECT_THAT(EnlargementSizes(), ::testing::ElementsAre(1024u, 2048u));
}

TEST_F(TraceGrowthTest, FirstPieceLargerThanTheBufferAsksForExactlyItsSize)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    // The request is the larger of the need and twice the capacity. For 5000 bytes against 1024
    // the need wins; the "!" then needs 5001 and doubling wins with 10000.
    const std::string big(5000, 'x');
    stream << big;
    stream << "!";
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single(), big + "!");
    EXPECT_THAT(EnlargementSizes(), ::testing::ElementsAre(5000u, 10000u));
}

TEST_F(TraceGrowthTest, Utf16TextGrowsTheBufferOnceForItsWholeLength)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    // The encoded length is worked out before writing: 900 bytes do not fit in 512, and one
    // doubling to 1024 is enough.
    const std::u16string euros(300, u'\u20ac');  // 900 bytes of UTF-8
    stream << std::u16string_view(euros);
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single().size(), 900u);
    EXPECT_THAT(EnlargementSizes(), ::testing::ElementsAre(1024u));
}

TEST_F(TraceGrowthTest, RefusedEnlargementDropsTheMessageSoFarButStillReturnsTheBuffer)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    // These 500 bytes fit in 512. The next 100 need 600, so the stream asks for 1024 and meets the
    // refusal.
    stream << std::string(500, 'a');
    tracer.SetEnlarge(RecordingTracer::Enlarge::RefuseKeepBuffer);
    // A refused write reports null and resets length and capacity, so the 500 bytes already
    // written are given up as well.
    EXPECT_EQ(stream.write(std::string(100, 'b').data(), 100), nullptr);
    EXPECT_EQ(stream.length, 0u);
    EXPECT_EQ(stream.capacity, 0u);
    // With capacity 0 the next piece asks for exactly its own size.
    tracer.SetEnlarge(RecordingTracer::Enlarge::Grant);
    stream << "tail";
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single(), "tail");
    EXPECT_THAT(EnlargementSizes(), ::testing::ElementsAre(1024u, 4u));
    // The stream still holds the buffer after the refusal and must hand it back on submit.
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
}

TEST_F(TraceGrowthTest, RefusalThatKeepsTheBufferStillSendsOneEmptyMessage)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    tracer.SetEnlarge(RecordingTracer::Enlarge::RefuseKeepBuffer);
    // Both pieces are dropped, but the tracer's buffer is still out, so an empty message goes back
    // with it.
    stream << std::string(600, 'a') << "more";
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single(), "");
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
}

TEST_F(TraceGrowthTest, RefusalThatDropsTheBufferSendsNothing)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    tracer.SetEnlarge(RecordingTracer::Enlarge::RefuseDropBuffer);
    stream << std::string(600, 'a');
    tracer.FailOpenWith(uvo::errors::eOutOfMemory);  // later pieces cannot reopen either
    stream << "more";
    // With the buffer gone there is nothing to return, so submitting reports sFalse and the tracer
    // sees no message.
    EXPECT_EQ(stream.SubmitMessage(), uvo::sFalse);
    EXPECT_TRUE(tracer.Messages().empty());
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
    EXPECT_EQ(tracer.ForeignSubmits(), 0u);
}

TEST_F(TraceGrowthTest, OverflowingSizeDropsThePieceWithoutAskingTheTracer)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 300));
    TraceStream2 stream(tester);
    stream << "kept";
    // Added to the 4 bytes already written, this size wraps in 64 bits to 3, which would seem to
    // fit. The stream has to notice that before comparing with the capacity.
    EXPECT_EQ(stream.reserve(std::numeric_limits<std::uint64_t>::max()), nullptr);
    stream << ";";
    stream.SubmitMessage();
    EXPECT_EQ(tracer.Single(), "kept;");
    // The single call is the opening one. Text written before and after the rejected request is
    // kept.
    EXPECT_EQ(tracer.Calls().size(), 1u);
}

TEST_F(TraceGrowthTest, EmptyMessageIsStillHandedBack)
{
    ASSERT_TRUE(tester.ShouldTrace(&tracer, 700));
    TraceStream2 stream(tester);
    EXPECT_EQ(stream.SubmitMessage(), uvo::sOk);
    EXPECT_EQ(tracer.Single(), "");
    // Submitting clears the tester's buffer, so the same buffer is not handed back twice.
    EXPECT_EQ(tester.buffer, nullptr);
}

// --- the one-statement form -----------------------------------------------------------------

TEST(TraceMacroTest, RefusedLevelEvaluatesNothingAndSendsNothing)
{
    RecordingTracer tracer(500);
    int evaluated = 0;
    // The side effect shows whether the inserted expressions were evaluated at all.
    auto count = [&] { return ++evaluated; };
    // A refused level skips the whole insertion chain, so arguments with side effects must not be
    // relied on in trace statements.
    UVO_TRACE(&tracer, 800) << "value " << count();
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(tracer.Messages().empty());

    UVO_TRACE(&tracer, 500) << "value " << count();
    EXPECT_EQ(evaluated, 1);
    ASSERT_EQ(tracer.Messages().size(), 1u);
    EXPECT_EQ(tracer.Messages()[0].level, 500u);
    EXPECT_EQ(tracer.Messages()[0].text, "value 1");

    // The macro takes a smart pointer as well as a raw one. Declared after the tracer, this one
    // gives up its reference before the tracer is destroyed.
    uvo::intrusive_ptr<uvo::ITracer> held(&tracer);
    UVO_TRACE(held, 300) << "held";
    UVO_TRACE(static_cast<uvo::ITracer*>(nullptr), 300) << "nowhere";
    // The last text is still "held", so the statement on a null tracer sent nothing.
    EXPECT_EQ(tracer.Texts().back(), "held");
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
}

TEST(TraceMacroTest, ThreadsShareOneTracer)
{
    RecordingTracer tracer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&tracer, t] {
            // The 600 letters exceed the first 512 bytes, so each message also goes through an
            // enlargement while other threads use the tracer.
            for (int i = 0; i < 200; ++i)
                UVO_TRACE(&tracer, 800) << "thread " << t << " message " << i << " " << std::string(600, 'z');
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read only after the threads have joined. The order between threads is not fixed, so the
    // check is on the total, 4 times 200, and on each text being whole and unmixed.
    const auto texts = tracer.Texts();
    ASSERT_EQ(texts.size(), 800u);
    for (const auto& text : texts)
        EXPECT_THAT(text, ::testing::MatchesRegex("thread [0-3] message [0-9]+ z{600}"));
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
}

} // namespace
