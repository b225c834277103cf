#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationObject.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextAlignment.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::platform {

class Image;

// Geometry crosses the object model as lists: a point [x, y], a size [w, h] and a
// rectangle [[x, y], [w, h]] (a flat [x, y, w, h] is accepted too). A value of another
// shape raises TypeError.
runtime::Value pointValue(Point p);
runtime::Value sizeValue(Size s);
runtime::Value rectValue(const Rect& r);
Point pointFrom(const runtime::Value& v);
Size sizeFrom(const runtime::Value& v);
Rect rectFrom(const runtime::Value& v);

// Objects, views and texts as properties hold them: nil stands for no object; a text
// property takes a symbol's name and reads nil as "".
runtime::Value objectValue(const std::shared_ptr<runtime::Object>& object);
std::shared_ptr<runtime::Object> objectFrom(const runtime::Value& v);
std::string textFrom(const runtime::Value& v);

// A whole number (an enumeration, a tag, a mask, a count) as the object model holds it.
inline runtime::Value integerValue(std::int64_t n) { return runtime::Value(n); }

// An index of a list (a menu item, a row): the platform's -1 (any negative number)
// stands for none.
std::optional<size_t> indexFrom(const runtime::Value& v);
runtime::Value indexValue(std::optional<size_t> index);

// Text alignment by number, as the platform numbers it: left 0, right 1, centre 2,
// justified 3, natural 4 (other numbers read as natural).
runtime::Value alignmentValue(TextAlignment a);
TextAlignment alignmentFrom(const runtime::Value& v);

// A colour as an object of the class NSColor.
class ColourObject final : public runtime::Object {
public:
    explicit ColourObject(Colour c);
    Colour colour;
    bool equals(const runtime::Object& other) const override;
    std::string inspect() const override;
};
runtime::Value colourValue(Colour c);
// Nothing for nil; TypeError for anything but a colour.
std::optional<Colour> colourFrom(const runtime::Value& v);

// A colour as the layers take it: an object of the class CGColor.
class CGColorObject final : public runtime::Object {
public:
    explicit CGColorObject(Colour c);
    Colour colour;
    bool equals(const runtime::Object& other) const override;
};
runtime::Value cgColorValue(Colour c);
// Nothing for nil; a CGColor's colour (an NSColor's too); TypeError for anything else.
std::optional<Colour> cgColorFrom(const runtime::Value& v);

// A font as an object of the class NSFont.
class FontObject final : public runtime::Object {
public:
    explicit FontObject(Font f);
    Font font;
    bool equals(const runtime::Object& other) const override;
};
runtime::Value fontValue(const Font& f);
Font fontFrom(const runtime::Value& v);

// A screen as an object of the class NSScreen.
class ScreenObject final : public runtime::Object {
public:
    explicit ScreenObject(Screen s);
    Screen screen;
};

// An input event as an object of the class NSEvent.
class EventObject final : public runtime::Object {
public:
    explicit EventObject(Event e);
    Event event;
};
runtime::Value eventValue(const Event& e);

// A pointer shape as an object of the class NSCursor.
class CursorObject final : public runtime::Object {
public:
    explicit CursorObject(Cursor c);
    Cursor cursor;
    bool equals(const runtime::Object& other) const override;
};
runtime::Value cursorValue(Cursor c);
Cursor cursorFrom(const runtime::Value& v);

// A picture as an object of the class NSImage (nil stands for no image).
class ImageObject final : public runtime::Object {
public:
    explicit ImageObject(std::shared_ptr<Image> i);
    std::shared_ptr<Image> image;
    bool equals(const runtime::Object& other) const override;
};
runtime::Value imageValue(const std::shared_ptr<Image>& image);
std::shared_ptr<Image> imageFrom(const runtime::Value& v);

} // namespace qw::platform
