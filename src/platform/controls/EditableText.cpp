/*
 * Implements the editing shared by text fields and text views on top of a TextEditor: the
 * pasteboard and undo actions, input method composition, word completion, key and mouse selection,
 * and the drawing of the selection, the preedit underline and the caret. Each change funnels
 * through edited() and selectionMoved(), which redraw the view and restart the caret. The caret
 * blinks through a chain of one-shot timers on the main run loop: wakeCaret starts it, each blink
 * toggles m_caretOn and schedules the next, and it rests, shown, after CaretBlink's timeout or
 * whenever no caret is drawn. Points and rects pass between view and layout through textBox(),
 * flipping y for unflipped views.
 */
#include "platform/controls/EditableText.h"

#include <algorithm>
#include <chrono>

#include "platform/controls/CaretBlink.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Painter.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/List.h"

namespace qw::platform {

namespace {
// The selection highlight: light blue in the key window, grey elsewhere.
constexpr Colour activeSelection = Colour(0.70, 0.84, 1.0);
constexpr Colour inactiveSelection = Colour(0.86, 0.86, 0.86);
} // namespace

// Cancels any pending blink timer so none is left scheduled for this object.
EditableText::~EditableText() { m_blink.cancel(); }

void EditableText::setEditable(bool on)
{
    // Turning editing on forces selection on; turning it off leaves selectability as it was.
    m_editable = on;
    if (on)
        m_selectable = true;
    m_view.setNeedsDisplay();
}

void EditableText::setSelectable(bool on)
{
    // Turning selection off forces editing off; turning it on leaves editability as it was.
    m_selectable = on;
    if (!on)
        m_editable = false;
    m_view.setNeedsDisplay();
}

void EditableText::setSelectedRange(size_t start, size_t length)
{
    m_editor.select(start, length);
    selectionMoved();
}

bool EditableText::hasEditingFocus() const
{
    Window* window = m_view.window();
    // Focus needs all three: a window, that window being key, and this view as its first
    // responder.
    return window && window->isKeyWindow() && window->firstResponder() == &m_view;
}

bool EditableText::isCaretShown() const
{
    // m_caretOn is only the blink phase; the other conditions decide whether a caret is drawn at
    // all.
    return m_caretOn && m_editable && m_editor.selectionLength() == 0 && hasEditingFocus();
}

bool EditableText::edited(bool changed)
{
    // Returns the editor's answer unchanged so callers can chain it; only a real change redraws
    // and calls textDidChange.
    if (changed) {
        selectionMoved();
        textDidChange();
    }
    return changed;
}

// Every edit other than the input method's own first keeps the preedit as typed text.
bool EditableText::cut() { return m_editable && (unmarkText(), edited(m_editor.cut(Pasteboard::general()))); }
// Copy changes no text, so it needs only selectability and leaves the preedit marked.
bool EditableText::copy() { return m_selectable && m_editor.copy(Pasteboard::general()); }
// The && short-circuits, so a view that is not editable returns false without touching the preedit
// or the pasteboard; the comma runs unmarkText before the paste.
bool EditableText::paste() { return m_editable && (unmarkText(), edited(m_editor.paste(Pasteboard::general()))); }
bool EditableText::undo() { return m_editable && (unmarkText(), edited(m_editor.undo())); }
bool EditableText::redo() { return m_editable && (unmarkText(), edited(m_editor.redo())); }

void EditableText::setMarkedText(std::string_view preedit, size_t cursor)
{
    if (!m_editable)
        return;
    // An empty preedit means the input method withdrew it, so the composition is cancelled instead
    // of set.
    if (preedit.empty())
        m_editor.cancelComposition();
    else
        m_editor.setComposition(preedit, cursor);
    // Preedit changes are not user edits: they redraw without textDidChange.
    selectionMoved();
}

void EditableText::commitText(std::string_view text)
{
    if (!m_editable)
        return;
    // When the commit reports no change but a composition was open, the underline still has to go,
    // so the view is redrawn anyway.
    bool was = m_editor.isComposing();
    bool changed = m_editor.commitComposition(text);
    if (!edited(changed) && was)
        selectionMoved();
}

void EditableText::unmarkText()
{
    // compositionRange is a start and end pair of byte offsets; committing the preedit's own text
    // turns it into typed text.
    if (auto range = m_editor.compositionRange())
        commitText(m_editor.text().substr(range->first, range->second - range->first));
}

Rect EditableText::caretRectInWindow() const
{
    // From layout to view coordinates with fromLayout, then to the window's with a null target
    // view.
    return m_view.convertRectToView(fromLayout(textLayout().caretRect(m_editor.caret())), nullptr);
}

runtime::Value EditableText::characterRange(size_t from, size_t to) const
{
    // Counts UTF-8 lead bytes (those not of the form 10xxxxxx) before a byte offset, giving
    // characters: for "aé" (bytes 61 C3 A9), count(3) is 2.
    auto count = [&](size_t end) {
        std::int64_t n = 0;
        for (size_t i = 0; i < end; ++i)
            n += (static_cast<unsigned char>(m_editor.text()[i]) & 0xC0) != 0x80;
        return n;
    };
    // Location is the characters before from, length the characters in [from, to).
    return runtime::Value::list({runtime::Value(count(from)), runtime::Value(count(to) - count(from))});
}

std::vector<std::string> EditableText::defaultCompletions(size_t from, size_t to) const
{
    const std::string& text = m_editor.text();
    std::string partial = text.substr(from, to - from);
    std::vector<std::string> words;
    // The word around i is taken, then i jumps to its end, or by one when that end does not lie
    // past i (between words), so the loop always advances.
    for (size_t i = 0; i < text.size();) {
        auto [start, end] = m_editor.wordRangeAt(i);
        std::string word = text.substr(start, end - start);
        // Skips the partial word itself, shorter or equal words, words not starting with it, and
        // repeats: for "cat catalog cat ca" with partial "ca", the result is cat, catalog.
        if (start != from && word.size() > partial.size() && word.compare(0, partial.size(), partial) == 0 &&
            std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
        i = std::max(end, i + 1);
    }
    return words;
}

std::vector<std::string> EditableText::textsOf(const runtime::Value& list)
{
    std::vector<std::string> texts;
    // A value that is not a list gives no texts; elements that are not texts are skipped.
    if (list.isList())
        for (size_t i = 0; i < list.asList().size(); ++i)
            if (runtime::Value v = list.asList().at(static_cast<std::int64_t>(i)); v.isText())
                texts.push_back(v.asText());
    return texts;
}

bool EditableText::complete()
{
    if (!m_editable || m_editor.selectionLength() != 0 || m_editor.caret() == 0)
        return false;
    // The preedit is committed first so the word before the caret is measured on real text.
    unmarkText();
    size_t caret = m_editor.caret();
    auto [from, to] = m_editor.wordRangeAt(m_editor.previousBoundary(caret));
    // The caret must sit at the end of a non-empty word, not inside one or after a space.
    if (to != caret || from == to)
        return false;
    auto offered = completionsFor(from, to);
    if (offered.empty())
        return false;
    // Selecting the partial word lets insertText replace it with the first completion.
    m_editor.select(from, to - from);
    return edited(m_editor.insertText(offered.front()));
}

bool EditableText::selectAll()
{
    if (!m_selectable)
        return false;
    m_editor.selectAll();
    selectionMoved();
    return true;
}

bool EditableText::handleEditingKey(const Event& event, TextEditing::Options options)
{
    if (!m_selectable)
        return false;
    // Any key, used or not, shows the caret and restarts its timeout.
    caretTouched();
    // Escape asks for completions of the word before the caret, as in any text editor.
    constexpr std::uint32_t commandKeys = Event::Command | Event::Control | Event::Shift;
    if (event.keyCode() == KeyCode::Escape && m_editable && !(event.modifierFlags() & commandKeys)) {
        complete();
        return true;
    }
    unmarkText();
    // The caller may ask for navigation only, and a view that is not editable never edits.
    options.editable = options.editable && m_editable;
    switch (TextEditing::handleKey(m_editor, event, options, textLayout())) {
    case TextEditing::Result::Changed: edited(true); return true;
    case TextEditing::Result::Used: selectionMoved(); return true;
    case TextEditing::Result::Unused: return false;
    }
    return false;
}

Point EditableText::toLayout(Point p) const
{
    Rect box = textBox();
    // In a flipped view y already runs down; otherwise it is measured from the box's top: box y 10
    // to 30, point y 25 gives layout y 5.
    return {p.x - box.minX(), m_view.isFlipped() ? p.y - box.minY() : box.maxY() - p.y};
}

Rect EditableText::fromLayout(const Rect& r) const
{
    Rect box = textBox();
    // In an unflipped view the rect's bottom sits below the box top: box maxY 30, layout y 2,
    // height 14 gives view y 14.
    double y = m_view.isFlipped() ? box.minY() + r.minY() : box.maxY() - r.maxY();
    return {box.minX() + r.minX(), y, r.width(), r.height()};
}

bool EditableText::handleEditingMouseDown(const Event& event)
{
    if (!m_selectable)
        return false;
    size_t index = textLayout().indexAt(toLayout(m_view.convertPointFromView(event.locationInWindow(), nullptr)));
    if (event.clickCount() >= 3) {
        m_editor.selectAll();
    } else if (event.clickCount() == 2) {
        auto [from, to] = m_editor.wordRangeAt(index);
        m_editor.select(from, to - from);
    } else {
        // Shift extends the selection from its anchor instead of placing the caret.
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
    m_editor.moveTo(index, true);
    selectionMoved();
    return true;
}

void EditableText::editingFocusChanged(bool focused)
{
    // Losing focus commits the preedit so no composition stays marked.
    if (!focused)
        unmarkText();
    if (focused)
        wakeCaret();
    else
        stopBlinking();
    m_view.setNeedsDisplay();
}

void EditableText::editingKeyStatusChanged()
{
    if (hasEditingFocus())
        wakeCaret();
    else
        stopBlinking();
    m_view.setNeedsDisplay();
}

void EditableText::selectionMoved()
{
    // Forces the caret visible at once; caretTouched restarts the timer only when it blinks or
    // rests.
    m_caretOn = true;
    caretTouched();
    m_view.setNeedsDisplay();
}

void EditableText::caretTouched()
{
    // With neither a timer nor a rest the caret was stopped; drawCaret, not this, wakes it.
    if (m_blink.is_valid() || m_caretRests)
        wakeCaret();
}

void EditableText::wakeCaret()
{
    // The old timer is cancelled first so two chains never run; without a run loop, a view held by
    // a shared pointer, or blinking on, the caret rests shown.
    m_blink.cancel();
    m_caretOn = true;
    m_caretRests = true;
    RunLoop* loop = RunLoop::main();
    const CaretBlink& blinking = CaretBlink::current();
    if (!loop || m_view.weak_from_this().expired() || !blinking.isOn())
        return;
    m_caretRests = false;
    m_caretWokeAt = loop->now();
    // The first toggle waits a full shown phase, so the caret is visible at once after a wake.
    scheduleBlink(blinking.shownTime());
}

void EditableText::stopBlinking()
{
    m_blink.cancel();
    m_caretOn = true;
    m_caretRests = false;
}

void EditableText::blink()
{
    // Focus can leave without a resign (the view left its window): stop then.
    if (!hasEditingFocus()) {
        // Focus is gone, so the view is redrawn to drop the caret.
        stopBlinking();
        m_view.setNeedsDisplay();
        return;
    }
    // Off screen (the application hidden, the window ordered out) the caret stops
    // blinking; drawing it again wakes it.
    if (Window* window = m_view.window(); window && !window->isVisible()) {
        stopBlinking();
        return;
    }
    RunLoop* loop = RunLoop::main();
    const CaretBlink& blinking = CaretBlink::current();
    // A caret is drawn only in editable text with an empty selection.
    const bool drawn = m_editable && m_editor.selectionLength() == 0;
    // Resting shows the caret: if the phase was off it is turned on and its rect redrawn once.
    if (!loop || !drawn || !blinking.isOn() || loop->now() - m_caretWokeAt >= blinking.timeout) {
        m_caretRests = true;
        if (!m_caretOn) {
            m_caretOn = true;
            invalidateCaret();
        }
        return;
    }
    m_caretOn = !m_caretOn;
    invalidateCaret();
    // The on phase lasts shownTime, the off phase hiddenTime.
    scheduleBlink(m_caretOn ? blinking.shownTime() : blinking.hiddenTime());
}

void EditableText::scheduleBlink(std::chrono::milliseconds after)
{
    RunLoop* loop = RunLoop::main();
    auto weak = m_view.weak_from_this();
    if (!loop || weak.expired())
        return;
    // The callback holds only a weak pointer to the view and casts it back, so a destroyed view or
    // one that is not an EditableText gets no blink; DefaultAndModal keeps it blinking during
    // modal sessions.
    m_blink = loop->schedule_once(after, [weak] {
        if (auto self = weak.lock())
            if (auto* text = dynamic_cast<EditableText*>(self.get()))
                text->blink();
    }, RunLoop::Modes::DefaultAndModal);
}

void EditableText::invalidateCaret()
{
    // Only the caret's rect, widened by one point on each side, is redrawn.
    if (m_editable && m_editor.selectionLength() == 0)
        m_view.setNeedsDisplayInRect(fromLayout(textLayout().caretRect(m_editor.caret())).insetBy(-1, 0));
}

void EditableText::drawSelection(Painter& painter, const TextLayout& layout) const
{
    if (m_editor.selectionLength() == 0 || !m_selectable)
        return;
    Window* window = m_view.window();
    // The highlight needs this view to be its window's first responder; the window being key picks
    // the colour.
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
        // Lines with no characters draw nothing.
        if (line.end <= line.start)
            continue;
        // A width of zero draws the line as it is, without wrapping it again.
        Rect r = fromLayout({line.x, line.y, 0, line.height});
        painter.drawText(std::string_view(text).substr(line.start, line.end - line.start), r, font, colour);
    }
}

void EditableText::drawMarkedText(Painter& painter, const TextLayout& layout, Colour colour) const
{
    auto range = m_editor.compositionRange();
    if (!range)
        return;
    for (const Rect& r : layout.selectionRects(range->first, range->second)) {
        // A one-point underline along the bottom of each preedit rect: layout y runs down, so maxY
        // - 1 is the last row inside it.
        Rect line = fromLayout({r.minX(), r.maxY() - 1, r.width(), 1});
        painter.fillRect(line, colour);
    }
}

void EditableText::drawCaret(Painter& painter, const TextLayout& layout, Colour colour) const
{
    // A caret stopped by stopBlinking (no timer, not resting) is woken when drawn with focus; the
    // const_cast is needed because drawing is const while waking changes timer state.
    if (!m_blink.is_valid() && !m_caretRests && hasEditingFocus())
        const_cast<EditableText*>(this)->wakeCaret();
    if (!isCaretShown())
        return;
    painter.fillRect(fromLayout(layout.caretRect(m_editor.caret())), colour);
}

} // namespace qw::platform
