/*
 * Turns described structures into storage trees and back. The meta information provider maps a
 * type id to a descriptor record; Serializer walks that record's field table up to its closing
 * marker and finds each member by adding the field's offset to the object's address. Writing makes
 * a node per nested structure and per list, tagged with "unique_id"; reading follows the same
 * table and converts values by way of their text, so a number stored as a string fits a numeric
 * field. Inside, failures travel as exceptions, and Serialize and Deserialize turn them into
 * result codes at the edge.
 */
#include "serializer.h"

#include "host_object.h"
#include "memory_storage.h"

#include <uvo/allocator.h>
#include <uvo/rtl/objptr.h>
#include <uvo/text/cast.h>
#include <uvo/types/variant.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

namespace uvo::host {

class MetaInfoProvider final : public HostObject<IMetaInfoProvider> {
public:
    result_t GetStructDescriptor(types::serid_t id, const SerObjDescriptorRecord** descriptor) override
    {
        if (!descriptor)
            return errors::eInvalidArgument;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_records.find(id);
        if (found == m_records.end())
            return errors::eNotFound;
        *descriptor = found->second;
        return sOk;
    }

    void Register(const SerObjDescriptorRecord* record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stores the pointer, not a copy, so the record has to live as long as the provider;
        // registering an id again replaces the earlier record.
        m_records[record->id] = record;
    }

private:
    std::mutex m_mutex;
    std::map<types::serid_t, const SerObjDescriptorRecord*> m_records;
};

MetaInfoProvider* CreateMetaInfoProvider() { return new MetaInfoProvider(); }
IMetaInfoProvider* AsInterface(MetaInfoProvider* provider) noexcept { return provider; }
void RegisterStruct(MetaInfoProvider* provider, const SerObjDescriptorRecord* record) { provider->Register(record); }

namespace {

constexpr char kUniqueId[] = "unique_id";

// A value that could not be read, on its way to the error object.
struct ReadFailure {
    // Names of the nodes from the root down, joined by dots, such as "items.item_0002"; empty for
    // a value of the root itself.
    std::string nodePath;
    std::string valueName;
    // Held so that the caller can still get the node from the error object after the read has
    // ended.
    objptr_t<IStorage> node;
    std::string message;
};

class SerializationError final : public HostObject<ISerializationErrorDetail> {
public:
    explicit SerializationError(ReadFailure failure) : m_failure(std::move(failure)) {}

    result_t GetPath(types::string8_t* nodePath, types::string8_t* valueName) override
    {
        if (!nodePath || !valueName)
            return errors::eInvalidArgument;
        *nodePath = types::string8_t(m_failure.nodePath.data(), m_failure.nodePath.size());
        *valueName = types::string8_t(m_failure.valueName.data(), m_failure.valueName.size());
        return sOk;
    }
    result_t GetNode(IStorage** node) override { return m_failure.node.CopyTo(node); }
    result_t GetMessage(types::string16_t* message) override
    {
        if (!message)
            return errors::eInvalidArgument;
        // The message quotes the value, and a text that cannot be converted must not cost the
        // caller the error, so a fixed sentence is used then.
        try {
            *message = text::Cast<types::string16_t>(m_failure.message);
        } catch (const std::bad_cast&) {
            *message = types::string16_t(u"Cannot read the value");
        }
        return sOk;
    }
    result_t GetCode(result_t* code) override
    {
        if (!code)
            return errors::eInvalidArgument;
        *code = errors::eInvalidArgument;
        return sOk;
    }

private:
    ReadFailure m_failure;
};

// Type numbers from FirstStructId up are ids of structures, those below are primitive codes. Ask
// this before passing a type to PrimitiveValue or ReadPrimitive: they mask the number and could
// take a structure id for a primitive.
bool IsStruct(std::uint32_t type) { return type >= field_type::FirstStructId; }

// Item 7 becomes "item_0007". Four digits are the least width, so item 12345 is "item_12345"; the
// reader goes by position, hence nothing depends on how these names sort.
std::string ItemName(std::size_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "item_%04zu", index);
    return name;
}

std::string JoinPath(const std::string& path, const std::string& name) { return path.empty() ? name : path + '.' + name; }

template <class T>
const T& At(const void* object, std::uint32_t offset)
{
    return *reinterpret_cast<const T*>(static_cast<const char*>(object) + offset);
}
template <class T>
T& At(void* object, std::uint32_t offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(object) + offset);
}

// The pointer must lead to a member of the type the code names, since it is cast without a check.
// A float is stored as a double, which holds it exactly. A type with no case here throws, and
// Serialize answers eUnexpected.
types::variant_t PrimitiveValue(std::uint32_t type, const void* field)
{
    namespace kind = types::variant_kind;
    switch (type & field_type::CodeMask) {
    case field_type::Bool: return types::variant_t(*static_cast<const bool*>(field));
    case field_type::Char: return types::variant_t::make<kind::UInt8>(*static_cast<const std::uint8_t*>(field));
    case field_type::Char | field_type::Signed: return types::variant_t::make<kind::Int8>(*static_cast<const std::int8_t*>(field));
    case field_type::UInt16: return types::variant_t::make<kind::UInt16>(*static_cast<const std::uint16_t*>(field));
    case field_type::UInt16 | field_type::Signed: return types::variant_t::make<kind::Int16>(*static_cast<const std::int16_t*>(field));
    case field_type::UInt32: return types::variant_t(*static_cast<const std::uint32_t*>(field));
    case field_type::UInt32 | field_type::Signed: return types::variant_t(*static_cast<const std::int32_t*>(field));
    case field_type::UInt64: return types::variant_t(*static_cast<const std::uint64_t*>(field));
    case field_type::UInt64 | field_type::Signed: return types::variant_t(*static_cast<const std::int64_t*>(field));
    case field_type::Double: return types::variant_t(*static_cast<const double*>(field));
    case field_type::Float: return types::variant_t(static_cast<double>(*static_cast<const float*>(field)));
    case field_type::String8: return types::variant_t(*static_cast<const types::string8_t*>(field));
    case field_type::String16: return types::variant_t(*static_cast<const types::string16_t*>(field));
    default: throw std::invalid_argument("field type " + std::to_string(type) + " cannot be serialized");
    }
}

// Turns a failed interface call into an exception, so the recursive walk needs no result passing.
// Codes of zero and above count as success.
void Check(result_t code)
{
    if (code < 0)
        throw code;
}

class Serializer final : public HostObject<ISerializer> {
public:
    explicit Serializer(IMetaInfoProvider* provider) : m_provider(provider) {}

    result_t Serialize(const anydescrptr_t<void>& object, IStorage* storage, std::uint32_t, IStorage* filter) override
    {
        IStorage* target = filter ? filter : storage;
        if (!object.descriptor || !object.object || !target)
            return errors::eInvalidArgument;
        try {
            // Fields are written as the walk goes, so after an error the target may hold part of
            // the object.
            WriteStruct(Known(object.descriptor), object.object, target);
            return sOk;
        } catch (result_t code) {
            return code;
        } catch (const std::bad_alloc&) {
            return errors::eOutOfMemory;
        } catch (...) {
            return errors::eUnexpected;
        }
    }

    // Builds the object in a fresh block and moves it into `object` at the end, so a failed read
    // leaves the caller's object as it was. The type comes from the descriptor in `object` if
    // there is one, or else from the root's "unique_id". A value that does not fit gives
    // eInvalidArgument and, if `error` is not null, an object telling where; other failures give
    // just a code.
    result_t Deserialize(anydescrptr_t<void>& object, IStorage* storage, std::uint32_t, IObject** error) override
    {
        if (error)
            *error = nullptr;
        if (!storage)
            return errors::eInvalidArgument;
        const SerObjDescriptorRecord* record = object.descriptor;
        void* block = nullptr;
        try {
            // Both ways may throw; block is still null then, and Discard does nothing.
            record = record ? &Known(record) : Record(RootType(storage));
            intrusive_ptr<IAllocator> allocator(ProcessHeapAllocator());
            block = record->helper->New(nullptr, allocator.get());
            if (!block)
                return errors::eOutOfMemory;
            ReadStruct(*record, block, storage, std::string());
            anydescrptr_t<void> built;
            built.object = block;
            built.descriptor = record;
            built.allocator = allocator;
            detail::MoveDescribedObjectFrom(object, built);
            return sOk;
        } catch (ReadFailure& failure) {
            Discard(record, block);
            if (error)
                *error = static_cast<ISerializationErrorDetail*>(new SerializationError(std::move(failure)));
            return errors::eInvalidArgument;
        } catch (result_t code) {
            Discard(record, block);
            return code;
        } catch (const std::bad_alloc&) {
            Discard(record, block);
            return errors::eOutOfMemory;
        } catch (...) {
            Discard(record, block);
            return errors::eUnexpected;
        }
    }

private:
    // Destroys the half-read object first and frees its memory second, through the same process
    // heap allocator that was given to New. A null block means the failure came before there was
    // an object; record may be null in that case and is not touched.
    static void Discard(const SerObjDescriptorRecord* record, void* block) noexcept
    {
        if (!block)
            return;
        record->helper->Destroy(block);
        ProcessHeapAllocator()->Free(block);
    }

    // Throws when the id is not registered, so a nested type missing from the provider ends the
    // whole read or write with the provider's code.
    const SerObjDescriptorRecord* Record(types::serid_t id)
    {
        const SerObjDescriptorRecord* record = nullptr;
        Check(m_provider->GetStructDescriptor(id, &record));
        if (!record)
            throw errors::eUnexpected;
        return record;
    }

    // The registered field table wins over the one a described copy carries: a structure
    // may travel with a record that only knows how to copy it.
    const SerObjDescriptorRecord& Known(const SerObjDescriptorRecord* carried)
    {
        const SerObjDescriptorRecord* registered = nullptr;
        if (m_provider->GetStructDescriptor(carried->id, &registered) >= 0 && registered)
            return *registered;
        return *carried;
    }

    // The id may be a UInt32, as WriteStruct stores it, or a value whose text is a decimal number
    // within 32 bits. So Int64 4097 and the string "4097" name the same type, while "-1" or "0x10"
    // gives eInvalidArgument.
    static types::serid_t RootType(IStorage* storage)
    {
        types::variant_t id;
        Check(storage->GetValue(kUniqueId, &id, 0));
        if (const auto* number = id.get_if<types::variant_kind::UInt32>())
            return *number;
        std::uint64_t parsed = 0;
        if (!ParseUnsigned(ValueText(id), std::numeric_limits<std::uint32_t>::max(), parsed))
            throw errors::eInvalidArgument;
        return static_cast<types::serid_t>(parsed);
    }

    void WriteFields(const SerObjDescriptorRecord& record, const void* object, IStorage* node)
    {
        for (const SerObjFieldEntry* field = record.fields; field && field->marker != SerObjFieldEntry::kClosingMarker;
             ++field) {
            const void* member = &At<char>(object, field->offset);
            // An embedded structure puts its fields into the same node, without a node or id of
            // its own. Its field names must therefore differ from those around it, or one value
            // would replace the other.
            if (field->marker & field_flags::Embedded) {
                WriteFields(*Record(field->type), member, node);
            } else if (field->marker & field_flags::List) {
                const auto* ops = static_cast<const SerObjListOps*>(field->extra);
                if (!ops)
                    throw errors::eUnexpected;
                objptr_t<IStorage> list;
                Check(node->CreateChild(field->name, list.Ref()));
                // The empty text marks the node as a list. The reader skips it among primitive
                // items, and the JSON writer makes an array of such a node.
                Check(list->SetValue(kUniqueId, types::variant_t(types::string8_t()), 0));
                const std::size_t count = ops->size(member);
                for (std::size_t i = 0; i < count; ++i) {
                    const std::string item = ItemName(i);
                    if (IsStruct(field->type)) {
                        objptr_t<IStorage> entry;
                        Check(list->CreateChild(item.c_str(), entry.Ref()));
                        WriteStruct(*Record(field->type), ops->at_const(member, i), entry.get());
                    } else {
                        Check(list->SetValue(item.c_str(), PrimitiveValue(field->type, ops->at_const(member, i)), 0));
                    }
                }
            } else if (IsStruct(field->type)) {
                objptr_t<IStorage> child;
                Check(node->CreateChild(field->name, child.Ref()));
                WriteStruct(*Record(field->type), member, child.get());
            } else {
                Check(node->SetValue(field->name, PrimitiveValue(field->type, member), 0));
            }
        }
    }

    void WriteStruct(const SerObjDescriptorRecord& record, const void* object, IStorage* node)
    {
        // A nested structure carries its id too, though reading takes a nested type from the field
        // table and looks at an id only at the root, and there only when the caller gave no
        // descriptor.
        Check(node->SetValue(kUniqueId, types::variant_t(static_cast<std::uint32_t>(record.id)), 0));
        WriteFields(record, object, node);
    }

    // Null means that the node has no such sub-node, which lets callers treat the field as left
    // out; other failures throw.
    static objptr_t<IStorage> OpenIfThere(IStorage* node, const char* name)
    {
        objptr_t<IStorage> child;
        const result_t r = node->OpenChild(name, child.Ref());
        if (r == errors::eNotFound)
            return objptr_t<IStorage>();
        Check(r);
        return child;
    }

    static std::string NameAt(IStorage* node, bool child, std::uint32_t index)
    {
        std::uint32_t length = 0;
        Check(child ? node->GetChildName(index, nullptr, &length) : node->GetValueName(index, nullptr, &length));
        std::string name(length, '\0');
        Check(child ? node->GetChildName(index, length ? &name[0] : nullptr, &length)
                    : node->GetValueName(index, length ? &name[0] : nullptr, &length));
        name.resize(std::min(name.find('\0'), name.size()));
        return name;
    }

    // Adds the place to a failed conversion: ReadPrimitive knows only the reason, this one the
    // path, name and node. The exception ends the walk, so the first unreadable value is the one
    // reported.
    static void ReadValue(std::uint32_t type, void* field, IStorage* node, const std::string& path,
                          const std::string& name, const types::variant_t& value)
    {
        std::string why;
        if (!ReadPrimitive(type, field, value, why))
            throw ReadFailure{path, name, objptr_t<IStorage>(node), "Cannot read '" + name + "': " + why};
    }

    // The counterpart of WriteFields, with the field table leading: what the node holds beyond the
    // table is ignored, and a field the node lacks keeps the value it had after New. For an
    // embedded structure node and path stay the same; for a nested one both go a step down.
    void ReadStruct(const SerObjDescriptorRecord& record, void* object, IStorage* node, const std::string& path)
    {
        for (const SerObjFieldEntry* field = record.fields; field && field->marker != SerObjFieldEntry::kClosingMarker;
             ++field) {
            void* member = &At<char>(object, field->offset);
            if (field->marker & field_flags::Embedded) {
                ReadStruct(*Record(field->type), member, node, path);
            } else if (field->marker & field_flags::List) {
                const auto* ops = static_cast<const SerObjListOps*>(field->extra);
                if (!ops)
                    throw errors::eUnexpected;
                const objptr_t<IStorage> list = OpenIfThere(node, field->name);
                if (!list)
                    continue;
                // Cleared just after the list is known to be there: a missing list leaves the
                // member alone, an empty one empties it.
                ops->clear(member);
                const std::string listPath = JoinPath(path, field->name);
                std::uint32_t count = 0;
                if (IsStruct(field->type)) {
                    Check(list->GetChildCount(&count));
                    for (std::uint32_t i = 0; i < count; ++i) {
                        const std::string item = NameAt(list.get(), true, i);
                        objptr_t<IStorage> entry;
                        Check(list->GetChild(i, entry.Ref()));
                        // The new element is filled before the next append, which may move the
                        // elements; its address must not be kept beyond that.
                        ReadStruct(*Record(field->type), ops->append(member), entry.get(), JoinPath(listPath, item));
                    }
                } else {
                    Check(list->GetValueCount(&count));
                    for (std::uint32_t i = 0; i < count; ++i) {
                        const std::string item = NameAt(list.get(), false, i);
                        // The list marker sits among the values and is no element: with unique_id,
                        // item_0000 and item_0001 the count is 3, but two elements are appended.
                        if (item == kUniqueId)
                            continue;
                        types::variant_t value;
                        Check(list->GetValue(item.c_str(), &value, 0));
                        ReadValue(field->type, ops->append(member), list.get(), listPath, item, value);
                    }
                }
            } else if (IsStruct(field->type)) {
                if (const objptr_t<IStorage> child = OpenIfThere(node, field->name))
                    ReadStruct(*Record(field->type), member, child.get(), JoinPath(path, field->name));
            } else {
                types::variant_t value;
                const result_t r = node->GetValue(field->name, &value, 0);
                if (r == errors::eNotFound)
                    continue;
                Check(r);
                ReadValue(field->type, member, node, path, field->name, value);
            }
        }
    }

public:
    // Values are brought to text first and parsed from there, so the kind in the tree need not
    // match the field: UInt8 7, Int64 7 and "7" each fill a 32-bit field with 7. Bool true becomes
    // "true", which a numeric field refuses.
    static std::string ValueText(const types::variant_t& value)
    {
        namespace kind = types::variant_kind;
        switch (value.kind()) {
        case kind::String8: return std::string(value.get<kind::String8>().data(), value.get<kind::String8>().size());
        case kind::String16: return text::Cast<std::string>(value.get<kind::String16>());
        case kind::Bool: return value.get<kind::Bool>() ? "true" : "false";
        case kind::Int8: return std::to_string(value.get<kind::Int8>());
        case kind::Int16: return std::to_string(value.get<kind::Int16>());
        case kind::Int32: return std::to_string(value.get<kind::Int32>());
        case kind::Int64: return std::to_string(value.get<kind::Int64>());
        case kind::UInt8: return std::to_string(value.get<kind::UInt8>());
        case kind::UInt16: return std::to_string(value.get<kind::UInt16>());
        case kind::UInt32: return std::to_string(value.get<kind::UInt32>());
        case kind::UInt64: return std::to_string(value.get<kind::UInt64>());
        case kind::Double: {
            std::ostringstream text;
            // With max_digits10 digits the text gives back the same double; the stream's default
            // of 6 would turn 0.1234567 into 0.123457.
            text.precision(std::numeric_limits<double>::max_digits10);
            text << value.get<kind::Double>();
            return text.str();
        }
        default: throw std::invalid_argument("value of kind " + std::to_string(value.kind()) + " has no text");
        }
    }

    // Digits only: a sign is refused, so "-1" never wraps round to the largest value.
    static bool ParseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& value)
    {
        // The largest 64-bit number, 18446744073709551615, has 20 digits. Longer texts are refused
        // even if the extra digits are leading zeros.
        if (text.empty() || text.size() > 20)
            return false;
        value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return false;
            const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so nothing overflows. With max 65535 and value 6553, digit
            // 5 gives (65535 - 5) / 10 = 6553 and passes; digit 6 gives 6552 and is refused. max
            // must be at least 9, or the subtraction could wrap.
            if (value > (max - digit) / 10)
                return false;
            value = value * 10 + digit;
        }
        return true;
    }

    static bool ParseSigned(const std::string& text, std::int64_t min, std::int64_t max, std::int64_t& value)
    {
        const bool negative = !text.empty() && text[0] == '-';
        std::uint64_t magnitude = 0;
        // The least value lies one further from zero than the greatest. Negating a 64-bit min
        // would overflow, so 1 is added before and again, unsigned, after: for 16 bits -(-32767) +
        // 1 = 32768. Hence "-32768" passes and "32768" does not.
        const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
        if (!ParseUnsigned(negative ? text.substr(1) : text, limit, magnitude))
            return false;
        // Negated as an unsigned number, since a magnitude of 2^63 has no positive signed form.
        value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
        return true;
    }

    // The parser is given T's own limits, so the narrowing cast loses nothing; on failure the
    // field is not touched.
    template <class T>
    static bool StoreUnsigned(const std::string& text, void* field)
    {
        std::uint64_t value = 0;
        if (!ParseUnsigned(text, std::numeric_limits<T>::max(), value))
            return false;
        *static_cast<T*>(field) = static_cast<T>(value);
        return true;
    }

    template <class T>
    static bool StoreSigned(const std::string& text, void* field)
    {
        std::int64_t value = 0;
        if (!ParseSigned(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
            return false;
        *static_cast<T*>(field) = static_cast<T>(value);
        return true;
    }

    static bool ParseDouble(const std::string& text, double& value)
    {
        // strtod would skip leading blanks, so they are refused here.
        if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
            return false;
        char* end = nullptr;
        // strtod does not set errno back to 0 on success; without this reset an old ERANGE would
        // refuse a good number.
        errno = 0;
        value = std::strtod(text.c_str(), &end);
        // The whole text must be used up: "1.5x" stops at the x and is refused. ERANGE catches
        // "1e999", which strtod returns as infinity.
        return end == text.c_str() + text.size() && errno != ERANGE;
    }

    // The type code picks the parser. On failure the reason is left in `why` and the field keeps
    // its value. Text fields take the text whatever kind it came from, so the number 42 becomes
    // "42".
    static bool ReadPrimitive(std::uint32_t type, void* field, const types::variant_t& value, std::string& why)
    {
        std::string text;
        try {
            text = ValueText(value);
        } catch (const std::exception& e) {
            why = e.what();
            return false;
        }
        bool ok = false;
        switch (type & field_type::CodeMask) {
        case field_type::Bool: {
            std::string lower;
            for (const char c : text)
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Case does not matter, and the numbers 0 and 1 pass also; "yes" or 2 does not.
            ok = lower == "true" || lower == "false" || lower == "1" || lower == "0";
            if (ok)
                *static_cast<bool*>(field) = lower == "true" || lower == "1";
            break;
        }
        case field_type::Char:
        case field_type::Char | field_type::Signed:
            ok = text.size() == 1;
            if (ok)
                *static_cast<char*>(field) = text[0];
            break;
        case field_type::UInt16: ok = StoreUnsigned<std::uint16_t>(text, field); break;
        case field_type::UInt32: ok = StoreUnsigned<std::uint32_t>(text, field); break;
        case field_type::UInt64: ok = StoreUnsigned<std::uint64_t>(text, field); break;
        case field_type::UInt16 | field_type::Signed: ok = StoreSigned<std::int16_t>(text, field); break;
        case field_type::UInt32 | field_type::Signed: ok = StoreSigned<std::int32_t>(text, field); break;
        case field_type::UInt64 | field_type::Signed: ok = StoreSigned<std::int64_t>(text, field); break;
        case field_type::Double: {
            double number = 0;
            ok = ParseDouble(text, number);
            if (ok)
                *static_cast<double*>(field) = number;
            break;
        }
        case field_type::Float: {
            double number = 0;
            // Checked as a double before the cast, since a value beyond float's range has no
            // defined conversion: 1e39 is refused. Infinity and NaN fail the comparison too.
            ok = ParseDouble(text, number) && std::abs(number) <= std::numeric_limits<float>::max();
            if (ok)
                *static_cast<float*>(field) = static_cast<float>(number);
            break;
        }
        case field_type::String8:
            *static_cast<types::string8_t*>(field) = types::string8_t(text.data(), text.size());
            ok = true;
            break;
        case field_type::String16:
            try {
                *static_cast<types::string16_t*>(field) = text::Cast<types::string16_t>(text);
                ok = true;
            } catch (const std::bad_cast&) {
                ok = false;
            }
            break;
        default:
            why = "field type " + std::to_string(type) + " cannot be read";
            return false;
        }
        if (!ok)
            why = "'" + text + "' does not fit the field";
        return ok;
    }

private:
    objptr_t<IMetaInfoProvider> m_provider;
};

} // namespace

ISerializer* CreateSerializer(IMetaInfoProvider* provider) { return new Serializer(provider); }

} // namespace uvo::host
