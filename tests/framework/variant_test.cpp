/*
 * Checks how a variant_t and the holder of a described object copy, move, assign, clear and fail,
 * one group of kinds after another. Tests built on the shared fixture create values through two
 * counting allocators and then read block counts, handle counts and object addresses to see who
 * owns what. When such a test's locals are gone, the fixture demands that both allocators are back
 * to zero, so a leak or a block returned through the wrong handle fails even a test that looks at
 * neither. The last part drives the lookup of structure descriptors through stub services whose
 * answers the test changes between calls.
 */
#include <uvo/types/variant.h>

#include <uvo/rtl/exceptions.h>
#include <uvo/service_locator.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

#include <counting_allocator.h>

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

namespace {

using namespace uvo;
using namespace uvo::types;
namespace vk = uvo::types::variant_kind;

// Has to exceed the inline capacity of seven char16_t units, so that a string made from it takes a
// block which the allocators can count.
const char16_t kLong16[] = u"a UTF-16 text longer than the inline buffer";
const char kLong8[] = "a narrow text longer than the inline buffer";

// Release deletes nothing, so an instance can live on the stack and be read after its last variant
// is gone. The count starts at 1 for the test's own share: while one variant holds the object refs
// is 2, and it must be back at 1 at the end.
struct CountedObject final : IObject {
    int refs = 1;
    int releases = 0;
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override
    {
        ++releases;
        return --refs;
    }
    result_t QueryInterface(iid_t, void**) override { return errors::eNoInterface; }
};

// A described structure for kind 17 and the holders.
struct Settings {
    static constexpr serid_t kSerId = 0x6009A125u;
    string16_t folder;
    std::uint32_t level = 0;
};

// Has nothing but an identifier that differs from the one in Settings, which is what a typed
// access to the wrong type needs.
struct OtherSettings {
    static constexpr serid_t kSerId = 0xE81B1607u;
};

SerObjDescriptorImpl<Settings> g_settingsHelper;
// Ties the identifier, the size and the helper together. Tests compare the address of this record,
// so a copy is expected to point to the same record and not to an equal one.
const SerObjDescriptorRecord g_settingsRecord{Settings::kSerId, "Settings", sizeof(Settings), nullptr,
                                              &g_settingsHelper};

// A helper whose New finds no memory.
struct RefusingHelper final : SerObjDescriptorHelper {
    void PlacementNew(void*, const void*) override {}
    // Reports failure by null instead of by an exception; CopyFrom is expected to turn that into
    // std::bad_alloc.
    void* New(const void*, IAllocator*) override { return nullptr; }
    void Destroy(void*) noexcept override {}
    void Copy(const void*, void*) override {}
    bool Move(void*, void*) override { return true; }
} g_refusingHelper;
// Differs from g_settingsRecord in the helper alone, so a failure seen with it comes from New. The
// lookup test also uses it as a second record that can be told apart by address.
const SerObjDescriptorRecord g_refusingRecord{Settings::kSerId, "Settings", sizeof(Settings), nullptr,
                                              &g_refusingHelper};

class VariantTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are destroyed, so whatever is still counted here was
    // leaked. Each allocator is checked for blocks, for handles and for blocks given back through
    // the wrong handle.
    void TearDown() override
    {
        EXPECT_EQ(alloc.liveBlocks(), 0u);
        EXPECT_EQ(alloc.refs(), 0u);
        EXPECT_EQ(alloc.foreignFrees(), 0u);
        EXPECT_EQ(other.liveBlocks(), 0u);
        EXPECT_EQ(other.refs(), 0u);
        EXPECT_EQ(other.foreignFrees(), 0u);
    }

    // An owned Settings object in `alloc`.
    anydescrptr_holder_t<void> MakeSettings(const char16_t* folder, std::uint32_t level)
    {
        // The local object is only a template: CopyFrom clones it into `alloc`, and it is
        // destroyed on return together with its own string. The borrowed pointer carries no
        // allocator, so the one passed to CopyFrom becomes the owner's.
        Settings local{string16_t(folder, &alloc), level};
        anydescrptr_t<void> borrowed;
        borrowed.object = &local;
        borrowed.descriptor = &g_settingsRecord;
        anydescrptr_holder_t<void> holder;
        holder.CopyFrom(borrowed, &alloc);
        return holder;
    }

    // Two allocators let a test tell whether a value kept its own handle or adopted the one of its
    // source.
    uvo_test::CountingAllocator alloc;
    uvo_test::CountingAllocator other;
};

// --- empty and plain kinds ----------------------------------------------------------

TEST_F(VariantTest, NewVariantIsEmptyAndCopiesAsEmpty)
{
    variant_t v;
    EXPECT_EQ(v.kind(), vk::Empty);
    variant_t copy(v);
    EXPECT_EQ(copy.kind(), vk::Empty);
    v.clear();
    EXPECT_EQ(v.kind(), vk::Empty);
    variant_t moved(std::move(copy));
    EXPECT_EQ(moved.kind(), vk::Empty);
}

// Sends one value through copy construction, both assignments and move construction. The bytes are
// compared with memcmp, so the same body serves every T here, guid_t included, without asking for
// an equality operator.
template <std::uint32_t Kind, class T>
void ExpectPlainKindSurvivesEveryOperation(T value)
{
    // Adds the kind number to a failure message; without it the twelve instantiations could not be
    // told apart.
    SCOPED_TRACE(Kind);
    const variant_t source = variant_t::make<Kind>(value);
    // A failed ASSERT leaves only this helper, so the caller goes on with the remaining kinds.
    ASSERT_EQ(source.kind(), Kind);

    variant_t copy(source);
    EXPECT_EQ(std::memcmp(&copy.get<Kind>(), &value, sizeof value), 0);

    variant_t assigned = variant_t(std::int32_t(-5));
    assigned = source;   // kinds differ
    EXPECT_EQ(assigned.kind(), Kind);
    // T{} is zero or false, unlike the values passed in, so an assignment that did nothing would
    // be noticed.
    variant_t same = variant_t::make<Kind>(T{});
    same = source;   // kinds agree
    EXPECT_EQ(std::memcmp(&same.get<Kind>(), &value, sizeof value), 0);

    variant_t moved(std::move(copy));
    EXPECT_EQ(std::memcmp(&moved.get<Kind>(), &value, sizeof value), 0);
    EXPECT_EQ(std::memcmp(&copy.get<Kind>(), &value, sizeof value), 0);   // plain kinds keep their value
    variant_t moveAssigned = variant_t::make<Kind>(T{});
    moveAssigned = std::move(moved);
    EXPECT_EQ(std::memcmp(&moveAssigned.get<Kind>(), &value, sizeof value), 0);
}

TEST_F(VariantTest, PlainKindsAreCopiedAndMovedBitForBit)
{
    ExpectPlainKindSurvivesEveryOperation<vk::Bool>(true);
    ExpectPlainKindSurvivesEveryOperation<vk::Int8>(std::int8_t(-3));
    ExpectPlainKindSurvivesEveryOperation<vk::Int16>(std::int16_t(-300));
    ExpectPlainKindSurvivesEveryOperation<vk::Int32>(std::int32_t(-7));
    // The low 32 bits of this value are all zero, so a copy that carried only half of it would
    // read as 0.
    ExpectPlainKindSurvivesEveryOperation<vk::Int64>(-(std::int64_t(1) << 40));
    ExpectPlainKindSurvivesEveryOperation<vk::UInt8>(std::uint8_t(200));
    ExpectPlainKindSurvivesEveryOperation<vk::UInt16>(std::uint16_t(60000));
    ExpectPlainKindSurvivesEveryOperation<vk::UInt32>(std::uint32_t(4294967295u));
    ExpectPlainKindSurvivesEveryOperation<vk::UInt64>(std::uint64_t(18446744073709551615u));
    ExpectPlainKindSurvivesEveryOperation<vk::Double>(2.5);
    ExpectPlainKindSurvivesEveryOperation<vk::DateTime>(std::int64_t(116444736000000000));
    guid_t guid;
    // Gives 0, 17, 34 and so on up to 255 for i = 15, which still fits a byte. All sixteen bytes
    // differ, so a shifted or shortened copy cannot compare equal.
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<std::uint8_t>(i * 17);
    ExpectPlainKindSurvivesEveryOperation<vk::Guid>(guid);
}

TEST_F(VariantTest, TypedConstructorsChooseTheirKinds)
{
    // The casts pick the overload, and each width and signedness must end up as a kind of its own;
    // a bool must not slip into one of the integer kinds.
    EXPECT_EQ(variant_t(true).kind(), vk::Bool);
    EXPECT_EQ(variant_t(std::int32_t(1)).kind(), vk::Int32);
    EXPECT_EQ(variant_t(std::uint32_t(1)).kind(), vk::UInt32);
    EXPECT_EQ(variant_t(std::int64_t(1)).kind(), vk::Int64);
    EXPECT_EQ(variant_t(std::uint64_t(1)).kind(), vk::UInt64);
    EXPECT_EQ(variant_t(1.0).kind(), vk::Double);
    EXPECT_EQ(variant_t(string8_t("x")).kind(), vk::String8);
    EXPECT_EQ(variant_t(string16_t(u"x")).kind(), vk::String16);
}

TEST_F(VariantTest, ReadingAnotherKindIsBadCast)
{
    // The value 5 would fit both kinds, yet no conversion takes place: get throws for the wrong
    // kind, and get_if reports the same case with a null pointer.
    variant_t v(std::uint32_t(5));
    EXPECT_THROW(v.get<vk::Int32>(), std::bad_cast);
    EXPECT_EQ(v.get_if<vk::Int32>(), nullptr);
    EXPECT_EQ(*v.get_if<vk::UInt32>(), 5u);
}

TEST_F(VariantTest, ReferenceKindsCopyOnlyThePointer)
{
    // Accounts for the single block and the single handle expected below. The variants hold only
    // the address of this string, so it has to outlive them.
    string16_t held(kLong16, &alloc);
    variant_t ref = variant_t::reference_to<vk::String16>(held);
    // A reference kind is the kind of the target with ReferenceFlag added, and get on it yields a
    // pointer instead of a value.
    EXPECT_EQ(ref.kind(), vk::ReferenceFlag | vk::String16);
    variant_t copy = variant_t(std::int32_t(1));
    copy = ref;
    variant_t same = variant_t::reference_to<vk::String16>(held);
    same = ref;
    EXPECT_EQ(copy.get<vk::ReferenceFlag | vk::String16>(), &held);
    EXPECT_EQ(alloc.liveBlocks(), 1u);
    EXPECT_EQ(alloc.refs(), 1u);

    byte_sequence_t bytes;
    EXPECT_EQ(variant_t::reference_to<vk::Bytes>(bytes).kind(), vk::BytesReference);
}

// --- kind 13 -----------------------------------------------------------------------

TEST_F(VariantTest, ObjectReferencesAreCounted)
{
    CountedObject object;
    {
        // make adds a reference of its own and does not take over the caller's, so the count goes
        // from 1 to 2.
        variant_t v = variant_t::make<vk::Object>(static_cast<IObject*>(&object));
        EXPECT_EQ(object.refs, 2);
        variant_t copy(v);
        EXPECT_EQ(object.refs, 3);
        // Both sides already hold this object, so whatever is added must be released again and the
        // count stays at 3.
        copy = v;
        EXPECT_EQ(object.refs, 3);
        // Self-assignment must not drop the reference before it is taken again; the net change is
        // zero.
        v = v;
        EXPECT_EQ(object.refs, 3);
    }
    EXPECT_EQ(object.refs, 1);
}

TEST_F(VariantTest, AssigningAnotherObjectReleasesThePrevious)
{
    CountedObject first;
    CountedObject second;
    variant_t a = variant_t::make<vk::Object>(static_cast<IObject*>(&first));
    const variant_t b = variant_t::make<vk::Object>(static_cast<IObject*>(&second));
    // Before this line both objects stand at 2. Afterwards first has only the test's share left,
    // while second is held by the test, a and b, which makes 3.
    a = b;
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(second.refs, 3);
    variant_t c = variant_t::make<vk::Object>(static_cast<IObject*>(&first));
    // The reference held by c passes to a without being counted again, so first stays at 2, and
    // second loses the one that a had.
    a = std::move(c);
    EXPECT_EQ(first.refs, 2);
    EXPECT_EQ(second.refs, 2);
}

TEST_F(VariantTest, MovedObjectLeavesANullSourceThatReleasesNothing)
{
    CountedObject object;
    {
        variant_t source = variant_t::make<vk::Object>(static_cast<IObject*>(&object));
        variant_t target(std::move(source));
        // The source keeps its kind and only its pointer becomes null, so code that tests the kind
        // alone must still expect a null object after a move.
        EXPECT_EQ(source.kind(), vk::Object);
        EXPECT_EQ(source.get<vk::Object>(), nullptr);
        EXPECT_EQ(object.refs, 2);
        const int releases = object.releases;
        // Destroys the moved-from value. It holds null, so the number of Release calls has to stay
        // as recorded just before.
        source = variant_t();
        EXPECT_EQ(object.releases, releases);
        // A self-move must keep the reference; if it were dropped, refs would read 1 here.
        target = std::move(target);
        EXPECT_EQ(object.refs, 2);
    }
    EXPECT_EQ(object.refs, 1);
}

// --- kinds 14 and 15 ----------------------------------------------------------------

TEST_F(VariantTest, StringCopySharesTheSourcesAllocator)
{
    // The temporary string is moved in, so source accounts for one block and one handle. The copy
    // adds its own of each, which gives the two counts of 2 below.
    const variant_t source{string16_t(kLong16, &alloc)};
    variant_t copy(source);
    EXPECT_EQ(copy.get<vk::String16>(), source.get<vk::String16>());
    EXPECT_EQ(copy.get<vk::String16>().get_allocator().get(), &alloc);
    EXPECT_EQ(alloc.refs(), 2u);
    EXPECT_EQ(alloc.liveBlocks(), 2u);
}

TEST_F(VariantTest, StringAssignmentWithAnotherAllocatorAdoptsTheSources)
{
    const variant_t source{string8_t(kLong8, &alloc)};
    variant_t target{string8_t("an old text, also long enough", &other)};
    // The text must be copied with the source's allocator, while the old block goes back to
    // `other`. Once the old handle is let go too, nothing counts there any more.
    target = source;
    EXPECT_EQ(target.get<vk::String8>(), source.get<vk::String8>());
    EXPECT_EQ(target.get<vk::String8>().get_allocator().get(), &alloc);
    EXPECT_EQ(other.liveBlocks(), 0u);
    EXPECT_EQ(other.refs(), 0u);
}

TEST_F(VariantTest, StringAssignmentWithTheSameAllocatorReusesTheBuffer)
{
    const variant_t source{string16_t(u"short enough", &alloc)};
    variant_t target{string16_t(kLong16, &alloc)};
    const char16_t* buffer = target.get<vk::String16>().data();
    // Twelve units are too many for the inline buffer but fit the block that target already has,
    // so the same allocator on both sides means the address stays.
    target = source;
    EXPECT_EQ(target.get<vk::String16>().data(), buffer);
    EXPECT_EQ(target.get<vk::String16>(), source.get<vk::String16>());
    target = target;
    EXPECT_EQ(target.get<vk::String16>(), u"short enough");
}

TEST_F(VariantTest, StringMoveLeavesTheSourceEmptyWithItsAllocator)
{
    variant_t source{string16_t(kLong16, &alloc)};
    const char16_t* buffer = source.get<vk::String16>().data();
    variant_t target(std::move(source));
    EXPECT_EQ(target.get<vk::String16>().data(), buffer);
    const string16_t& rest = source.get<vk::String16>();
    EXPECT_TRUE(rest.empty());
    // After a move the source falls back to its inline buffer of seven units but keeps its handle,
    // which is why the allocator still counts two references.
    EXPECT_TRUE(rest.is_inline());
    EXPECT_EQ(rest.capacity(), 7u);
    EXPECT_EQ(rest.get_allocator().get(), &alloc);
    EXPECT_EQ(alloc.refs(), 2u);
}

TEST_F(VariantTest, StringMoveAssignmentGivesTheOldBufferBackThroughItsOwnAllocator)
{
    variant_t source{string8_t(kLong8, &alloc)};
    variant_t target{string8_t("an old text, also long enough", &other)};
    // The old block of target belongs to `other` and the new one to `alloc`. Returning the old one
    // after the handle had been replaced would show up as a foreign free in TearDown.
    target = std::move(source);
    EXPECT_EQ(other.liveBlocks(), 0u);
    EXPECT_EQ(other.refs(), 0u);
    EXPECT_EQ(target.get<vk::String8>(), kLong8);
    EXPECT_EQ(target.get<vk::String8>().get_allocator().get(), &alloc);
    EXPECT_TRUE(source.get<vk::String8>().empty());
}

TEST_F(VariantTest, FailedStringCopyWithinTheKindKeepsTheTarget)
{
    const variant_t source{string8_t(kLong8, &alloc)};
    variant_t target{string8_t("old, on another allocator", &other)};
    // With 0 the next allocation is refused, and -1 lifts the limit again. It is `alloc` that has
    // to fail, because the copy draws on the source's allocator and not on the target's.
    alloc.FailAfter(0);
    EXPECT_THROW(target = source, std::bad_alloc);
    alloc.FailAfter(-1);
    // Within one kind a failed assignment changes nothing: both the text and the handle are the
    // old ones.
    EXPECT_EQ(target.get<vk::String8>(), "old, on another allocator");
    EXPECT_EQ(target.get<vk::String8>().get_allocator().get(), &other);
}

TEST_F(VariantTest, FailedCopyAcrossKindsLeavesTheTargetEmpty)
{
    const variant_t source{string16_t(kLong16, &alloc)};
    CountedObject object;
    variant_t target = variant_t::make<vk::Object>(static_cast<IObject*>(&object));
    alloc.FailAfter(0);
    // Across kinds the old value is given up before the new one is built, so it cannot be
    // restored. The target ends as Empty, not as a String16 without a string, and the object has
    // already been released.
    EXPECT_THROW(target = source, std::bad_alloc);
    EXPECT_THROW(variant_t{source}, std::bad_alloc);
    alloc.FailAfter(-1);
    EXPECT_EQ(target.kind(), vk::Empty);
    EXPECT_EQ(object.refs, 1);
}

// --- kind 0x1007 -------------------------------------------------------------------

TEST_F(VariantTest, ByteSequenceCopyHasNoSpareCapacity)
{
    // Whatever spare room the five pushes leave in this sequence, the copy must be cut to size:
    // five bytes in a capacity of five.
    byte_sequence_t bytes(&alloc);
    for (std::uint8_t b = 0; b < 5; ++b)
        bytes.push_back(b);
    const variant_t source = variant_t::make<vk::Bytes>(std::move(bytes));
    variant_t copy(source);
    const byte_sequence_t& c = copy.get<vk::Bytes>();
    EXPECT_EQ(c.size(), 5u);
    EXPECT_EQ(c.capacity(), 5u);
    EXPECT_EQ(c[4], 4);
    EXPECT_EQ(c.get_allocator().get(), &alloc);
}

TEST_F(VariantTest, EmptyByteSequenceCopySharesTheAllocatorWithoutStorage)
{
    const variant_t source = variant_t::make<vk::Bytes>(byte_sequence_t(&alloc));
    // Taken before the copy, to show that copying an empty sequence makes no allocation call. It
    // still adds a handle, hence the two references.
    const std::size_t calls = alloc.allocateCalls();
    variant_t copy(source);
    EXPECT_EQ(copy.get<vk::Bytes>().data(), nullptr);
    EXPECT_EQ(copy.get<vk::Bytes>().capacity(), 0u);
    EXPECT_EQ(alloc.refs(), 2u);
    EXPECT_EQ(alloc.allocateCalls(), calls);
}

TEST_F(VariantTest, ByteSequenceAssignmentAndMoveAssignment)
{
    byte_sequence_t first(&alloc);
    first.push_back(1);
    byte_sequence_t second(&other);
    second.push_back(2);
    second.push_back(3);
    const variant_t source = variant_t::make<vk::Bytes>(std::move(first));
    variant_t target = variant_t::make<vk::Bytes>(std::move(second));

    // As with strings, the target takes over the allocator of the source and gives its old storage
    // back to `other`.
    target = source;
    EXPECT_EQ(target.get<vk::Bytes>().size(), 1u);
    EXPECT_EQ(target.get<vk::Bytes>().get_allocator().get(), &alloc);
    EXPECT_EQ(other.liveBlocks(), 0u);

    // The source receives the target's former storage, emptied.
    byte_sequence_t third(&other);
    third.push_back(9);
    variant_t mover = variant_t::make<vk::Bytes>(std::move(third));
    // Read before the move, since the address is afterwards expected in mover. Moving between
    // sequences trades the storage, whereas a string move assignment frees the old block of the
    // target.
    const std::uint8_t* targetStorage = target.get<vk::Bytes>().data();
    target = std::move(mover);
    EXPECT_EQ(target.get<vk::Bytes>()[0], 9);
    EXPECT_EQ(mover.get<vk::Bytes>().data(), targetStorage);
    EXPECT_TRUE(mover.get<vk::Bytes>().empty());
}

TEST_F(VariantTest, FailedByteSequenceCopyKeepsTheTarget)
{
    byte_sequence_t bytes(&alloc);
    bytes.push_back(1);
    const variant_t source = variant_t::make<vk::Bytes>(std::move(bytes));
    byte_sequence_t old(&other);
    old.push_back(7);
    variant_t target = variant_t::make<vk::Bytes>(std::move(old));
    // The new storage comes from `alloc`, so that one is made to fail; the target must still hold
    // its 7, which rules out letting go of the old bytes first.
    alloc.FailAfter(0);
    EXPECT_THROW(target = source, std::bad_alloc);
    alloc.FailAfter(-1);
    EXPECT_EQ(target.get<vk::Bytes>()[0], 7);
}

// --- kind 17 and the holders -------------------------------------------------------

TEST_F(VariantTest, DescribedObjectCopyClonesWithTheSourcesAllocator)
{
    // The copy has to be a new object at another address, made with the allocator recorded in the
    // source, while both share one descriptor record.
    const variant_t source = variant_t::make<vk::Struct>(MakeSettings(kLong16, 3));
    variant_t copy(source);
    const anydescrptr_t<void>& held = copy.get<vk::Struct>();
    // Stops here on null, because the casts below are dereferenced.
    ASSERT_NE(held.object, nullptr);
    EXPECT_NE(held.object, source.get<vk::Struct>().object);
    EXPECT_EQ(held.allocator.get(), &alloc);
    EXPECT_EQ(held.descriptor, &g_settingsRecord);
    EXPECT_EQ(anydescrptr_cast<Settings>(held)->folder, kLong16);
    EXPECT_EQ(anydescrptr_cast<Settings>(held)->level, 3u);
}

TEST_F(VariantTest, DescribedObjectWithoutAllocatorCannotBeCopied)
{
    Settings local{string16_t(u"x"), 1};
    // Setting object and descriptor by hand leaves the allocator null, which marks the object as
    // borrowed.
    anydescrptr_holder_t<void> borrowed;
    borrowed.object = &local;
    borrowed.descriptor = &g_settingsRecord;
    const variant_t source = variant_t::make<vk::Struct>(std::move(borrowed));
    EXPECT_EQ(source.get<vk::Struct>().object, &local);

    // Moving the borrowed pointer into a variant works, but a clone needs an allocator and there
    // is none, so copying ends in std::bad_alloc. The assignment crosses kinds and therefore
    // leaves its target Empty.
    EXPECT_THROW(variant_t{source}, std::bad_alloc);
    variant_t target(std::int32_t(4));
    EXPECT_THROW(target = source, std::bad_alloc);
    EXPECT_EQ(target.kind(), vk::Empty);
}

TEST_F(VariantTest, ClearLeavesABorrowedObjectAlone)
{
    Settings local{string16_t(kLong16, &alloc), 1};
    anydescrptr_holder_t<void> holder;
    holder.object = &local;
    holder.descriptor = &g_settingsRecord;
    variant_t v = variant_t::make<vk::Struct>(std::move(holder));
    // With no allocator in the holder, clear may only forget the pointer. Destroying the object
    // would run its destructor here and once more at the end of the scope.
    v.clear();
    EXPECT_EQ(local.folder, kLong16);
}

TEST_F(VariantTest, DescribedObjectMoveAndAssignment)
{
    variant_t a = variant_t::make<vk::Struct>(MakeSettings(u"first", 1));
    variant_t b = variant_t::make<vk::Struct>(MakeSettings(kLong16, 2));
    a = b;
    EXPECT_EQ(anydescrptr_cast<Settings>(a.get<vk::Struct>())->level, 2u);
    // A self-assignment that destroyed its old object before cloning would read a dead one.
    a = a;
    EXPECT_EQ(anydescrptr_cast<Settings>(a.get<vk::Struct>())->level, 2u);

    variant_t c(std::move(b));
    // A moved described object loses pointer, descriptor and allocator alike, unlike a moved
    // string, which keeps its handle.
    EXPECT_EQ(b.get<vk::Struct>().object, nullptr);
    EXPECT_EQ(b.get<vk::Struct>().descriptor, nullptr);
    EXPECT_EQ(b.get<vk::Struct>().allocator.get(), nullptr);
    a = std::move(c);
    a = std::move(a);
    EXPECT_EQ(anydescrptr_cast<Settings>(a.get<vk::Struct>())->folder, kLong16);
}

TEST_F(VariantTest, CopyFromAnEmptySourceKeepsDescriptorAndAllocator)
{
    anydescrptr_holder_t<void> holder = MakeSettings(kLong16, 1);
    // An empty source releases the held object, hence no live block, but the holder keeps its type
    // and its allocator. The later reset keeps the descriptor as well, so serid still answers.
    holder.CopyFrom(anydescrptr_t<void>());
    EXPECT_EQ(holder.object, nullptr);
    EXPECT_EQ(holder.descriptor, &g_settingsRecord);
    EXPECT_EQ(holder.allocator.get(), &alloc);
    EXPECT_EQ(alloc.liveBlocks(), 0u);
    holder.reset();
    EXPECT_EQ(holder.serid(), Settings::kSerId);
}

TEST_F(VariantTest, CopyFromUsesTheGivenAllocatorAndStaysUnchangedOnFailure)
{
    anydescrptr_holder_t<void> source = MakeSettings(u"x", 5);
    anydescrptr_holder_t<void> target;
    // The allocator argument wins over the one in the source: the original lives in `alloc`, the
    // clone in `other`.
    target.CopyFrom(source, &other);
    EXPECT_EQ(target.allocator.get(), &other);
    EXPECT_TRUE(other.owns(target.object));

    // Both failures below, a refused allocation and a New that returns null, must leave this same
    // object in place, so the clone has to be finished before the old one goes.
    void* before = target.object;
    other.FailAfter(0);
    EXPECT_THROW(target.CopyFrom(source, &other), std::bad_alloc);
    other.FailAfter(-1);
    EXPECT_EQ(target.object, before);

    anydescrptr_t<void> refusing;
    refusing.object = source.object;
    refusing.descriptor = &g_refusingRecord;
    EXPECT_THROW(target.CopyFrom(refusing, &other), std::bad_alloc);
    EXPECT_EQ(target.object, before);

    // Holder self-assignment must not even clone: the address stays the same.
    target = target;
    EXPECT_EQ(target.object, before);
    // Copy construction names no allocator, so the one held by target is used.
    anydescrptr_holder_t<void> copy(target);
    EXPECT_EQ(copy.allocator.get(), &other);
    EXPECT_EQ(anydescrptr_cast<Settings>(copy)->level, 5u);
}

TEST_F(VariantTest, TypedAccessOfAnotherTypeOrAnEmptyHolderIsInvalidArgument)
{
    const anydescrptr_holder_t<void> settings = MakeSettings(u"x", 1);
    const anydescrptr_holder_t<void> empty;
    // The casts give both holders one pointer type, so that one list and one body cover a wrong
    // identifier and a missing object.
    for (const anydescrptr_t<void>* holder : {static_cast<const anydescrptr_t<void>*>(&settings),
                                               static_cast<const anydescrptr_t<void>*>(&empty)}) {
        try {
            anydescrptr_cast<OtherSettings>(*holder);
            ADD_FAILURE() << "no exception";
        } catch (const InvalidArgumentException& e) {
            // The result code, the line, the file name and the message are compared with fixed
            // values, character by character, so changing any of them in the thrown exception
            // breaks this test.
            EXPECT_EQ(e.GetResult(), make_result(0x80000046u));
            EXPECT_EQ(e.GetLine(), 75);
            EXPECT_STREQ(e.GetFile(), "uvo/util/rtl_impl/anyptr_helpers");
            EXPECT_EQ(e.GetMessage(), u"Containted serializable doesn`t match the requested one");
        }
    }
    EXPECT_EQ(anydescrptr_cast<Settings>(settings)->level, 1u);
}

// --- registration lookup ----------------------------------------------------------

struct Source final : uvo::detail::IStructMetaInfoSource {
    // The test sets the answer between calls. The count starts at 0, so it shows directly whether
    // the lookup gave back each reference it was handed.
    result_t answer = errors::eNotFound;
    int refs = 0;
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(iid_t, void**) override { return errors::eNoInterface; }
    result_t GetStructDescriptor(serid_t, const SerObjDescriptorRecord** d) override
    {
        // The output is written on success only, so a caller has to check the result before it
        // reads the pointer.
        if (UVO_SUCCEEDED(answer))
            *d = &g_settingsRecord;
        return answer;
    }
};

struct Provider final : uvo::detail::IStructMetaInfoProvider {
    // Works like Source but hands out the other record, so the returned address tells which of the
    // two services answered.
    result_t answer = errors::eNotFound;
    int refs = 0;
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }
    result_t QueryInterface(iid_t, void**) override { return errors::eNoInterface; }
    result_t Reserved() override { return errors::eNotImplemented; }
    result_t GetStructDescriptor(serid_t, const SerObjDescriptorRecord** d) override
    {
        if (UVO_SUCCEEDED(answer))
            *d = &g_refusingRecord;
        return answer;
    }
};

struct Locator final : IServiceLocator {
    Source* source = nullptr;
    Provider* provider = nullptr;
    // The locator lives on the test's stack and is not counted, so fixed values are enough here.
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    result_t QueryInterface(iid_t, void**) override { return errors::eNoInterface; }
    result_t GetInterface(iid_t iid, std::uint32_t, void** object) override
    {
        IObject* found = nullptr;
        // A null member stands for a service that is not registered, and the lookup then gets
        // eNoInterface.
        if (iid == uvo::detail::IStructMetaInfoSource::iid && source)
            found = source;
        if (iid == uvo::detail::IStructMetaInfoProvider::iid && provider)
            found = provider;
        if (!found)
            return errors::eNoInterface;
        // The caller receives a counted reference and has to release it; the zero counts at the
        // end of the test check that.
        found->AddRef();
        *object = found;
        return sOk;
    }
};

TEST(StructMetaInfo, FirstSourceThenProviderThenErrors)
{
    Source source;
    Provider provider;
    Locator locator;

    locator.source = &source;
    source.answer = sOk;
    EXPECT_EQ(uvo::detail::GetStructMetaInfo(&locator, 1), &g_settingsRecord);

    // The source is still there but does not know the structure, so the search must go on to the
    // provider instead of ending with the first refusal.
    source.answer = errors::eNotFound;
    locator.provider = &provider;
    provider.answer = sOk;
    EXPECT_EQ(uvo::detail::GetStructMetaInfo(&locator, 1), &g_refusingRecord);

    // With both services refusing, the exception carries the provider's own result code.
    provider.answer = errors::eNotFound;
    try {
        uvo::detail::GetStructMetaInfo(&locator, 1);
        ADD_FAILURE() << "no exception";
    } catch (const InvalidResultException& e) {
        EXPECT_EQ(e.GetResult(), errors::eNotFound);
        EXPECT_EQ(e.GetLine(), 43);
        EXPECT_EQ(e.GetMessage(), u"This structure is not registered at meta info provider");
    }

    // Without a provider the code comes from the locator instead, with another line and message,
    // so the two causes can be told apart.
    locator.provider = nullptr;
    try {
        uvo::detail::GetStructMetaInfo(&locator, 1);
        ADD_FAILURE() << "no exception";
    } catch (const InvalidResultException& e) {
        EXPECT_EQ(e.GetResult(), errors::eNoInterface);
        EXPECT_EQ(e.GetLine(), 41);
        EXPECT_EQ(e.GetMessage(), u"No meta info provider");
    }
    // Covers all four lookups, including the two that ended in an exception: no path may keep a
    // reference.
    EXPECT_EQ(source.refs, 0);
    EXPECT_EQ(provider.refs, 0);
}

} // namespace
