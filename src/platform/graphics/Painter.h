#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextAlignment.h"

typedef struct _cairo cairo_t;

namespace qw::platform {

class Image;

// Draws into a Cairo context in the coordinates of the view being drawn. `flipped`
// tells which way y points in those coordinates (up when false); text and images are
// always drawn upright. Save and restore state with the StateSaver.
class Painter {
public:
    Painter(cairo_t* cr, bool flipped) : m_cr(cr), m_flipped(flipped) {}
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    cairo_t* cairo() const { return m_cr; }
    bool isFlipped() const { return m_flipped; }

    void fillRect(const Rect& rect, Colour colour);
    // A border of `width` inside the rectangle: the line runs on half points for odd
    // widths on whole-point rectangles, so a one-point border covers exactly one pixel row.
    void strokeRect(const Rect& rect, Colour colour, double width = 1);
    void fillPath(const Path& path, Colour colour);
    void strokePath(const Path& path, Colour colour);
    void drawLine(Point from, Point to, Colour colour, double width = 1);
    // Fills the path with a linear gradient running from `from` to `to`: each stop is a
    // place along that line (0 at `from`, 1 at `to`) and the colour there.
    void fillPathWithGradient(const Path& path, Point from, Point to, const std::vector<std::pair<double, Colour>>& stops);

    // Lays the text out in the rectangle from its top edge, wrapping at its width.
    void drawText(std::string_view text, const Rect& rect, const Font& font, Colour colour,
                  TextAlignment alignment = TextAlignment::Left);
    // Attributes missing from a range fall back to the system font at 13 points, black
    // and left alignment.
    void drawAttributedString(const AttributedString& text, const Rect& rect);
    // Draws the text on one line (line breaks still break) with its top-left corner at
    // the point.
    void drawAttributedString(const AttributedString& text, Point topLeft);
    // Draws the text on one line with the start of its first baseline at `rect`'s
    // origin, clipped to the rectangle's width and to the line's height.
    void drawAttributedStringFromBaseline(const AttributedString& text, const Rect& rect);
    void drawImage(const Image& image, const Rect& rect, double opacity = 1);

    void clipRect(const Rect& rect);
    void clipPath(const Path& path);
    void translate(double dx, double dy);

    // Saves the drawing state (clip, transform, source) and restores it when it goes.
    class StateSaver {
    public:
        explicit StateSaver(Painter& painter);
        ~StateSaver();
        StateSaver(const StateSaver&) = delete;
        StateSaver& operator=(const StateSaver&) = delete;

    private:
        Painter& m_painter;
        bool m_flipped;
    };

private:
    void drawAttributed(const AttributedString& text, const Rect& rect, bool wrap);
    Size measureLine(const AttributedString& text) const;
    double firstBaseline(const AttributedString& text) const;
    void setSource(Colour c);
    void addPath(const Path& path);
    // Runs `draw` in a space whose y axis points down from the top of `rect`, which is
    // expressed in that space at the same place.
    template<typename F>
    void upright(const Rect& rect, F&& draw);

    cairo_t* m_cr;
    bool m_flipped;
};

} // namespace qw::platform
