/*
 * Reads optional settings through Boost property trees, turning an absent key or unusable text
 * into an empty optional so that callers can choose their own fallback.
 */
#include <qmx_common/ini_values.h>

#include <qmx_common/process_tools.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/property_tree/ini_parser.hpp>

#include <exception>

#include <sys/stat.h>

namespace qmx {
namespace loader {

namespace pt = boost::property_tree;

void ReadIniIfExists(const std::string& path, pt::ptree& tree)
{
    struct stat st {};
    // StatPath does not follow a final link, so a dangling link counts as present and read_ini
    // then throws.
    if (UVO_FAILED(StatPath(path.c_str(), &st)))
        return;
    pt::ini_parser::read_ini(path, tree);
}

boost::optional<std::uint32_t> ReadHexValue(const pt::ptree& tree, const std::string& path)
{
    const auto text = tree.get_optional<std::string>(path);
    if (!text)
        return boost::none;
    try {
        // "ff" gives 255 and "-1" gives 0xFFFFFFFF; "80000000" exceeds int, so stoi throws and the
        // result is none.
        return static_cast<std::uint32_t>(std::stoi(*text, nullptr, 16));
    } catch (const std::exception&) {
        return boost::none;
    }
}

boost::optional<bool> ReadBoolValue(const pt::ptree& tree, const std::string& path)
{
    const auto text = tree.get_optional<std::string>(path);
    if (!text)
        return boost::none;
    if (boost::algorithm::iequals(*text, "yes") || boost::algorithm::iequals(*text, "true") || *text == "1")
        return true;
    if (boost::algorithm::iequals(*text, "no") || boost::algorithm::iequals(*text, "false") || *text == "0")
        return false;
    // A word such as "on" is unknown, not false.
    return boost::none;
}

} // namespace loader
} // namespace qmx
