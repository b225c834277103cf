#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lib/layout/BaseLayout.h"
#include "runtime/Call.h"
#include "runtime/Class.h"

namespace qw::layout {

// The arguments of a call from the given one on.
inline Arguments arguments(const runtime::Call& call, std::size_t from = 0)
{
    return from >= call.args.size() ? Arguments()
                                    : Arguments(call.args.begin() + static_cast<std::ptrdiff_t>(from), call.args.end());
}

// The argument at i, nil when the call has fewer.
inline Value arg(const runtime::Call& call, std::size_t i) { return i < call.args.size() ? call.args[i] : Value(); }

// Lets `alloc` and `new` of the class (and of classes below it) make a T.
template <typename T>
void allocate(runtime::Class& cls)
{
    cls.setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<T>(c); });
}

// Defines the relative placements of a frame-helper class T by name: the nine from_
// corners, above, below, before (left_of), after (right_of), relative_to and
// _calculate_frame:from:relative_to:, each calling T's typed operation.
template <typename T>
void definePlacements(runtime::Class& cls)
{
    using runtime::Call;
    cls.define("_calculate_frame:from:relative_to:", [](const Call& call) {
        call.expectArguments(3);
        Value point = call.arg(2);
        runtime::Dictionary& codes = point.asDictionary();
        return call.selfAs<T>().calculateFrameRelative(call.arg(0), call.arg(1), codes.get(Value::symbol("x")),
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
                    return call.selfAs<T>().fromCorner(arguments(call), x, y);
                });
            else
                cls.define(name, [x, y](const Call& call) {
                    call.expectArguments(1, 2);
                    return call.selfAs<T>().beside(arguments(call), x, y);
                });
        }
    cls.define("relative_to", [](const Call& call) {
        call.expectArguments(2);
        return call.selfAs<T>().calculateFrameRelative(call.arg(1), call.arg(0), Value::symbol("reset"), Value::symbol("reset"));
    });
}

} // namespace qw::layout
