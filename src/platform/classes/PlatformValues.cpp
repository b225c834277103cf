/*
 * Converts between platform values and object-model values. Geometry becomes nested lists, text
 * and objects use nil for none, indexes use negatives for none, and alignments become numbers.
 * Colours, fonts, screens, events, cursors and images are wrapped in objects of the matching
 * platform class. Each reader that meets a value of the wrong shape calls wrongShape, which raises
 * TypeError and never returns, so those readers need no result after it.
 */
#include "platform/classes/PlatformValues.h"

#include "platform/foundation/PlatformClasses.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::platform {

using runtime::Value;

namespace {
// The message names the class of the value given and the shape that was wanted.
[[noreturn]] void wrongShape(const char* what, const Value& v)
{
    auto& rt = runtime::Runtime::instance();
    rt.raise(rt.classNamed("TypeError"), std::string("no implicit conversion of ") + rt.classOf(v).name() + " into " + what);
}

// Any number is read as a float; anything else raises TypeError naming the shape being built.
double number(const Value& v, const char* what)
{
    if (!v.isNumber())
        wrongShape(what, v);
    return v.asFloat();
}
} // namespace

Value objectValue(const std::shared_ptr<runtime::Object>& object) { return object ? Value(object) : Value(); }

// shared_from_this hands back shared ownership of the object the value already holds, rather than
// a new object.
std::shared_ptr<runtime::Object> objectFrom(const Value& v) { return v.isNil() ? nullptr : v.asObject().shared_from_this(); }

// Nil reads as empty text and a symbol as its name; everything else goes through asText.
std::string textFrom(const Value& v) { return v.isNil() ? std::string() : v.isSymbol() ? v.asSymbol().name() : v.asText(); }

Value pointValue(Point p) { return Value::list({p.x, p.y}); }
Value sizeValue(Size s) { return Value::list({s.width, s.height}); }
Value rectValue(const Rect& r) { return Value::list({pointValue(r.origin), sizeValue(r.size)}); }

Point pointFrom(const Value& v)
{
    if (!v.isList() || v.asList().size() != 2)
        wrongShape("Point", v);
    return {number(v.asList().at(0), "Point"), number(v.asList().at(1), "Point")};
}

Size sizeFrom(const Value& v)
{
    if (!v.isList() || v.asList().size() != 2)
        wrongShape("Size", v);
    return {number(v.asList().at(0), "Size"), number(v.asList().at(1), "Size")};
}

// Both accepted shapes give the same rectangle: [[1, 2], [3, 4]] and [1, 2, 3, 4] each mean origin
// (1, 2) and size (3, 4). A list of any other length raises TypeError.
Rect rectFrom(const Value& v)
{
    if (!v.isList())
        wrongShape("Rect", v);
    auto& l = v.asList();
    if (l.size() == 2)
        return {pointFrom(l.at(0)), sizeFrom(l.at(1))};
    if (l.size() == 4)
        return {number(l.at(0), "Rect"), number(l.at(1), "Rect"), number(l.at(2), "Rect"), number(l.at(3), "Rect")};
    wrongShape("Rect", v);
}

// -1 and any other negative number give none, while 0 and up pass through unchanged, so
// indexValue(indexFrom(-7)) answers -1.
std::optional<size_t> indexFrom(const Value& v)
{
    auto n = v.asInteger();
    return n < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(n));
}

Value indexValue(std::optional<size_t> index) { return Value(index ? static_cast<std::int64_t>(*index) : std::int64_t(-1)); }

// Natural has no case of its own and falls out of the switch to 4.
Value alignmentValue(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Left: return Value(std::int64_t(0));
    case TextAlignment::Right: return Value(std::int64_t(1));
    case TextAlignment::Center: return Value(std::int64_t(2));
    case TextAlignment::Justified: return Value(std::int64_t(3));
    case TextAlignment::Natural: break;
    }
    return Value(std::int64_t(4));
}

// Numbers above 3, and negative numbers, read as Natural, so 7 comes back as 4 through
// alignmentValue.
TextAlignment alignmentFrom(const Value& v)
{
    switch (v.asInteger()) {
    case 0: return TextAlignment::Left;
    case 1: return TextAlignment::Right;
    case 2: return TextAlignment::Center;
    case 3: return TextAlignment::Justified;
    default: return TextAlignment::Natural;
    }
}

CGColorObject::CGColorObject(Colour c) : runtime::Object(platformClass("CGColor")), colour(c) {}

bool CGColorObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const CGColorObject*>(&other);
    return o && o->colour == colour;
}

Value cgColorValue(Colour c) { return Value(std::make_shared<CGColorObject>(c)); }

std::optional<Colour> cgColorFrom(const Value& v)
{
    if (v.isNil())
        return std::nullopt;
    // A CGColor is tried before an NSColor; either one gives its colour unchanged.
    if (auto c = v.pointerAs<CGColorObject>())
        return c->colour;
    if (auto c = v.pointerAs<ColourObject>())
        return c->colour;
    wrongShape("CGColor", v);
}

ColourObject::ColourObject(Colour c) : runtime::Object(platformClass("NSColor")), colour(c) {}

bool ColourObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const ColourObject*>(&other);
    return o && o->colour == colour;
}

std::string ColourObject::inspect() const
{
    return "#<NSColor " + Value::formatFloat(colour.red()) + " " + Value::formatFloat(colour.green()) + " " +
           Value::formatFloat(colour.blue()) + " " + Value::formatFloat(colour.alpha()) + ">";
}

Value colourValue(Colour c) { return Value(std::make_shared<ColourObject>(c)); }

std::optional<Colour> colourFrom(const Value& v)
{
    if (v.isNil())
        return std::nullopt;
    if (auto c = v.pointerAs<ColourObject>())
        return c->colour;
    wrongShape("NSColor", v);
}

FontObject::FontObject(Font f) : runtime::Object(platformClass("NSFont")), font(std::move(f)) {}

bool FontObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const FontObject*>(&other);
    return o && o->font == font;
}

Value fontValue(const Font& f) { return Value(std::make_shared<FontObject>(f)); }

// Unlike the colour readers there is no nil case here, so no value stands for no font.
Font fontFrom(const Value& v)
{
    if (auto f = v.pointerAs<FontObject>())
        return f->font;
    wrongShape("NSFont", v);
}

ScreenObject::ScreenObject(Screen s) : runtime::Object(platformClass("NSScreen")), screen(std::move(s)) {}

EventObject::EventObject(Event e) : runtime::Object(platformClass("NSEvent")), event(std::move(e)) {}

Value eventValue(const Event& e) { return Value(std::make_shared<EventObject>(e)); }

CursorObject::CursorObject(Cursor c) : runtime::Object(platformClass("NSCursor")), cursor(c) {}

bool CursorObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const CursorObject*>(&other);
    return o && o->cursor == cursor;
}

Value cursorValue(Cursor c) { return Value(std::make_shared<CursorObject>(c)); }

Cursor cursorFrom(const Value& v)
{
    if (auto c = v.pointerAs<CursorObject>())
        return c->cursor;
    wrongShape("NSCursor", v);
}

ImageObject::ImageObject(std::shared_ptr<Image> i) : runtime::Object(platformClass("NSImage")), image(std::move(i)) {}

// Two image objects are equal when they are the same object, or when both hold the same non-null
// Image pointer; an object with no image is equal only to itself.
bool ImageObject::equals(const runtime::Object& other) const
{
    auto* o = dynamic_cast<const ImageObject*>(&other);
    return o && (o == this || (image && o->image == image));
}

// A null image becomes nil, not an image object with no picture.
Value imageValue(const std::shared_ptr<Image>& image) { return image ? Value(std::make_shared<ImageObject>(image)) : Value(); }

std::shared_ptr<Image> imageFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    if (auto i = v.pointerAs<ImageObject>())
        return i->image;
    wrongShape("NSImage", v);
}

} // namespace qw::platform
