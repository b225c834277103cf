/*
 * Cells are found by a linear scan in column order, so with two columns of the same name the first
 * one wins.
 */
#include "lib/model/sqlite/Row.h"

#include <stdexcept>

namespace qw::model {

const Cell* Row::find(std::string_view name) const
{
    for (const auto& [column, cell] : entries_) {
        if (column == name)
            return &cell;
    }
    return nullptr;
}

const Cell& Row::at(std::string_view name) const
{
    if (const Cell* cell = find(name))
        return *cell;
    // The message names the column that was missing.
    throw std::out_of_range("the row has no column " + std::string(name));
}

} // namespace qw::model
