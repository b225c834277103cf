#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::app {

// The text of the distracting-site list, the key/value row "distracting_sites": its entries
// joined by ",". The settings show it and add to it, and the local endpoint hands it to the
// browser extension; all of them take a site by the same rule.
class SiteList {
public:
    // A site as the list holds it: without the blanks (spaces, tabs) around it and the
    // "https://" or "http://" (lower case) at its start, everything else kept as written.
    // A typed site is added so, and a stored entry reads so.
    static std::string site(std::string_view text);
    // The entries of a stored text, split at every comma, each read as a site (above). A
    // piece that names no site once read (blanks, a scheme alone) is no entry; an entry
    // that equals an earlier one is not listed again. An empty piece stays an empty entry
    // but at the end, where empty pieces are dropped; an empty text has no entries.
    static std::vector<std::string> split(std::string_view text);
    static std::string join(const std::vector<std::string>& entries);
};

} // namespace qw::app
