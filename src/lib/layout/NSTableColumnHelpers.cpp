/*
 * Gives table columns a layout delegate whose `title` writes text into the column's header cell
 * and answers the text it was given.
 */
#include "lib/layout/NSTableColumnHelpers.h"

#include "runtime/Runtime.h"

namespace qw::layout {

runtime::Class& NSTableColumnHelpers::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::NSTableColumnHelpers", &BaseLayout::classObject());
    return type;
}

NSTableColumnHelpers::NSTableColumnHelpers(runtime::Class& cls, Value options)
    : BaseLayout(cls, std::move(options))
{
}

Value NSTableColumnHelpers::title(const Value& text)
{
    // The header text lives on the column's header cell, not on the column itself.
    target().send(runtime::Symbol("headerCell")).send(runtime::Symbol("setStringValue:"), {text});
    return text;
}

} // namespace qw::layout
