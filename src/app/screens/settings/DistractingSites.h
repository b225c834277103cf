#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw::app {

class Op;

// The user's distracting sites: the key/value row "distracting_sites", read and written by
// the rules of `SiteList` (the local endpoint reads it by them too).
class DistractingSites {
public:
    // Where the entry at `row` of `before` stands in `after`, when `after` still has it.
    // Entries that both lists have in the same order at their start and at their end are
    // matched first, so that a change at one place (entries added or removed there) is
    // followed exactly, also among entries of the same text; in the part that differs,
    // an entry is matched by its text and the number of entries of that text before it.
    static std::optional<std::size_t> followRow(const std::vector<std::string>& before, const std::vector<std::string>& after,
        std::size_t row);

    explicit DistractingSites(Op& op) : m_op(op) { }

    // What became of a change.
    enum class Change {
        stored,
        unchanged, // nothing to store: a duplicate, an empty site, no such entry
        failed,    // the store did not take it (see failure()); the stored list is as it was
    };

    // The stored entries as read (SiteList::split); none when there is no row. A read the
    // database refuses raises.
    std::vector<std::string> entries() const;
    // Appends the typed site, taken as the list takes a site (SiteList::site), unless it is
    // empty so or already an entry (letter case counts); the row is made when missing, and
    // the list is stored as read. A text with commas holds several sites, each added as it
    // would be alone: one already listed, or earlier in the same text, is not added again.
    struct Addition {
        Change change = Change::unchanged;
        std::vector<std::string> sites; // the sites stored, in order; none unless stored
    };
    Addition add(std::string_view typed);
    // Removes the entry that `shown` (the list as it was read for the person) has at `row`
    // from the stored list, wherever it stands there now; nothing when the stored list no
    // longer has it.
    Change remove(const std::vector<std::string>& shown, std::size_t row);
    // Why the last change failed, in plain words ("the disk is full"); empty after one that
    // did not fail.
    const std::string& failure() const { return m_failure; }

private:
    // Writes the list, or says why it could not: no error of the store leaves here.
    // The stored list into `list`; false, with the failure kept, when it cannot be read.
    bool read(std::vector<std::string>& list);
    Change store(const std::vector<std::string>& entries);

    Op& m_op;
    std::string m_failure;
};

} // namespace qw::app
