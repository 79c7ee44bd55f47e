/*
 * Turns a tree of settings nodes into INI lines or change pairs, picks parts of a tree by dotted
 * path, and merges one tree into another. WriteSettingsTree joins these steps: given filters, it
 * has ApplyFilters copy the matches into a fresh tree, with MergeStorage doing the copying of
 * whole nodes, and then writes that tree through WriteIniNode. Text and change pairs come from the
 * same walk, EmitNode, which hands its lines to a LineSink, so both forms share order and names.
 * Names are read by index through detail::ReadName, and failing storage codes become exceptions in
 * Check.
 */
#include "qmx_common/tools/settings_tools.h"

#include <types/enum_registry.h>

#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace qmx::tools {
namespace {

// The failures quote this source whatever the build layout.
constexpr char kSourceFile[] = "qmx_common/settings_tools";
// Every failed storage call here reports this one line number, so failures are told apart by their
// result code and not by their place.
constexpr int kStorageCallLine = 120;

constexpr char kItemPrefix[] = "item_";
// sizeof counts the terminating zero, so one is taken off: 6 - 1 = 5 characters.
constexpr std::size_t kItemPrefixLength = sizeof(kItemPrefix) - 1;

void Check(result_t code)
{
    // Only negative codes are failures. Zero and positive codes pass, and the caller does not
    // learn which of them it was.
    if (code < 0)
        throw uvo::CheckResultFailedException(kSourceFile, kStorageCallLine, uvo::detail::kExpressionFailed, code);
}

std::uint32_t ValueCount(uvo::IStorage* node)
{
    std::uint32_t count = 0;
    Check(node->GetValueCount(&count));
    return count;
}

std::uint32_t ChildCount(uvo::IStorage* node)
{
    std::uint32_t count = 0;
    Check(node->GetChildCount(&count));
    return count;
}

uvo::objptr_t<uvo::IStorage> Child(uvo::IStorage* node, std::uint32_t index)
{
    uvo::objptr_t<uvo::IStorage> child;
    Check(node->GetChild(index, child.Ref()));
    // Success without a node is turned into a failure here, so callers can use the returned
    // pointer without a null test.
    if (!child)
        Check(uvo::errors::eUnexpected);
    return child;
}

uvo::types::variant_t Value(uvo::IStorage* node, const std::string& name)
{
    uvo::types::variant_t value;
    Check(node->GetValue(name.c_str(), &value, 0));
    return value;
}

uvo::objptr_t<uvo::IStorage> CreateChild(uvo::IStorage* node, const std::string& name)
{
    uvo::objptr_t<uvo::IStorage> child;
    Check(node->CreateChild(name.c_str(), child.Ref()));
    if (!child)
        Check(uvo::errors::eUnexpected);
    return child;
}

// The number of an item key; IsItemKey has been checked.
long long ItemNumber(const std::string& name) { return std::stoll(name.substr(kItemPrefixLength)); }

// Scans the names one by one, so a call can cost a full pass over the node. MergeStorage asks
// again inside its loops because the destination grows while it is being filled.
bool HasName(uvo::IStorage* node, bool child, const std::string& name)
{
    const std::uint32_t count = child ? ChildCount(node) : ValueCount(node);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (detail::ReadName(node, child, i) == name)
            return true;
    }
    return false;
}

std::string HighestItem(uvo::IStorage* node, bool child)
{
    std::string highest;
    const std::uint32_t count = child ? ChildCount(node) : ValueCount(node);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = detail::ReadName(node, child, i);
        // Items are compared by number and not as text: as text, "item_9999" would sort after
        // "item_10000" and the next name would collide. The result stays empty when there is no
        // item, which NextItemName answers with "item_0000".
        if (IsItemKey(name) && (highest.empty() || ItemNumber(name) > ItemNumber(highest)))
            highest = std::move(name);
    }
    return highest;
}

// Where the lines of a tree go: INI text, or the change pairs the reader makes of it.
class LineSink {
public:
    virtual void Section(const std::string& path) = 0;
    virtual void Key(const std::string& key, const std::string& text) = 0;

protected:
    // Protected and not virtual: sinks live on the stack of the function that starts the walk and
    // cannot be deleted through this interface.
    ~LineSink() = default;
};

class TextSink final : public LineSink {
public:
    explicit TextSink(std::ostream& out) : m_out(out) {}
    void Section(const std::string& path) override { m_out << '[' << path << "]\n"; }
    void Key(const std::string& key, const std::string& text) override { m_out << key << '=' << text << '\n'; }

private:
    std::ostream& m_out;
};

class ChangeSink final : public LineSink {
public:
    explicit ChangeSink(qmx::settings::SettingsChangeList& list) : m_list(list) {}
    // The path is only remembered and then put before each key until the next section. Section
    // "net" followed by key "port" gives the change "net.port"; keys that come before any section
    // keep their bare name.
    void Section(const std::string& path) override { m_section = path; }
    void Key(const std::string& key, const std::string& text) override
    {
        const std::string name = m_section.empty() ? key : m_section + '.' + key;
        m_list.AddChange(uvo::types::string8_t(name.data(), name.size()),
                         uvo::types::string8_t(text.data(), text.size()));
    }

private:
    qmx::settings::SettingsChangeList& m_list;
    std::string m_section;
};

// Returns whether it wrote a line.
bool EmitValues(uvo::IStorage* node, LineSink& sink, const std::string& prefix)
{
    bool wrote = false;
    const std::uint32_t count = ValueCount(node);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = detail::ReadName(node, false, i);
        // Tested before the value is read, so a hidden value of a kind that has no text cannot
        // make StorageValueText throw.
        if (IsHiddenName(name))
            continue;
        const std::string text = StorageValueText(Value(node, name));
        sink.Key(prefix + name, qmx::types::ValueTextToName(name, text));
        wrote = true;
    }
    return wrote;
}

// Decides between a section of its own and inline lines in the parent. An item, a node with
// sub-nodes, or a node with a visible value that is not an item is a section. What remains is a
// plain list such as "hosts" holding only item_0000 and item_0001, or a node with nothing to show.
bool IsSectionForm(uvo::IStorage* node, const std::string& name)
{
    if (IsItemKey(name) || ChildCount(node) > 0)
        return true;
    const std::uint32_t count = ValueCount(node);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string value = detail::ReadName(node, false, i);
        if (!IsHiddenName(value) && !IsItemKey(value))
            return true;
    }
    return false;
}

bool HasVisibleValue(uvo::IStorage* node)
{
    const std::uint32_t count = ValueCount(node);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!IsHiddenName(detail::ReadName(node, false, i)))
            return true;
    }
    return false;
}

struct SubNode {
    std::string name;
    uvo::objptr_t<uvo::IStorage> node;
    bool section;
};

std::vector<SubNode> VisibleSubNodes(uvo::IStorage* node)
{
    std::vector<SubNode> result;
    const std::uint32_t count = ChildCount(node);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = detail::ReadName(node, true, i);
        if (IsHiddenName(name))
            continue;
        uvo::objptr_t<uvo::IStorage> child = Child(node, i);
        // Worked out before the next statement, which moves both the name and the child away.
        const bool section = IsSectionForm(child.get(), name);
        result.push_back(SubNode{std::move(name), std::move(child), section});
    }
    return result;
}

// The node's own lines: its values, then the inline lines of its item-only sub-nodes.
// The sub-sections follow, so nothing of this node can be filed under one of them.
void EmitNode(uvo::IStorage* node, std::string prefix, const std::vector<SubNode>& subNodes, LineSink& sink)
{
    // For a root with a=1, a list "hosts" holding item_0000=x and a node "net" holding port=80,
    // the lines are a=1, hosts.item_0000=x, [net], port=80. If the list came after [net], a reader
    // would take it for net.hosts.
    EmitValues(node, sink, "");
    for (const SubNode& sub : subNodes) {
        if (!sub.section)
            EmitValues(sub.node.get(), sink, sub.name + '.');
    }
    // The dot is added only below a named node, so paths under the root do not start with one.
    if (!prefix.empty())
        prefix += '.';
    for (const SubNode& sub : subNodes) {
        if (!sub.section)
            continue;
        const std::string path = prefix + sub.name;
        // Read once and used twice: to decide on the section line and, passed down, as the
        // sub-node list of the recursive call.
        std::vector<SubNode> grandChildren = VisibleSubNodes(sub.node.get());
        bool ownLines = ValueCount(sub.node.get()) > 0;
        for (const SubNode& grandChild : grandChildren)
            ownLines = ownLines || (!grandChild.section && HasVisibleValue(grandChild.node.get()));
        // A node that holds nothing but sub-sections gets no line. If "rules" contains only a
        // structure item_0000, the first line written is [rules.item_0000].
        if (ownLines)
            sink.Section(path);
        EmitNode(sub.node.get(), path, grandChildren, sink);
    }
}

} // namespace

namespace detail {

std::string ReadName(uvo::IStorage* node, bool child, std::uint32_t index)
{
    // The length may change between the two calls when another writer renames; retry.
    for (;;) {
        // The first call passes no buffer and only asks for the length; the second fills a buffer
        // of that size.
        std::uint32_t length = 0;
        Check(child ? node->GetChildName(index, nullptr, &length) : node->GetValueName(index, nullptr, &length));
        if (length == 0)
            return std::string();
        std::string buffer(length, '\0');
        std::uint32_t size = length;
        const result_t r = child ? node->GetChildName(index, &buffer[0], &size) : node->GetValueName(index, &buffer[0], &size);
        // Retrying makes sense only if the storage now reports a larger size than was offered.
        // Without that condition, a storage that keeps refusing the same size would loop forever;
        // this way Check throws.
        if (r == uvo::errors::eBufferTooSmall && size > length)
            continue;
        Check(r);
        // Cuts at the first zero character, whether or not the reported length counts a
        // terminator. If there is none, find gives npos and the minimum keeps the full length.
        buffer.resize(std::min<std::size_t>(buffer.find('\0'), buffer.size()));
        return buffer;
    }
}

} // namespace detail

bool IsItemKey(const std::string& name)
{
    if (name.compare(0, kItemPrefixLength, kItemPrefix) != 0 || name.size() == kItemPrefixLength)
        return false;
    try {
        const std::string rest = name.substr(kItemPrefixLength);
        std::size_t used = 0;
        std::stoi(rest, &used, 10);
        // The number must use up the whole rest: "item_12x" stops after 2 of 3 characters and is
        // refused. A sign or leading blanks are accepted, as std::stoi takes them; a number beyond
        // int throws and ends in false.
        return used == rest.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::string NextItemName(const std::string& highest)
{
    static const std::string first = std::string(kItemPrefix) + "0000";
    if (highest.size() < kItemPrefixLength)
        return first;
    long long number = 0;
    try {
        // 64 bits: the highest 32-bit item still has a successor.
        number = std::stoll(highest.substr(kItemPrefixLength), nullptr, 10);
    } catch (const std::exception&) {
        return first;
    }
    // The largest value has no successor, and adding one would be signed overflow.
    if (number == std::numeric_limits<long long>::max())
        return first;
    char text[32];
    // Four digits is a minimum width, not a limit: item_0009 gives item_0010, and item_9999 gives
    // item_10000.
    std::snprintf(text, sizeof(text), "item_%04lld", number + 1);
    return text;
}

std::string QuotedList(const std::set<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += ", ";
        text += '\'';
        text += item;
        text += '\'';
    }
    return text;
}

bool IsHiddenName(const std::string& name)
{
    static const std::string hiddenPrefix = "nodisplay_";
    return name == "unique_id" || name.compare(0, hiddenPrefix.size(), hiddenPrefix) == 0;
}

std::string StorageValueText(const uvo::types::variant_t& value)
{
    namespace kind = uvo::types::variant_kind;
    switch (value.kind()) {
    case kind::String16: {
        const auto& text = value.get<kind::String16>();
        return uvo::text::Cast<std::string>(text.data(), text.size());
    }
    case kind::String8: {
        const auto& text = value.get<kind::String8>();
        return std::string(text.data(), text.size());
    }
    case kind::Bool:
        return value.get<kind::Bool>() ? "true" : "false";
    case kind::Int8:
        // std::to_string takes the 8-bit value as an int, so it comes out as a number; streaming
        // it would print a character.
        return std::to_string(value.get<kind::Int8>());
    case kind::Int16:
        return std::to_string(value.get<kind::Int16>());
    case kind::Int32:
        return std::to_string(value.get<kind::Int32>());
    case kind::Int64:
        return std::to_string(value.get<kind::Int64>());
    case kind::UInt8:
        return std::to_string(value.get<kind::UInt8>());
    case kind::UInt16:
        return std::to_string(value.get<kind::UInt16>());
    case kind::UInt32:
        return std::to_string(value.get<kind::UInt32>());
    case kind::UInt64:
        return std::to_string(value.get<kind::UInt64>());
    case kind::Double: {
        std::ostringstream text;
        // With max_digits10 (17) significant digits, a double survives the trip through text. The
        // price is longer output: 0.1 becomes 0.10000000000000001.
        text.precision(std::numeric_limits<double>::max_digits10);
        text << value.get<kind::Double>();
        return text.str();
    }
    case kind::Empty:
    case kind::Null:
        return std::string();
    default:
        throw std::invalid_argument("settings value of kind " + std::to_string(value.kind()) + " has no text");
    }
}

// The prefix is put before each name as given, so the caller supplies any dot: "hosts." gives
// hosts.item_0000=x. No section line is written and sub-nodes are left out.
void WriteIniValues(uvo::IStorage* node, std::ostream& out, const std::string& prefix)
{
    TextSink sink(out);
    EmitValues(node, sink, prefix);
}

// The prefix shows up only in the section paths below the node. The node's own values are written
// first and without a section line, even when a prefix is given.
void WriteIniNode(uvo::IStorage* node, std::string prefix, std::ostream& out)
{
    TextSink sink(out);
    EmitNode(node, std::move(prefix), VisibleSubNodes(node), sink);
}

void AppendIniChanges(uvo::IStorage* root, qmx::settings::SettingsChangeList& list)
{
    // The walk adds to a second list, and the caller's list is assigned only after it has
    // finished, so an exception on the way leaves that assignment undone.
    qmx::settings::SettingsChangeList built(list);
    ChangeSink sink(built);
    EmitNode(root, std::string(), VisibleSubNodes(root), sink);
    list = std::move(built);
}

void ApplyFilters(uvo::IStorage* node, std::set<std::string>& filters, std::string prefix,
                  uvo::objptr_t<uvo::IStorage>& outputRoot)
{
    if (!prefix.empty())
        prefix += '.';
    const std::uint32_t values = ValueCount(node);
    for (std::uint32_t i = 0; i < values; ++i) {
        const std::string name = detail::ReadName(node, false, i);
        const std::string path = prefix + name;
        if (filters.find(path) == filters.end())
            continue;
        const uvo::types::variant_t value = Value(node, name);
        // A list entry means little without its list, so it goes into a sub-node named after the
        // current node: the filter "hosts.item_0000" gives hosts/item_0000 in the output. Other
        // values land directly at the top, "net.port" as plain "port".
        if (IsItemKey(name)) {
            std::uint32_t length = 0;
            Check(node->GetName(nullptr, &length));
            std::string list(length, '\0');
            Check(node->GetName(length ? &list[0] : nullptr, &length));
            list.resize(std::min<std::size_t>(list.find('\0'), list.size()));
            Check(CreateChild(outputRoot.get(), list)->SetValue(name.c_str(), value, 0));
        } else {
            Check(outputRoot->SetValue(name.c_str(), value, 0));
        }
        filters.erase(path);
        if (filters.empty())
            return;
    }
    const std::uint32_t children = ChildCount(node);
    for (std::uint32_t i = 0; i < children; ++i) {
        const std::string name = detail::ReadName(node, true, i);
        const std::string path = prefix + name;
        const uvo::objptr_t<uvo::IStorage> child = Child(node, i);
        if (filters.find(path) != filters.end()) {
            // The contents of a chosen item go straight into the output root, without the item's
            // name; other nodes keep their name.
            if (IsItemKey(name))
                MergeStorage(child.get(), outputRoot.get());
            else
                MergeStorage(child.get(), CreateChild(outputRoot.get(), name).get());
            filters.erase(path);
            if (filters.empty())
                return;
        }
        // The walk goes on below a node that has just been copied, since a deeper filter may still
        // be open. With "net" and "net.port" both given, stopping here would leave the second one
        // reported as unused.
        ApplyFilters(child.get(), filters, path, outputRoot);
    }
}

void MergeStorage(uvo::IStorage* source, uvo::IStorage* destination)
{
    std::string highest = HighestItem(destination, false);
    const std::uint32_t values = ValueCount(source);
    for (std::uint32_t i = 0; i < values; ++i) {
        std::string name = detail::ReadName(source, false, i);
        // Read while the name is still the source's own; the item may be renamed just below.
        const uvo::types::variant_t value = Value(source, name);
        // With item_0000 and item_0003 in the destination, a source item_0003 overwrites its
        // namesake, while item_0007 is stored as item_0004.
        if (IsItemKey(name) && !HasName(destination, false, name)) {
            name = NextItemName(highest);
            highest = name;
        }
        Check(destination->SetValue(name.c_str(), value, 0));
    }

    // Values and sub-nodes are numbered independently, so the highest item is looked up again
    // among the sub-nodes.
    highest = HighestItem(destination, true);
    const std::uint32_t children = ChildCount(source);
    for (std::uint32_t i = 0; i < children; ++i) {
        std::string name = detail::ReadName(source, true, i);
        uvo::objptr_t<uvo::IStorage> target;
        if (HasName(destination, true, name)) {
            Check(destination->OpenChild(name.c_str(), target.Ref()));
        } else {
            if (IsItemKey(name)) {
                name = NextItemName(highest);
                highest = name;
            }
            Check(destination->CreateChild(name.c_str(), target.Ref()));
        }
        if (!target)
            Check(uvo::errors::eUnexpected);
        // The source child is fetched by index, so a new name given above does not matter here. An
        // existing target is merged level by level and keeps the entries that the source lacks.
        MergeStorage(Child(source, i).get(), target.get());
    }
}

void WriteSettingsTree(uvo::IServiceLocator* locator, uvo::IStorage* tree, const std::vector<std::string>& filters,
                       std::ostream& out)
{
    uvo::objptr_t<uvo::IStorage> chosen(tree);
    // The locator is needed only for this branch; without filters it may be null and the tree is
    // written as it stands.
    if (!filters.empty()) {
        uvo::objptr_t<uvo::IStorageFactory> factory;
        Check(locator ? locator->GetInterface(uvo::IStorageFactory::iid, 0, reinterpret_cast<void**>(factory.Ref()))
                      : uvo::errors::eInvalidArgument);
        uvo::objptr_t<uvo::IStorage> output;
        Check(factory->CreateStorage(nullptr, "root", output.Ref()));
        if (!output)
            Check(uvo::errors::eUnexpected);
        // The set drops repeated filters, so a path given twice counts as one and is not left over
        // as unused.
        std::set<std::string> unused(filters.begin(), filters.end());
        ApplyFilters(tree, unused, std::string(), output);
        if (!unused.empty())
            throw WriteSettingsUnusedFiltersException(unused);
        chosen = output;
    }
    // Nothing reaches the stream unless the whole text could be made.
    std::ostringstream text;
    WriteIniNode(chosen.get(), std::string(), text);
    out << text.str();
}

} // namespace qmx::tools
