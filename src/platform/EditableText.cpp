/*
 * Editing and selection behaviour for text shown in a view. Key and mouse events become operations
 * on m_editor, either through TextEditing::handleKey or through hit-testing against textLayout().
 * Afterwards selectionMoved, or edited and then textDidChange, resets the caret and asks m_view to
 * redraw. Points and rects move between view and layout space through textBox() and the view's
 * flipped state. A repeating timer on the main run loop toggles the caret. The timer reaches the
 * text only through a weak reference to the view, and the drawing helpers paint the selection, the
 * lines and the caret from that state.
 */
#include "platform/EditableText.h"

#include <chrono>

#include "platform/Painter.h"
#include "platform/Pasteboard.h"
#include "platform/RunLoop.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace qw::platform {

namespace {
// The selection highlight: light blue in the key window, grey elsewhere.
constexpr Colour activeSelection = Colour(0.70, 0.84, 1.0);
constexpr Colour inactiveSelection = Colour(0.86, 0.86, 0.86);
} // namespace

// Cancelling stops the repeating timer from firing after this object is gone.
EditableText::~EditableText() { m_blink.cancel(); }

// Editable implies selectable, and setSelectable(false) clears editable, so through these setters
// the text is never editable without being selectable.
void EditableText::setEditable(bool on)
{
    m_editable = on;
    if (on)
        m_selectable = true;
    m_view.setNeedsDisplay();
}

void EditableText::setSelectable(bool on)
{
    m_selectable = on;
    if (!on)
        m_editable = false;
    m_view.setNeedsDisplay();
}

// The editor clamps the range and widens it to whole characters before the caret is reset.
void EditableText::setSelectedRange(size_t start, size_t length)
{
    m_editor.select(start, length);
    selectionMoved();
}

// Focus needs a window that is key and whose first responder is this view; a view with no window
// has no focus.
bool EditableText::hasEditingFocus() const
{
    Window* window = m_view.window();
    return window && window->isKeyWindow() && window->firstResponder() == &m_view;
}

// The caret shows only in the "on" blink phase, with an editable text, an empty selection and
// editing focus.
bool EditableText::isCaretShown() const
{
    return m_caretOn && m_editable && m_editor.selectionLength() == 0 && hasEditingFocus();
}

// Passes the flag through so the editing actions can return it directly.
bool EditableText::edited(bool changed)
{
    if (changed) {
        selectionMoved();
        textDidChange();
    }
    return changed;
}

// The && short-circuits, so a non-editable text never touches the editor or the pasteboard. Copy
// needs only selectability.
bool EditableText::cut() { return m_editable && edited(m_editor.cut(Pasteboard::general())); }
bool EditableText::copy() { return m_selectable && m_editor.copy(Pasteboard::general()); }
bool EditableText::paste() { return m_editable && edited(m_editor.paste(Pasteboard::general())); }
bool EditableText::undo() { return m_editable && edited(m_editor.undo()); }
bool EditableText::redo() { return m_editable && edited(m_editor.redo()); }

bool EditableText::selectAll()
{
    if (!m_selectable)
        return false;
    m_editor.selectAll();
    selectionMoved();
    return true;
}

// The caller's editable option is narrowed by m_editable, so a read-only but selectable text still
// moves the caret with the arrows but inserts nothing.
bool EditableText::handleEditingKey(const Event& event, TextEditing::Options options)
{
    if (!m_selectable)
        return false;
    options.editable = options.editable && m_editable;
    switch (TextEditing::handleKey(m_editor, event, options, textLayout())) {
    case TextEditing::Result::Changed: edited(true); return true;
    case TextEditing::Result::Used: selectionMoved(); return true;
    case TextEditing::Result::Unused: return false;
    }
    // Reached only if handleKey returns a value outside the three enumerators.
    return false;
}

// Layout y runs down from the top of the text box. In an unflipped view with the box spanning y 10
// to 60, a point at y 50 maps to layout y 10.
Point EditableText::toLayout(Point p) const
{
    Rect box = textBox();
    return {p.x - box.minX(), m_view.isFlipped() ? p.y - box.minY() : box.maxY() - p.y};
}

// The inverse for rects. Unflipped, with box maxY 60, a layout rect at y 10 and height 5 maps to
// view y 45, spanning 45 to 50.
Rect EditableText::fromLayout(const Rect& r) const
{
    Rect box = textBox();
    double y = m_view.isFlipped() ? box.minY() + r.minY() : box.maxY() - r.maxY();
    return {box.minX() + r.minX(), y, r.width(), r.height()};
}

bool EditableText::handleEditingMouseDown(const Event& event)
{
    if (!m_selectable)
        return false;
    // Passing nullptr converts from window coordinates into this view, then into layout space.
    size_t index = textLayout().indexAt(toLayout(m_view.convertPointFromView(event.locationInWindow(), nullptr)));
    // Three or more clicks select everything, two select the word under the click, and one places
    // the caret, extending the selection when Shift is held.
    if (event.clickCount() >= 3) {
        m_editor.selectAll();
    } else if (event.clickCount() == 2) {
        auto [from, to] = m_editor.wordRangeAt(index);
        m_editor.select(from, to - from);
    } else {
        m_editor.moveTo(index, event.modifierFlags() & Event::Shift);
    }
    selectionMoved();
    return true;
}

bool EditableText::handleEditingMouseDragged(const Event& event)
{
    if (!m_selectable)
        return false;
    size_t index = textLayout().indexAt(toLayout(m_view.convertPointFromView(event.locationInWindow(), nullptr)));
    // Passes the same extend flag that Shift-click sets, so dragging grows the selection instead
    // of moving the caret.
    m_editor.moveTo(index, true);
    selectionMoved();
    return true;
}

// The phase is reset to "on" in both cases, so the caret appears at once when focus returns.
void EditableText::editingFocusChanged(bool focused)
{
    if (focused)
        restartBlink();
    else
        m_blink.cancel();
    m_caretOn = true;
    m_view.setNeedsDisplay();
}

// The timer is restarted only when it is already running, so moving the selection of an unfocused
// text starts no timer.
void EditableText::selectionMoved()
{
    m_caretOn = true;
    if (m_blink.is_valid())
        restartBlink();
    m_view.setNeedsDisplay();
}

// The old timer is cancelled first so that two timers never toggle the same caret. With no main
// run loop, or a view not owned by a shared_ptr, no timer starts and the caret stays on.
void EditableText::restartBlink()
{
    m_blink.cancel();
    m_caretOn = true;
    RunLoop* loop = RunLoop::main();
    auto weak = m_view.weak_from_this();
    if (!loop || weak.expired())
        return;
    // blinkInterval is read as seconds and converted to the run loop's duration type.
    auto interval = std::chrono::duration_cast<RunLoop::Duration>(std::chrono::duration<double>(blinkInterval));
    // The closure holds only a weak view, and it reaches blink only when the view object is itself
    // an EditableText.
    m_blink = loop->schedule_repeating(interval, [weak] {
        if (auto self = weak.lock())
            if (auto* text = dynamic_cast<EditableText*>(self.get()))
                text->blink();
    });
}

void EditableText::blink()
{
    // Focus can leave without a resign (the view left its window): stop then.
    if (!hasEditingFocus()) {
        m_blink.cancel();
        m_caretOn = true;
        m_view.setNeedsDisplay();
        return;
    }
    // Only the caret's rect is redrawn, widened by 1 on each side, and only when a caret can be
    // drawn.
    m_caretOn = !m_caretOn;
    if (m_editable && m_editor.selectionLength() == 0)
        m_view.setNeedsDisplayInRect(fromLayout(textLayout().caretRect(m_editor.caret())).insetBy(-1, 0));
}

// The selection is painted only for the first responder: in the active colour when the window is
// key, and greyed otherwise.
void EditableText::drawSelection(Painter& painter, const TextLayout& layout) const
{
    if (m_editor.selectionLength() == 0 || !m_selectable)
        return;
    Window* window = m_view.window();
    if (!window || window->firstResponder() != &m_view)
        return;
    Colour colour = window->isKeyWindow() ? activeSelection : inactiveSelection;
    size_t start = m_editor.selectionStart();
    for (const Rect& r : layout.selectionRects(start, start + m_editor.selectionLength()))
        painter.fillRect(fromLayout(r), colour);
}

void EditableText::drawLines(Painter& painter, const TextLayout& layout, const Font& font, Colour colour) const
{
    const std::string& text = layout.text();
    for (const TextLayout::Line& line : layout.lines()) {
        // Empty lines have nothing to draw.
        if (line.end <= line.start)
            continue;
        // A width of zero draws the line as it is, without wrapping it again.
        Rect r = fromLayout({line.x, line.y, 0, line.height});
        // line.start and line.end are byte offsets into the layout's text.
        painter.drawText(std::string_view(text).substr(line.start, line.end - line.start), r, font, colour);
    }
}

// The caret takes the colour the caller passes, normally the text colour.
void EditableText::drawCaret(Painter& painter, const TextLayout& layout, Colour colour) const
{
    if (!isCaretShown())
        return;
    painter.fillRect(fromLayout(layout.caretRect(m_editor.caret())), colour);
}

} // namespace qw::platform
