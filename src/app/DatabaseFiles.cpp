/*
 * Takes one snapshot of a database's files when constructed, with one size slot per suffix, and
 * compares two snapshots by those slots alone. Nothing is read from disk again after the
 * constructor.
 */
#include "app/DatabaseFiles.h"

#include <system_error>

namespace qw::app {

DatabaseFiles::DatabaseFiles(std::filesystem::path database) : database_(std::move(database))
{
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        std::error_code error;
        // symlink_status looks at a link itself, not at its target. Anything present that is not a
        // regular file, or whose size cannot be read, counts as present with size 0.
        const auto status = std::filesystem::symlink_status(file(suffixes[i]), error);
        if (error || !std::filesystem::exists(status))
            continue;
        const auto bytes = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(file(suffixes[i]), error) : 0;
        sizes_[i] = error ? 0 : bytes;
    }
}

std::optional<std::uintmax_t> DatabaseFiles::size(const std::string& suffix) const
{
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (suffix == suffixes[i])
            return sizes_[i];
    }
    return std::nullopt;
}

std::vector<std::string> DatabaseFiles::changedSince(const DatabaseFiles& before) const
{
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        if (sizes_[i] != before.sizes_[i])
            changed.push_back(file(suffixes[i]).filename().string());
    }
    return changed;
}

} // namespace qw::app
