#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/Error.h"
#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/ValueSet.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "platform/web/Url.h"
#include "platform/web/UrlRequest.h"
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
// A URL's text is its absolute text; inspected it is
// "#<NSURL:0x55d1c0a0, URL=\"http://example.com/\">".
std::string url_text(const platform::Url& url);
std::string url_inspect(const platform::Url& url);
// Three lines: the class and decimal identity with the URL, then the headers, then the
// cache policy, pipelining, main document URL, timeout and network service type, as
// the request's readers answer them.
std::string request_text(const platform::UrlRequest& request);
// "#<NSError:0x55d1c0a0, description=\"…\", code=-1001, domain=\"NSURLErrorDomain\",
// userInfo={}>".
std::string error_text(const platform::Error& error);
// The constraint's formula alone.
std::string constraint_formula(const platform::LayoutConstraint& constraint);

} // namespace qw::conveniences
