/*
 * Multi-line text built on its own TextEditor. Keys go through TextEditing::handleKey with Return
 * and Tab inserted, and keys it does not use go to View::keyDown. User changes redraw and announce
 * through textDidChange, while setString only redraws. Drawing fills the background, then draws
 * the whole text inside a horizontal padding.
 */
#include "platform/TextView.h"

#include "platform/Painter.h"
#include "platform/Pasteboard.h"
#include "platform/PlatformClasses.h"
#include "platform/TextEditing.h"

namespace qw::platform {

namespace {
// The padding of a line fragment on either side, as text views leave it.
constexpr double linePadding = 5;
} // namespace

// Uses the platform class registered as NSTextView.
TextView::TextView(Rect frame) : TextView(platformClass("NSTextView"), frame) {}

TextView::TextView(runtime::Class& cls, Rect frame) : View(cls, frame) {}

// setText moves the caret to the end and clears undo; no notification is posted.
void TextView::setString(std::string text)
{
    m_editor.setText(std::move(text));
    setNeedsDisplay();
}

void TextView::textDidChange()
{
    setNeedsDisplay();
    announceTextChange(*this, TextDidChangeNotification, "textDidChange:", delegate());
}

// Counts as typing, so consecutive calls share one undo step.
void TextView::insertText(std::string_view text)
{
    if (m_editable && m_editor.insertText(text))
        textDidChange();
}

void TextView::setAlignment(TextAlignment a)
{
    m_alignment = a;
    setNeedsDisplay();
}

// Changing editability does not redraw, unlike the appearance setters.
void TextView::setEditable(bool on)
{
    m_editable = on;
    if (on)
        m_selectable = true;
}

void TextView::setSelectable(bool on)
{
    m_selectable = on;
    if (!on)
        m_editable = false;
}

void TextView::setFont(Font font)
{
    m_font = std::move(font);
    setNeedsDisplay();
}

void TextView::setTextColor(Colour c)
{
    m_textColor = c;
    setNeedsDisplay();
}

void TextView::setBackgroundColor(Colour c)
{
    m_background = c;
    setNeedsDisplay();
}

void TextView::setDrawsBackground(bool on)
{
    m_drawsBackground = on;
    setNeedsDisplay();
}

bool TextView::edited(bool changed)
{
    if (changed)
        textDidChange();
    return changed;
}

void TextView::keyDown(const Event& event)
{
    // Both flags are true, so Return inserts a newline and Tab inserts a tab.
    switch (TextEditing::handleKey(m_editor, event, m_editable, true, true)) {
    case TextEditing::Result::Changed: textDidChange(); return;
    case TextEditing::Result::Used: return;
    case TextEditing::Result::Unused: View::keyDown(event); return;
    }
}

bool TextView::cut() { return m_editable && edited(m_editor.cut(Pasteboard::general())); }
// Copy needs only a non-empty selection.
bool TextView::copy() { return m_editor.copy(Pasteboard::general()); }
bool TextView::paste() { return m_editable && edited(m_editor.paste(Pasteboard::general())); }
bool TextView::undo() { return m_editable && edited(m_editor.undo()); }
bool TextView::redo() { return m_editable && edited(m_editor.redo()); }

bool TextView::selectAll()
{
    if (!m_selectable)
        return false;
    m_editor.selectAll();
    setNeedsDisplay();
    return true;
}

void TextView::drawRect(Painter& painter, const Rect&)
{
    Rect b = bounds();
    if (m_drawsBackground)
        painter.fillRect(b, m_background);
    // A view 200 wide draws its text from x 5 with a width of 190.
    painter.drawText(m_editor.text(), {b.minX() + linePadding, b.minY(), b.width() - 2 * linePadding, b.height()}, m_font,
                     m_textColor, m_alignment);
}

} // namespace qw::platform
