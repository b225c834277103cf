#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qw::app {

class Op;

// The user's distracting sites: the key/value row "distracting_sites", entries joined by
// "," (the text the local endpoint hands the browser extension as `sites`).
class DistractingSites {
public:
    // The entries of a stored text: split at every comma, empty pieces kept but for those
    // at the end; no entries for an empty text.
    static std::vector<std::string> split(std::string_view text);
    static std::string join(const std::vector<std::string>& entries);
    // A typed site as it is stored: one leading "https://" or "http://" (lower case)
    // removed, everything else kept as typed.
    static std::string normalise(std::string_view typed);

    explicit DistractingSites(Op& op) : m_op(op) { }

    // What became of a change.
    enum class Change {
        stored,
        unchanged, // nothing to store: a duplicate, an empty site, no such entry
        failed,    // the store did not take it (see failure()); the stored list is as it was
    };

    // The stored entries; none when there is no row. A read the database refuses raises.
    std::vector<std::string> entries() const;
    // Appends the typed site unless it is empty once normalised or already an entry
    // (letter case counts); the row is made when missing.
    Change add(std::string_view typed);
    // Removes the entry at `index` of the stored list; an index outside it changes nothing.
    Change remove(std::int64_t index);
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
