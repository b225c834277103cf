/*
 * A one-line text input built on its own TextEditor. Return and keypad Enter send the control's
 * action. Other keys go through TextEditing::handleKey with newline and tab insertion off, and
 * keys it does not use go to Control::keyDown. User changes run textDidChange, which resizes,
 * redraws and announces. Both the intrinsic size and the drawing use the text, or the placeholder
 * when the text is empty, with extra insets when bordered or bezeled.
 */
#include "platform/TextField.h"

#include "platform/Painter.h"
#include "platform/Pasteboard.h"
#include "platform/PlatformClasses.h"
#include "platform/TextEditing.h"
#include "platform/TextMeasurer.h"
#include "platform/TextResponding.h"

namespace qw::platform {

namespace {
// Space between the text and the edge: the bezel or border takes its share.
constexpr double horizontalInset = 2;
constexpr double framedVerticalInset = 3;
} // namespace

// Uses the platform class registered as NSTextField.
TextField::TextField(Rect frame) : TextField(platformClass("NSTextField"), frame) {}

TextField::TextField(runtime::Class& cls, Rect frame) : Control(cls, frame) {}

// Goes through setText, so the caret moves to the end and undo is cleared. No change notification
// is posted for values set from code.
void TextField::setStringValue(std::string value)
{
    m_editor.setText(std::move(value));
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setEditable(bool on)
{
    m_editable = on;
    if (on)
        m_selectable = true;
    setNeedsDisplay();
}

// Framing changes the insets and therefore the intrinsic size.
void TextField::setBordered(bool on)
{
    m_bordered = on;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setBezeled(bool on)
{
    m_bezeled = on;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextField::setDrawsBackground(bool on)
{
    m_drawsBackground = on;
    setNeedsDisplay();
}

void TextField::setBackgroundColor(Colour c)
{
    m_background = c;
    setNeedsDisplay();
}

void TextField::setTextColor(Colour c)
{
    m_textColor = c;
    setNeedsDisplay();
}

void TextField::setPlaceholderString(std::string s)
{
    m_placeholder = std::move(s);
    setNeedsDisplay();
}

void TextField::textDidChange()
{
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
    // Posts the change and calls controlTextDidChange: on the delegate when it answers that name.
    announceTextChange(*this, TextDidChangeNotification, "controlTextDidChange:", delegate());
}

bool TextField::edited(bool changed)
{
    if (changed)
        textDidChange();
    return changed;
}

void TextField::keyDown(const Event& event)
{
    // Checked before editing, so Return never inserts text and sends the action even when the
    // field is not editable.
    if (event.keyCode() == KeyCode::Return || event.keyCode() == 76) {
        sendAction();
        return;
    }
    // Return and Tab are not inserted, so Tab falls through to Control::keyDown.
    switch (TextEditing::handleKey(m_editor, event, m_editable, false, false)) {
    case TextEditing::Result::Changed: textDidChange(); return;
    case TextEditing::Result::Used: return;
    case TextEditing::Result::Unused: Control::keyDown(event); return;
    }
}

bool TextField::cut() { return m_editable && edited(m_editor.cut(Pasteboard::general())); }
bool TextField::copy() { return m_editor.copy(Pasteboard::general()); }
bool TextField::paste() { return m_editable && edited(m_editor.paste(Pasteboard::general())); }
bool TextField::undo() { return m_editable && edited(m_editor.undo()); }
bool TextField::redo() { return m_editable && edited(m_editor.redo()); }

bool TextField::selectAll()
{
    if (!m_selectable)
        return false;
    m_editor.selectAll();
    setNeedsDisplay();
    return true;
}

// Text measured at 50 by 16 in a bezeled field gives 50 + 4 + 2 = 56 by 16 + 6 = 22; unframed, it
// gives 54 by 16.
Size TextField::intrinsicContentSize() const
{
    const std::string& shown = m_editor.text().empty() ? m_placeholder : m_editor.text();
    Size text = TextMeasurer::current().measure(shown, font());
    double vertical = (m_bordered || m_bezeled) ? 2 * framedVerticalInset : 0;
    return {text.width + 2 * horizontalInset + (m_bordered || m_bezeled ? 2 : 0), text.height + vertical};
}

void TextField::drawRect(Painter& painter, const Rect&)
{
    Rect b = bounds();
    if (m_drawsBackground)
        painter.fillRect(b, m_background);
    if (m_bordered || m_bezeled)
        painter.strokeRect(b, Colour(0.75, 0.75, 0.75), 1);
    // Framed fields add 1 horizontally for the border and 3 vertically.
    double inset = (m_bordered || m_bezeled) ? framedVerticalInset : 0;
    Rect textRect = b.insetBy(horizontalInset + (m_bordered || m_bezeled ? 1 : 0), inset);
    bool placeholder = m_editor.text().empty();
    const std::string& shown = placeholder ? m_placeholder : m_editor.text();
    // The placeholder is drawn in grey, and a disabled field halves the alpha of whichever colour
    // applies.
    Colour colour = placeholder ? Colour(0.6, 0.6, 0.6) : m_textColor;
    if (!isEnabled())
        colour = colour.with_alpha(colour.alpha() * 0.5);
    painter.drawText(shown, textRect, font(), colour, alignment());
}

} // namespace qw::platform
