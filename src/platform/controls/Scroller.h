#pragma once

#include <optional>

#include "platform/views/View.h"

namespace qw::platform {

class ScrollView;

// The vertical scroller of a scroll view: a slim knob along the right edge whose length
// and place show the visible part of the document. Dragging the knob scrolls.
class Scroller : public View {
public:
    explicit Scroller(ScrollView& scrollView);

    // The knob in the scroller's coordinates; empty when the document fits.
    Rect knobRect() const;

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    ScrollView& m_scrollView;
    std::optional<double> m_dragFrom; // the pointer's y in the scroller at the last drag step
};

} // namespace qw::platform
