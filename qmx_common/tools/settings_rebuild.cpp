/*
 * Turns settings structures into storage trees and back, and applies change lists on the way. An
 * update runs in a fixed order: the changes become a tree of their own, checked against a field
 * table; the current settings are serialized to a second tree; the first is merged into the
 * second, which is then deserialized. Because the change tree comes first, a bad name or value
 * fails before the current settings are even serialized. Failures travel as exceptions inside, and
 * the UpdateSettings overload with messages turns them into result codes.
 */
#include "qmx_common/tools/settings_rebuild.h"

#include "qmx_common/tools/checked_calls.h"
#include "qmx_common/tools/settings_tools.h"
#include "qmx_common/tools/system_tools.h"

#include <types/enum_registry.h>
#include <types/value_text.h>

#include <uvo/allocator.h>
#include <uvo/rtl/check.h>
#include <uvo/rtl/exceptions.h>
#include <uvo/text/cast.h>
#include <uvo/trace.h>

#include <boost/lexical_cast.hpp>

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace qmx::tools {
namespace {

constexpr char kSourceFile[] = "qmx_common/settings_tools";
constexpr int kCallLine = 610;
constexpr int kValidateLine = 845;
// Counted on the raw change value, before any translation: a size of 4096 passes, 4097 does not.
constexpr std::size_t kMaxValueLength = 4096;

// Traced on entry. The compiler does not tie these strings to the functions, so a changed
// parameter list has to be changed here by hand.
constexpr char kSerializeSignature[] =
    "uvo::objptr_t<uvo::IStorage> qmx::tools::Serialize(uvo::IServiceLocator*, const any_struct_t&)";
constexpr char kUpdateSignature[] =
    "result_t qmx::tools::UpdateSettings(uvo::IServiceLocator*, const any_struct_t&, const "
    "qmx::settings::SettingsChangeList&, any_struct_t&, qmx::ValidationMessages&)";
constexpr char kUpdateThrowingSignature[] =
    "uvo::any_struct_t qmx::tools::UpdateSettings(uvo::IServiceLocator*, const any_struct_t&, const "
    "qmx::settings::SettingsChangeList&)";
constexpr char kMakeNodeSignature[] =
    "uvo::objptr_t<uvo::IStorage> qmx::tools::MakeNode(uvo::IServiceLocator*, uvo::types::serid_t, const "
    "qmx::settings::SettingsChangeList&)";
constexpr char kDeserializeSignature[] =
    "uvo::any_struct_t qmx::tools::Deserialize(uvo::IServiceLocator*, uvo::objptr_t<uvo::IStorage>&)";

constexpr CheckedCalls kCalls{kSourceFile, kCallLine};

// Returns null when there is no locator or it has no tracer; that is not treated as an error.
uvo::objptr_t<uvo::ITracer> Tracer(uvo::IServiceLocator* locator)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    if (!locator || locator->GetInterface(uvo::ITracer::iid, 0, reinterpret_cast<void**>(tracer.Ref())) < 0)
        tracer.reset();
    return tracer;
}

std::string Text(const uvo::types::string8_t& text) { return std::string(text.data(), text.size()); }

// A change list may not set "unique_id", because MakeNode and AppendValue write it themselves to
// give nodes their type. "nodisplay_x" is hidden too, but "nodisplay", one character short of the
// prefix, is not.
bool IsHiddenComponent(const std::string& name)
{
    return name == "unique_id" || name.compare(0, 10, "nodisplay_") == 0;
}

// Empty parts are kept so that a malformed name cannot pass as a shorter valid one: "a..b" gives
// "a", "", "b". An empty name gives one empty part, so AppendValue can rely on back().
std::vector<std::string> SplitKeepingEmpty(const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = name.find('.', begin);
        parts.push_back(name.substr(begin, dot == std::string::npos ? std::string::npos : dot - begin));
        if (dot == std::string::npos)
            return parts;
        begin = dot + 1;
    }
}

template <class T>
void TestCast(const std::string& text)
{
    (void)boost::lexical_cast<T>(text);
}

// lexical_cast reads "-1" as an unsigned number by wrapping it round; a setting must not.
template <class T>
void TestUnsigned(const std::string& text)
{
    if (text.find('-') != std::string::npos)
        throw boost::bad_lexical_cast(typeid(std::string), typeid(T));
    TestCast<T>(text);
}

// Tries the conversion and drops the result; text that does not fit throws
// boost::bad_lexical_cast. The whole text must be used up, so for code 0x11 "65535" passes while
// "65536" and "12 " throw. Codes not listed accept any text here.
void TestValueText(std::uint32_t type, const std::string& text)
{
    switch (type & uvo::field_type::CodeMask) {
    case 0x0F: TestCast<unsigned char>(text); break;
    case 0x100F: TestCast<signed char>(text); break;
    case 0x11: TestUnsigned<std::uint16_t>(text); break;
    case 0x1011: TestCast<std::int16_t>(text); break;
    case 0x12: TestUnsigned<std::uint32_t>(text); break;
    case 0x1012: TestCast<std::int32_t>(text); break;
    case 0x13: TestUnsigned<std::uint64_t>(text); break;
    case 0x1013: TestCast<std::int64_t>(text); break;
    case 0x20:
    case 0x1020: TestCast<double>(text); break;
    case 0x44:
    case 0x1044: TestCast<float>(text); break;
    default: break;
    }
}

// The two literal codes and eNotFound are taken to mean that the child does not exist yet; other
// failures are reported, not covered up by creating a node.
uvo::objptr_t<uvo::IStorage> OpenOrCreate(uvo::IStorage* node, const std::string& name)
{
    uvo::objptr_t<uvo::IStorage> child;
    const result_t opened = node->OpenChild(name.c_str(), child.Ref());
    if (opened == static_cast<result_t>(0x80010102u) || opened == static_cast<result_t>(0x80010103u) ||
        opened == uvo::errors::eNotFound)
        kCalls.Check(node->CreateChild(name.c_str(), child.Ref()));
    else
        kCalls.Check(opened);
    if (!child)
        kCalls.Check(uvo::errors::eUnexpected);
    return child;
}

} // namespace

uvo::objptr_t<uvo::IStorage> Serialize(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings)
{
    const auto tracer = Tracer(locator);
    UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kSerializeSignature;
    uvo::objptr_t<uvo::IStorage> tree;
    kCalls.Check(uvo::CreateStorageOverIO(locator, nullptr, 0, "root", tree.Ref()));
    if (!tree)
        kCalls.Check(uvo::errors::eUnexpected);
    kCalls.Check(kCalls.Fetch<uvo::ISerializer>(locator)->Serialize(settings, tree.get(), 0, nullptr));
    return tree;
}

void WriteSettings(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                   const std::vector<std::string>& filters, std::ostream& out)
{
    const auto tree = Serialize(locator, settings);
    WriteSettingsTree(locator, tree.get(), filters, out);
}

// Stores each field under its container's key, then walks the field's own type under that type's
// key. With field "a" of type 2 in type 1, and "b" in type 2, the keys are {1, "a"} and {2, "b"}.
// A type without a structure descriptor ends the walk there without an error.
void CollectFieldTypes(std::uint32_t typeId, std::uint32_t containerKey, uvo::IMetaInfoProvider* provider,
                       FieldTypeMap& map)
{
    const uvo::SerObjDescriptorRecord* record = nullptr;
    if (!provider || provider->GetStructDescriptor(typeId, &record) < 0 || !record)
        return;
    // A structure that holds itself, directly or further down, is collected once.
    if (typeId == containerKey) {
        // The empty string sorts first, so lower_bound finds the container's first entry if it has
        // one. This relies on a field being entered in the map before its type is walked.
        const auto known = map.lower_bound({containerKey, std::string()});
        if (known != map.end() && known->first.first == containerKey)
            return;
    }
    for (const uvo::SerObjFieldEntry* field = record->fields;
         field && field->marker != uvo::SerObjFieldEntry::kClosingMarker; ++field) {
        // An embedded structure adds no component to dotted names: its fields are filed under the
        // outer container's key, and its own name gets no entry.
        if (field->marker & uvo::field_flags::Embedded) {
            CollectFieldTypes(field->type, containerKey, provider, map);
            continue;
        }
        map[{containerKey, field->name}] = {field->type, field->marker};
        CollectFieldTypes(field->type, field->type, provider, map);
    }
}

// Walks the dotted name through the field table, opening or creating nodes on the way. For
// "a.k.b", with "a" a list and "k" an item key, "a" sets the container to the item type, "k"
// leaves it as it is, and "b" is then looked up in it. On a throw the nodes made so far remain in
// root, so the caller must discard the tree.
void AppendValue(const FieldTypeMap& map, std::uint32_t rootType, const std::string& name, const std::string& value,
                 uvo::objptr_t<uvo::IStorage>& root)
{
    const std::vector<std::string> components = SplitKeepingEmpty(name);
    uvo::objptr_t<uvo::IStorage> node = root;
    std::uint32_t container = rootType;
    std::uint32_t flags = 0;
    std::uint32_t type = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& c = components[i];
        const bool last = i + 1 == components.size();
        if (IsHiddenComponent(c))
            throw std::runtime_error(c);
        if (IsItemKey(c)) {
            // Here flags still describes the previous component and starts at 0, so an item key is
            // accepted only straight after a list field, not as the first component.
            if (!(flags & uvo::field_flags::List))
                throw std::runtime_error(c);
            flags = 0;
            type = container;
        } else {
            if (flags & uvo::field_flags::List)
                throw std::runtime_error(c);
            const auto found = map.find({container, c});
            if (found == map.end())
                throw std::runtime_error(c);
            container = type = found->second.first;
            flags = found->second.second;
            // A list takes no text value of its own; a change must go on to one of its items.
            if (last && (flags & uvo::field_flags::List))
                throw std::runtime_error(c);
        }
        if (!last) {
            node = OpenOrCreate(node.get(), c);
            // List nodes get a string as their id, other nodes the numeric type that their fields
            // are looked up under.
            const uvo::types::variant_t id = (flags & uvo::field_flags::List)
                                                 ? uvo::types::variant_t(uvo::types::string8_t())
                                                 : uvo::types::variant_t(container);
            kCalls.Check(node->SetValue("unique_id", id, 0));
        }
    }
    const std::string& last = components.back();
    if (!IsItemKey(last))
        TestValueText(type, value);
    // Stored as a string whatever the field's type; the test above only proves that the text can
    // be read.
    kCalls.Check(
        node->SetValue(last.c_str(), uvo::types::variant_t(uvo::types::string8_t(value.data(), value.size())), 0));
}

// Builds a tree that holds just the changed settings and the type ids on the way to them. A type
// without a descriptor gives an empty field table, so any change then fails.
uvo::objptr_t<uvo::IStorage> MakeNode(uvo::IServiceLocator* locator, uvo::types::serid_t type,
                                      const qmx::settings::SettingsChangeList& changes)
{
    const auto tracer = Tracer(locator);
    UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kMakeNodeSignature;
    FieldTypeMap map;
    CollectFieldTypes(type, type, kCalls.Fetch<uvo::IMetaInfoProvider>(locator).get(), map);

    uvo::objptr_t<uvo::IStorage> root;
    kCalls.Check(uvo::CreateStorageOverIO(locator, nullptr, 0, "root", root.Ref()));
    if (!root)
        kCalls.Check(uvo::errors::eUnexpected);
    kCalls.Check(root->SetValue("unique_id", uvo::types::variant_t(static_cast<std::uint32_t>(type)), 0));

    // Keyed by name, so when a list names a setting twice the last value wins, though the earlier
    // one must still translate.
    std::map<std::string, std::string> values;
    for (const auto& change : changes.changes) {
        const std::string name = Text(change.name);
        const std::string value = Text(change.value);
        try {
            values[name] = qmx::types::FromString(GetNameAfterLastDot(name), value);
        } catch (const std::runtime_error& e) {
            UVO_TRACE(tracer.get(), uvo::trace_level::detail) << "translate value error: " << e.what();
            throw ValueParseErrorException(name, value);
        }
    }
    for (const auto& [name, text] : values) {
        try {
            AppendValue(map, type, name, text, root);
        } catch (const boost::bad_lexical_cast& e) {
            UVO_TRACE(tracer.get(), uvo::trace_level::detail) << "append error: " << e.what();
            // Carries the translated text, whereas the handler above carries the text given in the
            // change. A std::runtime_error for a bad name is not caught here and reaches the
            // caller as it is.
            throw ValueParseErrorException(name, text);
        }
    }
    return root;
}

// A failure that comes with details becomes a ValueParseErrorException naming the value that
// stopped it. Without an error object, or when the path, node or value cannot be fetched, the
// failed check is reported instead.
uvo::any_struct_t Deserialize(uvo::IServiceLocator* locator, uvo::objptr_t<uvo::IStorage>& tree)
{
    const auto tracer = Tracer(locator);
    UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kDeserializeSignature;
    const auto serializer = kCalls.Fetch<uvo::ISerializer>(locator);
    uvo::any_struct_t result;
    uvo::objptr_t<uvo::IObject> error;
    const result_t r = serializer->Deserialize(result, tree.get(), 0, error.Ref());
    if (r >= 0)
        return result;
    if (!error)
        kCalls.Check(r);
    uvo::objptr_t<uvo::ISerializationErrorDetail> detail;
    kCalls.Check(error->QueryInterface(uvo::ISerializationErrorDetail::iid, reinterpret_cast<void**>(detail.Ref())));
    uvo::types::string8_t nodePath;
    uvo::types::string8_t valueName;
    kCalls.Check(detail->GetPath(&nodePath, &valueName));
    uvo::objptr_t<uvo::IStorage> node;
    kCalls.Check(detail->GetNode(node.Ref()));
    if (!node)
        kCalls.Check(uvo::errors::eUnexpected);
    // A value directly on the root has an empty path and gets no leading dot; path "a" and value
    // "b" give "a.b".
    const std::string name = nodePath.size() == 0 ? Text(valueName) : Text(nodePath) + '.' + Text(valueName);
    uvo::types::variant_t value;
    kCalls.Check(node->GetValue(valueName.c_str(), &value, 0));

    uvo::types::string16_t message;
    // Message and code serve only the trace, so the two calls are not checked; code starts as the
    // deserializer's own result.
    result_t code = r;
    detail->GetMessage(&message);
    detail->GetCode(&code);
    UVO_TRACE(tracer.get(), uvo::trace_level::detail)
        << "deserialize error: " << uvo::text::Cast<std::string>(message.data(), message.size())
        << ", code: " << static_cast<std::int32_t>(code);
    throw ValueParseErrorException(name, VariantToString(value));
}

// Goes through the whole list, so that there is a message for each value that is too long and not
// just for the first.
result_t ValidateChangeList(const qmx::settings::SettingsChangeList& changes, qmx::ValidationMessages& messages)
{
    bool failed = false;
    for (const auto& change : changes.changes) {
        if (change.value.size() <= kMaxValueLength)
            continue;
        char limit[16];
        std::snprintf(limit, sizeof(limit), "%u", static_cast<unsigned>(kMaxValueLength));
        qmx::TrMessage message(qmx::Msg(596));
        message.args.emplace_back(uvo::types::string8_t(change.name));
        message.args.emplace_back(uvo::types::string8_t(limit));
        messages.push_back(std::move(message));
        failed = true;
    }
    return failed ? uvo::errors::eUnspecified : uvo::sOk;
}

// Works on a serialized copy, so the settings passed in stay as they were. Settings type and value
// lengths are not checked here; the overload with messages does that first.
uvo::any_struct_t UpdateSettings(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                                 const qmx::settings::SettingsChangeList& changes)
{
    const auto tracer = Tracer(locator);
    UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kUpdateThrowingSignature;
    const auto node = MakeNode(locator, settings.serid(), changes);
    auto current = Serialize(locator, settings);
    // Drops the old child nodes so that their contents do not mix with the new ones in the merge.
    // Values held directly by the root are not part of this.
    if (changes.replaceAll) {
        std::uint32_t count = 0;
        if (current->GetChildCount(&count) >= 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                std::string name;
                try {
                    // Index 0 each time, since removing a child moves the next one up: three
                    // children take three passes. An unreadable name or a failed removal ends the
                    // loop, and the merge goes ahead.
                    name = detail::ReadName(current.get(), true, 0);
                } catch (const uvo::CheckResultFailedException&) {
                    break;
                }
                if (current->RemoveChild(name.c_str()) < 0)
                    break;
            }
        }
    }
    MergeStorage(node.get(), current.get());
    return Deserialize(locator, current);
}

// Type and lengths are checked before any tree is built. A type mismatch returns without adding a
// message.
result_t UpdateSettings(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                        const qmx::settings::SettingsChangeList& changes, uvo::any_struct_t& out,
                        qmx::ValidationMessages& messages)
{
    const auto tracer = Tracer(locator);
    UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kUpdateSignature;
    if (settings.serid() != changes.settingsId) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error) << "Expected settings type " << SeridText(settings.serid())
                                                          << " but current type is " << SeridText(changes.settingsId);
        return uvo::errors::eInvalidArgument;
    }
    result_t result = uvo::sOk;
    UVO_TRACE_IF_FAILED_TO(result, kSourceFile, kValidateLine, tracer.get(), ValidateChangeList(changes, messages))
        << "Cannot validate change list";
    if (result < 0)
        return result;
    try {
        uvo::any_struct_t rebuilt = UpdateSettings(locator, settings, changes);
        // Assigned after the rebuild has succeeded, so a failed one leaves out as it was.
        out = std::move(rebuilt);
        return uvo::sOk;
    } catch (const ValueParseErrorException& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error)
            << "Cannot parse value '" << e.second << "' for setting '" << e.first << "'";
        AddValueParseMessage(messages, e.second, e.first);
    } catch (const std::runtime_error& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error) << "Cannot update settings: " << e.what();
        AddErrorTextMessage(messages, e.what());
    } catch (...) {
        // Exceptions outside std::runtime_error, such as boost::bad_lexical_cast, end here with a
        // trace but no message.
        UVO_TRACE(tracer.get(), uvo::trace_level::error) << "Unexpected error";
    }
    return uvo::errors::eUnspecified;
}

void SettingsToChangeList(uvo::IServiceLocator* locator, const uvo::any_struct_t& settings,
                          qmx::settings::SettingsChangeList& out)
{
    qmx::settings::SettingsChangeList list;
    list.settingsId = 0;
    // The list describes the whole structure, so applying it clears the old child nodes first.
    list.replaceAll = true;
    list.extraFlag = false;
    // Taken from the tree, not read back from its text: a value's quotes, blanks or line
    // breaks can neither be lost nor forge another setting.
    AppendIniChanges(Serialize(locator, settings).get(), list);
    out = std::move(list);
}

// A formatting failure gives a fixed marker text, so that the error trace printing the id can
// still be written.
std::string SeridText(const uvo::types::serid_t& id)
{
    try {
        std::ostringstream text;
        text << std::hex << std::showbase << id;
        return text.str();
    } catch (...) {
        static const std::string marker = "09e9f25f-5162-469d-af78-9cdac3fdec39";
        return marker;
    }
}

// Takes the value before the name, the reverse of the order in ValueParseErrorException, so
// callers pass second and then first.
void AddValueParseMessage(qmx::ValidationMessages& messages, const std::string& value, const std::string& name)
{
    qmx::TrMessage message(qmx::Msg(249));
    message.args.emplace_back(uvo::types::string8_t(value.data(), value.size()));
    message.args.emplace_back(uvo::types::string8_t(name.data(), name.size()));
    messages.push_back(std::move(message));
}

void AddErrorTextMessage(qmx::ValidationMessages& messages, const char* text)
{
    qmx::TrMessage message(qmx::Msg(26));
    message.args.emplace_back(uvo::types::string8_t(text ? text : ""));
    messages.push_back(std::move(message));
}

} // namespace qmx::tools
