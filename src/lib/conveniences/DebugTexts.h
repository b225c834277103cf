#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/ValueSet.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "runtime/Value.h"

// One-line texts of platform objects for logs and the debugger. An object's identity is
// its address in lower-case hexadecimal; numbers are written as the object model writes
// them (10.0, 0.5); values in "inspected" form as the object model inspects them.
namespace qw::conveniences {

// What a view's text holds besides its frame: nothing (nil), a text as it stands, or a
// dictionary written "key: inspected value, …"; and whether it names the superview.
struct ViewTextOptions {
    runtime::Value inner;
    bool superview = true;
};

// "NSView(#55d1c0a0, [[0.0, 0.0], [100.0, 20.0]]), child of NSView(#55d1c0f0)", with the
// inner part before the closing parenthesis and " stylename: :name" at the end when the
// view answers a style name.
std::string view_text(const platform::View& view, const ViewTextOptions& options = {});
// The notification's name, and its inspected form:
// "#<NSNotification:0x55d1c0a0, name=\"tick\", object=nil, userInfo=nil>".
std::string notification_text(const platform::Notification& notification);
std::string notification_inspect(const runtime::Object& object, const platform::Notification& notification);
// "<NSIndexPath [2, 5]>".
std::string index_path_text(const platform::IndexPath& path);
// "NSSet(2){1, \"a\"}".
std::string set_text(const platform::ValueSet& set);
// "#<NSLayoutConstraint:#55d1c0a0 firstItem=… secondItem=:superview priority=1000.0
// formula=\"first.width == 0.5 × second.width + 10.0\">": the items as view texts, or
// :superview and :self where the other item is the first item's superview or itself.
std::string constraint_text(const platform::LayoutConstraint& constraint);
// The constraint's formula alone.
std::string constraint_formula(const platform::LayoutConstraint& constraint);

} // namespace qw::conveniences
