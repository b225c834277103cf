/*
 * Implements the scriptable layer in two modes chosen at creation. A free layer keeps its own
 * frame, colours, radius and border. A layer made by `forView` instead forwards each of these to
 * its view: the frame to the view's bounds size, the rest to the view's Layer. Any change walks up
 * to the root layer and asks that root's view to redisplay. `draw` translates into the frame,
 * fills, clips and draws the content, strokes the border, and then recurses into the sublayers,
 * each in its parent's bounds space.
 */
#include "platform/views/LayerObject.h"

#include <algorithm>

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/views/Layer.h"
#include "platform/views/View.h"

namespace qw::platform {

LayerObject::LayerObject(runtime::Class& cls) : runtime::Object(cls) {}

std::shared_ptr<LayerObject> LayerObject::forView(View& view)
{
    auto layer = std::make_shared<LayerObject>(platformClass("CALayer"));
    // Held weakly; once the view is gone, the getters return an empty frame and default values.
    layer->m_view = view.weak_from_this();
    layer->m_ofView = true;
    return layer;
}

std::shared_ptr<View> LayerObject::view() const { return std::static_pointer_cast<View>(m_view.lock()); }

Rect LayerObject::frame() const
{
    if (m_ofView) {
        auto v = view();
        // The view's layer sits at the view's bounds; once the view is gone it is an empty rect.
        return v ? v->bounds() : Rect{};
    }
    return m_frame;
}

void LayerObject::setFrame(const Rect& frame)
{
    if (m_ofView) {
        // Only the size reaches the view; the origin of a view layer's frame is ignored.
        if (auto v = view())
            v->setFrameSize(frame.size);
        return;
    }
    m_frame = frame;
    changed();
}

std::optional<Colour> LayerObject::backgroundColor() const
{
    if (m_ofView) {
        auto v = view();
        // A view that does not want a layer reads as having no background, no radius and no
        // border, although the setters still write into its Layer.
        return v && v->wantsLayer() ? v->layer().backgroundColor() : std::nullopt;
    }
    return m_background;
}

void LayerObject::setBackgroundColor(std::optional<Colour> colour)
{
    if (m_ofView) {
        if (auto v = view())
            v->layer().setBackgroundColor(colour);
        return;
    }
    m_background = colour;
    changed();
}

double LayerObject::cornerRadius() const
{
    if (m_ofView) {
        auto v = view();
        return v && v->wantsLayer() ? v->layer().cornerRadius() : 0;
    }
    return m_cornerRadius;
}

void LayerObject::setCornerRadius(double radius)
{
    if (m_ofView) {
        if (auto v = view())
            v->layer().setCornerRadius(radius);
        return;
    }
    m_cornerRadius = radius;
    changed();
}

double LayerObject::borderWidth() const
{
    if (m_ofView) {
        auto v = view();
        return v && v->wantsLayer() ? v->layer().borderWidth() : 0;
    }
    return m_borderWidth;
}

void LayerObject::setBorderWidth(double width)
{
    if (m_ofView) {
        if (auto v = view())
            v->layer().setBorderWidth(width);
        return;
    }
    m_borderWidth = width;
    changed();
}

Colour LayerObject::borderColor() const
{
    if (m_ofView) {
        auto v = view();
        return v && v->wantsLayer() ? v->layer().borderColor() : Colour::black();
    }
    return m_borderColor;
}

void LayerObject::setBorderColor(Colour colour)
{
    if (m_ofView) {
        if (auto v = view())
            v->layer().setBorderColor(colour);
        return;
    }
    m_borderColor = colour;
    changed();
}

void LayerObject::addSublayer(const std::shared_ptr<LayerObject>& layer)
{
    // A null layer, and a layer added to itself, are ignored.
    if (!layer || layer.get() == this)
        return;
    // A copy, because `layer` may refer to the very entry in the old superlayer's list that
    // `removeFromSuperlayer` erases.
    auto keep = layer;
    layer->removeFromSuperlayer();
    // weak_from_this yields an Object pointer, so it is cast back; if this layer is not held by a
    // shared_ptr, the lock gives null and the sublayer has no superlayer.
    layer->m_superlayer = std::static_pointer_cast<LayerObject>(weak_from_this().lock());
    m_sublayers.push_back(layer);
    changed();
}

void LayerObject::removeFromSuperlayer()
{
    auto super = m_superlayer.lock();
    if (!super)
        return;
    // `self` keeps this layer alive through the erase, which may drop its last owning reference.
    auto self = weak_from_this().lock();
    m_superlayer.reset();
    auto& list = super->m_sublayers;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
    // The former superlayer is asked to redraw, since this layer no longer shows in it.
    super->changed();
}

void LayerObject::changed() const
{
    const LayerObject* root = this;
    // Climbs to the root, so a change deep in a tree reaches the view at its top; a tree without a
    // view's layer at its root asks for nothing.
    for (auto super = root->superlayer(); super; super = super->superlayer())
        root = super.get();
    if (auto v = root->view())
        v->setNeedsDisplay(true);
}

void LayerObject::drawSublayers(Painter& painter) const
{
    // A copy: drawing never changes the tree, but a layer may leave it between draws.
    auto sublayers = m_sublayers;
    for (const auto& sublayer : sublayers)
        sublayer->draw(painter);
}

void LayerObject::draw(Painter& painter) const
{
    Painter::StateSaver saver(painter);
    // Standardized so that a negative width or height still gives an origin at the minimum corner;
    // the layer then draws in its own bounds from (0, 0).
    Rect f = frame().standardized();
    painter.translate(f.minX(), f.minY());
    Rect bounds{0, 0, f.width(), f.height()};
    // The background is drawn unclipped. The content is clipped to the rounded bounds inside its
    // own saved state, so the clip ends before the border is stroked over it.
    if (auto background = backgroundColor())
        Layer::fillShape(painter, bounds, *background, cornerRadius());
    {
        Painter::StateSaver content(painter);
        if (cornerRadius() > 0)
            painter.clipPath(Path::roundedRect(bounds, cornerRadius(), cornerRadius()));
        else
            painter.clipRect(bounds);
        drawContent(painter, bounds);
    }
    if (borderWidth() > 0)
        Layer::strokeShape(painter, bounds, borderColor(), borderWidth(), cornerRadius());
    // Sublayers come last, in this layer's translated space but outside its content clip.
    drawSublayers(painter);
}

} // namespace qw::platform
