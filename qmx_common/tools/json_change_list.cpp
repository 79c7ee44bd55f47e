#include "qmx_common/tools/json_change_list.h"

#include <uvo/rtl/objptr.h>
#include <uvo/trace.h>

#include <boost/format.hpp>

#include <fstream>

namespace qmx::tools::json {
namespace {

constexpr char kLoadChangeListJsonSignature[] =
    "result_t qmx::tools::json::LoadChangeListJson(uvo::IServiceLocator*, const qmx::NativePath&, "
    "qmx::settings::SettingsChangeList&)";
constexpr char kHiddenPrefix[] = "nodisplay_";

bool IsAllDigits(const std::string& text) noexcept
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string NamePart(const std::string& key)
{
    if (!IsAllDigits(key))
        return key;
    return (boost::format("item_%04d") % std::stoi(key)).str();
}

} // namespace

void FlattenJson(const Json::Value& value, PrefixMap prefixes, qmx::settings::SettingsChangeList& list, int depth)
{
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string key = it.key().asString();
        const Json::Value& member = *it;
        if ((member.isObject() || member.isArray()) && !member.empty()) {
            prefixes[depth] = NamePart(key);
            FlattenJson(member, prefixes, list, depth + 1);
            continue;
        }
        if (member.isNull())
            continue;
        if (key.compare(0, sizeof kHiddenPrefix - 1, kHiddenPrefix) == 0)
            continue;
        std::string name;
        for (int d = 0; d < depth; ++d) {
            name += prefixes[d];
            name += '.';
        }
        name += NamePart(key);
        const std::string text = member.asString();
        list.AddChange(uvo::types::string8_t(name.data(), name.size()), uvo::types::string8_t(text.data(), text.size()));
    }
}

result_t LoadChangeListJson(uvo::IServiceLocator* locator, const qmx::NativePath& path,
                            qmx::settings::SettingsChangeList& list)
{
    uvo::objptr_t<uvo::ITracer> tracer;
    if (locator && UVO_FAILED(uvo::GetInterface(locator, tracer.Ref())))
        tracer.reset();
    try {
        UVO_TRACE(tracer.get(), uvo::trace_level::detail) << kLoadChangeListJsonSignature;
        Json::Value root;
        Json::Reader reader;
        list.replaceAll = true;
        std::ifstream in(path.c_str(), std::ios::in);
        if (!reader.parse(in, root, true)) {
            UVO_TRACE(tracer.get(), uvo::trace_level::error) << "Invalid json file " << path.c_str();
            return uvo::errors::eUnspecified;
        }
        FlattenJson(root, PrefixMap(), list, 0);
        return uvo::sOk;
    } catch (const std::exception& e) {
        UVO_TRACE(tracer.get(), uvo::trace_level::error)
            << "Cannot read settings from file " << path.c_str() << ": " << e.what();
    }
    return uvo::errors::eUnspecified;
}

} // namespace qmx::tools::json
