/*
 * Implements a push button whose look and state live in a ButtonCell. Font and enabled state go to
 * the cell as well as to the control, and sizing and drawing ask the cell. Mouse tracking
 * highlights the button while it is pressed inside its bounds and clicks on a release inside.
 * Space and a matching key equivalent click as well. performClick advances the cell's state and
 * then sends the action, and does nothing while the button is disabled.
 */
#include "platform/controls/Button.h"

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"

namespace qw::platform {

Button::Button(Rect frame) : Button(platformClass("NSButton"), frame) {}

Button::Button(runtime::Class& cls, Rect frame) : Control(cls, frame), m_cell(std::make_shared<ButtonCell>())
{
    m_cell->setControlView(this);
    m_cell->setFont(font());
}

void Button::setCell(std::shared_ptr<ButtonCell> cell)
{
    // A null cell is ignored, keeping m_cell non-null for the methods that dereference it.
    if (!cell)
        return;
    // The old cell is detached from this view before it is dropped, so it no longer points back at
    // this button.
    m_cell->setControlView(nullptr);
    m_cell = std::move(cell);
    m_cell->setControlView(this);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Button::setFont(Font font)
{
    m_cell->setFont(font);
    Control::setFont(std::move(font));
}

void Button::setEnabled(bool enabled)
{
    m_cell->setEnabled(enabled);
    Control::setEnabled(enabled);
}

void Button::setHighlighted(bool on)
{
    // Calls with the current state skip the cell, so each drag event inside the button does not
    // highlight it again.
    if (on == m_pressed)
        return;
    m_pressed = on;
    m_cell->highlight(on, bounds(), *this);
}

void Button::sizeToFit() { setFrameSize(m_cell->cellSize()); }

void Button::performClick()
{
    if (!isEnabled())
        return;
    m_cell->advanceState();
    sendAction();
}

bool Button::performKeyEquivalent(const Event& event)
{
    if (m_keyEquivalent.empty() || !isEnabled() || isHiddenOrHasHiddenAncestor())
        return false;
    constexpr std::uint32_t relevant = Event::Shift | Event::Control | Event::Option | Event::Command;
    // Shift, Control, Option and Command must match exactly; other modifier flags are ignored.
    if ((event.modifierFlags() & relevant) != (m_keyModifiers & relevant))
        return false;
    // Return and Escape equivalents match by key code, and any other equivalent by the characters
    // without modifiers.
    bool returnKey = m_keyEquivalent == "\r" && event.keyCode() == KeyCode::Return;
    bool escapeKey = m_keyEquivalent == "\x1b" && event.keyCode() == KeyCode::Escape;
    if (!returnKey && !escapeKey && event.charactersIgnoringModifiers() != m_keyEquivalent)
        return false;
    performClick();
    return true;
}

bool Button::inside(const Event& event) const
{
    return bounds().contains(convertPointFromView(event.locationInWindow(), nullptr));
}

void Button::mouseDown(const Event&)
{
    if (isEnabled())
        setHighlighted(true);
}

void Button::mouseDragged(const Event& event)
{
    if (isEnabled())
        setHighlighted(inside(event));
}

void Button::mouseUp(const Event& event)
{
    // Read before the highlight is cleared: a press dragged out and released outside unhighlights
    // without clicking.
    bool click = isHighlighted() && inside(event);
    setHighlighted(false);
    if (click)
        performClick();
}

void Button::keyDown(const Event& event)
{
    if (event.characters() == " ") {
        performClick();
        return;
    }
    Control::keyDown(event);
}

Size Button::intrinsicContentSize() const { return m_cell->cellSize(); }

void Button::drawRect(Painter& painter, const Rect&) { m_cell->drawWithFrame(painter, bounds(), *this); }

} // namespace qw::platform
