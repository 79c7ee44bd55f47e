/*
 * Exercises the framework's exception classes: what they report after construction, how a shared
 * block holds result codes, properties and call stacks, and how operator<< builds messages. Two
 * helpers wrap heap copies in a DescribedValue, which SetProperty stores in the block. Copies,
 * assignments and clones point at the same block and count references, so tests compare GetInfo()
 * pointers and watch the count. The call-stack fixture swaps in a fake backtrace function and puts
 * the old one back afterwards. A counting allocator makes allocations fail on demand, to show what
 * a failed clone or append leaves behind.
 */
#include <uvo/rtl/exception.h>
#include <uvo/rtl/exceptions.h>

#include "counting_allocator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using uvo::types::string16_t;

constexpr char kFile[] = "framework/a.cpp";

const uvo::detail::ExceptionProperty* Property(const uvo::exception& e, const char* name)
{
    return e.GetInfo() ? e.GetInfo()->Find(name) : nullptr;
}

// Gives 0 both for an exception without a block and for a block with no properties, so tests that
// must tell these apart check GetInfo() as well.
std::size_t PropertyCount(const uvo::exception& e)
{
    return e.GetInfo() ? e.GetInfo()->properties.size() : 0;
}

// Needs an exception that already has a block, because the pointer is not checked. A RuntimeError
// has none until its first property is set.
std::int32_t References(const uvo::exception& e) { return e.GetInfo()->references.load(); }

// A 32-bit value of kind 20 or 21, as the framework stores plain properties.
uvo::DescribedValue PlainValue(std::uint8_t kind, std::uint32_t value)
{
    // Static, so the bytes outlive the returned value even if the descriptor keeps just a pointer
    // to them. Kind 20 selects the first row and any other kind the second, so pass 20 or 21 to
    // keep the kind and its code in step.
    static const std::uint8_t code[][2] = {{0x01, 20}, {0x01, 21}};
    void* copy = std::malloc(sizeof value);
    std::memcpy(copy, &value, sizeof value);
    return uvo::DescribedValue{uvo::CompactDescriptor{nullptr, 4, 0x1E, code[kind == 20 ? 0 : 1], 2}, copy, kind};
}

// A narrow framework string, which needs its destructor run.
uvo::DescribedValue TextValue(const char* text)
{
    static const std::uint8_t code[2] = {0x01, 0x07};
    void* copy = std::malloc(sizeof(uvo::types::string8_t));
    // The storage is raw malloc memory, so the string has to be constructed in place before it can
    // be used.
    new (copy) uvo::types::string8_t(text);
    return uvo::DescribedValue{uvo::CompactDescriptor{nullptr, sizeof(uvo::types::string8_t), 0x00, code, 2}, copy, 7};
}

// --- construction -------------------------------------------------------------------------

TEST(ExceptionTest, RuntimeErrorHasNoBlockAndNoResult)
{
    const uvo::RuntimeError e(kFile, 12, u"No connection to product");
    EXPECT_STREQ(e.what(), "RuntimeError");
    EXPECT_EQ(e.GetInfo(), nullptr);
    // With no block there is no stored code to read, and GetResult() falls back to 0x80000151.
    // Several tests below rely on this same default.
    EXPECT_EQ(e.GetResult(), uvo::make_result(0x80000151u));
    EXPECT_EQ(e.GetMessage(), string16_t(u"No connection to product"));
    EXPECT_EQ(e.GetDescription(), e.GetMessage());
    EXPECT_STREQ(e.GetFile(), kFile);
    EXPECT_EQ(e.GetLine(), 12);
}

TEST(ExceptionTest, BareRootWithoutBlockIsUnknown)
{
    const uvo::exception e(nullptr, 0);
    EXPECT_STREQ(e.what(), "Unknown exception");
    EXPECT_EQ(e.GetResult(), uvo::make_result(0x80000151u));
}

TEST(ExceptionTest, ResultCodeExceptionStoresTheCodeAsProperty)
{
    const uvo::ResultCodeException e(kFile, 3, u"", uvo::make_result(0x8000004Cu));
    EXPECT_STREQ(e.what(), "ResultCodeException");
    EXPECT_EQ(e.GetResult(), uvo::make_result(0x8000004Cu));
    ASSERT_NE(e.GetInfo(), nullptr);
    // The block's what text is separate from what(): the class name comes back from what() while
    // this one stays empty. Only the check exceptions in these tests fill it.
    EXPECT_EQ(e.GetInfo()->what, "");
    EXPECT_TRUE(e.GetInfo()->call_stack.empty());
    EXPECT_TRUE(e.GetInfo()->modules.empty());
    ASSERT_EQ(PropertyCount(e), 1u);

    const auto& property = e.GetInfo()->properties[0];
    EXPECT_STREQ(property.name, "uvo.result");
    EXPECT_EQ(property.type_identity, 0x2B193A6Fu);
    EXPECT_EQ(property.value.kind, 20u);
    EXPECT_EQ(property.value.descriptor.table, nullptr);
    EXPECT_EQ(property.value.descriptor.size, 4u);
    EXPECT_EQ(property.value.descriptor.flags, 0x1E);
    ASSERT_EQ(property.value.descriptor.code_length, 2u);
    EXPECT_EQ(property.value.descriptor.code[0], 0x01);
    // 0x14 is 20, so the second code byte repeats the kind checked above.
    EXPECT_EQ(property.value.descriptor.code[1], 0x14);
}

TEST(ExceptionTest, ResultFamilyClassesAndTheirCodes)
{
    // The caller passes no code here: the class supplies 0x80000046 itself, whereas the other
    // classes in this test report the code they were given.
    EXPECT_EQ(uvo::InvalidArgumentException(kFile, 1, u"x").GetResult(), uvo::make_result(0x80000046u));
    EXPECT_STREQ(uvo::InvalidArgumentException(kFile, 1, u"x").what(), "InvalidArgumentException");
    EXPECT_EQ(uvo::InvalidResultException(kFile, 1, u"x", -7).GetResult(), -7);
    EXPECT_STREQ(uvo::InvalidResultException(kFile, 1, u"x", -7).what(), "InvalidResultException");
    EXPECT_EQ(uvo::SystemException(kFile, 1, u"x", uvo::make_result(0x8006000Bu)).GetResult(),
              uvo::make_result(0x8006000Bu));
    const uvo::GetInterfaceException gi(kFile, 1, uvo::make_result(0x80000001u), 0x9CCA5603u);
    EXPECT_STREQ(gi.what(), "GetInterfaceException");
    EXPECT_EQ(gi.GetResult(), uvo::make_result(0x80000001u));
    EXPECT_EQ(gi.GetInterfaceId(), 0x9CCA5603u);
    EXPECT_TRUE(gi.GetMessage().empty());
    EXPECT_EQ(uvo::ResultCodeException(kFile, 1, u"", 5).GetResult(), 5);  // a success code stays as given
}

TEST(ExceptionTest, CheckFailedExceptionHasNothingButLocation)
{
    const uvo::CheckFailedException e(kFile, 9);
    EXPECT_STREQ(e.what(), "CheckFailedException");
    EXPECT_EQ(e.GetInfo(), nullptr);
    EXPECT_TRUE(e.GetMessage().empty());
    EXPECT_EQ(e.GetResult(), uvo::make_result(0x80000151u));
}

// --- the call stack -------------------------------------------------------------------------

class CallStackTest : public ::testing::Test {
protected:
    // Matches the backtrace signature and fills the buffer with made-up addresses that carry the
    // frame number: frame 0 is 0x1000, frame 5 is 0x1005. It returns at most size entries, so a
    // completely full buffer is the caller's one hint that frames may have been cut off.
    static int Fake(void** buffer, int size)
    {
        sizes.push_back(size);
        const int n = std::min(size, depth);
        for (int i = 0; i < n; ++i)
            buffer[i] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + i));
        return n;
    }
    void SetUp() override
    {
        sizes.clear();
        // The replacement outlives this test object, so the previous function is saved here and
        // restored in TearDown. Otherwise later tests would capture fake frames.
        previous = uvo::detail::SetBacktraceFunction(&Fake);
    }
    void TearDown() override { uvo::detail::SetBacktraceFunction(previous); }

    // Static because Fake is installed as a plain function pointer and has no fixture object to
    // read from. SetUp clears sizes but not depth, so each test sets its own depth.
    static inline int depth = 0;
    static inline std::vector<int> sizes;
    uvo::detail::BacktraceFunction previous = nullptr;
};

// Also pins down how the capture buffer grows: it starts at 64 entries and doubles as long as it
// comes back full. Depth 63 fits at once. Depth 64 fills the buffer exactly, so 128 is tried as
// well, and depth 200 takes 64, 128 and 256. The kept count is the depth minus five, or zero when
// there are no more than five frames.
TEST_F(CallStackTest, CheckConstructorDropsTheFiveInnermostFrames)
{
    struct Case {
        int depth;
        std::size_t kept;
        std::vector<int> sizes;
    };
    const std::vector<Case> cases = {
        {0, 0, {64}}, {5, 0, {64}}, {6, 1, {64}}, {63, 58, {64}}, {64, 59, {64, 128}}, {200, 195, {64, 128, 256}},
    };
    for (const Case& c : cases) {
        depth = c.depth;
        // The sizes pile up across cases otherwise, since SetUp runs once for the whole loop.
        sizes.clear();
        const uvo::CheckResultFailedException e(kFile, 4, "Expression failed", uvo::make_result(0x80000046u));
        ASSERT_EQ(e.GetInfo()->call_stack.size(), c.kept) << c.depth;
        if (c.kept > 0) {
            // Frames 0x1000 to 0x1004 are dropped, so the first one kept is 0x1005. For depth 64
            // the last is 0x103F, which shows that the outer end is not trimmed.
            EXPECT_EQ(e.GetInfo()->call_stack[0], reinterpret_cast<void*>(0x1005)) << c.depth;
            EXPECT_EQ(e.GetInfo()->call_stack[c.kept - 1], reinterpret_cast<void*>(0x1000 + c.depth - 1)) << c.depth;
        }
        EXPECT_EQ(sizes, c.sizes) << c.depth;
    }
}

TEST_F(CallStackTest, CheckResultFailedExceptionKeepsWhatTextStackAndCode)
{
    depth = 8;
    const uvo::CheckResultFailedException e(kFile, 4, "Expression failed", uvo::make_result(0x8000004Bu));
    EXPECT_STREQ(e.what(), "CheckResultFailedException");
    EXPECT_EQ(e.GetInfo()->what, "Expression failed");
    // Eight fake frames less the five innermost.
    EXPECT_EQ(e.GetInfo()->call_stack.size(), 3u);
    EXPECT_EQ(e.GetResult(), uvo::make_result(0x8000004Bu));
    EXPECT_EQ(PropertyCount(e), 1u);
    EXPECT_TRUE(e.GetMessage().empty());
}

// Uses no fixture, so the real backtrace function is in place. The argument is the number of
// innermost frames to skip, and skipping more than exist gives an empty list.
TEST(CallStackRealTest, SystemBacktraceGivesFrames)
{
    EXPECT_FALSE(uvo::detail::CaptureCallStack(0).empty());
    EXPECT_TRUE(uvo::detail::CaptureCallStack(100000).empty());
}

// --- sharing, copying, properties --------------------------------------------------------------

TEST(ExceptionTest, CopiesShareOneBlockWithoutCopyOnWrite)
{
    // Held by pointer so that the original can be destroyed before the copy, to show that the copy
    // keeps the block alive.
    auto source = std::make_unique<uvo::ResultCodeException>(kFile, 1, u"m", uvo::make_result(0x8000004Cu));
    uvo::ResultCodeException copy(*source);
    EXPECT_EQ(copy.GetInfo(), source->GetInfo());
    EXPECT_EQ(References(copy), 2);

    // A write through either object lands in the one shared block, so changing a copy also changes
    // the exception it was copied from.
    copy.SetResult(uvo::make_result(0x80000045u));
    EXPECT_EQ(source->GetResult(), uvo::make_result(0x80000045u));
    source->SetResult(uvo::make_result(0x80000046u));
    EXPECT_EQ(copy.GetResult(), uvo::make_result(0x80000046u));
    EXPECT_EQ(PropertyCount(copy), 1u);  // replaced, not added

    source.reset();
    EXPECT_EQ(References(copy), 1);
    EXPECT_EQ(copy.GetResult(), uvo::make_result(0x80000046u));
    EXPECT_EQ(copy.GetMessage(), string16_t(u"m"));
}

TEST(ExceptionTest, AssignmentSharesTheOtherBlockAndDropsItsOwn)
{
    // This object starts with a block of its own holding -1. Assignment replaces it with b's
    // block, whose count goes to 2 and falls back to 1 when b leaves the scope. Line and message
    // come over too.
    uvo::ResultCodeException a(kFile, 1, u"a", -1);
    {
        uvo::ResultCodeException b(kFile, 2, u"b", -2);
        a = b;
        EXPECT_EQ(References(b), 2);
    }
    EXPECT_EQ(References(a), 1);
    EXPECT_EQ(a.GetResult(), -2);
    EXPECT_EQ(a.GetLine(), 2);
    EXPECT_EQ(a.GetMessage(), string16_t(u"b"));
}

TEST(ExceptionTest, CopiesDieOnManyThreads)
{
    const uvo::ResultCodeException source(kFile, 1, u"shared", -3);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&source] {
            // Each pass takes two references, one for the copy and one for the clone, and drops
            // both. Over eight threads that makes 32000 increments and as many decrements on one
            // counter. A lost update would leave the final count off 1 or free the block too
            // early.
            for (int i = 0; i < 2000; ++i) {
                uvo::ResultCodeException copy(source);
                std::unique_ptr<uvo::Exception> clone(copy.Clone());
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(References(source), 1);
}

TEST(ExceptionTest, PropertyNamesUpToThirtyOneCharacters)
{
    uvo::RuntimeError e(kFile, 1, u"");
    // 26 letters and 5 digits make 31 characters, or 32 bytes with the terminating zero. The name
    // tried below has one digit more; it is refused with bad_alloc and leaves the property count
    // unchanged.
    e.SetProperty("abcdefghijklmnopqrstuvwxyz01234", PlainValue(21, 2), 1);
    ASSERT_NE(e.GetInfo(), nullptr);  // the first property creates the block
    EXPECT_EQ(e.GetInfo()->what, "");
    EXPECT_THROW(e.SetProperty("abcdefghijklmnopqrstuvwxyz012345", PlainValue(21, 2), 1), std::bad_alloc);
    EXPECT_EQ(PropertyCount(e), 1u);
}

TEST(ExceptionTest, PropertiesGrowInOrderOfFirstSet)
{
    uvo::RuntimeError e(kFile, 1, u"");
    for (int i = 0; i < 9; ++i)
        e.SetProperty(("p" + std::to_string(i)).c_str(), TextValue(std::string(40, char('a' + i)).c_str()), 7);
    // Setting an existing name swaps the value in place: the count stays 9 and p3 keeps its
    // position between p2 and p4.
    e.SetProperty("p3", TextValue("replaced"), 7);
    ASSERT_EQ(PropertyCount(e), 9u);
    // The ninth property no longer fits in 8 slots, so the capacity doubles to 16.
    EXPECT_EQ(e.GetInfo()->properties.capacity(), 16u);
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(e.GetInfo()->properties[static_cast<std::size_t>(i)].name, ("p" + std::to_string(i)).c_str());
    // The value is an untyped pointer. This cast is valid because TextValue placed a string8_t
    // there.
    const auto* replaced = static_cast<const uvo::types::string8_t*>(Property(e, "p3")->value.value);
    EXPECT_EQ(std::string(replaced->data(), replaced->size()), "replaced");
}

TEST(ExceptionTest, ResultFallsBackToSystemAndModuleProperties)
{
    uvo::RuntimeError os(kFile, 1, u"");
    os.SetProperty("os.result", PlainValue(21, 2), 0);
    // The system error number is added to a base: 0x80010100 + 2 gives 0x80010102. A module error
    // has just text and no number, so further down it yields the bare base.
    EXPECT_EQ(os.GetResult(), uvo::make_result(0x80010102u));
    os.SetResult(uvo::make_result(0x80000067u));
    // An explicit result takes precedence over the system error set before it.
    EXPECT_EQ(os.GetResult(), uvo::make_result(0x80000067u));

    uvo::RuntimeError module(kFile, 1, u"");
    module.SetProperty("os.module_result", TextValue("libx.so: bad"), 0);
    EXPECT_EQ(module.GetResult(), uvo::make_result(0x80010100u));

    uvo::RuntimeError wrongKind(kFile, 1, u"");
    wrongKind.SetProperty("uvo.result", PlainValue(21, 5), 0);  // kind 21 under the code's name
    // The name alone is not enough. A value of the wrong kind is passed over, so the default comes
    // back and not 5.
    EXPECT_EQ(wrongKind.GetResult(), uvo::make_result(0x80000151u));
}

// --- clone and throw -------------------------------------------------------------------------

// Stands in for a class that, like the time error, derives from SystemException directly.
class DerivedSystemError : public uvo::SystemException {
public:
    using SystemException::SystemException;
    // Overrides what() and nothing else. Throw and Clone are inherited, so they build a
    // SystemException and the derived part is lost.
    const char* what() const noexcept override { return "TimeSystemError"; }
};

TEST(ExceptionTest, ThrowAndCloneKeepTheMostDerivedClass)
{
    const uvo::CheckResultFailedException e(kFile, 5, "Expression failed", -5);
    try {
        // Throws a copy that shares the block, which is why the caught object has the same
        // GetInfo() pointer.
        e.Throw();
    } catch (const uvo::CheckResultFailedException& caught) {
        EXPECT_EQ(caught.GetInfo(), e.GetInfo());
        EXPECT_STREQ(caught.what(), "CheckResultFailedException");
    }
    std::unique_ptr<uvo::Exception> clone(e.Clone());
    EXPECT_NE(dynamic_cast<uvo::CheckResultFailedException*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetInfo(), e.GetInfo());

    const uvo::GetInterfaceException gi(kFile, 5, -1, 0x1234u);
    std::unique_ptr<uvo::Exception> giClone(gi.Clone());
    // The interface id has to survive the clone as well, not just the contents of the shared
    // block.
    EXPECT_EQ(static_cast<uvo::GetInterfaceException&>(*giClone).GetInterfaceId(), 0x1234u);
}

TEST(ExceptionTest, ClassWithoutItsOwnBaseThrowsAndClonesItsParent)
{
    const DerivedSystemError e(kFile, 8, u"Cannot get system time", uvo::make_result(0x8006000Bu));
    bool caughtDerived = false;
    try {
        e.Throw();
    } catch (const DerivedSystemError&) {
        caughtDerived = true;
    } catch (const uvo::SystemException& caught) {
        EXPECT_STREQ(caught.what(), "SystemException");
        EXPECT_EQ(caught.GetMessage(), e.GetMessage());
        EXPECT_EQ(caught.GetInfo(), e.GetInfo());
    }
    EXPECT_FALSE(caughtDerived);
    std::unique_ptr<uvo::Exception> clone(e.Clone());
    EXPECT_STREQ(clone->what(), "SystemException");
}

TEST(ExceptionTest, FailedCloneReleasesWhatItTook)
{
    uvo_test::CountingAllocator allocator;
    {
        // The text must be too long for the string's inline buffer. Copying it then needs an
        // allocation, which gives the clone a point at which to fail.
        const string16_t message(u"a message longer than inline", &allocator);
        const uvo::ResultCodeException e(kFile, 1, message, -1);
        EXPECT_EQ(References(e), 1);
        allocator.FailAfter(0);
        EXPECT_THROW(std::unique_ptr<uvo::Exception>(e.Clone()), std::bad_alloc);
        // By the time the message copy fails, the clone may already have taken a reference to the
        // block. The count must be back at 1, or the block would never be freed.
        EXPECT_EQ(References(e), 1);
        // Turns the forced failures off again. The inner scope then ends, so the string and the
        // exception have given back their memory before the allocator's counters are read.
        allocator.FailAfter(-1);
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
    EXPECT_EQ(allocator.refs(), 0u);
}

// --- message parts ---------------------------------------------------------------------------

TEST(ExceptionMessageTest, PartsAreJoinedWithoutSeparators)
{
    // A surrogate pair encoding U+1F600. The other array holds a high surrogate with no partner,
    // which must pass through unchanged because UTF-16 parts are not validated.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    const char16_t lone[] = {0xD800, u'x', 0};
    const char* nothing = nullptr;
    uvo::CheckResultFailedException e(kFile, 1, "Expression failed", -1);
    e << "Cannot delete task statistics of task " << string16_t(u"Scan") << " (" << std::uint64_t{7} << ")";
    EXPECT_EQ(e.GetMessage(), string16_t(u"Cannot delete task statistics of task Scan (7)"));

    uvo::CheckFailedException parts(kFile, 1);
    // Narrow parts end at their first zero byte: "\0abc" adds nothing and "ab\0cd" adds just ab. A
    // null pointer also adds nothing. Zero still prints as one digit, and the largest 64-bit value
    // prints in full.
    parts << "" << "\0abc" << "ab\0cd" << nothing << std::uint64_t{0} << "|"
          << std::numeric_limits<std::uint64_t>::max() << "|" << string16_t(pair) << string16_t(lone) << -12;
    EXPECT_EQ(parts.GetMessage(), string16_t(u"ab0|18446744073709551615|\U0001F600\xD800x-12"));
}

TEST(ExceptionMessageTest, NonAsciiNarrowTextIsDecodedLeniently)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    };
    // Valid UTF-8 becomes UTF-16, and each byte that cannot be decoded becomes one question mark.
    // The truncated pair E2 82 gives two, the encoded surrogate ED A0 80 three. Decoding goes on
    // with the next byte, so the z after a stray 80 is kept.
    const std::vector<Case> cases = {
        {"utf-8 path", "/home/\xC3\xA9t\xC3\xA9", u"/home/\u00e9t\u00e9"},
        {"cyrillic error text", "\xD0\x9D\xD0\xB5\xD1\x82", u"\u041d\u0435\u0442"},
        {"four-byte sequence", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"latin-1 byte", "caf\xE9", u"caf?"},
        {"truncated sequence", "a\xE2\x82", u"a??"},
        {"stray continuation", "\x80z", u"?z"},
        {"overlong form", "\xC0\xAF", u"??"},
        {"encoded surrogate", "\xED\xA0\x80", u"???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"????"},
    };
    for (const Case& c : cases) {
        uvo::CheckResultFailedException e(kFile, 1, "Expression failed", uvo::make_result(0x8000004Bu));
        // Undecodable text must not throw here: the message is being added to an exception that
        // already reports another error, and that error's code has to survive.
        EXPECT_NO_THROW(e << "Could not open pid: " << c.bytes.c_str()) << c.name;
        EXPECT_EQ(std::u16string(e.GetMessage().data(), e.GetMessage().size()), u"Could not open pid: " + c.expected)
            << c.name;
        EXPECT_EQ(e.GetResult(), uvo::make_result(0x8000004Bu)) << c.name;
    }
}

TEST(ExceptionMessageTest, FailedPartLeavesTheMessageAsItWas)
{
    uvo_test::CountingAllocator allocator;
    {
        // The short text fits inline and needs no memory. The long part below must allocate, so it
        // is the append that fails.
        uvo::RuntimeError e(kFile, 1, string16_t(u"start", &allocator));
        allocator.FailAfter(0);
        EXPECT_THROW(e << "a part far too long for the inline buffer", std::bad_alloc);
        EXPECT_EQ(e.GetMessage(), string16_t(u"start"));
        allocator.FailAfter(-1);
        // The exception stays usable after the failed append, and the new part joins directly onto
        // the old text.
        e << " and more";
        EXPECT_EQ(e.GetMessage(), string16_t(u"start and more"));
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

} // namespace
