// Settings INI round trip over the writer's own output: the input drives a settings tree,
// its text is read back into a tree and written again, and both texts must be equal; the
// reader's pairs must be the pairs taken from the tree. The raw input also goes through the
// reader, which must answer or throw its own exceptions, never crash.

#include <qmx_common/tools/ini_change_list.h>
#include <qmx_common/tools/settings_tools.h>

#include <memory_storage.h>

#include <uvo/types/variant.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_offset >= m_size; }
    std::uint8_t Next() { return m_offset < m_size ? m_data[m_offset++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

uvo::objptr_t<uvo::IStorage> NewTree()
{
    uvo::objptr_t<uvo::IStorage> tree;
    tree.Attach(uvo::host::CreateMemoryStorage("root"));
    return tree;
}

// Builds the node path and sets the last component as a value.
void Put(uvo::IStorage* root, const std::vector<std::string>& path, const std::string& value)
{
    uvo::objptr_t<uvo::IStorage> node(root);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        uvo::objptr_t<uvo::IStorage> child;
        if (node->CreateChild(path[i].c_str(), child.Ref()) < 0)
            std::abort();
        node = child;
    }
    if (node->SetValue(path.back().c_str(), uvo::types::variant_t(uvo::types::string8_t(value.c_str())), 0) < 0)
        std::abort();
}

std::string Component(std::uint8_t b)
{
    static const char* const names[] = {"a", "b", "c", "d0", "e", "f1"};
    if (b & 0x80)
        return "item_000" + std::to_string(b % 10);
    return names[b % 6];
}

// Text the reader keeps as it is: no '"', no line break, no blanks at either end.
std::string Value(Input& in)
{
    std::string value;
    const int length = in.Next() % 12;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = in.Next();
        if (b >= 0xF0) {
            value += "\xd0\xb6";
            continue;
        }
        char c = static_cast<char>(0x20 + b % 0x5F);
        if (c == '"')
            c = '=';
        value += c;
    }
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    while (!value.empty() && value.front() == ' ')
        value.erase(0, 1);
    return value;
}

std::string Ini(uvo::IStorage* root)
{
    std::ostringstream out;
    qmx::tools::WriteIniNode(root, std::string(), out);
    return out.str();
}

qmx::settings::SettingsChangeList Read(const std::string& text)
{
    std::istringstream in(text);
    qmx::settings::SettingsChangeList list;
    qmx::tools::ReadIniImpl(nullptr, in, std::string(), list);
    return list;
}

std::vector<std::string> Split(const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = name.find('.', begin);
        parts.push_back(name.substr(begin, dot == std::string::npos ? dot : dot - begin));
        if (dot == std::string::npos)
            return parts;
        begin = dot + 1;
    }
}

bool SamePairs(const qmx::settings::SettingsChangeList& a, const qmx::settings::SettingsChangeList& b)
{
    if (a.changes.size() != b.changes.size())
        return false;
    for (std::size_t i = 0; i < a.changes.size(); ++i) {
        if (!(a.changes[i].name == b.changes[i].name) || !(a.changes[i].value == b.changes[i].value))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        Read(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const qmx::tools::InvalidKeyValueException&) {
    } catch (const std::out_of_range&) {
    }

    Input in(data, size);
    const auto tree = NewTree();
    for (int op = 0; op < 24 && !in.Empty(); ++op) {
        std::vector<std::string> path;
        const int depth = 1 + in.Next() % 4;
        for (int d = 0; d < depth; ++d)
            path.push_back(Component(in.Next()));
        Put(tree.get(), path, Value(in));
    }
    const std::string text = Ini(tree.get());
    const auto read = Read(text);

    qmx::settings::SettingsChangeList fromTree;
    qmx::tools::AppendIniChanges(tree.get(), fromTree);
    if (!SamePairs(read, fromTree))
        std::abort();

    const auto again = NewTree();
    for (const auto& change : read.changes)
        Put(again.get(), Split(std::string(change.name.data(), change.name.size())),
            std::string(change.value.data(), change.value.size()));
    if (Ini(again.get()) != text)
        std::abort();
    return 0;
}
