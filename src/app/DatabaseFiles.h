#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qw::app {

// What lies on disk of one SQLite database at a moment: the database file and its -wal,
// -shm and -journal files, each with its size or absent. SQLite keeps a database's
// content the same whenever it rolls a transaction back, so two states that differ in no
// file's presence or size hold the same data.
class DatabaseFiles {
public:
    static constexpr std::array<const char*, 4> suffixes { "", "-wal", "-shm", "-journal" };

    explicit DatabaseFiles(std::filesystem::path database);

    const std::filesystem::path& database() const { return database_; }
    // The file with that suffix ("" for the database itself).
    std::filesystem::path file(const std::string& suffix) const { return database_.string() + suffix; }
    bool exists(const std::string& suffix) const { return size(suffix).has_value(); }
    std::optional<std::uintmax_t> size(const std::string& suffix) const;

    // The names of the files that came, went or changed size since `before`.
    std::vector<std::string> changedSince(const DatabaseFiles& before) const;

private:
    std::filesystem::path database_;
    std::array<std::optional<std::uintmax_t>, suffixes.size()> sizes_;
};

} // namespace qw::app
