// The product configuration files on any content: the main file, the agreements file and
// the machine id file, cut from the input at NUL bytes. Loading swallows what it cannot
// read; the readers under it may only throw, never crash. The value readers see every key.

#include "fuzz_support.h"

#include <qmx_common/ini_values.h>
#include <qmx_common/product_configuration.h>

#include <boost/property_tree/ini_parser.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzz::Text(data, size);
    const std::string_view mainText = fuzz::Part(rest);
    const std::string_view agreementsText = fuzz::Part(rest);
    const fuzz::MemoryFile mainFile(mainText);
    const fuzz::MemoryFile agreementsFile(agreementsText);
    const fuzz::MemoryFile machineIdFile(rest);

    qmx::loader::StartupData startup;
    qmx::loader::LoadStartupData(startup, {mainFile.Path(), agreementsFile.Path(), machineIdFile.Path()});

    boost::property_tree::ptree tree;
    try {
        qmx::loader::ReadIniIfExists(mainFile.Path(), tree);
    } catch (const boost::property_tree::ini_parser_error&) {
        return 0;
    }
    // Every key, as a number, a switch and an id.
    const std::function<void(const boost::property_tree::ptree&, const std::string&)> walk =
        [&](const boost::property_tree::ptree& node, const std::string& prefix) {
            for (const auto& [key, child] : node) {
                const std::string path = prefix.empty() ? key : prefix + "." + key;
                if (key.find('.') == std::string::npos) {
                    qmx::loader::ReadHexValue(tree, path);
                    qmx::loader::ReadBoolValue(tree, path);
                }
                try {
                    qmx::loader::ParseGuid(child.data());
                } catch (const std::runtime_error&) {
                }
                walk(child, path);
            }
        };
    walk(tree, std::string());
    return 0;
}
