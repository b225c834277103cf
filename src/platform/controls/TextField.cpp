#include "platform/controls/TextField.h"

#include <algorithm>

#include "platform/foundation/Announcement.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/TextTruncation.h"
#include "platform/views/Window.h"
#include "runtime/List.h"

namespace qw::platform {

namespace {
// Space between the text and the edge: the bezel or border takes its share.
constexpr double horizontalInset = 2;
constexpr double framedVerticalInset = 3;
} // namespace

TextField::TextField(Rect frame) : TextField(platformClass("NSTextField"), frame) {}

TextField::TextField(runtime::Class& cls, Rect frame) : Control(cls, frame), EditableText(static_cast<View&>(*this)) {}

void TextField::setStringValue(std::string value)
{
    m_editor.setText(std::move(value));
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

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
    announceChange(*this, TextDidChangeNotification, "controlTextDidChange:", delegate());
}

bool TextField::selectText()
{
    Window* w = window();
    if (!w || !isSelectable() || !w->makeFirstResponder(this))
        return false;
    return selectAll();
}

bool TextField::becomeFirstResponder()
{
    editingFocusChanged(true);
    return true;
}

bool TextField::resignFirstResponder()
{
    editingFocusChanged(false);
    if (isEditable())
        announceChange(*this, TextDidEndEditingNotification, "controlTextDidEndEditing:", delegate());
    return true;
}

std::vector<std::string> TextField::completionsFor(size_t from, size_t to)
{
    auto offered = defaultCompletions(from, to);
    auto d = delegate();
    const char* ask = "control:textView:completions:forPartialWordRange:indexOfSelectedItem:";
    if (!d || !d->respondsTo(ask))
        return offered;
    runtime::Value list = runtime::Value::list();
    for (auto& word : offered)
        list.asList().push(runtime::Value(word));
    runtime::Value me = self();
    return textsOf(d->send(ask, {me, me, list, characterRange(from, to), runtime::Value()}));
}

void TextField::keyDown(const Event& event)
{
    if (event.keyCode() == KeyCode::Return || event.keyCode() == KeyCode::KeypadEnter) {
        sendAction();
        return;
    }
    if (!handleEditingKey(event, {}))
        Control::keyDown(event);
}

void TextField::mouseDown(const Event& event)
{
    if (!handleEditingMouseDown(event))
        Control::mouseDown(event);
}

void TextField::mouseDragged(const Event& event)
{
    if (!handleEditingMouseDragged(event))
        Control::mouseDragged(event);
}

Size TextField::intrinsicContentSize() const
{
    const std::string& shown = m_editor.text().empty() ? m_placeholder : m_editor.text();
    // No screen is as wide: a longer text is measured no further.
    Size text = TextMeasurer::current().measure(truncatedToWidth(shown, font(), 10000), font());
    double vertical = (m_bordered || m_bezeled) ? 2 * framedVerticalInset : 0;
    return {text.width + 2 * horizontalInset + (m_bordered || m_bezeled ? 2 : 0), text.height + vertical};
}

Rect TextField::textRect() const
{
    bool framed = m_bordered || m_bezeled;
    return bounds().insetBy(horizontalInset + (framed ? 1 : 0), framed ? framedVerticalInset : 0);
}

Rect TextField::textRoom() const
{
    const Rect b = bounds();
    return (m_bordered || m_bezeled) ? b.insetBy(1, 0) : b;
}

Rect TextField::textBox() const
{
    Rect r = textRect();
    return {r.minX() - m_scrollX, r.minY(), r.width() + m_scrollX, r.height()};
}

TextLayout TextField::textLayout() const
{
    const std::string& text = m_editor.text();
    if (text.size() <= shownPart)
        return TextLayout(text, font(), textRect().width(), 0, alignment());
    return TextLayout(text, font(), textRect().width(), alignment(), m_shownFrom, shownEnd(m_shownFrom));
}

size_t TextField::shownEnd(size_t from) const
{
    // A part near the end runs on to it, so that typing there does not move the part.
    const size_t length = m_editor.text().size();
    return from + shownPart + shownPart / 4 >= length ? length : from + shownPart;
}

void TextField::keepCaretInShownPart() const
{
    const size_t length = m_editor.text().size();
    if (length <= shownPart) {
        m_shownFrom = 0;
        return;
    }
    // A field not being edited shows the start of its text.
    const Window* shownIn = window();
    const size_t caret = shownIn && shownIn->firstResponder() == this ? m_editor.caret() : 0;
    const size_t margin = shownPart / 4;
    const size_t from = std::min(m_shownFrom, length - shownPart);
    const bool roomBefore = from == 0 || caret >= from + margin;
    const bool roomAfter = shownEnd(from) == length || caret + margin <= shownEnd(from);
    if (from == m_shownFrom && roomBefore && roomAfter)
        return;
    // The character at the field's left edge stays where it is, when the new part holds it.
    const TextLayout before = textLayout();
    const size_t edge = before.indexAt({ m_scrollX, 0 });
    const double edgeOnScreen = before.caretRect(edge).minX() - m_scrollX;
    m_shownFrom = std::min(caret > shownPart / 2 ? caret - shownPart / 2 : 0, length - shownPart);
    const TextLayout after = textLayout();
    const auto& lines = after.lines();
    const bool kept = !lines.empty() && edge >= lines.front().start && edge <= lines.back().end;
    m_scrollX = kept ? std::max(0.0, after.caretRect(edge).minX() - edgeOnScreen) : 0;
}

void TextField::drawFrame(Painter& painter, const Rect& bounds)
{
    painter.strokeRect(bounds, Colour(0.75, 0.75, 0.75), 1);
}

void TextField::drawRect(Painter& painter, const Rect&)
{
    Rect b = bounds();
    if (m_drawsBackground)
        painter.fillRect(b, m_background);
    if (m_bordered || m_bezeled)
        drawFrame(painter, b);
    Rect inner = textRect();
    keepCaretInShownPart();
    if (m_editor.text().empty()) {
        m_scrollX = 0;
        if (!m_placeholder.empty()) {
            Colour colour = Colour(0.6, 0.6, 0.6);
            painter.drawText(m_placeholder, inner, font(), isEnabled() ? colour : colour.with_alpha(0.5), alignment());
        }
        TextLayout layout = textLayout();
        drawCaret(painter, layout, m_textColor);
        return;
    }
    TextLayout layout = textLayout();
    // Text that fits the field shows whole: when it is wider than the space between the
    // insets, it spreads into them, moved left no further than it must. A longer text
    // scrolls sideways just enough to show the caret while the field is being edited, and
    // a field that is not being edited (a label, a list's row) shows its start, cut with "…".
    Window* shownIn = window();
    const bool editing = shownIn && shownIn->firstResponder() == this;
    const Rect room = textRoom();
    double from = 0;
    double to = 0;
    for (const TextLayout::Line& line : layout.lines()) {
        from = std::min(from, line.x);
        to = std::max(to, line.x + line.width);
    }
    to += 1; // the caret after the last character
    // The least and the most the text can move left and still lie inside the room.
    const double least = inner.minX() + to - room.maxX();
    const double most = inner.minX() + from - room.minX();
    if (layout.width() <= inner.width()) {
        m_scrollX = 0;
    } else if (least <= most) {
        m_scrollX = std::clamp(0.0, least, most);
    } else if (!editing) {
        m_scrollX = 0;
        layout = TextLayout(truncatedToWidth(m_editor.text(), font(), inner.width()), font(), inner.width(), 0, alignment());
    } else {
        double caretX = layout.caretRect(m_editor.caret()).minX();
        if (caretX - m_scrollX > inner.width() - 1)
            m_scrollX = caretX - inner.width() + 1;
        else if (caretX < m_scrollX)
            m_scrollX = caretX;
        m_scrollX = std::clamp(m_scrollX, 0.0, layout.width() - inner.width() + 1);
    }
    Painter::StateSaver saver(painter);
    painter.clipRect(room);
    drawSelection(painter, layout);
    Colour colour = isEnabled() ? m_textColor : m_textColor.with_alpha(m_textColor.alpha() * 0.5);
    drawLines(painter, layout, font(), colour);
    drawMarkedText(painter, layout, m_textColor);
    drawCaret(painter, layout, m_textColor);
}

} // namespace qw::platform
