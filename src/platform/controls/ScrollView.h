#pragma once

#include <memory>

#include "platform/controls/ClipView.h"
#include "platform/controls/Scroller.h"
#include "platform/graphics/Colour.h"
#include "platform/views/View.h"

namespace qw::platform {

// A view that shows part of a larger document view through its clip view, scrolled by
// the wheel or from code, with an overlay scroller along the right edge while the
// document is taller than the view. Wheel deltas count points; a positive deltaY scrolls
// towards the document's top.
class ScrollView : public View {
public:
    enum BorderType { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };
    static constexpr double ScrollerWidth = 11;

    explicit ScrollView(Rect frame = {});
    explicit ScrollView(runtime::Class& cls, Rect frame = {});

    const std::shared_ptr<ClipView>& contentView() const { return m_clip; }
    std::shared_ptr<View> documentView() const { return m_clip->documentView(); }
    void setDocumentView(const std::shared_ptr<View>& view);
    Rect documentVisibleRect() const { return m_clip->documentVisibleRect(); }
    Size contentSize() const { return m_clip->frame().size; }

    bool hasVerticalScroller() const { return m_vertical; }
    void setHasVerticalScroller(bool on);
    bool hasHorizontalScroller() const { return m_horizontal; }
    void setHasHorizontalScroller(bool on);
    bool autohidesScrollers() const { return m_autohides; }
    void setAutohidesScrollers(bool on);
    int borderType() const { return m_borderType; }
    void setBorderType(int type);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool on);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);

    // Scrolls the document so that `point` (in its coordinates) is the top-left of what
    // shows (bottom-left for a document that is not flipped).
    void scrollToPoint(Point point);
    // Re-reads the document's size: keeps the scroll position within it and redraws the
    // scroller. The document calls it when its size changed.
    void reflectScrolledClipView();
    // Whether the vertical scroller shows now: asked for, and (when it hides itself)
    // the document taller than the view.
    bool isVerticalScrollerShown() const;
    const std::shared_ptr<Scroller>& verticalScroller() const { return m_scroller; }

    void scrollWheel(const Event& event) override;
    void frameDidChange(const Rect& oldFrame) override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

    // The scroll view around a view inside a scroll view's document, or null.
    static ScrollView* enclosing(const View& view);

private:
    void tile();
    double borderWidth() const;

    std::shared_ptr<ClipView> m_clip;
    std::shared_ptr<Scroller> m_scroller;
    bool m_vertical = false;
    bool m_horizontal = false;
    bool m_autohides = true;
    int m_borderType = BezelBorder;
    bool m_drawsBackground = true;
    Colour m_background = Colour::white();
};

} // namespace qw::platform
