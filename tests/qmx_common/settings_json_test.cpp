// Settings as a JSON document: the memory I/O object, the storage filter, the value and
// member rework, and the whole export through the host's serializer.

#include <qmx_common/tools/settings_json.h>
#include <qmx_common/tools/settings_structures.h>

#include <host_locator.h>
#include <memory_storage.h>

#include <uvo/memory_io.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/types/variant.h>

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

namespace {

using uvo::memory_io::detail::MemoryIO;
using uvo::memory_io::detail::MemoryIOStorageWritable;
using uvo::memory_io::detail::StringIO;
using String = uvo::types::basic_string_t<char>;

constexpr result_t kInvalid = static_cast<result_t>(0x80000046u);
constexpr result_t kNotSupported = static_cast<result_t>(0x80000042u);

// The I/O object works on the caller's string through a pointer, so the string must outlive it,
// and a test can look at the result of a write in the string itself. T chooses between the growing
// default and a fixed-size variant.
template <class T = StringIO>
uvo::objptr_t<uvo::IIO> Open(String& text)
{
    uvo::objptr_t<uvo::IIO> io;
    EXPECT_EQ((uvo::SimpleObjectFactory::CreateInstance<T>(io.Ref(), &text)), 0);
    return io;
}

// Asks the object itself, independently of the position that Seek reports through its own output.
std::uint64_t Position(uvo::IIO* io)
{
    std::uint64_t position = 0;
    EXPECT_EQ(io->GetPosition(&position), 0);
    return position;
}

TEST(MemoryIO, ReadsWritesAndGrows)
{
    String text;
    auto io = Open(text);
    std::uint64_t count = 0;
    EXPECT_EQ(io->Write("hello", 5, &count), 0);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::string(text.data(), text.size()), "hello");
    std::uint64_t position = 0;
    EXPECT_EQ(io->Seek(0, 1, &position), 0);
    char buffer[16] = {};
    // Only four bytes are left for a buffer of 16: a short read is a success and count tells how
    // much is valid.
    EXPECT_EQ(io->Read(buffer, sizeof(buffer), &count), 0);
    EXPECT_EQ(std::string(buffer, count), "ello");
    // At and beyond the end: nothing, and success.
    EXPECT_EQ(io->Read(buffer, sizeof(buffer), &count), 0);
    EXPECT_EQ(count, 0u);
    // Moving beyond the end is allowed and does not change the size by itself.
    EXPECT_EQ(io->Seek(0, 100, &position), 0);
    EXPECT_EQ(io->Read(buffer, sizeof(buffer), &count), 0);
    EXPECT_EQ(count, 0u);
    // Writing past the end fills the gap with zeros.
    EXPECT_EQ(io->Seek(0, 7, &position), 0);
    // With five bytes present, a write at position 7 turns bytes 5 and 6 into zeros and makes the
    // size 8.
    EXPECT_EQ(io->Write("!", 1, &count), 0);
    // The explicit length is needed, since a string built from the literal alone would stop at the
    // first zero.
    EXPECT_EQ(std::string(text.data(), text.size()), std::string("hello\0\0!", 8));
}

TEST(MemoryIO, SizeGrowsRoomAtLeastTwofold)
{
    String text("abc");
    auto io = Open(text);
    const std::size_t before = text.capacity();
    // One byte more than the capacity forces a reallocation. The capacity has to double at least,
    // while the size becomes exactly what was asked for.
    EXPECT_EQ(io->SetSize(before + 1), 0);
    EXPECT_GE(text.capacity(), before * 2);
    EXPECT_EQ(text.size(), before + 1);
    // The added bytes are zero, seen here in the one right behind the old content.
    EXPECT_EQ(std::string(text.data(), 4), std::string("abc\0", 4));
    EXPECT_EQ(io->SetSize(2), 0);
    EXPECT_EQ(std::string(text.data(), text.size()), "ab");
    std::uint64_t size = 0;
    EXPECT_EQ(io->GetSize(&size), 0);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(io->Flush(), 0);
}

// On ten bytes of text, origin 0 counts from the start, 1 from the current position and 2 from the
// end. From the end, -10 gives 0, while -11 would fall below zero, so it is refused and the
// position stays at 3. An unknown origin such as 7 succeeds and goes to 0.
TEST(MemoryIO, SeekTable)
{
    struct Case {
        std::uint64_t start;
        std::uint32_t origin;
        std::int64_t offset;
        result_t result;
        std::uint64_t position;
    };
    // The smallest value has no positive counterpart in 64 bits, so code that simply negated the
    // offset would overflow on it.
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {3, 0, 5, 0, 5},       {3, 0, -1, kInvalid, 3},   {3, 0, min, kInvalid, 3}, {3, 1, 2, 0, 5},
        {3, 1, -3, 0, 0},      {3, 1, -4, kInvalid, 3},   {3, 1, min, kInvalid, 3}, {3, 2, -10, 0, 0},
        {3, 2, -11, kInvalid, 3}, {3, 2, 4, 0, 14},       {3, 7, 5, 0, 0},          {3, 1, max, 0, std::uint64_t(max) + 3},
    };
    for (const Case& c : cases) {
        String text("0123456789");
        auto io = Open(text);
        std::uint64_t position = 0;
        ASSERT_EQ(io->Seek(0, static_cast<std::int64_t>(c.start), &position), 0);
        EXPECT_EQ(io->Seek(c.origin, c.offset, &position), c.result) << c.origin << " " << c.offset;
        // Checked after refused seeks too, which must leave the position where it was.
        EXPECT_EQ(Position(io.get()), c.position) << c.origin << " " << c.offset;
    }
}

// Two seeks by the largest signed offset put the position at 2^64 - 2. Adding the three bytes to
// write would wrap round to 1, which a plain comparison of the sum would take for a small, valid
// end.
TEST(MemoryIO, WriteBoundNeverWraps)
{
    String text("abc");
    auto io = Open(text);
    std::uint64_t position = 0;
    ASSERT_EQ(io->Seek(1, std::numeric_limits<std::int64_t>::max(), &position), 0);
    ASSERT_EQ(io->Seek(1, std::numeric_limits<std::int64_t>::max(), &position), 0);
    // Starts at a nonzero value to show that a refused write sets it to zero.
    std::uint64_t count = 9;
    EXPECT_EQ(io->Write("xyz", 3, &count), kInvalid);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(std::string(text.data(), text.size()), "abc");
}

TEST(MemoryIO, FixedSizeWritesWhatFits)
{
    using FixedIO = MemoryIO<MemoryIOStorageWritable<String*>>;
    String text("abcd");
    auto io = Open<FixedIO>(text);
    std::uint64_t position = 0;
    std::uint64_t count = 0;
    ASSERT_EQ(io->Seek(0, 2, &position), 0);
    // Two of the four bytes remain behind position 2, so "XY" is stored and the call succeeds with
    // the smaller count.
    EXPECT_EQ(io->Write("XYZ", 3, &count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(text.data(), text.size()), "abXY");
    // At the end nothing fits any more, and that is an error, not a success with a count of zero.
    EXPECT_EQ(io->Write("Q", 1, &count), kNotSupported);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(io->SetSize(10), kNotSupported);
}

// A filter over an in-memory tree; the tree shows what passed.
class StorageFilterTest : public testing::Test {
protected:
    // The filter writes into m_inner, so a test works on the filter and then looks at the inner
    // tree.
    uvo::objptr_t<uvo::IStorage> Filter(std::initializer_list<const char*> patterns)
    {
        uvo::types::vector_t<String> list;
        for (const char* pattern : patterns)
            list.emplace_back(pattern);
        uvo::objptr_t<uvo::IStorage> filter;
        EXPECT_EQ(qmx::tools::storage_filter::CreateStorageFilter(list, m_inner.get(), filter.Ref()), 0);
        return filter;
    }

    // Expects success for any name, because the filter does not report a node it drops; whether it
    // passed is visible only in Content.
    static uvo::objptr_t<uvo::IStorage> Child(uvo::IStorage* node, const char* name)
    {
        uvo::objptr_t<uvo::IStorage> child;
        EXPECT_EQ(node->CreateChild(name, child.Ref()), 0);
        return child;
    }

    // A value that no pattern covers is dropped with a success code as well.
    static void Set(uvo::IStorage* node, const char* name)
    {
        EXPECT_EQ(node->SetValue(name, uvo::types::variant_t(std::uint32_t(1)), 0), 0);
    }

    // Dotted names of everything in the inner tree.
    std::string Content(uvo::IStorage* node = nullptr, const std::string& prefix = std::string())
    {
        // Null stands for the root, so a test can call this without arguments.
        if (!node)
            node = m_inner.get();
        std::string text;
        std::uint32_t count = 0;
        node->GetValueCount(&count);
        for (std::uint32_t i = 0; i < count; ++i) {
            char name[64];
            // Holds the room in the buffer on entry, so it is set anew for each name.
            std::uint32_t length = sizeof(name);
            node->GetValueName(i, name, &length);
            text += prefix + name + " ";
        }
        node->GetChildCount(&count);
        for (std::uint32_t i = 0; i < count; ++i) {
            char name[64];
            std::uint32_t length = sizeof(name);
            node->GetChildName(i, name, &length);
            uvo::objptr_t<uvo::IStorage> child;
            node->GetChild(i, child.Ref());
            // Children follow the values of their node, and the prefix grows by one name per
            // level: value C below A and B comes out as "A.B.C".
            text += prefix + name + "/ " + Content(child.get(), prefix + name + ".");
        }
        return text;
    }

    uvo::objptr_t<uvo::IStorage> m_inner = [] {
        uvo::objptr_t<uvo::IStorage> tree;
        tree.Attach(uvo::host::CreateMemoryStorage("root"));
        return tree;
    }();
};

// "General.TraceLevel" lets a single value through, so its sibling Other and the node Nested are
// dropped. "Scope" names a node and with it lets everything below through, down to
// Scope.item_0000.Path.
TEST_F(StorageFilterTest, PassesOnlyWhatPatternsName)
{
    auto filter = Filter({"General.TraceLevel", "Scope"});
    Set(filter.get(), "Top");
    auto general = Child(filter.get(), "General");
    Set(general.get(), "TraceLevel");
    Set(general.get(), "Other");
    auto nested = Child(general.get(), "Nested");
    Set(nested.get(), "Deep");
    auto scope = Child(filter.get(), "Scope");
    auto entry = Child(scope.get(), "item_0000");
    Set(entry.get(), "Path");
    auto other = Child(filter.get(), "Other");
    Set(other.get(), "X");
    EXPECT_EQ(Content(), "General/ General.TraceLevel Scope/ Scope.item_0000/ Scope.item_0000.Path ");
}

// Nodes on the way to a pattern's target are not created in the inner tree at once. Setting C
// creates A and B first, so a branch without a matching value leaves no empty nodes behind.
TEST_F(StorageFilterTest, IntermediateNodesOpenOnlyForValues)
{
    auto filter = Filter({"A.B.C"});
    auto a = Child(filter.get(), "A");
    auto b = Child(a.get(), "B");
    EXPECT_EQ(Content(), "");
    Set(b.get(), "C");
    EXPECT_EQ(Content(), "A/ A.B/ A.B.C ");
}

// The dots in front are ignored, and the star matches X and Y alike, so the pattern picks Level
// out of both.
TEST_F(StorageFilterTest, StarsAndLeadingDots)
{
    auto filter = Filter({"..*.Level"});
    auto x = Child(filter.get(), "X");
    Set(x.get(), "Level");
    Set(x.get(), "Other");
    auto y = Child(filter.get(), "Y");
    Set(y.get(), "Level");
    EXPECT_EQ(Content(), "X/ X.Level Y/ Y.Level ");
}

// The filter serves writing only: reading, opening and removing are refused even under a pattern
// that matches everything, while Commit succeeds.
TEST_F(StorageFilterTest, OtherOperationsAreNotImplemented)
{
    auto filter = Filter({"*"});
    std::uint32_t count = 0;
    uvo::types::variant_t value;
    uvo::objptr_t<uvo::IStorage> child;
    EXPECT_EQ(filter->GetChildCount(&count), kNotSupported);
    EXPECT_EQ(filter->GetValueCount(&count), kNotSupported);
    EXPECT_EQ(filter->GetValue("x", &value, 0), kNotSupported);
    EXPECT_EQ(filter->OpenChild("x", child.Ref()), kNotSupported);
    EXPECT_EQ(filter->RemoveChild("x"), kNotSupported);
    EXPECT_EQ(filter->RemoveValue("x"), kNotSupported);
    EXPECT_EQ(filter->Commit(), 0);
}

// Applies both rework steps in order and writes the result without indentation. Json::Value keeps
// object members sorted by name, so expected texts list them in that order and not in the order of
// the input.
std::string Reworked(const std::string& text)
{
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(text, root)) << text;
    qmx::tools::json::NormalizeJsonValues(root);
    qmx::tools::json::StripHiddenMembers(root);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root);
}

// Booleans and the text "true" become Yes or No, except that RunMissedStartRules becomes "1" or
// "0". The number 2 turns into "Detailed" under TraceLevel but stays a number under Count. Members
// called unique_id or beginning with nodisplay_ disappear at each depth, also inside list
// elements.
TEST(SettingsJsonRework, ValuesAndMembers)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"RunMissedStartRules":true,"Other":false})", R"({"Other":"No","RunMissedStartRules":"1"})"},
        {R"({"RunMissedStartRules":false,"On":true})", R"({"On":"Yes","RunMissedStartRules":"0"})"},
        {R"({"Text":"true","Number":12})", R"({"Number":12,"Text":"Yes"})"},
        {R"({"TraceLevel":2,"Count":2})", R"({"Count":2,"TraceLevel":"Detailed"})"},
        {R"({"unique_id":5,"nodisplay_a":{"x":1},"A":{"unique_id":1,"nodisplay_b":[1],"B":[{"unique_id":2,"C":true}]}})",
         R"({"A":{"B":[{"C":"Yes"}]}})"},
        // Empty containers stay as they are.
        {R"({"List":[],"Node":{},"Deep":{"Empty":[]}})", R"({"Deep":{"Empty":[]},"List":[],"Node":{}})"},
        {R"([true,{"x":false}])", R"(["Yes",{"x":"No"}])"},
        {"null", "null"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Reworked(input), expected) << input;
}

// Sets one scope path and the size limit only; the expected ScanArchives and Recursive values come
// from the defaults of the structures.
TEST(SettingsJsonExport, WritesReadableDocument)
{
    auto locator = uvo::host::HostLocator::Create();
    qmx::settings::ScanTaskSettings settings;
    settings.ScanScopes.emplace_back();
    settings.ScanScopes.back().Path = "/home";
    settings.MaxFileSize = 8;
    const uvo::any_struct_t wrapped = qmx::tools::detail::WrapStructure(locator.get(), settings);
    std::ostringstream out;
    ASSERT_EQ(qmx::tools::json::WriteSettingsJson(locator.get(), wrapped, out), 0);
    Json::Value root;
    ASSERT_TRUE(Json::Reader().parse(out.str(), root)) << out.str();
    Json::Value expected;
    ASSERT_TRUE(Json::Reader().parse(
        R"({"MaxFileSize":8,"ScanArchives":"No","ScanScopes":[{"Path":"/home","Recursive":"Yes"}]})", expected));
    // Comparing parsed values leaves layout and member order out of it; the indentation is checked
    // separately below.
    EXPECT_EQ(root, expected) << out.str();
    EXPECT_NE(out.str().find("\n   "), std::string::npos) << "indented";
}

// A structure with default values has an empty list, which must appear in the document as an empty
// array and not make the export fail.
TEST(SettingsJsonExport, EmptyListsDoNotFail)
{
    auto locator = uvo::host::HostLocator::Create();
    const uvo::any_struct_t wrapped =
        qmx::tools::detail::WrapStructure(locator.get(), qmx::settings::ChangeListSettingsA());
    std::ostringstream out;
    ASSERT_EQ(qmx::tools::json::WriteSettingsJson(locator.get(), wrapped, out), 0);
    Json::Value root;
    ASSERT_TRUE(Json::Reader().parse(out.str(), root));
    EXPECT_TRUE(root["Field2"].isArray() && root["Field2"].empty());
    EXPECT_EQ(root["Field5"], Json::Value("Yes"));
    EXPECT_EQ(root["Field6"], Json::Value(3));
}

// A JSON storage that writes text no JSON reader takes.
class BrokenJsonStorage final : public uvo::IJsonStorageFactory, public uvo::IStorage {
public:
    // The counts are constants because the object lives on the test's stack and must not be
    // deleted through a reference.
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    // The casts matter: the two bases are separate subobjects, so each interface needs its own
    // pointer value. An identifier of 0 is answered with the factory.
    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        if (iid == uvo::IJsonStorageFactory::iid || iid == 0)
            *object = static_cast<uvo::IJsonStorageFactory*>(this);
        else if (iid == uvo::IStorage::iid)
            *object = static_cast<uvo::IStorage*>(this);
        else
            return uvo::errors::eNoInterface;
        return uvo::sOk;
    }
    // The I/O object is kept without a reference, so it has to stay alive until Commit writes to
    // it.
    result_t CreateStorage(uvo::IIO* io, std::uint32_t, std::uint32_t, uvo::IStorage** storage) override
    {
        m_io = io;
        *storage = this;
        return uvo::sOk;
    }
    // The same object serves as each child, so the whole tree of a document ends up here whatever
    // its shape.
    result_t CreateChild(const char*, uvo::IStorage** child) override
    {
        *child = this;
        return uvo::sOk;
    }
    result_t SetValue(const char*, const uvo::types::variant_t&, std::uint32_t) override { return uvo::sOk; }
    // Output appears only here. The nine bytes end after the comma, leaving both the list and the
    // object open, which no JSON parser accepts.
    result_t Commit() override
    {
        std::uint64_t written = 0;
        return m_io->Write("{\"a\": [1, ", 9, &written);
    }
    result_t RemoveChild(const char*) override { return kNo; }
    result_t OpenChild(const char*, uvo::IStorage**) override { return kNo; }
    result_t GetName(char*, std::uint32_t*) override { return kNo; }
    result_t GetChildCount(std::uint32_t*) override { return kNo; }
    result_t GetChildName(std::uint32_t, char*, std::uint32_t*) override { return kNo; }
    result_t GetChild(std::uint32_t, uvo::IStorage**) override { return kNo; }
    result_t GetValueCount(std::uint32_t*) override { return kNo; }
    result_t GetValueName(std::uint32_t, char*, std::uint32_t*) override { return kNo; }
    result_t GetValue(const char*, uvo::types::variant_t*, std::uint32_t) override { return kNo; }
    result_t RemoveValue(const char*) override { return kNo; }

private:
    static constexpr result_t kNo = uvo::errors::eNotSupported;
    uvo::IIO* m_io = nullptr;
};

// Text that cannot be parsed does not fail the export: it returns success and writes the JSON
// value null.
TEST(SettingsJsonExport, TextThatIsNoJsonGivesNull)
{
    BrokenJsonStorage broken;   // outlives the locator that holds it
    auto locator = uvo::host::HostLocator::Create();
    // The cast selects one of the two interfaces, so the pointer registered is the one that fits
    // the identifier.
    locator->ReplaceService(uvo::IJsonStorageFactory::iid, static_cast<uvo::IJsonStorageFactory*>(&broken));
    const uvo::any_struct_t wrapped =
        qmx::tools::detail::WrapStructure(locator.get(), qmx::settings::ChangeListSettingsB());
    std::ostringstream out;
    ASSERT_EQ(qmx::tools::json::WriteSettingsJson(locator.get(), wrapped, out), 0);
    EXPECT_EQ(out.str(), "null\n");
}

// The export needs both the JSON storage factory and the serializer. Each is made unavailable in
// turn, and the exception has to come before anything reaches the stream.
TEST(SettingsJsonExport, MissingServiceThrowsAndWritesNothing)
{
    auto locator = uvo::host::HostLocator::Create();
    const uvo::any_struct_t wrapped =
        qmx::tools::detail::WrapStructure(locator.get(), qmx::settings::ChangeListSettingsB());
    for (const uvo::iid_t iid : {uvo::IJsonStorageFactory::iid, uvo::ISerializer::iid}) {
        locator->FailInterface(iid, uvo::errors::eNoInterface);
        std::ostringstream out;
        EXPECT_THROW(qmx::tools::json::WriteSettingsJson(locator.get(), wrapped, out), uvo::CheckResultFailedException);
        EXPECT_EQ(out.str(), "");
        // Lifts the failure, so that the next round is missing only its own service.
        locator->FailInterface(iid, 0);
    }
}

} // namespace
