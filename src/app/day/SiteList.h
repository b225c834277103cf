#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::app {

// The text of the distracting-site list, the key/value row "distracting_sites": its entries
// joined by ",". The settings show it and the local endpoint hands it to the browser
// extension; both read it by the same rule.
class SiteList {
public:
    // The entries of a stored text, split at every comma. Blanks (spaces, tabs) around an
    // entry are no part of it, and an entry of blanks alone is none; an entry that equals
    // an earlier one is not listed again. An empty piece stays an empty entry but at the
    // end, where empty pieces are dropped; an empty text has no entries.
    static std::vector<std::string> split(std::string_view text);
    static std::string join(const std::vector<std::string>& entries);
    // The text without the blanks at its start and end.
    static std::string_view trim(std::string_view text);
};

} // namespace qw::app
