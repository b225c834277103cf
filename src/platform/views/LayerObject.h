#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Colour.h"
#include "platform/graphics/Rect.h"
#include "runtime/Object.h"

namespace qw::platform {

class Painter;
class View;

// A layer of the object model (CALayer): a frame in its superlayer's space (y up), a
// background, rounded corners, a border, and sublayers drawn after it in order. The layer
// of a view is another face of the view's own Layer: its background, corner radius and
// border are the view's, its frame is the view's bounds, and its sublayers are drawn
// after the view's content, before its subviews.
class LayerObject : public runtime::Object {
public:
    explicit LayerObject(runtime::Class& cls);
    // The layer of a view (made by View::caLayer()).
    static std::shared_ptr<LayerObject> forView(View& view);

    Rect frame() const;
    void setFrame(const Rect& frame);
    std::optional<Colour> backgroundColor() const;
    void setBackgroundColor(std::optional<Colour> colour);
    double cornerRadius() const;
    void setCornerRadius(double radius);
    double borderWidth() const;
    void setBorderWidth(double width);
    Colour borderColor() const;
    void setBorderColor(Colour colour);

    const std::vector<std::shared_ptr<LayerObject>>& sublayers() const { return m_sublayers; }
    std::shared_ptr<LayerObject> superlayer() const { return m_superlayer.lock(); }
    // Adds a layer last, taking it from its former superlayer.
    void addSublayer(const std::shared_ptr<LayerObject>& layer);
    void removeFromSuperlayer();

    // Draws the sublayers in the space of this layer's bounds (y up).
    void drawSublayers(Painter& painter) const;

protected:
    // What a kind of layer draws over its background, inside its bounds.
    virtual void drawContent(Painter&, const Rect&) const {}
    // Asks the view that shows this layer tree to redraw.
    void changed() const;

private:
    void draw(Painter& painter) const;
    std::shared_ptr<View> view() const;

    std::weak_ptr<runtime::Object> m_view;
    bool m_ofView = false;
    Rect m_frame;
    std::optional<Colour> m_background;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Colour m_borderColor = Colour::black();
    std::vector<std::shared_ptr<LayerObject>> m_sublayers;
    std::weak_ptr<LayerObject> m_superlayer;
};

} // namespace qw::platform
