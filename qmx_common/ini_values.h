#pragma once
// The product's INI value forms: how its configuration files spell a number in
// hexadecimal and a switch, and how a file that may be missing is read.

#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <string>

namespace qmx {
namespace loader {

// Fills `tree` from the INI file when the file exists; Boost's parser error when it
// exists but cannot be read. A missing file leaves `tree` as it is.
void ReadIniIfExists(const std::string& path, boost::property_tree::ptree& tree);

// Hexadecimal as stoi with base 16 reads it (sign, "0x", trailing text ignored), within
// the signed 32-bit range; anything else, or no key, is none.
boost::optional<std::uint32_t> ReadHexValue(const boost::property_tree::ptree& tree, const std::string& path);

// yes/true/1 and no/false/0 (the words in any case); anything else, or no key, is none.
boost::optional<bool> ReadBoolValue(const boost::property_tree::ptree& tree, const std::string& path);

} // namespace loader
} // namespace qmx
