#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qw::model {

// One value of a result row as SQLite stores it: NULL, integer, real, text or blob.
using Blob = std::vector<std::uint8_t>;
using Cell = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// A result row: the cells keyed by the result column's name (an alias when the query
// gives one), in the order of the result columns.
class Row {
public:
    using Entry = std::pair<std::string, Cell>;

    void add(std::string name, Cell cell) { entries_.emplace_back(std::move(name), std::move(cell)); }
    void reserve(std::size_t columns) { entries_.reserve(columns); }

    // The cell of that column, or nullptr when the row has no such column.
    const Cell* find(std::string_view name) const;
    // The cell of that column; std::out_of_range when the row has no such column.
    const Cell& at(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

} // namespace qw::model
