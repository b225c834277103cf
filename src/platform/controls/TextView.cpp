/*
 * Implements the multi-line view on top of its editor: each user edit reaches textDidChange, which
 * resizes the view to its text inside a clip view, scrolls the caret into sight, redraws and
 * announces the change. textLayout picks the layout every other method measures with: editable
 * views always lay out the whole text, while views that are not editable may first shrink their
 * font or cut their text to a line limit. Drawing paints background, selection, lines, marked text
 * and caret in that order, so the caret lies on top.
 */
#include "platform/controls/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/ClipView.h"
#include "platform/controls/ScrollView.h"
#include "platform/foundation/Announcement.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextTruncation.h"

namespace qw::platform {

namespace {
// The padding of a line fragment on either side, as text views leave it.
constexpr double linePadding = 5;
} // namespace

TextView::TextView(Rect frame) : TextView(platformClass("NSTextView"), frame) {}

TextView::TextView(runtime::Class& cls, Rect frame) : View(cls, frame), EditableText(static_cast<View&>(*this)) {}

void TextView::setString(std::string text)
{
    // Setting the text from code refits the view but skips textDidChange, so nothing is announced.
    m_editor.setText(std::move(text));
    fitToClipView();
    setNeedsDisplay();
}

void TextView::fitToClipView()
{
    auto* clip = dynamic_cast<ClipView*>(superview());
    if (!clip)
        return;
    // As wide as what shows, and as tall as the text (at least as tall as what shows).
    double width = clip->bounds().width();
    // The width is set before the height is measured, so the layout measured next already wraps at
    // the clip view's width.
    if (frame().size.width != width)
        setFrameSize({width, frame().size.height});
    // Rounded up so a fractional layout height still shows the last line whole: 100.4 points of
    // text give a 101-point frame.
    setFrameSize({width, std::max(clip->bounds().height(), std::ceil(textLayout().height()))});
    if (auto* scroll = ScrollView::enclosing(*this))
        scroll->reflectScrolledClipView();
}

void TextView::scrollCaretToVisible()
{
    auto* scroll = ScrollView::enclosing(*this);
    if (!scroll)
        return;
    Rect caret = fromLayout(textLayout().caretRect(m_editor.caret()));
    Rect visible = scroll->documentVisibleRect();
    // Only vertical scrolling, keeping the horizontal position: a caret above the visible rect
    // brings its top to the top, one below brings its bottom to the bottom (visible 0–200, caret
    // 210–225 scrolls to 25).
    if (caret.minY() < visible.minY())
        scroll->scrollToPoint({visible.minX(), caret.minY()});
    else if (caret.maxY() > visible.maxY())
        scroll->scrollToPoint({visible.minX(), caret.maxY() - visible.height()});
}

void TextView::frameDidChange(const Rect& oldFrame)
{
    // Only a new width changes where lines wrap; height changes come from fitting itself.
    if (oldFrame.size.width != frame().size.width)
        fitToClipView();
}

void TextView::textDidChange()
{
    fitToClipView();
    scrollCaretToVisible();
    setNeedsDisplay();
    announceChange(*this, TextDidChangeNotification, "textDidChange:", delegate());
}

void TextView::insertText(std::string_view text)
{
    // The editor answers false when the text did not change, and then nothing is redrawn or
    // announced.
    if (isEditable() && m_editor.insertText(text)) {
        selectionMoved();
        textDidChange();
    }
}

void TextView::setAlignment(TextAlignment a)
{
    m_alignment = a;
    setNeedsDisplay();
}

void TextView::setFont(Font font)
{
    m_font = std::move(font);
    fitToClipView();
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

bool TextView::becomeFirstResponder()
{
    editingFocusChanged(true);
    return true;
}

bool TextView::resignFirstResponder()
{
    editingFocusChanged(false);
    if (isEditable())
        announceChange(*this, TextDidEndEditingNotification, "textDidEndEditing:", delegate());
    return true;
}

std::vector<std::string> TextView::completionsFor(size_t from, size_t to)
{
    return textsOf(send("completionsForPartialWordRange:indexOfSelectedItem:", {characterRange(from, to), runtime::Value()}));
}

void TextView::keyDown(const Event& event)
{
    if (!handleEditingKey(event, {.editable = true, .returnInsertsNewline = true, .tabInsertsTab = true}))
        View::keyDown(event);
}

void TextView::mouseDown(const Event& event)
{
    if (!handleEditingMouseDown(event))
        View::mouseDown(event);
}

void TextView::mouseDragged(const Event& event)
{
    if (!handleEditingMouseDragged(event))
        View::mouseDragged(event);
}

Rect TextView::textBox() const
{
    Rect b = bounds();
    // Clamped so that a view narrower than both paddings lays out at zero width instead of a
    // negative one.
    return {b.minX() + linePadding, b.minY(), std::max(0.0, b.width() - 2 * linePadding), b.height()};
}

TextLayout TextView::textLayout() const
{
    double width = textBox().width();
    // Shrinking takes precedence over the line limit, and neither applies while the view is
    // editable.
    if (m_minimumFontSize > 0 && !isEditable()) {
        const Rect box = textBox();
        const double wrap = shownWidth(box);
        // The lowest bottomClearance points are left out of the height the text must fit in.
        const TextFit fit = fittedToBox(m_editor.text(), m_font, wrap, box.height() - m_bottomClearance, m_maximumNumberOfLines, m_minimumFontSize);
        // Lines wrap at the shown width, while the layout keeps the whole box width for alignment.
        return TextLayout(truncatedToLines(m_editor.text(), fit.font, wrap, fit.lines), fit.font, width, wrap, m_alignment);
    }
    if (m_maximumNumberOfLines > 0 && !isEditable())
        return TextLayout(truncatedToLines(m_editor.text(), m_font, width, m_maximumNumberOfLines), m_font, width, width, m_alignment);
    return TextLayout(m_editor.text(), m_font, width, width, m_alignment);
}

void TextView::setMaximumNumberOfLines(size_t lines)
{
    // An unchanged limit costs no redraw.
    if (lines == m_maximumNumberOfLines)
        return;
    m_maximumNumberOfLines = lines;
    setNeedsDisplay();
}

double TextView::shownWidth(const Rect& box) const
{
    // A view that runs on under an edge of its superviews (a row wider than its panel)
    // wraps its lines where they still show whole, wherever the alignment puts them, and
    // keeps the padding of a line fragment from that edge too.
    const Rect visible = visibleRect();
    // With nothing visible there is no clipping to avoid, so the whole box is used.
    if (visible.isEmpty())
        return box.width();
    const double left = std::max(box.minX(), visible.minX() + linePadding);
    const double right = std::min(box.maxX(), visible.maxX() - linePadding);
    double width = right - box.minX();
    // Centred text must stay clear of both edges around the middle: box 0–300 with visible 0–205
    // gives left 5, right 200 and width 2 × min(145, 50) = 100.
    if (m_alignment == TextAlignment::Center)
        width = 2 * std::min(box.midX() - left, right - box.midX());
    else if (m_alignment == TextAlignment::Right)
        width = box.maxX() - left;
    // A visible rect lying outside the box gives a negative width here, which becomes 0.
    return std::clamp(width, 0.0, box.width());
}

void TextView::setShrinksToFit(double minimumFontSize, double bottomClearance)
{
    if (minimumFontSize == m_minimumFontSize && bottomClearance == m_bottomClearance)
        return;
    m_minimumFontSize = minimumFontSize;
    m_bottomClearance = bottomClearance;
    setNeedsDisplay();
}

void TextView::drawRect(Painter& painter, const Rect&)
{
    if (m_drawsBackground)
        painter.fillRect(bounds(), m_background);
    TextLayout layout = textLayout();
    drawSelection(painter, layout);
    // The layout's own font is used because shrinking may have chosen a smaller one than m_font.
    drawLines(painter, layout, layout.font(), m_textColor);
    drawMarkedText(painter, layout, m_textColor);
    drawCaret(painter, layout, m_textColor);
}

} // namespace qw::platform
