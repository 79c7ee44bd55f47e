// A storage tree that writes itself as JSON text to its I/O object when committed.
// Structure nodes become objects, list nodes (an empty "unique_id" and item entries)
// arrays; typed values keep their JSON kind, texts become strings.

#include "host_object.h"
#include "memory_storage.h"
#include "serializer.h"

#include <uvo/rtl/objptr.h>
#include <uvo/text/cast.h>
#include <uvo/types/variant.h>

#include <json/json.h>

#include <memory>
#include <string>

namespace uvo::host {
namespace {

// Asks twice: the first call, without a buffer, gives the length, the second fills the string. The
// in-memory tree counts the closing zero, so "item_0000" comes back as 10 characters and is cut to
// 9 at the first zero.
std::string NameAt(IStorage* node, bool child, std::uint32_t index)
{
    std::uint32_t length = 0;
    if ((child ? node->GetChildName(index, nullptr, &length) : node->GetValueName(index, nullptr, &length)) < 0)
        throw errors::eUnexpected;
    std::string name(length, '\0');
    if ((child ? node->GetChildName(index, length ? &name[0] : nullptr, &length)
               : node->GetValueName(index, length ? &name[0] : nullptr, &length)) < 0)
        throw errors::eUnexpected;
    name.resize(std::min(name.find('\0'), name.size()));
    return name;
}

Json::Value JsonOf(const types::variant_t& value)
{
    namespace kind = types::variant_kind;
    switch (value.kind()) {
    case kind::Bool: return Json::Value(value.get<kind::Bool>());
    case kind::Int8: return Json::Value(value.get<kind::Int8>());
    case kind::Int16: return Json::Value(value.get<kind::Int16>());
    case kind::Int32: return Json::Value(value.get<kind::Int32>());
    // The cast names JsonCpp's own 64-bit type, so the right constructor is chosen whatever type
    // std::int64_t is on the platform.
    case kind::Int64: return Json::Value(static_cast<Json::Int64>(value.get<kind::Int64>()));
    case kind::UInt8: return Json::Value(value.get<kind::UInt8>());
    case kind::UInt16: return Json::Value(value.get<kind::UInt16>());
    case kind::UInt32: return Json::Value(value.get<kind::UInt32>());
    case kind::UInt64: return Json::Value(static_cast<Json::UInt64>(value.get<kind::UInt64>()));
    case kind::Double: return Json::Value(value.get<kind::Double>());
    case kind::String8: {
        const auto& text = value.get<kind::String8>();
        // The begin and end pointers carry the length, so a text with a zero byte inside is kept
        // whole.
        return Json::Value(text.data(), text.data() + text.size());
    }
    case kind::String16: {
        const auto& text = value.get<kind::String16>();
        return Json::Value(text::Cast<std::string>(text.data(), text.size()));
    }
    // A kind without a case above becomes JSON null.
    default: return Json::Value();
    }
}

// The serializer gives a structure node its numeric type id under "unique_id" and a list node an
// empty text, so the text kind and the zero length together mark a list. A node without the value
// counts as a structure.
bool IsListNode(IStorage* node)
{
    types::variant_t id;
    if (node->GetValue("unique_id", &id, 0) < 0)
        return false;
    const auto* text = id.get_if<types::variant_kind::String8>();
    return text && text->size() == 0;
}

// Recurses over the tree, values before sub-nodes. A list node with the values unique_id "",
// item_0000 = 3 and item_0001 = 5 becomes [3,5]: the marker is skipped and the item names are
// dropped. A structure keeps its names, its unique_id too. JsonCpp sorts object members by name,
// so the tree's order survives in arrays only.
Json::Value JsonOfNode(IStorage* node)
{
    const bool list = IsListNode(node);
    Json::Value result(list ? Json::arrayValue : Json::objectValue);
    std::uint32_t count = 0;
    if (node->GetValueCount(&count) < 0)
        throw errors::eUnexpected;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = NameAt(node, false, i);
        if (list && name == "unique_id")
            continue;
        types::variant_t value;
        if (node->GetValue(name.c_str(), &value, 0) < 0)
            throw errors::eUnexpected;
        if (list)
            result.append(JsonOf(value));
        else
            result[name] = JsonOf(value);
    }
    if (node->GetChildCount(&count) < 0)
        throw errors::eUnexpected;
    for (std::uint32_t i = 0; i < count; ++i) {
        objptr_t<IStorage> child;
        if (node->GetChild(i, child.Ref()) < 0 || !child)
            throw errors::eUnexpected;
        if (list)
            result.append(JsonOfNode(child.get()));
        else
            result[NameAt(node, true, i)] = JsonOfNode(child.get());
    }
    return result;
}

// The root: the tree's operations go to an in-memory tree; Commit writes it out.
class JsonStorage final : public HostObject<IStorage> {
public:
    // Attach takes over the reference CreateMemoryStorage returns. Sub-nodes handed out are plain
    // in-memory nodes whose own Commit does nothing; just the root's Commit reaches the I/O
    // object.
    explicit JsonStorage(IIO* io) : m_io(io) { m_tree.Attach(CreateMemoryStorage("root")); }

    result_t CreateChild(const char* name, IStorage** child) override { return m_tree->CreateChild(name, child); }
    result_t RemoveChild(const char* name) override { return m_tree->RemoveChild(name); }
    result_t OpenChild(const char* name, IStorage** child) override { return m_tree->OpenChild(name, child); }
    result_t GetName(char* buffer, std::uint32_t* length) override { return m_tree->GetName(buffer, length); }
    result_t GetChildCount(std::uint32_t* count) override { return m_tree->GetChildCount(count); }
    result_t GetChildName(std::uint32_t index, char* buffer, std::uint32_t* length) override
    {
        return m_tree->GetChildName(index, buffer, length);
    }
    result_t GetChild(std::uint32_t index, IStorage** child) override { return m_tree->GetChild(index, child); }
    result_t GetValueCount(std::uint32_t* count) override { return m_tree->GetValueCount(count); }
    result_t GetValueName(std::uint32_t index, char* buffer, std::uint32_t* length) override
    {
        return m_tree->GetValueName(index, buffer, length);
    }
    result_t SetValue(const char* name, const types::variant_t& value, std::uint32_t options) override
    {
        return m_tree->SetValue(name, value, options);
    }
    result_t GetValue(const char* name, types::variant_t* value, std::uint32_t options) override
    {
        return m_tree->GetValue(name, value, options);
    }
    result_t RemoveValue(const char* name) override { return m_tree->RemoveValue(name); }

    // Renders the whole tree to text before touching the I/O object, so a value that cannot be
    // converted leaves that object as it was. It can be called again after more changes; each call
    // writes the complete text anew. The helpers throw result codes, which are turned back into
    // return values here so that they do not leave through the interface.
    result_t Commit() override
    {
        if (!m_io)
            return errors::eInvalidArgument;
        try {
            Json::StreamWriterBuilder builder;
            // An empty indentation makes JsonCpp write everything on one line.
            builder["indentation"] = "";
            const std::string text = Json::writeString(builder, JsonOfNode(m_tree.get()));
            std::uint64_t position = 0;
            result_t r = m_io->Seek(0, 0, &position);
            if (r < 0)
                return r;
            std::uint64_t written = 0;
            r = m_io->Write(text.data(), text.size(), &written);
            if (r < 0)
                return r;
            // The size is set last, and just after a full write: when 40 bytes replace an earlier
            // text of 100, this cuts off the old tail. A short write is answered with eOutOfSpace
            // and the size is left alone.
            return written == text.size() ? m_io->SetSize(text.size()) : errors::eOutOfSpace;
        } catch (result_t code) {
            return code;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        } catch (...) {
            return errors::eUnexpected;
        }
    }

private:
    objptr_t<IIO> m_io;
    objptr_t<IStorage> m_tree;
};

class JsonStorageFactory final : public HostObject<IJsonStorageFactory> {
public:
    // The two numbers are ignored. Nothing is read from the I/O object, so the tree starts empty
    // whatever that object holds, and *storage is assigned on success alone.
    result_t CreateStorage(IIO* io, std::uint32_t, std::uint32_t, IStorage** storage) override
    {
        if (!io || !storage)
            return errors::eInvalidArgument;
        try {
            *storage = new JsonStorage(io);
            return sOk;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        }
    }
};

} // namespace

IJsonStorageFactory* CreateJsonStorageFactory() { return new JsonStorageFactory(); }

} // namespace uvo::host
