/*
 * Geometry readers for an enclosing element, each working from one frame lookup. A platform view
 * gives its frame directly, and any other object that responds to `frame` has its answer converted
 * with rectFrom. A nil element, an object without `frame`, or an answer that cannot be converted
 * all give no value. The origin, size, edge and length readers pick fields of that rectangle, and
 * the centre readers halve its size. tryChain walks a list of names through geometry lists or
 * message sends.
 */
#include "lib/layout/Parent.h"

#include "platform/classes/PlatformValues.h"
#include "platform/views/View.h"
#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Value;

runtime::Class& Parent::classObject()
{
    // The class is defined only on the first call; the static reference hands later calls the same
    // class. The module is defined before the class whose name is nested in it.
    static runtime::Class& type = []() -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Trellis");
        return rt.defineClass("Trellis::Parent");
    }();
    return type;
}

std::shared_ptr<Parent> Parent::make(Value element) { return std::make_shared<Parent>(classObject(), std::move(element)); }

Parent::Parent(runtime::Class& cls, Value element)
    : runtime::Object(cls)
    , m_element(std::move(element))
{
}

std::optional<platform::Rect> Parent::frame() const
{
    // A view is read directly, without a message send.
    if (auto view = m_element.pointerAs<platform::View>())
        return view->frame();
    if (m_element.isNil() || !m_element.respondsTo(runtime::Symbol("frame")))
        return std::nullopt;
    // Anything else with a frame (a window, a screen) answers it by name.
    Value frame = m_element.send(runtime::Symbol("frame"));
    // A `frame` answer that rectFrom rejects with a runtime exception counts as no frame, so the
    // caller gets nothing instead of an error.
    try {
        return platform::rectFrom(frame);
    } catch (const runtime::Exception&) {
        return std::nullopt;
    }
}

std::optional<platform::Point> Parent::origin() const
{
    if (auto f = frame())
        return f->origin;
    return std::nullopt;
}

std::optional<platform::Size> Parent::size() const
{
    if (auto f = frame())
        return f->size;
    return std::nullopt;
}

std::optional<double> Parent::x() const
{
    if (auto f = frame())
        return f->origin.x;
    return std::nullopt;
}

std::optional<double> Parent::y() const
{
    if (auto f = frame())
        return f->origin.y;
    return std::nullopt;
}

std::optional<double> Parent::width() const
{
    if (auto f = frame())
        return f->size.width;
    return std::nullopt;
}

std::optional<double> Parent::height() const
{
    if (auto f = frame())
        return f->size.height;
    return std::nullopt;
}

std::optional<double> Parent::centerX() const
{
    // Only the width is used, not origin.x: a frame at x 100 with width 40 gives 20.
    if (auto w = width())
        return *w / 2.0;
    return std::nullopt;
}

std::optional<double> Parent::centerY() const
{
    if (auto h = height())
        return *h / 2.0;
    return std::nullopt;
}

std::optional<platform::Point> Parent::center() const
{
    auto cx = centerX();
    auto cy = centerY();
    // If either half is missing, there is no point at all.
    if (!cx || !cy)
        return std::nullopt;
    return platform::Point {*cx, *cy};
}

} // namespace qw::layout

namespace qw::layout {

namespace {

// A field of a platform geometry value, which is a list of two: a rectangle holds its
// origin and size, a point its x and y, a size its width and height.
std::optional<Value> geometryField(const Value& value, const std::string& name)
{
    // Only lists of exactly two entries count. Two lists make a rectangle, and two numbers make a
    // point or a size.
    if (!value.isList() || value.asList().size() != 2)
        return std::nullopt;
    const Value& first = value.asList().at(0);
    const Value& second = value.asList().at(1);
    if (first.isList() && second.isList()) {
        if (name == "origin")
            return first;
        if (name == "size")
            return second;
        return std::nullopt;
    }
    if (!first.isNumber() || !second.isNumber())
        return std::nullopt;
    // The kind is not checked against the name: [30, 40] answers 30 for both `x` and `width`.
    if (name == "x" || name == "width")
        return first;
    if (name == "y" || name == "height")
        return second;
    return std::nullopt;
}

} // namespace

Value Parent::tryChain(const std::vector<runtime::Symbol>& names) const
{
    Value current = m_element;
    // For each name, list fields are tried before a message send. For the chain frame, origin, x
    // on a view, `frame` is sent, and origin and x are then taken from the lists. The first name
    // that is neither a field nor answered ends the chain with nil.
    for (const runtime::Symbol& name : names) {
        if (auto field = geometryField(current, name.name()))
            current = *field;
        else if (current.respondsTo(name))
            current = current.send(name);
        else
            return Value();
    }
    return current;
}

} // namespace qw::layout
