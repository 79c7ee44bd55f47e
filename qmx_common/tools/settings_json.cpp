/*
 * Serializes settings to JSON text and rewrites it for display. WriteSettingsJson stacks a
 * StorageFilter on a JSON storage that writes to a string, lets the serializer write through it,
 * then parses the string, normalizes the values, strips hidden members and prints the rest. The
 * filter passes on only what its dotted patterns select: CreateStorageFilter turns them into a
 * tree, and each StorageFilter stands at one node of it. Inner storages are opened only when
 * something selected needs them.
 */
#include "qmx_common/tools/settings_json.h"

#include "qmx_common/tools/checked_calls.h"

#include <types/enum_registry.h>

#include <uvo/memory_io.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/rtl/object_factory.h>
#include <uvo/rtl/objptr.h>
#include <uvo/serialization/serializer.h>

#include <map>
#include <memory>
#include <string>

namespace qmx::tools {
namespace storage_filter::detail {

// One component of a dotted pattern, keyed by name in its parent. `accepting` marks where a
// pattern ends: "a.b" makes the nodes a and b, and only b accepts.
struct PatternNode {
    std::map<std::string, std::unique_ptr<PatternNode>> children;
    bool accepting = false;
};

// A write-only view of another storage. Whatever no pattern selects is dropped with a success
// code, so the code writing to it need not know of the filter.
class StorageFilter : public uvo::IStorage {
public:
    // The root: owns the pattern tree and holds the storage it was created over.
    StorageFilter(std::shared_ptr<PatternNode> tree, uvo::IStorage* inner)
        : m_tree(std::move(tree)), m_node(m_tree.get()), m_inner(inner)
    {
    }
    StorageFilter(std::string name, std::shared_ptr<PatternNode> tree, PatternNode* node, StorageFilter* parent)
        : m_name(std::move(name)), m_tree(std::move(tree)), m_node(node), m_parent(parent)
    {
    }

    result_t QueryInterface(uvo::iid_t iid, void** object) override
    {
        return uvo::detail::QueryInterfaceFor<uvo::IStorage>(this, iid, object);
    }

    result_t CreateChild(const char* name, uvo::IStorage** child) override
    {
        if (!name || !child)
            return uvo::errors::eInvalidArgument;
        *child = nullptr;
        PatternNode* node = nullptr;
        // A node without children is the end of a pattern and stands for everything below it, so
        // the child stays on the same node. Otherwise the name has to match; without a match
        // `node` is null and the whole subtree is swallowed.
        if (m_node)
            node = m_node->children.empty() ? m_node : Match(name);
        uvo::IStorage* created = nullptr;
        const result_t r = uvo::SimpleObjectFactory::CreateInstance<StorageFilter>(&created, std::string(name),
                                                                                   m_tree, node, this);
        if (r < 0)
            return r;
        // A selected child is opened at once, so it reaches the inner storage even if no value
        // follows. A child that merely leads to a selected one waits for OpenInner.
        if (node && node->accepting) {
            const result_t opened = static_cast<StorageFilter*>(created)->OpenInner();
            if (opened < 0) {
                // Gives back the reference from CreateInstance, as the caller gets no object on
                // failure.
                created->Release();
                return opened;
            }
        }
        *child = created;
        return uvo::sOk;
    }

    result_t SetValue(const char* name, const uvo::types::variant_t& value, std::uint32_t options) override
    {
        if (!name)
            return uvo::errors::eInvalidArgument;
        if (!m_node)
            return uvo::sOk;
        bool passes = false;
        if (m_node->children.empty()) {
            passes = m_node->accepting;
        } else {
            const PatternNode* matched = Match(name);
            passes = matched && matched->accepting;
        }
        if (!passes)
            return uvo::sOk;
        // The container itself may not be selected, only this value in it, so its inner storage
        // may not exist yet.
        const result_t opened = OpenInner();
        if (opened < 0)
            return opened;
        return m_inner->SetValue(name, value, options);
    }

    // Without an inner storage nothing was passed on, and there is nothing to commit.
    result_t Commit() override { return m_inner ? m_inner->Commit() : uvo::sOk; }

    // Reading, listing and removing are refused, since dropped items could not be answered for.
    result_t RemoveChild(const char*) override { return kNotImplemented; }
    result_t OpenChild(const char*, uvo::IStorage**) override { return kNotImplemented; }
    result_t GetName(char*, std::uint32_t*) override { return kNotImplemented; }
    result_t GetChildCount(std::uint32_t*) override { return kNotImplemented; }
    result_t GetChildName(std::uint32_t, char*, std::uint32_t*) override { return kNotImplemented; }
    result_t GetChild(std::uint32_t, uvo::IStorage**) override { return kNotImplemented; }
    result_t GetValueCount(std::uint32_t*) override { return kNotImplemented; }
    result_t GetValueName(std::uint32_t, char*, std::uint32_t*) override { return kNotImplemented; }
    result_t GetValue(const char*, uvo::types::variant_t*, std::uint32_t) override { return kNotImplemented; }
    result_t RemoveValue(const char*) override { return kNotImplemented; }

protected:
    ~StorageFilter() = default;

private:
    static constexpr result_t kNotImplemented = static_cast<result_t>(0x80000042u);

    PatternNode* Match(const std::string& name) const
    {
        if (!m_node || m_node->children.empty())
            return nullptr;
        // A "*" takes every name, even one that has a node of its own beside it.
        auto found = m_node->children.find("*");
        if (found == m_node->children.end())
            found = m_node->children.find(name);
        return found == m_node->children.end() ? nullptr : found->second.get();
    }

    // Opens the inner storage below the parent's, opening the parent's first.
    result_t OpenInner()
    {
        if (m_inner)
            return uvo::sOk;
        // Only a root created over a null storage gets here.
        if (!m_parent)
            return uvo::errors::eUnexpected;
        // Recurses up to the nearest storage already open, then creates the missing ones on the
        // way back. With the pattern "a.b", opening b first creates a in the root's storage and
        // then b in a.
        const result_t opened = m_parent->OpenInner();
        if (opened < 0)
            return opened;
        return m_parent->m_inner->CreateChild(m_name.c_str(), m_inner.Ref());
    }

    const std::string m_name;
    // Shared by all filters of one tree, because `m_node` is a bare pointer into it. It has to
    // stay declared before `m_node`, which the root's constructor initializes from it.
    std::shared_ptr<PatternNode> m_tree;
    PatternNode* m_node;
    uvo::objptr_t<uvo::IStorage> m_inner;
    uvo::objptr_t<StorageFilter> m_parent;
};

} // namespace storage_filter::detail

namespace storage_filter {

result_t CreateStorageFilter(const uvo::types::vector_t<uvo::types::basic_string_t<char>>& patterns,
                             uvo::IStorage* inner, uvo::IStorage** filter) noexcept
{
    if (!filter)
        return uvo::errors::eInvalidArgument;
    *filter = nullptr;
    try {
        auto tree = std::make_shared<detail::PatternNode>();
        for (const auto& pattern : patterns) {
            detail::PatternNode* node = tree.get();
            const std::string text(pattern.data(), pattern.size());
            std::size_t begin = 0;
            bool started = false;
            for (;;) {
                const std::size_t dot = text.find('.', begin);
                const std::string component = text.substr(begin, dot == std::string::npos ? dot : dot - begin);
                // Leading dots are ignored, later empty components count: ".a.b" gives a and b,
                // while "a..b" gives a, an empty name and b.
                if (!component.empty() || started) {
                    started = true;
                    // Patterns with a common start share its nodes: "a.b" and "a.c" make one a
                    // with two children.
                    auto& child = node->children[component];
                    if (!child)
                        child = std::make_unique<detail::PatternNode>();
                    node = child.get();
                }
                if (dot == std::string::npos)
                    break;
                begin = dot + 1;
            }
            node->accepting = true;
        }
        return uvo::SimpleObjectFactory::CreateInstance<detail::StorageFilter>(filter, std::move(tree), inner);
    } catch (...) {
        return uvo::HandleCurrentException();
    }
}

} // namespace storage_filter

namespace json {
namespace {

constexpr char kSourceFile[] = "qmx_common/settings_json";
constexpr int kCheckLine = 96;

constexpr CheckedCalls kCalls{kSourceFile, kCheckLine};

// `key` is the member's name, or the index as text for an array element, and tells ValueTextToName
// which setting the text belongs to.
void NormalizeMember(const std::string& key, Json::Value& member)
{
    if (member.isObject() || member.isArray()) {
        // An empty container has no text; it stays as it is.
        if (!member.empty())
            NormalizeJsonValues(member);
        return;
    }
    const std::string text = member.asString();
    std::string display = qmx::types::ValueTextToName(key, text);
    // This one setting is shown as a digit instead of Yes or No.
    if (key == "RunMissedStartRules")
        display = display == "true" ? "1" : "0";
    else if (display == "true")
        display = "Yes";
    else if (display == "false")
        display = "No";
    // A value whose text does not change keeps its JSON type, so a number stays a number. A
    // changed one becomes a string: a boolean whose text comes back as "true" ends as "Yes".
    if (display != text)
        member = Json::Value(display);
}

} // namespace

void NormalizeJsonValues(Json::Value& value)
{
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            NormalizeMember(std::to_string(i), value[i]);
    } else if (value.isObject()) {
        for (const std::string& key : value.getMemberNames())
            NormalizeMember(key, value[key]);
    }
}

// Works at every depth. Array elements are searched but never removed, and an object that loses
// all its members stays as an empty one.
void StripHiddenMembers(Json::Value& value)
{
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            StripHiddenMembers(value[i]);
    } else if (value.isObject()) {
        // getMemberNames returns a copy, so members can be removed during the loop.
        for (const std::string& key : value.getMemberNames()) {
            if (key == "unique_id" || key.compare(0, 10, "nodisplay_") == 0)
                value.removeMember(key);
            else if (!value[key].empty())
                StripHiddenMembers(value[key]);
        }
    }
}

result_t WriteSettingsJson(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings, std::ostream& out)
{
    // Declared before the stream that is given its address, so it is destroyed after it.
    uvo::types::basic_string_t<char> text;
    uvo::objptr_t<uvo::IIO> io;
    kCalls.Check(uvo::SimpleObjectFactory::CreateInstance<uvo::memory_io::detail::StringIO>(io.Ref(), &text));

    uvo::objptr_t<uvo::IStorage> storage;
    kCalls.Check(kCalls.Fetch<uvo::IJsonStorageFactory>(locator)->CreateStorage(io.get(), 0, 0, storage.Ref()));
    if (!storage)
        kCalls.Check(uvo::errors::eUnexpected);

    uvo::types::vector_t<uvo::types::basic_string_t<char>> patterns;
    std::string pattern = "*";
    // Makes "*", "*.*" and so on up to ten components. Each level accepts, and below the tenth the
    // last node goes on accepting, so no depth is held back.
    for (int depth = 0; depth < 10; ++depth, pattern += ".*")
        patterns.emplace_back(pattern.c_str());
    uvo::objptr_t<uvo::IStorage> filter;
    kCalls.Check(storage_filter::CreateStorageFilter(patterns, storage.get(), filter.Ref()));

    kCalls.Check(kCalls.Fetch<uvo::ISerializer>(locator)->Serialize(settings, filter.get(), 5, nullptr));
    // Passed on to the JSON storage, and done before the text is read below.
    kCalls.Check(filter->Commit());

    Json::Value root;
    Json::Reader reader;
    // Whatever a failed parse left behind is dropped. The null value passes through both steps
    // below unchanged and is printed as null.
    if (!reader.parse(std::string(text.data(), text.size()), root, true))
        root = Json::Value();
    NormalizeJsonValues(root);
    StripHiddenMembers(root);
    out << Json::StyledWriter().write(root);
    return uvo::sOk;
}

} // namespace json
} // namespace qmx::tools
