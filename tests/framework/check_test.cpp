// Exercises the check macros that throw and those that write to a tracer, with passing and failing
// expressions. The fixture's helpers count their own calls, which lets a test prove that a checked
// expression runs exactly once and that streamed parts are evaluated only when a message is really
// built. Throwing checks are judged by the exception caught, traced ones by the text and level a
// RecordingTracer has stored. The text defined here is what the forms without an explicit location
// report as their file.
#define UVO_SOURCE_FILE "tests/framework/check"
#include <uvo/rtl/check.h>

#include "recording_tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uvo::types::string16_t;
using uvo_test::RecordingTracer;

// The expected messages below spell this text out again, so a change here has to be repeated in
// them.
constexpr char kFile[] = "gui/task_list_model";

std::u16string Text(const string16_t& s) { return std::u16string(s.data(), s.size()); }

// googletest builds a new fixture for each test, so both counters and the tracer start empty every
// time.
class CheckTest : public ::testing::Test {
protected:
    // The traced checks print the source text of their expression, so this method's name and
    // arguments are part of several expected messages.
    result_t Call(result_t code)
    {
        ++calls;
        return code;
    }
    bool Test(bool value)
    {
        ++calls;
        return value;
    }
    // Stands on the right of `<<` in a check. A count of 0 afterwards shows that the part was
    // skipped together with the message; where it does run, it adds a 7 to the text.
    int Part()
    {
        ++parts;
        return 7;
    }

    int calls = 0;
    int parts = 0;
    RecordingTracer tracer;
};

// The comma in `Pick<int, 2>()` splits macro arguments, since angle brackets do not protect it
// from the preprocessor. A check has to put such an expression back together, in its evaluation as
// well as in its printed text.
template <class A, int N>
result_t Pick()
{
    return uvo::make_result(0x80000046u);
}

// --- throwing checks ---------------------------------------------------------------------------

TEST_F(CheckTest, ResultCheckPassesEveryNonNegativeCode)
{
    // The three codes cover both ends of the non-negative range; a result counts as failed only
    // when it is negative, that is, when its top bit is set.
    for (result_t code : {0, 1, 0x7FFFFFFF}) {
        EXPECT_NO_THROW(UVO_THROW_IF_FAILED_AT(kFile, 1, Call(code)) << "never" << Part());
    }
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(parts, 0);
}

TEST_F(CheckTest, FailedResultCheckThrowsWithCodeLocationAndParts)
{
    try {
        // 0x80000000 is the lowest negative code, the opposite end from the passing ones. The
        // parts are joined with nothing between them, so the spaces and brackets have to be in the
        // literals.
        UVO_THROW_IF_FAILED_AT(kFile, 120, Call(uvo::make_result(0x80000000u)))
            << "Cannot delete task statistics of task " << string16_t(u"Scan") << " (" << std::uint64_t{7} << ")";
        FAIL() << "no exception";
    } catch (const uvo::CheckResultFailedException& e) {
        EXPECT_STREQ(e.what(), "CheckResultFailedException");
        EXPECT_STREQ(e.GetFile(), kFile);
        EXPECT_EQ(e.GetLine(), 120);
        EXPECT_EQ(e.GetInfo()->what, "Expression failed");
        EXPECT_EQ(e.GetResult(), uvo::make_result(0x80000000u));
        EXPECT_EQ(Text(e.GetMessage()), u"Cannot delete task statistics of task Scan (7)");
        // The full text strings together the class name, the message, the code in hex with its
        // description, and the location. It ends in a space, which the comparison includes.
        EXPECT_EQ(Text(uvo::GetExceptionFullText(e)),
                  u"CheckResultFailedException - Cannot delete task statistics of task Scan (7): 0x80000000 "
                  u"(Unknown result code). At gui/task_list_model(120) ");
    }
    EXPECT_EQ(calls, 1);
}

TEST_F(CheckTest, ThrowingChecksWithoutPartsHaveEmptyMessages)
{
    try {
        UVO_THROW_IF_FAILED_AT(kFile, 3, Call(uvo::errors::eNotFound));
    } catch (const uvo::CheckResultFailedException& e) {
        EXPECT_TRUE(e.GetMessage().empty());
        EXPECT_EQ(e.GetResult(), uvo::errors::eNotFound);
    }
    try {
        UVO_THROW_UNLESS_AT(kFile, 4, Test(false));
    } catch (const uvo::CheckFailedException& e) {
        EXPECT_TRUE(e.GetMessage().empty());
    }
    EXPECT_EQ(calls, 2);
}

TEST_F(CheckTest, FailedConditionThrowsCheckFailedExceptionWithoutBlock)
{
    EXPECT_NO_THROW(UVO_THROW_UNLESS_AT(kFile, 1, Test(true)) << Part());
    try {
        UVO_THROW_UNLESS_AT(kFile, 77, Test(false)) << "Application settings are not valid";
        FAIL() << "no exception";
    } catch (const uvo::CheckFailedException& e) {
        EXPECT_STREQ(e.GetFile(), kFile);
        EXPECT_EQ(e.GetLine(), 77);
        // A plain condition has no result code of its own, so the exception carries no info block
        // and reports the fixed code 0x80000151.
        EXPECT_EQ(e.GetInfo(), nullptr);
        EXPECT_EQ(e.GetResult(), uvo::make_result(0x80000151u));
        EXPECT_EQ(Text(e.GetMessage()), u"Application settings are not valid");
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(parts, 0);
}

TEST_F(CheckTest, PlainFormsUseTheUnitsFixedFileText)
{
    try {
        UVO_THROW_IF_FAILED(Call(-1));
    } catch (const uvo::CheckResultFailedException& e) {
        EXPECT_STREQ(e.GetFile(), "tests/framework/check");
        EXPECT_GT(e.GetLine(), 0);
    }
    UVO_TRACE_UNLESS(&tracer, Test(false));
    EXPECT_THAT(tracer.Single(), ::testing::StartsWith("tests/framework/check:"));
}

TEST_F(CheckTest, ChecksNestInsideIfElse)
{
    bool elseTaken = false;
    // The braces are left out on purpose: the macro must expand to one statement whose hidden
    // branches do not capture the `else` that follows.
    if (calls == 0)
        UVO_THROW_UNLESS_AT(kFile, 1, Test(true)) << "x";
    else
        elseTaken = true;
    EXPECT_FALSE(elseTaken);
    // The check above has raised `calls` to 1, so this time the `else` is taken and the traced
    // check never runs, which is why the tracer stays empty.
    if (calls == 0)
        UVO_TRACE_IF_FAILED_AT(kFile, 1, &tracer, Call(-1)) << "x";
    else
        elseTaken = true;
    EXPECT_TRUE(elseTaken);
    EXPECT_TRUE(tracer.Messages().empty());
}

// --- traced checks -----------------------------------------------------------------------------

TEST_F(CheckTest, FailedTracedResultCheckWritesHeaderCodeAndParts)
{
    // The header gives file, line, expression text and the test applied to it, then the code with
    // its description. The streamed parts follow at once, so a caller who wants a gap must begin
    // the first part with a space.
    UVO_TRACE_IF_FAILED_AT("app/gui_app", 42, &tracer, Call(uvo::errors::eUnspecified)) << "Cannot start task";
    ASSERT_EQ(tracer.Messages().size(), 1u);
    EXPECT_EQ(tracer.Messages()[0].level, 300u);
    EXPECT_EQ(tracer.Messages()[0].text,
              "app/gui_app:42(Call(uvo::errors::eUnspecified)),(UVO_SUCCEEDED(_result)) failed: "
              "result = 0x8000004b (Unspecified error)Cannot start task");
    EXPECT_EQ(calls, 1);
}

TEST_F(CheckTest, FailedTracedConditionWritesResultFalse)
{
    // 9 < 3 is false, and the first part follows the result directly, which gives `false9 invalid
    // row`.
    const int row = 9, count = 3;
    UVO_TRACE_UNLESS_AT("gui/models", 7, &tracer, row < count) << row << " invalid row";
    EXPECT_EQ(tracer.Single(), "gui/models:7(row < count),(bool) failed: result = false9 invalid row");
}

TEST_F(CheckTest, TracedChecksWriteNothingWhenPassingOrRefused)
{
    UVO_TRACE_IF_FAILED_AT(kFile, 1, &tracer, Call(1)) << Part();
    UVO_TRACE_UNLESS_AT(kFile, 1, &tracer, Test(true)) << Part();
    // Lower numbers are more severe: a tracer limited to 200 refuses the checks' error level of
    // 300.
    RecordingTracer refusing(200);
    UVO_TRACE_IF_FAILED_AT(kFile, 1, &refusing, Call(-1)) << Part();
    UVO_TRACE_UNLESS_AT(kFile, 1, &refusing, Test(false)) << Part();
    UVO_TRACE_IF_FAILED_AT(kFile, 1, static_cast<uvo::ITracer*>(nullptr), Call(-1)) << Part();
    UVO_TRACE_UNLESS_AT(kFile, 1, uvo::detail::NullTracer::Instance(), Test(false)) << Part();
    // All six expressions ran, even with a refusing, null or do-nothing tracer. Only the message
    // may be dropped, so a call with side effects can stand inside a traced check.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(parts, 0);
    EXPECT_TRUE(tracer.Messages().empty());
    EXPECT_TRUE(refusing.Messages().empty());
    EXPECT_EQ(refusing.Calls().size(), 2u);  // one level test per failure, nothing more
}

TEST_F(CheckTest, TracedCheckCanHandTheCodeBack)
{
    // The odd starting value shows that the variable is written on success too: sFalse passes the
    // check without a message and still arrives in `kept`.
    result_t kept = 12345;
    UVO_TRACE_IF_FAILED_TO(kept, kFile, 1, &tracer, Call(uvo::sFalse)) << "not written";
    EXPECT_EQ(kept, uvo::sFalse);
    UVO_TRACE_IF_FAILED_TO(kept, kFile, 52, &tracer, Pick<int, 2>()) << "Cannot create remote rpc";
    EXPECT_EQ(kept, uvo::errors::eInvalidArgument);
    EXPECT_EQ(tracer.Single(), "gui/task_list_model:52(Pick<int, 2>()),(UVO_SUCCEEDED(_result)) failed: "
                               "result = 0x80000046 (Invalid argument)Cannot create remote rpc");
}

// A check made by hand writes what the traced checks write for the same expression text, at
// the level asked for, and nothing (not even its parts) when the tracer refuses that level.
TEST_F(CheckTest, HandMadeCheckMessagesReadAsTheTracedChecks)
{
    UVO_TRACE_IF_FAILED_AT("gui/models", 9, &tracer, Call(uvo::errors::eNotFound)) << " failed to get " << Part();
    const result_t found = uvo::errors::eNotFound;
    UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::error, "gui/models", 9, &tracer, "Call(uvo::errors::eNotFound)", found)
        << " failed to get " << Part();
    const int row = 9, count = 3;
    UVO_TRACE_UNLESS_AT("gui/models", 7, &tracer, row < count) << row << " invalid row";
    UVO_TRACE_CONDITION_FAILED_AT(uvo::trace_level::error, "gui/models", 7, &tracer, "row < count")
        << row << " invalid row";
    // Messages 0 and 1 come from the result checks and 2 and 3 from the conditions. Both members
    // of a pair use the same file, line and expression text, so they must match to the character.
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].text, messages[0].text);
    EXPECT_EQ(messages[3].text, messages[2].text);
    EXPECT_EQ(messages[1].level, 300u);

    UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::info, "gui/popups", 121, &tracer,
                              "event.GetAdditionalData(fieldName, data)", found)
        << " failed to get " << "TaskName";
    EXPECT_EQ(tracer.Messages().back().level, 700u);
    EXPECT_EQ(tracer.Messages().back().text,
              "gui/popups:121(event.GetAdditionalData(fieldName, data)),(UVO_SUCCEEDED(_result)) failed: "
              "result = 0x8000004c (Not found) failed to get TaskName");

    // A limit of 300 refuses the info level of 700. `parts` therefore stays at the 2 reached by
    // the first two checks of this test.
    RecordingTracer refusing(uvo::trace_level::error);
    UVO_TRACE_CHECK_FAILED_AT(uvo::trace_level::info, "f", 1, &refusing, "e", found) << Part();
    UVO_TRACE_CONDITION_FAILED_AT(uvo::trace_level::info, "f", 1, &refusing, "e") << Part();
    EXPECT_TRUE(refusing.Messages().empty());
    EXPECT_EQ(parts, 2);
}

TEST_F(CheckTest, TracedCheckAcceptsOwningTracerPointers)
{
    uvo::intrusive_ptr<uvo::ITracer> held(&tracer);
    UVO_TRACE_IF_FAILED_AT(kFile, 2, held, Call(-1)) << u"\u00e9";
    // The UTF-16 character arrives as its two UTF-8 bytes, 0xC3 0xA9. The code -1 has no
    // description of its own.
    EXPECT_THAT(tracer.Single(), ::testing::EndsWith("(Unknown result code)\xC3\xA9"));
    // Every text buffer taken from the tracer has been given back by the time the check statement
    // ends.
    EXPECT_EQ(tracer.OpenBuffers(), 0u);
}

} // namespace
