/*
 * Adds columns to the target table view or finds existing ones, then runs an optional block with
 * that column as the current target through context. A column object passes straight through; any
 * other value is taken as an identifier.
 */
#include "lib/layout/NSTableViewHelpers.h"

#include "platform/foundation/PlatformClasses.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& NSTableViewHelpers::classObject()
{
    static runtime::Class& type =
        runtime::Runtime::instance().defineClass("Trellis::NSTableViewHelpers", &NSViewHelpers::classObject());
    return type;
}

NSTableViewHelpers::NSTableViewHelpers(runtime::Class& cls, Value options)
    : NSViewHelpers(cls, std::move(options))
{
}

namespace {

bool isColumn(const Value& value)
{
    // A column is any object whose class is NSTableColumn or a subclass of it.
    return value.isObject() &&
           runtime::Runtime::instance().classOf(value).isSubclassOf(platform::platformClass("NSTableColumn"));
}

} // namespace

Value NSTableViewHelpers::addColumn(const Value& columnOrId, const Value& block)
{
    Value column = columnOrId;
    if (!isColumn(column)) {
        // A new column takes the argument itself as its identifier and the argument's text form as
        // its header text.
        column = platform::platformClass("NSTableColumn").self().send(Symbol("alloc")).send(Symbol("initWithIdentifier:"),
                                                                                           {columnOrId});
        column.send(Symbol("headerCell")).send(Symbol("setStringValue:"), {Value(columnOrId.toText())});
    }
    target().send(Symbol("addTableColumn:"), {column});
    if (block.truthy())
        context(column, block);
    return column;
}

Value NSTableViewHelpers::column(const Value& columnOrId, const Value& block)
{
    Value column = columnOrId;
    if (!isColumn(column)) {
        Value index = target().send(Symbol("columnWithIdentifier:"), {columnOrId});
        Value columns = target().send(Symbol("tableColumns"));
        // columnWithIdentifier: answers -1 when no column matches; a non-integer or out-of-range
        // index is refused the same way, so the block never runs on a missing column.
        if (!index.isInteger() || index.asInteger() < 0 || static_cast<std::size_t>(index.asInteger()) >= columns.asList().size())
            throw runtime::ArgumentError("The table has no column with the identifier " + columnOrId.inspect());
        column = columns.asList()[static_cast<std::size_t>(index.asInteger())];
    }
    if (block.truthy())
        context(column, block);
    return column;
}

} // namespace qw::layout
