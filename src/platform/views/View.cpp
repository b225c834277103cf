/*
 * Implements View's geometry, tree, drawing invalidation, layout flags, constraints, autoresizing,
 * hit testing and coordinate conversion. Frame, bounds-origin and flip changes all go through
 * geometryChanged, which marks the view for redraw, refreshes tracking areas down the subtree and
 * tells the window. Adding, moving and removing subviews pass through insertSubview and
 * detachFromSuperview. These keep each child's m_superview and m_window, the constraints held by
 * ancestors and the "subviews" announcements in step. Coordinate conversion composes one affine
 * Map per level up to the window's base space and back down again.
 */
#include "platform/views/View.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/views/Layer.h"
#include "platform/views/LayerObject.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/LayoutEngine.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"

namespace qw::platform {

namespace {

// The frame as the object model writes rectangles: [[x, y], [width, height]].
runtime::Value rectValue(const Rect& r)
{
    using runtime::Value;
    return Value::list({Value::list({r.origin.x, r.origin.y}), Value::list({r.size.width, r.size.height})});
}

} // namespace

View::View(Rect frame) : View(platformClass("NSView"), frame) {}

View::View(runtime::Class& cls, Rect frame) : Responder(cls), m_frame(frame) {}

// Clears the back-pointers that children and held constraints keep to this view, so neither is
// left pointing at it; the subviews vector is destroyed after this body, releasing this view's
// references to the children.
View::~View()
{
    for (auto& child : m_subviews)
        child->m_superview = nullptr;
    for (auto& constraint : m_constraints)
        constraint->m_holder = nullptr;
}

void View::setFrame(const Rect& frame)
{
    // An equal frame causes no redraw, no layout and no announcement.
    if (frame == m_frame)
        return;
    Rect old = m_frame;
    // Invalidates while m_frame is still the old one, so the area the view is leaving is redrawn;
    // geometryChanged later marks the area it moves into.
    if (m_window)
        setNeedsDisplay();
    m_frame = frame;
    // Runs after m_frame is set because each child's resizeWithOldSuperviewSize reads this view's
    // frame as the new size. A pure move leaves subviews alone, since their frames are relative to
    // this view.
    if (old.size != frame.size && m_autoresizesSubviews)
        resizeSubviewsWithOldSize(old.size);
    if (old.size != frame.size)
        setNeedsLayout();
    geometryChanged();
    frameDidChange(old);
    // The values are built in lambdas, so the list values are only made when someone is observing.
    if (has_observers())
        announce_setting("frame", [old] { return rectValue(old); }, [frame] { return rectValue(frame); });
}

bool View::announces(std::string_view key_path) const
{
    // View announces only these two key paths; any other key answers false.
    return key_path == "frame" || key_path == "subviews";
}

void View::setBoundsOrigin(Point origin)
{
    if (origin == m_boundsOrigin)
        return;
    m_boundsOrigin = origin;
    // A scroll changes no frame, so it autoresizes no subviews; it only redraws and refreshes
    // tracking areas.
    geometryChanged();
}

void View::setFlipped(bool flipped)
{
    if (flipped == m_flipped)
        return;
    m_flipped = flipped;
    geometryChanged();
}

void View::geometryChanged()
{
    // Outside a window nothing is drawn or tracked, so there is nothing to update.
    if (!m_window)
        return;
    setNeedsDisplay();
    // Tracking areas of the whole subtree move with it.
    struct Walk {
        static void run(View& v)
        {
            v.updateTrackingAreas();
            for (auto& c : v.m_subviews)
                run(*c);
        }
    };
    Walk::run(*this);
    m_window->viewGeometryChanged(*this);
}

void View::addSubview(const std::shared_ptr<View>& view) { addSubview(view, true, nullptr); }

void View::addSubview(const std::shared_ptr<View>& view, bool above, const View* relativeTo)
{
    // Refuses null, this view itself, and any ancestor of this view (isDescendantOf walks up from
    // this), since adding one would make a cycle.
    if (!view || view.get() == this || isDescendantOf(*view))
        return;
    auto keep = view; // the view may be one of ours already
    // Passing false when the view is already ours keeps its constraints, its window and the focus;
    // only its position among the siblings changes.
    if (view->m_superview)
        view->detachFromSuperview(view->m_superview == this ? false : true);
    // The index is computed after detaching, so it counts the list without the view. For example,
    // with [A, B, C], adding D above B gives index 2 and [A, B, D, C]. Without relativeTo, or when
    // relativeTo is not found, above appends (frontmost, since hitTest scans from the end) and
    // below puts the view first.
    size_t index = above ? m_subviews.size() : 0;
    if (relativeTo) {
        auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == relativeTo; });
        if (it != m_subviews.end())
            index = static_cast<size_t>(it - m_subviews.begin()) + (above ? 1 : 0);
    }
    insertSubview(keep, index);
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index)
{
    // Clamps, so any index past the end appends.
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->m_superview = this;
    // Recurses through the new subtree; for a move among the same siblings the window is unchanged
    // and setWindow returns at once.
    view->setWindow(m_window);
    view->viewDidMoveToSuperview();
    view->setNeedsDisplay();
    if (m_window)
        m_window->viewGeometryChanged(*view);
    if (has_observers())
        announce_collection("subviews", KeyValueChange::insertion, nullptr,
                            [view] { return runtime::Value::list({runtime::Value(view)}); },
                            {static_cast<std::int64_t>(index)});
}

void View::detachFromSuperview(bool notifyWindow)
{
    View* parent = m_superview;
    if (!parent)
        return;
    // This shared pointer outlives the erase below and is captured by the removal announcement.
    auto self = sharedFromThis();
    // Leaving the parent (not just moving among its subviews) ends every constraint that
    // ties this subtree to the views around it.
    if (notifyWindow)
        for (View* ancestor = parent; ancestor; ancestor = ancestor->m_superview)
            ancestor->removeConstraintsReferringTo(*this);
    if (m_window) {
        // m_frame is in the parent's coordinates, so the parent invalidates the area the view
        // covered.
        parent->setNeedsDisplayInRect(m_frame);
        // Reordering among the same siblings keeps the focus where it is.
        if (notifyWindow)
            m_window->viewWillLeaveWindow(*this);
    }
    auto& list = parent->m_subviews;
    // The index is taken before the erase so the announcement can report where the view was.
    auto at = std::find_if(list.begin(), list.end(), [&](auto& v) { return v.get() == this; });
    auto index = static_cast<std::int64_t>(at - list.begin());
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& v) { return v.get() == this; }), list.end());
    m_superview = nullptr;
    if (parent->has_observers())
        parent->announce_collection("subviews", KeyValueChange::removal,
                                    [self] { return runtime::Value::list({runtime::Value(self)}); }, nullptr, {index});
    if (notifyWindow) {
        setWindow(nullptr);
        // For a move within the same superview, window and hooks stay as they are; insertSubview
        // calls viewDidMoveToSuperview afterwards.
        viewDidMoveToSuperview();
    }
}

void View::removeFromSuperview() { detachFromSuperview(true); }

void View::replaceSubview(const View& oldView, const std::shared_ptr<View>& newView)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == &oldView; });
    if (it == m_subviews.end() || !newView)
        return;
    if (newView.get() == &oldView)
        return;
    size_t index = static_cast<size_t>(it - m_subviews.begin());
    // The copy keeps the old view alive across removeFromSuperview, since oldView is only a
    // reference to it.
    auto old = *it;
    old->removeFromSuperview();
    // A newView coming from another superview is detached fully, which ends the constraints tying
    // it to its old tree.
    if (newView->m_superview)
        newView->removeFromSuperview();
    insertSubview(newView, index);
}

bool View::isDescendantOf(const View& view) const
{
    for (const View* v = this; v; v = v->m_superview)
        if (v == &view)
            return true;
    return false;
}

void View::setWindow(Window* window)
{
    if (window == m_window)
        return;
    // The hook runs while m_window still holds the old window.
    viewWillMoveToWindow(window);
    if (m_window && !window)
        m_window->viewWillLeaveWindow(*this);
    m_window = window;
    // Children switch before this view's viewDidMoveToWindow runs, so the hook sees the whole
    // subtree in the new window.
    for (auto& child : m_subviews)
        child->setWindow(window);
    if (window) {
        // Only the flag is set here; no rectangle is sent to the window.
        m_needsDisplay = true;
        updateTrackingAreas();
    }
    viewDidMoveToWindow();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    // The frame is in the superview's coordinates, so the superview invalidates that area, for
    // hiding and showing alike.
    if (m_superview)
        m_superview->setNeedsDisplayInRect(m_frame);
    if (m_window)
        m_window->viewGeometryChanged(*this);
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* v = this; v; v = v->m_superview)
        if (v->m_hidden)
            return true;
    return false;
}

void View::setAlphaValue(double alpha)
{
    // Clamps before comparing, so 1.5 and 1 compare equal and cause no redraw.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    setNeedsDisplay();
}

void View::setWantsLayer(bool wants)
{
    // Turning the layer on keeps an existing layer and its settings; turning it off discards them,
    // and layer() would later make a fresh one.
    if (wants && !m_layer)
        m_layer = std::make_unique<Layer>(*this);
    else if (!wants)
        m_layer.reset();
    setNeedsDisplay();
}

Layer& View::layer()
{
    if (!m_layer)
        m_layer = std::make_unique<Layer>(*this);
    return *m_layer;
}

const std::shared_ptr<LayerObject>& View::caLayer()
{
    if (!m_caLayer) {
        // Makes sure the Layer exists before the object is made for this view.
        layer();
        m_caLayer = LayerObject::forView(*this);
    }
    return m_caLayer;
}

void View::drawRect(Painter&, const Rect&) {}

void View::setNeedsDisplay(bool needs)
{
    // Clearing only resets the flag and sends nothing to the window.
    if (!needs) {
        m_needsDisplay = false;
        return;
    }
    setNeedsDisplayInRect(bounds());
}

void View::setNeedsDisplayInRect(const Rect& rect)
{
    m_needsDisplay = true;
    // An empty rectangle sets the flag but sends nothing. Otherwise the rectangle goes to the
    // window in its base coordinates (the null view).
    if (m_window && !rect.isEmpty())
        m_window->invalidateRect(convertRectToView(rect, nullptr));
}

Rect View::visibleRect() const
{
    if (isHiddenOrHasHiddenAncestor())
        return {};
    Rect visible = bounds();
    // Each superview's bounds are brought into this view's coordinates and intersected in turn.
    // For example, a view 100 wide at x 80 in a superview whose bounds are 120 wide keeps x 0 to
    // 40. The walk stops early once the result is empty.
    for (const View* v = this; v->m_superview; v = v->m_superview) {
        Rect inSuper = v->m_superview->bounds();
        visible = visible.intersection(convertRectFromView(inSuper, v->m_superview));
        if (visible.isEmpty())
            return {};
    }
    return visible;
}

void View::invalidateIntrinsicContentSize()
{
    setNeedsLayout();
    // The superview is flagged too, because its arrangement of this view may depend on the
    // intrinsic size.
    if (m_superview)
        m_superview->setNeedsLayout();
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool on)
{
    m_translatesMask = on;
    setNeedsUpdateConstraints();
}

void View::setNeedsLayout(bool needs)
{
    m_needsLayout = needs;
    // Only true is forwarded; passing false never clears the window's flag.
    if (needs && m_window)
        m_window->setNeedsLayout();
}

void View::setNeedsUpdateConstraints(bool needs)
{
    m_needsUpdateConstraints = needs;
    if (needs && m_window)
        m_window->setNeedsLayout();
}

void View::layoutSubtreeIfNeeded()
{
    // The constraint pass comes first and sets the frames; then layout() runs on the flagged views
    // from this view down.
    if (m_window)
        m_window->layoutIfNeeded();
    else
        LayoutEngine::layoutTree(*this);
    layoutViewsIfNeeded();
}

void View::layoutViewsIfNeeded()
{
    if (m_needsLayout)
        layout();
    // Cleared again after layout(), for overrides that don't call the base version.
    m_needsLayout = false;
    // A subview's layout may resize others: take a copy of the list.
    auto children = m_subviews;
    for (auto& c : children)
        c->layoutViewsIfNeeded();
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint)
{
    if (!constraint)
        return;
    // Each non-null item must be this view or one of its descendants. The check comes before any
    // move, so a throw leaves the constraint with its old holder.
    for (const auto& item : {constraint->firstItem(), constraint->secondItem()})
        if (item && !item->isDescendantOf(*this))
            throw runtime::ArgumentError("cannot install " + constraint->description() + " on "
                                         + LayoutConstraint::viewName(*this) + ": it relates "
                                         + LayoutConstraint::viewName(*item) + ", which is outside that view's subtree");
    // Re-adding a constraint to its current holder does nothing, so the list never holds it twice.
    if (constraint->m_holder == this)
        return;
    // Moving a constraint removes it from its old holder first, which also flags that holder for
    // layout.
    if (constraint->m_holder)
        constraint->m_holder->removeConstraint(constraint.get());
    m_constraints.push_back(constraint);
    constraint->m_holder = this;
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        addConstraint(c);
}

void View::removeConstraint(const LayoutConstraint* constraint)
{
    auto it = std::find_if(m_constraints.begin(), m_constraints.end(), [&](auto& c) { return c.get() == constraint; });
    // Constraints not held here are ignored.
    if (it == m_constraints.end())
        return;
    (*it)->m_holder = nullptr;
    m_constraints.erase(it);
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const auto& c : constraints)
        removeConstraint(c.get());
}

void View::removeConstraintsReferringTo(const View& subtree)
{
    auto refers = [&](const std::shared_ptr<LayoutConstraint>& c) {
        auto first = c->firstItem();
        auto second = c->secondItem();
        return (first && first->isDescendantOf(subtree)) || (second && second->isDescendantOf(subtree));
    };
    // stable_partition keeps the unaffected constraints in order at the front and moves the
    // referring ones to the tail, where their holder is cleared before they are erased.
    auto end = std::stable_partition(m_constraints.begin(), m_constraints.end(), [&](auto& c) { return !refers(c); });
    // When nothing matches, the layout flag is left alone.
    if (end == m_constraints.end())
        return;
    for (auto it = end; it != m_constraints.end(); ++it)
        (*it)->m_holder = nullptr;
    m_constraints.erase(end, m_constraints.end());
    setNeedsLayout();
}

// Index 0 holds the horizontal value and index 1 the vertical one.
double View::contentHuggingPriority(LayoutOrientation o) const { return m_hugging[o == LayoutOrientation::Vertical]; }

double View::contentCompressionResistancePriority(LayoutOrientation o) const
{
    return m_compressionResistance[o == LayoutOrientation::Vertical];
}

namespace {
double checkedPriority(double priority)
{
    // The negated form also rejects NaN, because every comparison with NaN is false.
    if (!(priority >= 1 && priority <= LayoutPriority::Required))
        throw runtime::ArgumentError("a layout priority must be between 1 and 1000");
    return priority;
}
} // namespace

void View::setContentHuggingPriority(double priority, LayoutOrientation o)
{
    m_hugging[o == LayoutOrientation::Vertical] = checkedPriority(priority);
    setNeedsLayout();
}

void View::setContentCompressionResistancePriority(double priority, LayoutOrientation o)
{
    m_compressionResistance[o == LayoutOrientation::Vertical] = checkedPriority(priority);
    setNeedsLayout();
}

void View::resizeSubviewsWithOldSize(Size oldSize)
{
    // Works on a copy, so children resized through setFrame and its hooks can't disturb the loop.
    auto children = m_subviews;
    for (auto& c : children)
        c->resizeWithOldSuperviewSize(oldSize);
}

namespace {
// Shares a change of the superview's extent among the flexible parts of one axis
// (leading margin, extent, trailing margin) in proportion to their current sizes, or
// evenly when they are all zero.
void distribute(double delta, bool flexMin, bool flexSize, bool flexMax, double& minMargin, double& size, double& maxMargin)
{
    // Example: delta 30 with a flexible leading margin of 20 and a flexible width of 40 gives a
    // total of 60, so the margin grows by 10 and the width by 20. When all flexible parts are 0,
    // each flexible part gets delta / count.
    int count = int(flexMin) + int(flexSize) + int(flexMax);
    if (count == 0 || delta == 0)
        return;
    double total = (flexMin ? minMargin : 0) + (flexSize ? size : 0) + (flexMax ? maxMargin : 0);
    auto share = [&](bool flex, double part) {
        if (!flex)
            return 0.0;
        return total > 0 ? delta * part / total : delta / count;
    };
    // All shares are computed from the original parts before any part is updated.
    double dMin = share(flexMin, minMargin), dSize = share(flexSize, size), dMax = share(flexMax, maxMargin);
    minMargin += dMin;
    size += dSize;
    maxMargin += dMax;
}
} // namespace

void View::resizeWithOldSuperviewSize(Size oldSize)
{
    // The new size is read from the superview's frame, which setFrame has already updated.
    if (!m_superview || m_autoresizingMask == NotSizable)
        return;
    Size newSize = m_superview->m_frame.size;
    Rect f = m_frame;
    // The trailing margin is measured against the old superview width. Example: a superview going
    // from 200 to 260 wide, with MinXMargin|MaxXMargin and a frame at x 50 and 100 wide, gives
    // each margin +30, so x becomes 80 and the view stays centred.
    double left = f.origin.x, width = f.size.width, right = oldSize.width - f.origin.x - f.size.width;
    distribute(newSize.width - oldSize.width, m_autoresizingMask & MinXMargin, m_autoresizingMask & WidthSizable,
               m_autoresizingMask & MaxXMargin, left, width, right);
    // The y margins are named by coordinate: MinY is the bottom margin in an unflipped
    // superview and the top one in a flipped one.
    double low = f.origin.y, height = f.size.height, high = oldSize.height - f.origin.y - f.size.height;
    distribute(newSize.height - oldSize.height, m_autoresizingMask & MinYMargin, m_autoresizingMask & HeightSizable,
               m_autoresizingMask & MaxYMargin, low, height, high);
    // The trailing margins only absorb their share; the frame is rebuilt from the leading margins
    // and the extents alone.
    setFrame({left, low, width, height});
}

bool View::mouseInRect(Point point, const Rect& rect) const { return rect.contains(point); }

View* View::hitTest(Point point)
{
    if (m_hidden)
        return nullptr;
    // point is in the superview's coordinates, so it is tested against the frame.
    if (!m_frame.contains(point))
        return nullptr;
    // Converted into this view's coordinates for the subviews, which are scanned last-first so the
    // frontmost one wins.
    Point local = toSuperview().invert(point);
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
        if (View* hit = (*it)->hitTest(local))
            return hit;
    return this;
}

View::Map View::toSuperview() const
{
    // A view with no superview is mapped as though into an unflipped space.
    bool superFlipped = m_superview ? m_superview->isFlipped() : false;
    // Standardized so that negative sizes still give the true lower-left origin.
    Rect f = m_frame.standardized();
    Map m;
    m.tx = f.origin.x - m_boundsOrigin.x;
    if (isFlipped() == superFlipped) {
        m.sy = 1;
        m.ty = f.origin.y - m_boundsOrigin.y;
    } else {
        m.sy = -1;
        m.ty = f.origin.y + m_boundsOrigin.y + f.size.height;
    }
    return m;
}

View::Map View::toWindow() const
{
    Map m = toSuperview();
    // Composes from the innermost map outwards; then applies this map first and the outer one
    // second.
    for (const View* v = m_superview; v; v = v->m_superview)
        m = m.then(v->toSuperview());
    return m;
}

Point View::convertPointToView(Point point, const View* view) const
{
    // Passes through the window's base space: up this view's chain, then down the target's chain
    // by inversion.
    Point inWindow = toWindow().apply(point);
    return view ? view->toWindow().invert(inWindow) : inWindow;
}

Point View::convertPointFromView(Point point, const View* view) const
{
    Point inWindow = view ? view->toWindow().apply(point) : point;
    return toWindow().invert(inWindow);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    Rect s = rect.standardized();
    Point a = convertPointToView({s.minX(), s.minY()}, view);
    Point b = convertPointToView({s.maxX(), s.maxY()}, view);
    // Two opposite corners are converted and rebuilt with min and max, since a flip swaps which
    // corner is the lower one.
    return Rect::fromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    Rect s = rect.standardized();
    Point a = convertPointFromView({s.minX(), s.minY()}, view);
    Point b = convertPointFromView({s.maxX(), s.maxY()}, view);
    return Rect::fromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    if (!area)
        return;
    // Areas are appended without checking for duplicates; the window is told so it can re-evaluate
    // the tracking.
    m_trackingAreas.push_back(area);
    if (m_window)
        m_window->trackingAreasChanged();
}

void View::removeTrackingArea(const TrackingArea* area)
{
    auto& list = m_trackingAreas;
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& a) { return a.get() == area; }), list.end());
    if (m_window)
        m_window->trackingAreasChanged();
}

void View::updateTrackingAreas()
{
    // The base version only notifies the window; geometryChanged calls it on every view of the
    // subtree.
    if (m_window)
        m_window->trackingAreasChanged();
}

// Rectangles build up until discardCursorRects clears them.
void View::addCursorRect(const Rect& rect, Cursor cursor) { m_cursorRects.emplace_back(rect, cursor); }

void View::discardCursorRects() { m_cursorRects.clear(); }

bool View::canBecomeKeyView() const
{
    // Requires accepting first responder, no hidden view on the way up, and membership in a
    // window.
    return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor() && m_window;
}

Responder* View::nextResponder() const
{
    // An explicitly set next responder comes first, then the superview. The window follows only
    // for its content view; any other root view ends the chain.
    if (Responder* explicitNext = Responder::nextResponder())
        return explicitNext;
    if (m_superview)
        return m_superview;
    if (m_window && m_window->contentView().get() == this)
        return m_window;
    return nullptr;
}

View* View::viewWithTag(int wanted)
{
    // Preorder search, and the first match wins. With the default tag of 0, viewWithTag(0) returns
    // this view unless its tag was changed.
    if (tag == wanted)
        return this;
    for (const auto& subview : m_subviews) {
        if (View* found = subview->viewWithTag(wanted))
            return found;
    }
    return nullptr;
}

} // namespace qw::platform
