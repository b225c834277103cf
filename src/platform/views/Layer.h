#pragma once

#include <optional>

#include "platform/graphics/Colour.h"

namespace qw::platform {

class Painter;
class View;
struct Rect;

// The visual properties of a layer-backed view: a background fill, rounded corners and
// a border drawn inside the bounds over the view's content. Each setter asks the view
// to redraw.
class Layer {
public:
    explicit Layer(View& view) : m_view(view) {}

    std::optional<Colour> backgroundColor() const { return m_background; }
    void setBackgroundColor(std::optional<Colour> c);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    Colour borderColor() const { return m_borderColor; }
    void setBorderColor(Colour c);
    // Clips the subviews to the rounded shape as well as to the bounds.
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool on);

    // Draws the background under the view's content and the border over it.
    void drawBackground(Painter& painter, const Rect& bounds) const;
    void drawBorder(Painter& painter, const Rect& bounds) const;

    // The shapes themselves, for views that draw a rounded fill and border of their own:
    // the fill covers the rectangle; the border lies inside it, its radius following
    // the fill's.
    static void fillShape(Painter& painter, const Rect& rect, Colour colour, double cornerRadius);
    static void strokeShape(Painter& painter, const Rect& rect, Colour colour, double width, double cornerRadius);

private:
    void changed();

    View& m_view;
    std::optional<Colour> m_background;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Colour m_borderColor = Colour::black();
    bool m_masksToBounds = false;
};

} // namespace qw::platform
