/*
 * Registers by name the operations of the table view, table column, layer and gradient layer
 * helper classes on their runtime classes. Each operation is a lambda that checks the argument
 * count where it takes one, casts the receiver to the helper's C++ type and forwards the argument
 * and, for table views, the call's block. Once its operations are defined, each helper class is
 * passed with its platform class, looked up by name, to BaseLayout::registerTargets.
 */
#include "lib/layout/TableAndLayerRegistration.h"

#include "lib/layout/CAGradientLayerHelpers.h"
#include "lib/layout/NSTableColumnHelpers.h"
#include "lib/layout/NSTableViewHelpers.h"
#include "lib/layout/RegistrationSupport.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"

namespace qw::layout {

using runtime::Call;
using runtime::Class;

namespace {

void registerTableHelpers()
{
    Class& table = NSTableViewHelpers::classObject();
    allocate<NSTableViewHelpers>(table);
    // Both names in each pair get an identical lambda, so either spelling reaches addColumn with
    // the same argument and block.
    for (const char* name : {"add_column", "add_table_column"})
        table.define(name, [](const Call& call) {
            call.expectArguments(1);
            return call.selfAs<NSTableViewHelpers>().addColumn(call.arg(0), call.block);
        });
    for (const char* name : {"column", "table_column"})
        table.define(name, [](const Call& call) {
            call.expectArguments(1);
            return call.selfAs<NSTableViewHelpers>().column(call.arg(0), call.block);
        });
    BaseLayout::registerTargets(table, platform::platformClass("NSTableView"));

    Class& column = NSTableColumnHelpers::classObject();
    allocate<NSTableColumnHelpers>(column);
    column.define("title", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<NSTableColumnHelpers>().title(call.arg(0));
    });
    BaseLayout::registerTargets(column, platform::platformClass("NSTableColumn"));
}

void registerLayerHelpers()
{
    Class& layer = CALayerHelpers::classObject();
    allocate<CALayerHelpers>(layer);
    // layer and default_root take no arguments, so unlike the other operations they make no count
    // check before forwarding.
    layer.define("layer", [](const Call& call) { return call.selfAs<CALayerHelpers>().layer(); });
    layer.define("default_root", [](const Call& call) { return call.selfAs<CALayerHelpers>().defaultRoot(); });
    layer.define("add_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<CALayerHelpers>().addChild(call.arg(0));
    });
    layer.define("remove_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<CALayerHelpers>().removeChild(call.arg(0));
    });
    BaseLayout::registerTargets(layer, platform::platformClass("CALayer"));

    Class& gradient = CAGradientLayerHelpers::classObject();
    allocate<CAGradientLayerHelpers>(gradient);
    gradient.define("colors", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<CAGradientLayerHelpers>().colors(call.arg(0));
    });
    BaseLayout::registerTargets(gradient, platform::platformClass("CAGradientLayer"));
}

} // namespace

void registerTableAndLayerHelpers()
{
    // Table helpers are registered before layer helpers.
    registerTableHelpers();
    registerLayerHelpers();
}

} // namespace qw::layout
