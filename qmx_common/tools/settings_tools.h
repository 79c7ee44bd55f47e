#pragma once
// Settings as storage trees: writing a tree as INI text, choosing settings by dotted path,
// merging one tree into another, naming list items, and the change pairs that the INI
// text of a tree stands for.
//
// Tree shape: structure fields of primitive type are values of their node, nested
// structures and lists are sub-nodes; list entries are named by item keys ("item_0000").
// "unique_id" and names that begin with "nodisplay_" are hidden and never written.
// Every failing storage call throws uvo::CheckResultFailedException with its code.

#include <types/settings_change_list.h>

#include <uvo/rtl/objptr.h>
#include <uvo/service_locator.h>
#include <uvo/storage.h>
#include <uvo/types/variant.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace qmx::tools {

// The filters that matched nothing, in sorted order. Deliberately not a std::exception.
class WriteSettingsUnusedFiltersException : public std::set<std::string> {
public:
    explicit WriteSettingsUnusedFiltersException(const std::set<std::string>& unused)
        : std::set<std::string>(unused)
    {
    }
};

// "item_" and a rest that std::stoi reads whole into a signed 32-bit number.
bool IsItemKey(const std::string& name);
// The item after `highest` ("item_%04d" of its number plus one); "item_0000" when
// `highest` is shorter than five characters or its rest is not a number.
std::string NextItemName(const std::string& highest);
// 'a', 'b'
std::string QuotedList(const std::set<std::string>& items);

// Hidden names are never written as text.
bool IsHiddenName(const std::string& name);

// A value as the text that INI lines carry: UTF-16 in the locale's encoding, narrow text
// as it is, numbers in decimal, booleans "true"/"false". Other kinds throw
// std::invalid_argument.
std::string StorageValueText(const uvo::types::variant_t& value);

// The node's visible values as "prefix name=text" lines.
void WriteIniValues(uvo::IStorage* node, std::ostream& out, const std::string& prefix);
// The node and everything below it. A node's item-only sub-nodes are written as inline
// lines right after its own values, before any sub-section, and a section line is written
// for every node that is followed by lines of its own, so that the reader files every
// line under the node it belongs to.
void WriteIniNode(uvo::IStorage* node, std::string prefix, std::ostream& out);

// Copies what the filters name to the top level of `outputRoot` and removes each matched
// filter from the set.
void ApplyFilters(uvo::IStorage* node, std::set<std::string>& filters, std::string prefix,
                  uvo::objptr_t<uvo::IStorage>& outputRoot);
// Values and sub-nodes of `source` replace those of the same name in `destination`;
// items the destination lacks are appended after its highest item.
void MergeStorage(uvo::IStorage* source, uvo::IStorage* destination);

// WriteIniNode of the tree, or with filters, of what they choose. A filter that matches
// nothing throws WriteSettingsUnusedFiltersException before anything is written.
void WriteSettingsTree(uvo::IServiceLocator* locator, uvo::IStorage* tree, const std::vector<std::string>& filters,
                       std::ostream& out);

// The changes that the INI reader would give for WriteIniNode's text of `root`, in line
// order, with the same names and value rendering, but taken from the tree itself: a value
// holding '"', surrounding blanks or a line break is kept exactly and never splits into a
// line of its own.
void AppendIniChanges(uvo::IStorage* root, qmx::settings::SettingsChangeList& list);

namespace detail {
std::string ReadName(uvo::IStorage* node, bool child, std::uint32_t index);
} // namespace detail

} // namespace qmx::tools
