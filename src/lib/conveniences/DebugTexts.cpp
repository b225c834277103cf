/*
 * Builds one-line debug texts of platform objects from their readers. Shared helpers write an
 * object's address in hex, numbers in the object model's float form, and a view's style name when
 * its object answers stylename with a truthy value. view_text is the building block.
 * constraint_text writes each item with view_text and replaces it with :self, :superview or its
 * style name where the items' relation allows, then appends the text from constraint_formula.
 * request_text sends messages by name to the request's object instead of calling typed readers.
 */
#include "lib/conveniences/DebugTexts.h"

#include <fmt/format.h>

#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Symbol.h"

namespace qw::conveniences {

using runtime::Value;

namespace {

std::string hexIdentity(const runtime::Object& object)
{
    // The address as an unsigned integer in lower-case hex without a prefix; callers add "#" or
    // "0x".
    return fmt::format("{:x}", reinterpret_cast<std::uintptr_t>(&object));
}

std::string number(double d)
{
    // For example 10 is written "10.0".
    return Value::formatFloat(d);
}

// " stylename: :name" when the view answers a style name that is neither nil nor false.
std::string styleSuffix(const platform::View& view)
{
    Value v = view.self();
    // Only an object that answers stylename is asked, so any other view adds nothing.
    if (!v.respondsTo(runtime::Symbol("stylename")))
        return {};
    Value name = v.send(runtime::Symbol("stylename"));
    // A nil or false name adds nothing; a symbol is inspected with its colon, as in " stylename:
    // :title".
    return name.truthy() ? " stylename: " + name.inspect() : std::string();
}

// The style name of an item, when it has one.
std::optional<Value> styleName(const platform::View& view)
{
    // The same test as styleSuffix, but it returns the name itself so constraint_text can inspect
    // it in place of an item.
    Value v = view.self();
    if (!v.respondsTo(runtime::Symbol("stylename")))
        return std::nullopt;
    Value name = v.send(runtime::Symbol("stylename"));
    return name.truthy() ? std::optional<Value>(name) : std::nullopt;
}

std::string_view attributeSymbol(platform::LayoutAttribute a)
{
    using A = platform::LayoutAttribute;
    // NotAnAttribute, and any value outside these cases, falls through to "none".
    switch (a) {
    case A::Left: return "left";
    case A::Right: return "right";
    case A::Top: return "top";
    case A::Bottom: return "bottom";
    case A::Leading: return "leading";
    case A::Trailing: return "trailing";
    case A::Width: return "width";
    case A::Height: return "height";
    case A::CenterX: return "center_x";
    case A::CenterY: return "center_y";
    case A::Baseline: return "baseline";
    case A::NotAnAttribute: break;
    }
    return "none";
}

} // namespace

std::string view_text(const platform::View& view, const ViewTextOptions& options)
{
    std::string inner;
    bool hasInner = false;
    // A dictionary is written in its own entry order, with keys as text and values inspected: {a:
    // 1, b: "x"} gives a: 1, b: "x".
    if (options.inner.isDictionary()) {
        hasInner = true;
        for (const auto& [key, value] : options.inner.asDictionary().entries()) {
            if (!inner.empty())
                inner += ", ";
            inner += key.toText() + ": " + value.inspect();
        }
    } else if (options.inner.truthy()) {
        hasInner = true;
        inner = options.inner.toText();
    }
    platform::Rect f = view.frame();
    // The frame is written as [[x, y], [width, height]] from the origin and size.
    std::string text = view.objectClass().name() + "(#" + hexIdentity(view) + ", [[" + number(f.origin.x) + ", " +
                       number(f.origin.y) + "], [" + number(f.size.width) + ", " + number(f.size.height) + "]]";
    if (hasInner)
        text += ", " + inner;
    text += ")";
    // The superview is written only when the option is on and there is one, and it shows only its
    // class and identity, not its frame.
    if (options.superview && view.superview())
        text += ", child of " + view.superview()->objectClass().name() + "(#" + hexIdentity(*view.superview()) + ")";
    // The style suffix comes last, after the superview part.
    return text + styleSuffix(view);
}

std::string notification_text(const platform::Notification& notification)
{
    return notification.name;
}

std::string notification_inspect(const runtime::Object& object, const platform::Notification& n)
{
    // The identity is that of the object passed in, not of the notification.
    return "#<" + object.objectClass().name() + ":0x" + hexIdentity(object) + ", name=" + Value(n.name).inspect() +
           ", object=" + n.object.inspect() + ", userInfo=" + n.user_info.inspect() + ">";
}

std::string index_path_text(const platform::IndexPath& path)
{
    std::string text = "<NSIndexPath [";
    for (std::size_t i = 0; i < path.length(); ++i)
        text += (i ? ", " : "") + std::to_string(path.to_a()[i]);
    return text + "]>";
}

std::string set_text(const platform::ValueSet& set)
{
    // The count comes first, then each object inspected in the order all_objects answers.
    std::string text = "NSSet(" + std::to_string(set.count()) + "){";
    for (std::size_t i = 0; i < set.count(); ++i)
        text += (i ? ", " : "") + set.all_objects()[i].inspect();
    return text + "}";
}

std::string url_text(const platform::Url& url)
{
    return url.absoluteString();
}

std::string url_inspect(const platform::Url& url)
{
    return "#<" + url.objectClass().name() + ":0x" + hexIdentity(url) + ", URL=" + Value(url.absoluteString()).inspect() +
           ">";
}

std::string request_text(const platform::UrlRequest& request)
{
    Value r = request.self();
    // Each field is read by sending a message of that name to the request's object.
    auto read = [&r](const char* name) { return r.send(runtime::Symbol(name)); };
    Value url = read("URL");
    // Unlike the other texts, this identity is written in decimal.
    return "#<" + request.objectClass().name() + ":" + std::to_string(reinterpret_cast<std::uintptr_t>(&request)) +
           " - url: " + (url.isNil() ? std::string() : url.send(runtime::Symbol("description")).toText()) + ", \n" +
           "    headers: " + read("allHTTPHeaderFields").inspect() + ", \n" + "    cache policy: " +
           read("cachePolicy").toText() + ", Pipelining: " + read("HTTPShouldUsePipelining").toText() +
           ", main doc url: " + read("mainDocumentURL").toText() + "," + "    timeout: " +
           read("timeoutInterval").toText() + ", network service type: " + read("networkServiceType").toText() + " >";
}

std::string error_text(const platform::Error& error)
{
    return "#<" + error.objectClass().name() + ":0x" + hexIdentity(error) +
           ", description=" + Value(error.localizedDescription()).inspect() + ", code=" + std::to_string(error.code()) +
           ", domain=" + Value(error.domain()).inspect() + ", userInfo=" + error.userInfo().inspect() + ">";
}

std::string constraint_formula(const platform::LayoutConstraint& c)
{
    auto first = c.firstItem(), second = c.secondItem();
    // e.g. width, 0.5, 10 with distinct items gives "first.width == 0.5 × second.width + 10.0".
    std::string formula = "first." + std::string(attributeSymbol(c.firstAttribute()));
    switch (c.relation()) {
    case platform::LayoutRelation::Equal: formula += " == "; break;
    case platform::LayoutRelation::GreaterThanOrEqual: formula += " >= "; break;
    case platform::LayoutRelation::LessThanOrEqual: formula += " <= "; break;
    }
    // The multiplier is written only when it differs from 1, followed by " × ".
    if (c.multiplier() != 1)
        formula += number(c.multiplier()) + " \u00d7 ";
    // When both items are the same object, the second attribute is written as "first." as well.
    if (c.hasSecondItem())
        formula += std::string(second && second == first ? "first." : "second.") +
                   std::string(attributeSymbol(c.secondAttribute()));
    // A zero constant is left out. Without a second item the constant stands alone after the
    // relation: "first.height == 44.0".
    if (c.constant() != 0)
        formula += (c.hasSecondItem() ? " + " : "") + number(c.constant());
    return formula;
}

std::string constraint_text(const platform::LayoutConstraint& c)
{
    auto first = c.firstItem(), second = c.secondItem();
    auto itemText = [](const platform::View& v) { return view_text(v); };
    // A missing item is written as nil.
    std::string target = first ? itemText(*first) : "nil";
    std::string relative = second ? itemText(*second) : "nil";
    if (first && second) {
        // The second item becomes :self when it is the first item, :superview when it is the first
        // item's superview, otherwise its style name if it has one, otherwise its view text.
        if (second == first)
            relative = ":self";
        else if (first->superview() == second.get())
            relative = ":superview";
        else if (auto name = styleName(*second))
            relative = name->inspect();
        // The first item becomes :superview when it is the second item's superview, so a
        // constraint from a child to its parent writes both sides as :superview.
        if (second->superview() == first.get())
            target = ":superview";
        else if (auto name = styleName(*first))
            target = name->inspect();
    } else if (first) {
        // With only a first item, its style name may still replace its view text.
        if (auto name = styleName(*first))
            target = name->inspect();
    }
    // The formula is inspected as a string, so it appears in quotes.
    return "#<" + c.objectClass().name() + ":#" + hexIdentity(c) + " firstItem=" + target + " secondItem=" + relative +
           " priority=" + number(c.priority()) + " formula=" + Value(constraint_formula(c)).inspect() + ">";
}

} // namespace qw::conveniences
