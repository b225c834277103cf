/*
 * Binds the WindowLayout and NSWindowHelpers operations to their runtime names. Each binding
 * unwraps the receiver to its C++ object, checks the argument count and forwards. The helpers
 * class gets every frame setter under each of its aliases, the shared placement operations, and
 * NSWindow as its target.
 */
#include "lib/layout/WindowRegistration.h"

#include <utility>
#include <vector>

#include "lib/layout/NSWindowHelpers.h"
#include "lib/layout/RegistrationSupport.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"

namespace qw::layout {

using runtime::Call;
using runtime::Class;

namespace {

void registerWindowLayout()
{
    Class& cls = WindowLayout::classObject();
    // Installs the allocator first, so instances the runtime creates are WindowLayout objects,
    // which selfAs in each binding expects.
    allocate<WindowLayout>(cls);
    cls.define("window", [](const Call& call) { return call.selfAs<WindowLayout>().window(); });
    cls.define("default_root", [](const Call& call) { return call.selfAs<WindowLayout>().defaultRoot(); });
    cls.define("add_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<WindowLayout>().addChild(call.arg(0));
    });
    cls.define("remove_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<WindowLayout>().removeChild(call.arg(0));
    });
}

void registerWindowHelpers()
{
    Class& cls = NSWindowHelpers::classObject();
    allocate<NSWindowHelpers>(cls);
    using Setter = Value (NSWindowHelpers::*)(const Value&);
    // Each setter is bound under every name in its list, so x and left both reach
    // NSWindowHelpers::x, and width and w both reach width.
    const std::pair<std::vector<const char*>, Setter> setters[] = {
        {{"x", "left"}, &NSWindowHelpers::x},
        {{"right"}, &NSWindowHelpers::right},
        {{"center_x", "middle_x"}, &NSWindowHelpers::centerX},
        {{"y"}, &NSWindowHelpers::y},
        {{"bottom"}, &NSWindowHelpers::bottom},
        {{"top"}, &NSWindowHelpers::top},
        {{"center_y", "middle_y"}, &NSWindowHelpers::centerY},
        {{"width", "w"}, &NSWindowHelpers::width},
        {{"height", "h"}, &NSWindowHelpers::height},
        {{"origin"}, &NSWindowHelpers::origin},
        {{"center", "middle"}, &NSWindowHelpers::center},
        {{"size"}, &NSWindowHelpers::size},
        {{"_fix_frame_value"}, &NSWindowHelpers::fixFrameValue},
    };
    for (const auto& [names, setter] : setters)
        for (const char* name : names)
            cls.define(name, [setter](const Call& call) {
                call.expectArguments(1);
                return (call.selfAs<NSWindowHelpers>().*setter)(call.arg(0));
            });
    cls.define("frame", [](const Call& call) {
        // frame takes one or two arguments; a missing second one is passed on as nil.
        call.expectArguments(1, 2);
        return call.selfAs<NSWindowHelpers>().frame(call.arg(0), call.args.size() > 1 ? call.arg(1) : Value());
    });
    definePlacements<NSWindowHelpers>(cls);
    // Registers NSWindow as the class these helpers act on.
    BaseLayout::registerTargets(cls, platform::platformClass("NSWindow"));
}

} // namespace

void registerWindowLayouts()
{
    // The layout class is registered before its helpers.
    registerWindowLayout();
    registerWindowHelpers();
}

} // namespace qw::layout
