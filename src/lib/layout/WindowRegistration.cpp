#include "lib/layout/WindowRegistration.h"

#include <utility>
#include <vector>

#include "lib/layout/NSWindowHelpers.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"

namespace qw::layout {

using runtime::Call;
using runtime::Class;

namespace {

Arguments arguments(const Call& call) { return Arguments(call.args.begin(), call.args.end()); }

template <typename T>
void allocate(Class& cls)
{
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<T>(c); });
}

void registerWindowLayout()
{
    Class& cls = WindowLayout::classObject();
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
        call.expectArguments(1, 2);
        return call.selfAs<NSWindowHelpers>().frame(call.arg(0), call.args.size() > 1 ? call.arg(1) : Value());
    });
    cls.define("_calculate_frame:from:relative_to:", [](const Call& call) {
        call.expectArguments(3);
        Value point = call.arg(2);
        runtime::Dictionary& codes = point.asDictionary();
        return call.selfAs<NSWindowHelpers>().calculateFrameRelative(call.arg(0), call.arg(1), codes.get(Value::symbol("x")),
                                                                    codes.get(Value::symbol("y")));
    });
    struct Placement {
        std::vector<const char*> names;
        const char* x;
        const char* y;
        bool corner;
    };
    const Placement placements[] = {
        {{"from_top_left"}, "min", "max", true},      {{"from_top"}, "mid", "max", true},
        {{"from_top_right"}, "max", "max", true},     {{"from_left"}, "min", "mid", true},
        {{"from_center"}, "mid", "mid", true},        {{"from_right"}, "max", "mid", true},
        {{"from_bottom_left"}, "min", "min", true},   {{"from_bottom"}, "mid", "min", true},
        {{"from_bottom_right"}, "max", "min", true},  {{"above"}, "reset", "above", false},
        {{"below"}, "reset", "below", false},         {{"before", "left_of"}, "before", "reset", false},
        {{"after", "right_of"}, "after", "reset", false},
    };
    for (const Placement& placement : placements)
        for (const char* name : placement.names) {
            const char* x = placement.x;
            const char* y = placement.y;
            if (placement.corner)
                cls.define(name, [x, y](const Call& call) {
                    call.expectArguments(0, 2);
                    return call.selfAs<NSWindowHelpers>().fromCorner(arguments(call), x, y);
                });
            else
                cls.define(name, [x, y](const Call& call) {
                    call.expectArguments(1, 2);
                    return call.selfAs<NSWindowHelpers>().beside(arguments(call), x, y);
                });
        }
    cls.define("relative_to", [](const Call& call) {
        call.expectArguments(2);
        return call.selfAs<NSWindowHelpers>().calculateFrameRelative(call.arg(1), call.arg(0), Value::symbol("reset"),
                                                                    Value::symbol("reset"));
    });
    BaseLayout::registerTargets(cls, platform::platformClass("NSWindow"));
}

} // namespace

void registerWindowLayouts()
{
    registerWindowLayout();
    registerWindowHelpers();
}

} // namespace qw::layout
