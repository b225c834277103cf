#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObservable.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Rect.h"
#include "platform/views/Responder.h"
#include "platform/views/TrackingArea.h"

namespace qw::platform {

class Layer;
class LayerObject;
class LayoutConstraint;
class Painter;
class Window;
enum class LayoutOrientation : int;

// A rectangle of a window that draws and takes events. The frame is in the superview's
// coordinates, the bounds in the view's own; both have their origin at the bottom-left
// with y growing upwards, unless the view is flipped (origin top-left, y down). Moving
// the bounds' origin scrolls the content. Superviews own their subviews.
class View : public Responder, public KeyValueObservable {
public:
    // Autoresizing mask bits: which margins and extents follow a resized superview.
    enum Autoresizing : std::uint32_t {
        NotSizable = 0,
        MinXMargin = 1,
        WidthSizable = 2,
        MaxXMargin = 4,
        MinYMargin = 8,
        HeightSizable = 16,
        MaxYMargin = 32,
    };
    // What intrinsicContentSize answers for a dimension without a natural size.
    static constexpr double NoIntrinsicMetric = -1;

    explicit View(Rect frame = {});
    explicit View(runtime::Class& cls, Rect frame = {});
    ~View() override;

    // Geometry.
    Rect frame() const { return m_frame; }
    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin) { setFrame({origin, m_frame.size}); }
    void setFrameSize(Size size) { setFrame({m_frame.origin, size}); }
    Rect bounds() const { return {m_boundsOrigin, m_frame.size}; }
    void setBoundsOrigin(Point origin);
    virtual bool isFlipped() const { return m_flipped; }
    void setFlipped(bool flipped);

    // The tree.
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(const std::shared_ptr<View>& view);
    // Inserts above (true) or below (false) `relativeTo`; at the top or bottom without it.
    void addSubview(const std::shared_ptr<View>& view, bool above, const View* relativeTo);
    void removeFromSuperview();
    void replaceSubview(const View& oldView, const std::shared_ptr<View>& newView);
    bool isDescendantOf(const View& view) const;
    std::shared_ptr<View> sharedFromThis() { return protectedSelf<View>(); }
    Window* window() const { return m_window; }
    // This view when its tag is `tag`, else the first such view among its descendants,
    // depth first in subview order; null when there is none.
    View* viewWithTag(int tag);

    // Visibility. A hidden view hides its subviews too, but keeps its own flag.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    std::string identifier;
    int tag = 0;

    // A layer gives the view a background colour, corner radius and border, drawn by the
    // renderer under (background) and over (border) the view's own drawing.
    bool wantsLayer() const { return m_layer != nullptr; }
    void setWantsLayer(bool wants);
    Layer& layer(); // makes the layer on first use
    // The view's layer as an object (CALayer), made on first use; null until then.
    const std::shared_ptr<LayerObject>& caLayer();
    LayerObject* existingCALayer() const { return m_caLayer.get(); }

    // Drawing. drawRect: draws in the view's bounds coordinates, clipped to the bounds.
    virtual void drawRect(Painter& painter, const Rect& dirtyRect);
    // Called before each drawing pass that includes the view.
    virtual void viewWillDraw() {}
    void setNeedsDisplay(bool needs = true);
    void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return m_needsDisplay; }
    // The part of the bounds not clipped away by the superviews.
    Rect visibleRect() const;

    // Layout.
    virtual Size intrinsicContentSize() const { return {NoIntrinsicMetric, NoIntrinsicMetric}; }
    void invalidateIntrinsicContentSize();
    std::uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(std::uint32_t mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);
    // Applies this view's mask after its superview's size changed from oldSuperviewSize.
    virtual void resizeWithOldSuperviewSize(Size oldSuperviewSize);
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout(bool needs = true);
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    void setNeedsUpdateConstraints(bool needs = true);
    // Lays out the subviews; the window's layout pass calls it on views that need it.
    virtual void layout() { m_needsLayout = false; }
    // Sets the frames that constraints give (the window's pass, or one over this view's
    // tree when it is in no window), then lays out the views that need it.
    void layoutSubtreeIfNeeded();

    // Layout constraints held by this view. A constraint is installed on a common ancestor
    // of its items (or on one of them); adding one that relates a view outside this view's
    // subtree throws runtime::ArgumentError. Adding a constraint held by another view moves
    // it. Frames follow at the next layout pass.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const LayoutConstraint* constraint);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    // How strongly the view keeps to its intrinsic size: against growing (hugging, 250 by
    // default) and against shrinking (compression resistance, 750 by default).
    double contentHuggingPriority(LayoutOrientation orientation) const;
    void setContentHuggingPriority(double priority, LayoutOrientation orientation);
    double contentCompressionResistancePriority(LayoutOrientation orientation) const;
    void setContentCompressionResistancePriority(double priority, LayoutOrientation orientation);
    // Where the baseline attribute lies, above the bottom edge.
    virtual double baselineOffsetFromBottom() const { return 0; }

    // Hit testing: `point` is in the superview's coordinates. Answers the deepest
    // visible view under it, or nothing.
    virtual View* hitTest(Point point);
    // Whether `point`, in the view's own coordinates, is inside the bounds.
    bool mouseInRect(Point point, const Rect& rect) const;

    // Coordinate conversion. A null view means the window's base coordinates.
    Point convertPointFromView(Point point, const View* view) const;
    Point convertPointToView(Point point, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;

    // Tracking areas, in the view's coordinates. updateTrackingAreas is called when the
    // view enters a window and whenever its geometry changes; subclasses that keep their
    // own areas remove and re-add them there (and call this base).
    void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
    void removeTrackingArea(const TrackingArea* area);
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    virtual void updateTrackingAreas();

    // Cursor rectangles, in the view's coordinates. The window asks resetCursorRects for
    // them when they were invalidated.
    virtual void resetCursorRects() {}
    void addCursorRect(const Rect& rect, Cursor cursor);
    void discardCursorRects();
    const std::vector<std::pair<Rect, Cursor>>& cursorRects() const { return m_cursorRects; }

    // Keyboard loop.
    virtual bool canBecomeKeyView() const;
    // A key its window's focused views left unused, offered to every view before the
    // window's own keys: true when this view used it (a button clicked by its key).
    virtual bool performKeyEquivalent(const Event&) { return false; }

    // Hooks around moving in the tree.
    virtual void viewWillMoveToWindow(Window*) {}
    virtual void viewDidMoveToWindow() {}
    virtual void viewDidMoveToSuperview() {}

    Responder* nextResponder() const override;

    // Geometry-change notifications for subclasses.
    virtual void frameDidChange(const Rect& /*oldFrame*/) {}

    // Views announce changes of `frame` (the rectangle as [[x, y], [width, height]]) and
    // of `subviews` (insertions and removals with their indexes).
    bool announces(std::string_view key_path) const override;

protected:
    void setWindow(Window* window);
    runtime::Value announcing_object() const override { return self(); }

private:
    friend class Window;

    void geometryChanged();
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview(bool notifyWindow);
    void layoutViewsIfNeeded();
    // Drops the constraints held here that refer to a view of `subtree`.
    void removeConstraintsReferringTo(const View& subtree);
    // The affine map from this view's coordinates to its superview's (or the window's
    // base space for a content view): x' = x + tx, y' = sy·y + ty.
    struct Map {
        double tx = 0, ty = 0, sy = 1;
        Point apply(Point p) const { return {p.x + tx, sy * p.y + ty}; }
        Point invert(Point p) const { return {p.x - tx, (p.y - ty) * sy}; }
        Map then(const Map& outer) const { return {tx + outer.tx, outer.sy * ty + outer.ty, sy * outer.sy}; }
    };
    Map toSuperview() const;
    Map toWindow() const;

    Rect m_frame;
    Point m_boundsOrigin;
    bool m_flipped = false;
    bool m_hidden = false;
    double m_alpha = 1;
    View* m_superview = nullptr;
    Window* m_window = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::unique_ptr<Layer> m_layer;
    std::shared_ptr<LayerObject> m_caLayer;
    bool m_needsDisplay = true;
    bool m_needsLayout = false;
    bool m_needsUpdateConstraints = false;
    std::uint32_t m_autoresizingMask = NotSizable;
    bool m_autoresizesSubviews = true;
    bool m_translatesMask = true;
    std::vector<std::shared_ptr<TrackingArea>> m_trackingAreas;
    std::vector<std::pair<Rect, Cursor>> m_cursorRects;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    double m_hugging[2] = {250, 250};
    double m_compressionResistance[2] = {750, 750};
};

} // namespace qw::platform
