#pragma once

#include <string>

#include "runtime/Object.h"

namespace qw::platform {

// A column of a table view: its identifier (what the delegate tells columns apart by),
// its width and the header title.
class TableColumn : public runtime::Object {
public:
    explicit TableColumn(std::string identifier = "");
    explicit TableColumn(runtime::Class& cls);

    std::string identifier;
    std::string title;
    double width = 100;
    double minWidth = 10;
    // Whether the column takes the width the table has to spare (the last one that
    // does); the table's only column does anyway.
    bool resizesWithTable = true;
};

} // namespace qw::platform
