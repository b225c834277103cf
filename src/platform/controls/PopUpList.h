#pragma once

#include <optional>

#include "platform/views/View.h"

namespace qw::platform {

class PopUpButton;

// The open list of a pop-up button. It covers the whole content view, above every
// other view, so that a click outside the list closes it; it draws the items in a box
// placed with the selected item over the button. It takes the keyboard while open: the
// arrow keys move the highlight, Return or Space choose, Escape closes.
class PopUpList : public View {
public:
    static constexpr double RowHeight = 22;

    explicit PopUpList(PopUpButton& button);

    // Where the item box lies, in the list's (the content view's) coordinates.
    Rect boxRect() const { return m_box; }
    // The rectangle of item `index`, in the list's coordinates.
    Rect rowRect(size_t index) const;
    std::optional<size_t> rowAt(Point inList) const;
    std::optional<size_t> highlighted() const { return m_highlighted; }
    void setHighlighted(std::optional<size_t> index);
    // Places the box for the button's current items and place.
    void place();
    // Follows the pointer while the button is pressed and dragged.
    void track(Point inWindow);

    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void mouseMoved(const Event& event) override;
    void keyDown(const Event& event) override;
    void scrollWheel(const Event&) override {}
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    std::optional<size_t> enabledRow(std::optional<size_t> from, int step) const;

    PopUpButton& m_button;
    Rect m_box;
    std::optional<size_t> m_highlighted;
    bool m_pressedInBox = false;
};

} // namespace qw::platform
