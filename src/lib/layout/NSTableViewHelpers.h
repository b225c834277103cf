#pragma once

#include "lib/layout/NSViewHelpers.h"

namespace qw::layout {

// The layout delegate of table views: every view operation, and columns added or found
// by identifier, each styled in the context of an optional block.
class NSTableViewHelpers : public NSViewHelpers {
public:
    explicit NSTableViewHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // Appends a column (given, or made with the identifier as identifier and header text).
    Value addColumn(const Value& columnOrId, const Value& block);
    // A column of the table (given, or found by identifier: ArgumentError naming an
    // identifier that no column has, and the block does not run).
    Value column(const Value& columnOrId, const Value& block);
};

} // namespace qw::layout
