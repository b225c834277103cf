#pragma once

#include "lib/layout/BaseLayout.h"

namespace qw::layout {

// The layout delegate of table columns: `title` sets the header text.
class NSTableColumnHelpers : public BaseLayout {
public:
    explicit NSTableColumnHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    Value title(const Value& text);
};

} // namespace qw::layout
