/*
 * Builds descriptor byte code by hand, runs it through the reading, copying and destroying
 * functions, and checks what they leave behind. The small builders at the top nest into one
 * another to make the code, and Describe wraps the result with a size, flags and an optional
 * table. Most tests then copy a real object into uninitialised storage, compare it with the source
 * and destroy it again. Counting allocators are the main measure: live blocks and references must
 * return to what the source alone holds, both after a normal destroy and after a failure injected
 * part way.
 */
#include <uvo/serialization/descriptor.h>
#include <uvo/serialization/descriptor_record.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using namespace uvo;
using namespace uvo::detail;
using uvo::types::string16_t;
using uvo::types::string8_t;
using Bytes = std::vector<std::uint8_t>;

// For elements that are copied as raw bytes and need no destruction, such as the 32-bit integers
// below.
constexpr std::uint8_t kPlain = descriptor_flags::NoDestroy | descriptor_flags::ByteCopy;

// --- building byte code ----------------------------------------------------------------

Bytes Varint(std::uint32_t v)
{
    // Groups of seven bits go out lowest first, with the top bit set on each byte that has a
    // successor. For 300 the low group is 0x2C, stored as 0xAC, and 300 >> 7 leaves 2, stored as
    // 0x02.
    Bytes out;
    // The condition is tested after the body so that 0 still produces one byte, 0x00, instead of
    // an empty sequence.
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        // v has already been shifted here, so a nonzero rest means another group follows.
        if (v)
            b |= 0x80;
        out.push_back(b);
    } while (v);
    return out;
}

// Joins the parts in the given order and adds no lengths or separators, so the caller supplies a
// length wherever the format wants one.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Empty content becomes the single byte 0x00, which ReadBlock turns into a null pair.
Bytes Block(const Bytes& content) { return Cat({Varint(static_cast<std::uint32_t>(content.size())), content}); }

// flags, size varint and code, preceded by their length.
Bytes Typed(std::uint8_t flags, std::uint32_t size, const Bytes& code)
{
    // The body comes first because its length depends on how many bytes the size varint takes.
    // Typed(0x1E, 300, {0x01, 0x14}) has the body 1E AC 02 01 14, so the result starts with 05.
    const Bytes body = Cat({Bytes{flags}, Varint(size), code});
    return Cat({Varint(static_cast<std::uint32_t>(body.size())), body});
}

Bytes Field(const char* name, std::uint32_t offset, std::uint8_t flags, std::uint32_t size, const Bytes& code)
{
    // The name is stored without its terminator behind a one-byte length, so names passed here
    // must be shorter than 256 characters.
    const Bytes nameBytes(name, name + std::strlen(name));
    return Cat({Bytes{static_cast<std::uint8_t>(nameBytes.size())}, nameBytes, Varint(offset), Typed(flags, size, code)});
}

// The kind follows the opcode as one byte, so Int32 gives 0x01 0x14.
Bytes Primitive(PrimitiveKind kind) { return {0x01, static_cast<std::uint8_t>(kind)}; }
// The entries carry no count; the block length around them tells the walk where the last one ends.
Bytes Fields(const Bytes& entries) { return Cat({Bytes{0x04, 0x00}, Block(entries)}); }
// Used for the opcodes that hold their element type in place: 0x03 for inline arrays, 0x07 for
// vectors and 0x08 for optionals. Unlike Typed, nothing in front of the flags gives the length.
Bytes Inner(std::uint8_t op, std::uint8_t flags, std::uint32_t size, const Bytes& code)
{
    return Cat({Bytes{op, flags}, Varint(size), code});
}
Bytes Interface() { return {0x06, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00}; }

// The descriptor receives the address of the bytes, not a copy, so code and table must outlive its
// use. What table points to depends on the opcode: an array of type records for 0x00 and 0x09, a
// single object record for 0x0B.
CompactDescriptor Describe(const Bytes& code, std::uint64_t size, std::uint8_t flags = 0, const void* table = nullptr)
{
    return CompactDescriptor{table, size, flags, code.data(), code.size()};
}

// Lives on the stack and starts with one reference of its own. Release just counts down and
// deletes nothing, so a test can still read refs after the last release.
struct CountedObject final : IObject {
    int refs = 1;
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(iid_t, void**) override { return errors::eNoInterface; }
};

// Aligned storage for a T whose constructor and destructor are not run. The copy under test has to
// build the object in place, and whatever it builds must be destroyed explicitly, through a
// descriptor or by hand.
template <class T>
struct Raw {
    alignas(T) unsigned char bytes[sizeof(T)];
    T* get() { return reinterpret_cast<T*>(bytes); }
};

// Each string made from these texts takes one block from its allocator, while short texts stay
// inline and take none. Both kinds hold one allocator reference, which is why block and reference
// counts differ in the tests below.
const char16_t kLong[] = u"a text too long for the inline buffer";
const char kLongNarrow[] = "a narrow text too long for the inline buffer";

// Counts the bytes in use across malloc, not those of one test, so nothing unrelated may be
// allocated or freed between two readings that are compared.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// --- reading ---------------------------------------------------------------------------

TEST(DescriptorVarint, ReadsValuesAndConsumesItsBytes)
{
    // The fifth byte lands at bit 28, so four of its bits fit in the result. 0x01 there gives 1 <<
    // 28 = 0x10000000, 0x7F fills just the top four bits, and 0x10 is shifted out entirely and
    // leaves 0.
    struct Case {
        Bytes bytes;
        std::uint32_t value;
    } cases[] = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x80, 0x01}, 128},
        {{0x80, 0x80, 0x80, 0x80, 0x01}, 0x10000000},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 0xFFFFFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF},
        {{0x80, 0x80, 0x80, 0x80, 0x10}, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x8F}, 0},   // fifth byte with its top bit: malformed
    };
    for (const Case& c : cases) {
        Bytes padded = c.bytes;
        // An extra byte with its top bit set follows the value. A reader that went one byte too
        // far would show up in the cursor check.
        padded.push_back(0xAA);
        const std::uint8_t* cursor = padded.data();
        EXPECT_EQ(ReadVarUInt32(cursor), c.value);
        // The cursor moves past the bytes even for the malformed case, where the value is 0 but
        // five bytes are consumed.
        EXPECT_EQ(cursor - padded.data(), static_cast<std::ptrdiff_t>(c.bytes.size()));
    }
}

TEST(DescriptorBlock, EmptyBlockIsNullPairAndCursorEndsAfterLength)
{
    // 0x55 lies beyond the empty block and must be neither read as content nor skipped.
    const Bytes empty{0x00, 0x55};
    const std::uint8_t* cursor = empty.data();
    const DescriptorBlock block = ReadBlock(cursor);
    EXPECT_EQ(block.first, nullptr);
    EXPECT_EQ(block.second, nullptr);
    EXPECT_EQ(cursor, empty.data() + 1);

    // The length 3 covers the bytes 1, 2 and 3. The end pointer is one past the last of them,
    // which is also where the cursor stops, before the 9.
    const Bytes three{0x03, 1, 2, 3, 9};
    cursor = three.data();
    const DescriptorBlock full = ReadBlock(cursor);
    EXPECT_EQ(full.first, three.data() + 1);
    EXPECT_EQ(full.second, three.data() + 4);
    EXPECT_EQ(cursor, three.data() + 4);
}

TEST(DescriptorTypeRecord, ParsesFlagsSizeAndCode)
{
    // 300 needs a two-byte varint, so the code starts at a different place than it would with a
    // small size. The code length of 2 is what remains of the record after the flags and the size.
    const Bytes bytes = Typed(0x1E, 300, Primitive(PrimitiveKind::Int32));
    const CompactTypeRecord record{bytes.data(), nullptr};
    const CompactDescriptor d = ParseTypeRecord(record);
    EXPECT_EQ(d.flags, 0x1E);
    EXPECT_EQ(d.size, 300u);
    ASSERT_EQ(d.code_length, 2u);
    EXPECT_EQ(d.code[0], 0x01);
    EXPECT_EQ(d.code[1], 0x14);
}

TEST(DescriptorTypeRecord, ZeroOrMalformedLengthIsAnErrorNotAStop)
{
    // The bytes after the length form a complete body, so the error can come from the length
    // alone.
    const Bytes zero{0x00, 0x0C, 0x04, 0x01, 0x14};
    // Five bytes with their top bit set make a malformed varint, which reads as 0 and so ends in
    // the same error as an explicit zero length.
    const Bytes malformed{0x80, 0x80, 0x80, 0x80, 0x80, 0x0C, 0x04, 0x01, 0x14};
    // A size varint running past the record's length.
    const Bytes overrun{0x02, 0x0C, 0x80, 0x80, 0x01};
    // The length of 2 in the last case covers the flags and the first byte of a three-byte size.
    for (const Bytes* bytes : {&zero, &malformed, &overrun}) {
        const CompactTypeRecord record{bytes->data(), nullptr};
        EXPECT_THROW(ParseTypeRecord(record), descriptor_error);
    }
}

// --- described values ------------------------------------------------------------------

TEST(DescribedValue, ResultCodeCopyIsFourHeapBytes)
{
    DescribedValue original = MakeResultCodeValue(make_result(0x80000046u));
    DescribedValue copy{};
    CopyDescribedValue(copy, original);
    // The kind is assigned here by the test, so the 20 checked below is the one
    // MakeResultCodeValue gave the original. It equals the Int32 kind, 0x14.
    copy.kind = original.kind;
    ASSERT_NE(copy.value, nullptr);
    // Original and copy own separate heap values, so each needs its own destroy call.
    EXPECT_NE(copy.value, original.value);
    EXPECT_EQ(*static_cast<result_t*>(copy.value), make_result(0x80000046u));
    EXPECT_EQ(copy.descriptor.size, 4u);
    EXPECT_EQ(copy.descriptor.flags, 0x1E);
    EXPECT_EQ(copy.kind, 20u);
    DestroyDescribedValue(copy);
    DestroyDescribedValue(original);
}

TEST(DescribedValue, NoValueCopiesToNullAndDestroysToNothing)
{
    // A value without content still has a descriptor, recognised here by its flags 0x1F, and the
    // copy has to take it over even though there is no heap value to duplicate.
    DescribedValue none = MakeNoValue();
    DescribedValue copy{};
    CopyDescribedValue(copy, none);
    EXPECT_EQ(copy.value, nullptr);
    EXPECT_EQ(copy.descriptor.flags, 0x1F);
    DestroyDescribedValue(copy);
    DestroyDescribedValue(none);
}

TEST(DescribedValue, TakeLeavesTheNoValueDescriptor)
{
    DescribedValue original = MakeResultCodeValue(7);
    // The address is kept to show that taking moves the heap value and does not duplicate it.
    void* heap = original.value;
    DescribedValue taken = TakeDescribedValue(original);
    EXPECT_EQ(taken.value, heap);
    EXPECT_EQ(original.value, nullptr);
    EXPECT_EQ(original.descriptor.size, 0u);
    EXPECT_EQ(original.kind, 0u);
    // Destroying taken is enough, because original no longer refers to the heap value.
    DestroyDescribedValue(taken);
}

TEST(DescribedValue, HeapCopyIsFreedWhenTheWalkThrows)
{
    uvo_test::CountingAllocator alloc;
    const Bytes code = Primitive(PrimitiveKind::String16);
    Raw<string16_t> source;
    ::new (source.get()) string16_t(kLong, &alloc);
    // The value points into source, which is not heap memory of its own, so it is never passed to
    // DestroyDescribedValue. The string is ended by hand at the bottom of the test.
    DescribedValue value{Describe(code, sizeof(string16_t)), source.get(), static_cast<std::uint32_t>(PrimitiveKind::String16)};

    // FailAfter(n) lets n allocations succeed and fails the next one, and -1 turns failing off.
    // With 0 the storage for the copied value is obtained from the heap, then the string's own
    // allocation throws while it is being built there.
    alloc.FailAfter(0);
    DescribedValue copy = MakeNoValue();
    // The first throw sets up the unwinder's own caches; measure the second.
    EXPECT_THROW(CopyDescribedValue(copy, value), std::bad_alloc);
    // The reading is taken after one complete throw, so a difference later would be storage lost
    // by the second copy.
    const std::size_t before = HeapInUse();
    EXPECT_THROW(CopyDescribedValue(copy, value), std::bad_alloc);
    EXPECT_EQ(HeapInUse(), before);
    EXPECT_EQ(copy.value, nullptr);   // the destination is left as it was
    alloc.FailAfter(-1);

    // Raw runs no destructor, so the source string must give back its block and reference before
    // the allocator is checked.
    source.get()->~string16_t();
    EXPECT_EQ(alloc.liveBlocks(), 0u);
    EXPECT_EQ(alloc.refs(), 0u);
}

// --- structures given by fields --------------------------------------------------------

struct Record {
    // Two members that allocate, with a plain number between them. A failure in the last one
    // therefore has an earlier allocating field to undo.
    string16_t text;
    std::int32_t number;
    string8_t name;
};

class DescriptorFields : public ::testing::Test {
protected:
    // Declared before descriptor because members are initialised in declaration order and the
    // descriptor points into these bytes.
    const Bytes code = Fields(Cat({Field("text", offsetof(Record, text), 0, sizeof(string16_t), Primitive(PrimitiveKind::String16)),
                                   Field("number", offsetof(Record, number), kPlain, 4, Primitive(PrimitiveKind::Int32)),
                                   Field("name", offsetof(Record, name), 0, sizeof(string8_t), Primitive(PrimitiveKind::String8))}));
    const CompactDescriptor descriptor = Describe(code, sizeof(Record));
    uvo_test::CountingAllocator alloc;
};

TEST_F(DescriptorFields, CopiesEachFieldAndDestroysThemAll)
{
    Record source{string16_t(kLong, &alloc), 42, string8_t(kLongNarrow, &alloc)};
    Raw<Record> copy;
    CopyByDescriptor(descriptor, copy.get(), &source);
    EXPECT_EQ(copy.get()->text, source.text);
    EXPECT_EQ(copy.get()->number, 42);
    EXPECT_EQ(copy.get()->name, source.name);
    // The copied string uses the source's allocator, so its block and reference appear in the same
    // counters.
    EXPECT_EQ(copy.get()->text.get_allocator().get(), &alloc);
    // Two long strings in the source and two in the copy.
    EXPECT_EQ(alloc.liveBlocks(), 4u);

    DestroyByDescriptor(descriptor, copy.get());
    EXPECT_EQ(alloc.liveBlocks(), 2u);
    // What remains belongs to source, whose two strings end with the scope.
    EXPECT_EQ(alloc.refs(), 2u);
}

TEST_F(DescriptorFields, FailedCopyRollsBackTheFieldsAlreadyCopied)
{
    Record source{string16_t(kLong, &alloc), 42, string8_t(kLongNarrow, &alloc)};
    // number takes no memory, so the second allocation is that of name.
    alloc.FailAfter(1);   // the text copies, the name does not
    Raw<Record> copy;
    EXPECT_THROW(CopyByDescriptor(descriptor, copy.get(), &source), std::bad_alloc);
    alloc.FailAfter(-1);
    // The copied text has been destroyed again by the failing call itself, so copy holds no object
    // and must not be destroyed here.
    EXPECT_EQ(alloc.liveBlocks(), 2u);
    EXPECT_EQ(alloc.refs(), 2u);
}

TEST_F(DescriptorFields, EmptyBlockCopiesAndDestroysNothing)
{
    const Bytes empty = Fields({});
    Record source{string16_t(kLong, &alloc), 1, string8_t()};
    Raw<Record> copy;
    // A recognisable pattern makes any write to the destination visible.
    std::memset(copy.bytes, 0x5A, sizeof copy.bytes);
    CopyByDescriptor(Describe(empty, sizeof(Record)), copy.get(), &source);
    EXPECT_EQ(copy.bytes[0], 0x5A);
    // Run on the live source on purpose: without entries nothing in it is destroyed, so its text
    // keeps the one block and the normal destructor can still run.
    DestroyByDescriptor(Describe(empty, sizeof(Record)), &source);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
}

TEST_F(DescriptorFields, MalformedEntryIsAnErrorAndUndoesEarlierFields)
{
    // The second entry has a zero length.
    const Bytes bad = Fields(Cat({Field("text", offsetof(Record, text), 0, sizeof(string16_t), Primitive(PrimitiveKind::String16)),
                                  Bytes{0x01, 'n', 0x30, 0x00, 0x0C, 0x04, 0x01, 0x14}}));
    Record source{string16_t(kLong, &alloc), 1, string8_t()};
    Raw<Record> copy;
    // The text entry in front of the bad one is copied first and has to be undone, which leaves
    // the source's single block. Its name is empty and holds no allocator.
    EXPECT_THROW(CopyByDescriptor(Describe(bad, sizeof(Record)), copy.get(), &source), descriptor_error);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    EXPECT_EQ(alloc.refs(), 1u);

    // Destroying stops at the malformed entry and keeps what came before it.
    Raw<Record> other;
    // The complete descriptor is used to build the object, so that both strings exist before the
    // broken one destroys part of it.
    CopyByDescriptor(descriptor, other.get(), &source);
    DestroyByDescriptor(Describe(bad, sizeof(Record)), other.get());
    // The broken code describes just text before it stops, so name is still alive and has to be
    // ended by hand.
    other.get()->name.~string8_t();
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    EXPECT_EQ(alloc.refs(), 1u);
}

TEST_F(DescriptorFields, SplitFieldsWalkBothBlocksAndRollBackAcrossThem)
{
    const Bytes block1 = Field("text", offsetof(Record, text), 0, sizeof(string16_t), Primitive(PrimitiveKind::String16));
    const Bytes block2 = Cat({Field("number", offsetof(Record, number), kPlain, 4, Primitive(PrimitiveKind::Int32)),
                              Field("name", offsetof(Record, name), 0, sizeof(string8_t), Primitive(PrimitiveKind::String8))});
    // Opcode 0x05 is followed by two blocks instead of one, with the fields in the same order as
    // in the fixture's code.
    const Bytes split = Cat({Bytes{0x05, 0x00}, Block(block1), Block(block2)});
    const CompactDescriptor d = Describe(split, sizeof(Record));
    Record source{string16_t(kLong, &alloc), 9, string8_t(kLongNarrow, &alloc)};

    Raw<Record> copy;
    CopyByDescriptor(d, copy.get(), &source);
    EXPECT_EQ(copy.get()->text, source.text);
    EXPECT_EQ(copy.get()->number, 9);
    EXPECT_EQ(copy.get()->name, source.name);
    DestroyByDescriptor(d, copy.get());
    EXPECT_EQ(alloc.liveBlocks(), 2u);

    // The failing name is in the second block and the text to undo is in the first, so the
    // rollback has to reach back across the block boundary. The storage of copy can be reused
    // because the previous object was destroyed.
    alloc.FailAfter(1);
    EXPECT_THROW(CopyByDescriptor(d, copy.get(), &source), std::bad_alloc);
    alloc.FailAfter(-1);
    EXPECT_EQ(alloc.liveBlocks(), 2u);
    EXPECT_EQ(alloc.refs(), 2u);
}

// --- vectors ---------------------------------------------------------------------------

class DescriptorVector : public ::testing::Test {
protected:
    using StringVector = types::vector_t<string16_t>;
    const Bytes code = Inner(0x07, 0, sizeof(string16_t), Primitive(PrimitiveKind::String16));
    const CompactDescriptor descriptor = Describe(code, sizeof(StringVector));
    const CompactDescriptor element = Describe(Primitive(PrimitiveKind::String16), sizeof(string16_t));
    const Bytes elementCode = Primitive(PrimitiveKind::String16);
    // Storage and characters come from different allocators, so a leak of the array can be told
    // from a leak of an element.
    uvo_test::CountingAllocator vectorAlloc;
    uvo_test::CountingAllocator stringAlloc;
};

TEST_F(DescriptorVector, CopySharesTheAllocatorAndDestroyGivesBackEveryElement)
{
    StringVector source(&vectorAlloc);
    for (int i = 0; i < 3; ++i)
        source.push_back(string16_t(kLong, &stringAlloc));
    // Fits inline, so this element adds a reference but no block: four references to stringAlloc
    // and three blocks in the source.
    source.push_back(string16_t(u"short", &stringAlloc));

    Raw<StringVector> copy;
    CopyByDescriptor(descriptor, copy.get(), &source);
    ASSERT_EQ(copy.get()->size(), 4u);
    // The copy is allocated for exactly the elements it holds.
    EXPECT_EQ(copy.get()->capacity(), 4u);
    EXPECT_EQ(copy.get()->get_allocator().get(), &vectorAlloc);
    EXPECT_EQ((*copy.get())[3], source[3]);
    // Three blocks in the source and three in the copy. The fourth element has none in either.
    EXPECT_EQ(stringAlloc.liveBlocks(), 6u);

    DestroyByDescriptor(descriptor, copy.get());
    EXPECT_EQ(stringAlloc.liveBlocks(), 3u);
    EXPECT_EQ(stringAlloc.refs(), 4u);
    // The array block and the allocator reference of the copy are gone, leaving those of the
    // source.
    EXPECT_EQ(vectorAlloc.liveBlocks(), 1u);
    EXPECT_EQ(vectorAlloc.refs(), 1u);
}

TEST_F(DescriptorVector, NoDestroyElementsAreOnlyFreed)
{
    types::vector_t<std::int32_t> source(&vectorAlloc);
    source.push_back(5);
    // The flags inside the code belong to the element type. NoDestroy there lets the destroy skip
    // the elements, but the array itself must still be freed.
    const Bytes plain = Inner(0x07, kPlain, 4, Primitive(PrimitiveKind::Int32));
    Raw<types::vector_t<std::int32_t>> copy;
    CopyByDescriptor(Describe(plain, 32), copy.get(), &source);
    EXPECT_EQ((*copy.get())[0], 5);
    DestroyByDescriptor(Describe(plain, 32), copy.get());
    EXPECT_EQ(vectorAlloc.liveBlocks(), 1u);
    EXPECT_EQ(vectorAlloc.refs(), 1u);
}

TEST_F(DescriptorVector, DestroyLeavesNoPointerIntoTheFreedStorage)
{
    types::vector_t<std::int32_t> source(&vectorAlloc);
    source.push_back(5);
    const Bytes plain = Inner(0x07, kPlain, 4, Primitive(PrimitiveKind::Int32));
    Raw<types::vector_t<std::int32_t>> copy;
    CopyByDescriptor(Describe(plain, 32), copy.get(), &source);
    DestroyByDescriptor(Describe(plain, 32), copy.get());
    // The vector is left in an empty state rather than with stale pointers, which is what allows a
    // later destructor call.
    EXPECT_EQ(copy.get()->data(), nullptr);
    EXPECT_EQ(copy.get()->capacity(), 0u);
    // A destructor run afterwards must not free the block a second time.
    copy.get()->~vector_t();
    // One free in total, that of the copy's array. The source holds a single element, so it has
    // not grown and freed an older array.
    EXPECT_EQ(vectorAlloc.freeCalls(), 1u);
    EXPECT_EQ(vectorAlloc.foreignFrees(), 0u);
}

TEST_F(DescriptorVector, EmptyCopyTakesAReferenceAndAllocatesNothing)
{
    StringVector source(&vectorAlloc);
    Raw<StringVector> copy;
    CopyVectorByDescriptor(copy.get(), &source, element);
    EXPECT_EQ(copy.get()->data(), nullptr);
    EXPECT_EQ(copy.get()->capacity(), 0u);
    // One reference for the source and one for the copy, even though neither owns storage.
    EXPECT_EQ(vectorAlloc.refs(), 2u);
    EXPECT_EQ(vectorAlloc.allocateCalls(), 0u);
    DestroyByDescriptor(descriptor, copy.get());
    EXPECT_EQ(vectorAlloc.refs(), 1u);
}

TEST_F(DescriptorVector, ElementFailureDestroysBuiltElementsAndFreesStorage)
{
    StringVector source(&vectorAlloc);
    for (int i = 0; i < 4; ++i)
        source.push_back(string16_t(kLong, &stringAlloc));
    // Two element copies succeed, so there are two strings to destroy as well as the new array to
    // free when the third one throws.
    stringAlloc.FailAfter(2);   // the third element copy fails
    Raw<StringVector> copy;
    EXPECT_THROW(CopyByDescriptor(descriptor, copy.get(), &source), std::bad_alloc);
    stringAlloc.FailAfter(-1);
    EXPECT_EQ(stringAlloc.liveBlocks(), 4u);
    EXPECT_EQ(stringAlloc.refs(), 4u);
    // The block and the reference left are those of source; the half-built copy has returned both
    // of its own.
    EXPECT_EQ(vectorAlloc.liveBlocks(), 1u);
    EXPECT_EQ(vectorAlloc.refs(), 1u);
}

TEST_F(DescriptorVector, StorageFailureReleasesTheAllocator)
{
    StringVector source(&vectorAlloc);
    source.push_back(string16_t(kLong, &stringAlloc));
    // The array is the first thing a non-empty copy allocates from vectorAlloc. When that fails no
    // element has been touched, but the allocator reference may already be held and must be given
    // back.
    vectorAlloc.FailAfter(0);
    Raw<StringVector> copy;
    EXPECT_THROW(CopyByDescriptor(descriptor, copy.get(), &source), std::bad_alloc);
    vectorAlloc.FailAfter(-1);
    EXPECT_EQ(vectorAlloc.refs(), 1u);
    EXPECT_EQ(stringAlloc.liveBlocks(), 1u);
}

// --- ranges, arrays, optionals, interfaces -------------------------------------------

TEST(DescriptorRange, EmptyRangeDoesNothingWhateverTheOpcode)
{
    // 0x0B would need a record, and none is given here. With begin equal to end the walk has to
    // return before looking at anything the opcode depends on.
    const Bytes codes[] = {Primitive(PrimitiveKind::String16), Fields({}), Interface(), Bytes{0x0B}, Bytes{0x0C}};
    for (const Bytes& code : codes) {
        const CompactDescriptor d = Describe(code, 48);
        // Left uninitialised because no byte of it may be used.
        unsigned char dummy[48];
        CopyRangeByDescriptor(d, d, dummy, dummy, dummy);
        DestroyRangeByDescriptor(d, dummy, dummy);
    }
}

TEST(DescriptorRange, PrimitiveRangeRollsBackTheStringsBuilt)
{
    uvo_test::CountingAllocator alloc;
    string16_t source[3] = {string16_t(kLong, &alloc), string16_t(kLong, &alloc), string16_t(kLong, &alloc)};
    const Bytes code = Primitive(PrimitiveKind::String16);
    const CompactDescriptor d = Describe(code, sizeof(string16_t));
    Raw<string16_t[3]> copy;

    // The first string is built and the second fails, so one string has to be undone, leaving the
    // three of the source.
    alloc.FailAfter(1);
    EXPECT_THROW(CopyDescribedRange(d, source, source + 3, copy.bytes), std::bad_alloc);
    alloc.FailAfter(-1);
    EXPECT_EQ(alloc.liveBlocks(), 3u);
    EXPECT_EQ(alloc.refs(), 3u);

    CopyDescribedRange(d, source, source + 3, copy.bytes);
    EXPECT_EQ(reinterpret_cast<string16_t*>(copy.bytes)[2], source[2]);
    // The end pointer is one past the last byte, so the range covers sizeof(string16_t) * 3 bytes
    // and the descriptor's size is the step.
    DestroyRangeByDescriptor(d, copy.bytes, copy.bytes + sizeof copy.bytes);
    EXPECT_EQ(alloc.liveBlocks(), 3u);
    EXPECT_EQ(alloc.refs(), 3u);
}

TEST(DescriptorRange, ByteCopyRangeIsOneMemcpy)
{
    const std::int32_t source[4] = {1, 2, 3, 4};
    // Starts as zeroes, so equality with 1 to 4 can come only from the copy.
    std::int32_t copy[4] = {};
    const Bytes code = Primitive(PrimitiveKind::Int32);
    CopyDescribedRange(Describe(code, 4, kPlain), source, source + 4, copy);
    EXPECT_EQ(std::memcmp(source, copy, sizeof copy), 0);
}

TEST(DescriptorInlineArray, CopiesAndDestroysEachElement)
{
    uvo_test::CountingAllocator alloc;
    string8_t source[2] = {string8_t(kLongNarrow, &alloc), string8_t("x", &alloc)};
    // The code has no element count. It follows from the enclosing size divided by the element
    // size, here 2 * sizeof(string8_t) over sizeof(string8_t).
    const Bytes code = Inner(0x03, 0, sizeof(string8_t), Primitive(PrimitiveKind::String8));
    const CompactDescriptor d = Describe(code, sizeof source);
    Raw<string8_t[2]> copy;
    CopyByDescriptor(d, copy.bytes, source);
    EXPECT_EQ(reinterpret_cast<string8_t*>(copy.bytes)[0], source[0]);
    EXPECT_EQ(reinterpret_cast<string8_t*>(copy.bytes)[1], source[1]);
    DestroyByDescriptor(d, copy.bytes);
    // The long text of source keeps its block; "x" is inline and shows up in the reference count
    // alone.
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    EXPECT_EQ(alloc.refs(), 2u);

    // An enclosing size of 0 holds no element.
    CopyByDescriptor(Describe(code, 0), copy.bytes, source);
    // Aimed at the live source: had it destroyed an element, the block count below would drop to
    // 0.
    DestroyByDescriptor(Describe(code, 0), source);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
}

// The flag is one byte directly behind the payload, at offset sizeof(string8_t). A nonzero value
// in the tests means that text has been constructed.
struct OptionalText {
    string8_t text;
    std::uint8_t engaged;
};

TEST(DescriptorOptional, DisengagedCopyWritesOnlyTheFlag)
{
    const Bytes code = Inner(0x08, 0, sizeof(string8_t), Primitive(PrimitiveKind::String8));
    const CompactDescriptor d = Describe(code, sizeof(OptionalText));
    Raw<OptionalText> source;
    // text in source is never constructed, so the copy must look at the flag before it touches the
    // payload.
    source.get()->engaged = 0;
    Raw<OptionalText> copy;
    std::memset(copy.bytes, 0x5A, sizeof copy.bytes);
    CopyByDescriptor(d, copy.get(), source.get());
    EXPECT_EQ(copy.get()->engaged, 0);
    EXPECT_EQ(copy.bytes[0], 0x5A);
    DestroyByDescriptor(d, copy.get());   // nothing to destroy
}

TEST(DescriptorOptional, EngagedPayloadIsCopiedAndDestroyed)
{
    uvo_test::CountingAllocator alloc;
    const Bytes code = Inner(0x08, 0, sizeof(string8_t), Primitive(PrimitiveKind::String8));
    const CompactDescriptor d = Describe(code, sizeof(OptionalText));
    OptionalText source{string8_t(kLongNarrow, &alloc), 1};
    Raw<OptionalText> copy;
    CopyByDescriptor(d, copy.get(), &source);
    EXPECT_EQ(copy.get()->engaged, 1);
    EXPECT_EQ(copy.get()->text, source.text);
    DestroyByDescriptor(d, copy.get());
    // Since the flag still says engaged, destroying the same storage again would destroy the text
    // a second time.
    EXPECT_EQ(copy.get()->engaged, 1);   // the flag is left alone
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    EXPECT_EQ(alloc.refs(), 1u);
}

TEST(DescriptorInterface, CopyAddsAReferenceAndDestroyReleasesIt)
{
    const Bytes code = Interface();
    const CompactDescriptor d = Describe(code, 8);
    CountedObject object;
    IObject* source = &object;
    IObject* copy = nullptr;
    CopyByDescriptor(d, &copy, &source);
    EXPECT_EQ(copy, &object);
    EXPECT_EQ(object.refs, 2);
    // The reference taken by the copy is returned, and the object's own reference remains.
    DestroyByDescriptor(d, &copy);
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(copy, &object);   // not cleared

    IObject* none = nullptr;
    // The destination is treated as raw storage. Its old pointer is overwritten by the null one
    // and not released, so the count stays at 1.
    IObject* target = &object;
    CopyByDescriptor(d, &target, &none);
    EXPECT_EQ(target, nullptr);
    DestroyByDescriptor(d, &none);
    EXPECT_EQ(object.refs, 1);
}

TEST(DescriptorInterface, ReferenceActsOnlyThroughAnInterfaceType)
{
    const Bytes interfaceType = Typed(0, 8, Interface());
    const Bytes plainType = Typed(kPlain, 8, Primitive(PrimitiveKind::UInt64));
    const CompactTypeRecord interfaceRecord{interfaceType.data(), nullptr};
    const CompactTypeRecord plainRecord{plainType.data(), nullptr};
    // The second byte of the 0x09 code is an index into this table: 0 selects the interface type
    // and 1 the plain one.
    const CompactTypeRecord* table[] = {&interfaceRecord, &plainRecord};

    CountedObject object;
    IObject* source = &object;
    const Bytes toInterface{0x09, 0x00};
    const Bytes toPlain{0x09, 0x01};
    IObject* copy = nullptr;
    CopyByDescriptor(Describe(toInterface, 8, 0, table), &copy, &source);
    EXPECT_EQ(object.refs, 2);
    DestroyByDescriptor(Describe(toInterface, 8, 0, table), &copy);
    EXPECT_EQ(object.refs, 1);

    // Even with the ByteCopy flag on the referenced type, nothing is written, so the pointer stays
    // null and no reference is added.
    IObject* untouched = nullptr;
    CopyByDescriptor(Describe(toPlain, 8, 0, table), &untouched, &source);
    EXPECT_EQ(untouched, nullptr);
    DestroyByDescriptor(Describe(toPlain, 8, 0, table), &source);
    EXPECT_EQ(object.refs, 1);
}

TEST(DescriptorOpcodes, UnknownOpcodesTrivialAndPlainKindsDoNothing)
{
    // 0x02 and 0x0A come with operand bytes, the two kinds at the end with opcode 0x01. The flags
    // stay 0, so a byte copy is not requested either.
    const Bytes codes[] = {Bytes{0x0C}, Bytes{0xFF}, Bytes{0x02, 0x00, 0x00}, Bytes{0x0A, 0x00, 0x00, 0x00, 0x00},
                           Primitive(static_cast<PrimitiveKind>(40)), Primitive(static_cast<PrimitiveKind>(3))};
    for (const Bytes& code : codes) {
        unsigned char source[16];
        unsigned char copy[16];
        std::memset(source, 0x11, sizeof source);
        std::memset(copy, 0x22, sizeof copy);
        CopyByDescriptor(Describe(code, 16), copy, source);
        DestroyByDescriptor(Describe(code, 16), copy);
        // Neither call may have written the source pattern or cleared the destination.
        EXPECT_EQ(copy[0], 0x22);
    }
}

TEST(DescriptorNested, WalksTheReferencedType)
{
    uvo_test::CountingAllocator alloc;
    const Bytes stringType = Typed(0, sizeof(string16_t), Primitive(PrimitiveKind::String16));
    const CompactTypeRecord record{stringType.data(), nullptr};
    const CompactTypeRecord* table[] = {&record};
    // Opcode 0x00 is followed by the index of the type to walk, here the only record in the table.
    const Bytes code{0x00, 0x00};
    const CompactDescriptor d = Describe(code, sizeof(string16_t), 0, table);

    string16_t source(kLong, &alloc);
    Raw<string16_t> copy;
    CopyByDescriptor(d, copy.get(), &source);
    EXPECT_EQ(*copy.get(), source);
    DestroyByDescriptor(d, copy.get());
    EXPECT_EQ(alloc.liveBlocks(), 1u);

    // Over a range the nested code is walked with the outer stride.
    string16_t range[2] = {string16_t(kLong, &alloc), string16_t(u"b", &alloc)};
    Raw<string16_t[2]> copies;
    CopyRangeByDescriptor(d, d, range, range + 2, copies.bytes);
    EXPECT_EQ(reinterpret_cast<string16_t*>(copies.bytes)[1], range[1]);
    DestroyRangeByDescriptor(d, copies.bytes, copies.bytes + sizeof copies.bytes);
    // One block for source and one for range[0]; the text "b" is inline.
    EXPECT_EQ(alloc.liveBlocks(), 2u);

    // A missing table is an error when copying and nothing when destroying.
    EXPECT_THROW(CopyByDescriptor(Describe(code, sizeof(string16_t)), copy.get(), &source), descriptor_error);
    DestroyByDescriptor(Describe(code, sizeof(string16_t)), &source);
    EXPECT_EQ(alloc.liveBlocks(), 2u);
}

// --- strings of 32-bit characters and nested described values --------------------------

TEST(DescriptorString32, CopyFollowsTheInlineAndHeapRules)
{
    using String32 = types::basic_string_t<char32_t>;
    uvo_test::CountingAllocator alloc;
    const Bytes code = Primitive(PrimitiveKind::String32);
    const CompactDescriptor d = Describe(code, sizeof(String32));

    // Three characters are the most that fit inline here, so one more in the next case moves the
    // text to the heap.
    String32 shortText(U"abc", &alloc);
    Raw<String32> shortCopy;
    CopyByDescriptor(d, shortCopy.get(), &shortText);
    EXPECT_TRUE(shortCopy.get()->is_inline());
    EXPECT_EQ(shortCopy.get()->capacity(), 3u);
    EXPECT_EQ(*shortCopy.get(), shortText);
    DestroyByDescriptor(d, shortCopy.get());

    String32 longText(U"abcd", &alloc);
    Raw<String32> longCopy;
    CopyByDescriptor(d, longCopy.get(), &longText);
    EXPECT_FALSE(longCopy.get()->is_inline());
    // The copy gets room for six characters although the text has four, so its capacity is not
    // simply its length.
    EXPECT_EQ(longCopy.get()->capacity(), 6u);
    EXPECT_EQ(*longCopy.get(), longText);
    DestroyByDescriptor(d, longCopy.get());
    EXPECT_EQ(alloc.liveBlocks(), 1u);

    alloc.FailAfter(0);
    EXPECT_THROW(CopyByDescriptor(d, longCopy.get(), &longText), std::bad_alloc);
    alloc.FailAfter(-1);
    // shortText and longText hold one reference each. The failed copy has given back the one it
    // took.
    EXPECT_EQ(alloc.refs(), 2u);
}

TEST(DescriptorDescribedValue, NestedValueIsCopiedWithItsKindAndDestroyed)
{
    uvo_test::CountingAllocator alloc;
    const Bytes stringCode = Primitive(PrimitiveKind::String16);
    // The storage is handed to inner, and the test does not free it itself. Destroying inner at
    // the end is what ends the string.
    auto* heap = static_cast<string16_t*>(std::malloc(sizeof(string16_t)));
    ::new (heap) string16_t(kLong, &alloc);
    DescribedValue inner{Describe(stringCode, sizeof(string16_t)), heap, static_cast<std::uint32_t>(PrimitiveKind::String16)};

    const Bytes code = Primitive(PrimitiveKind::DescribedValue);
    const CompactDescriptor d = Describe(code, sizeof(DescribedValue));
    DescribedValue copy{};
    CopyByDescriptor(d, &copy, &inner);
    // Here the test does not assign the kind, so it has to come from the walk.
    EXPECT_EQ(copy.kind, inner.kind);
    ASSERT_NE(copy.value, nullptr);
    EXPECT_EQ(*static_cast<string16_t*>(copy.value), *heap);
    // One block for each of the two strings; the described values themselves are not counted by
    // this allocator.
    EXPECT_EQ(alloc.liveBlocks(), 2u);

    DestroyByDescriptor(d, &copy);
    DestroyByDescriptor(d, &inner);
    EXPECT_EQ(alloc.liveBlocks(), 0u);
    EXPECT_EQ(alloc.refs(), 0u);
}

// --- structures with a record ----------------------------------------------------------

struct Tracked {
    // Number of constructed objects. Assignment leaves it alone because it neither creates nor
    // ends one.
    static int live;
    int value;
    Tracked() : value(0) { ++live; }
    Tracked(const Tracked& other) : value(other.value)
    {
        // Thrown before live is raised. A constructor that throws gets no matching destructor
        // call, so the count stays balanced.
        if (other.value < 0)
            throw std::runtime_error("refused");
        ++live;
    }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --live; }
};
int Tracked::live = 0;

TEST(DescriptorHelper, DelegatesToTheRecordsHelper)
{
    SerObjDescriptorImpl<Tracked> helper;
    // For 0x0B the table pointer leads to this record, and the copying and destroying is done by
    // its helper with Tracked's own constructor and destructor.
    const SerObjDescriptorRecord record{0x1234u, "Tracked", sizeof(Tracked), nullptr, &helper};
    const Bytes code{0x0B};
    const CompactDescriptor d = Describe(code, sizeof(Tracked), 0, &record);

    Tracked source;
    source.value = 7;
    Raw<Tracked> copy;
    CopyByDescriptor(d, copy.get(), &source);
    EXPECT_EQ(copy.get()->value, 7);
    EXPECT_EQ(Tracked::live, 2);
    DestroyByDescriptor(d, copy.get());
    EXPECT_EQ(Tracked::live, 1);

    // A range of three, the last refusing: the two built are destroyed.
    Tracked range[3];
    range[2].value = -1;
    Raw<Tracked[3]> copies;
    // Four objects: source and the three in range.
    const int before = Tracked::live;
    EXPECT_THROW(CopyRangeByDescriptor(d, d, range, range + 3, copies.bytes), std::runtime_error);
    EXPECT_EQ(Tracked::live, before);
}

TEST(DescriptorPropertyList, DestroysEachValueThenTheStorage)
{
    // The list walk knows entries only by their size and the offset of the value, so the name and
    // the identity can stay unset here.
    struct Entry {
        char name[32];
        DescribedValue value;
        std::uint32_t identity;
    };
    uvo_test::CountingAllocator alloc;
    Raw<types::vector_t<Entry>> list;
    auto* entries = static_cast<Entry*>(alloc.Allocate(2 * sizeof(Entry)));
    entries[0].value = MakeResultCodeValue(1);
    entries[1].value = MakeNoValue();
    // Mirrors how the vector is laid out, so that a list filled by hand can be put in its place.
    // The members must keep this order.
    struct RawList {
        Entry* begin;
        Entry* end;
        Entry* limit;
        abi_v1_allocator allocator;
    };
    ::new (list.bytes) RawList{entries, entries + 2, entries + 2, abi_v1_allocator(&alloc)};
    // The value of the first entry and the empty one of the second are destroyed first, since they
    // lie in the array that is freed afterwards. The allocator reference goes last, as it is
    // needed for that free.
    DestroyPropertyList(list.bytes, sizeof(Entry), offsetof(Entry, value));
    EXPECT_EQ(alloc.liveBlocks(), 0u);
    EXPECT_EQ(alloc.refs(), 0u);
}

} // namespace
