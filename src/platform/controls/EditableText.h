#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/TextEditing.h"
#include "platform/controls/TextEditor.h"
#include "platform/controls/TextInputClient.h"
#include "platform/controls/TextResponding.h"
#include "platform/foundation/TimerHandle.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextLayout.h"
#include "platform/views/Event.h"
#include "runtime/Value.h"

namespace qw::platform {

class Painter;
class View;

// What text fields and text views share: the editor with its editable and selectable
// flags and delegate, the editing actions, keys and mouse selection, and the drawing of
// the selection and of the caret, which blinks on the main run loop's timers while the
// view is the first responder of the key window, as CaretBlink::current() says: after its
// timeout without a key or a click it rests, shown, and no timer runs until the next one.
//
// The view lays its text out in a box (textBox(), in the view's coordinates) whose
// top-left corner is the layout's origin; layout coordinates run downwards.
class EditableText : public TextResponding, public TextInputClient {
public:
    const TextEditor& editor() const { return m_editor; }

    bool isEditable() const { return m_editable; }
    // Editable text is selectable too.
    void setEditable(bool on);
    bool isSelectable() const { return m_selectable; }
    // Text that cannot be selected cannot be edited either.
    void setSelectable(bool on);
    std::shared_ptr<runtime::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<runtime::Object>& d) { m_delegate = d; }

    // Selects from code (byte offsets, widened to whole characters) and redraws.
    void setSelectedRange(size_t start, size_t length);
    // Whether the view is the first responder of the key window.
    bool hasEditingFocus() const;
    // Whether the caret is drawn now: focused, editable, no selection, blink phase on.
    bool isCaretShown() const;

    bool cut() override;
    bool copy() override;
    bool paste() override;
    bool undo() override;
    bool redo() override;
    bool selectAll() override;

    // Input method composition.
    void setMarkedText(std::string_view preedit, size_t cursor) override;
    bool hasMarkedText() const override { return m_editor.isComposing(); }
    void commitText(std::string_view text) override;
    void unmarkText() override;
    Rect caretRectInWindow() const override;

    // Completes the word before the caret with the first of the completions offered
    // (completionsFor), as typed. False when nothing was offered.
    bool complete() override;
    // The words of the text that begin with the partial word and are longer, in order of
    // first appearance: what is offered when nobody offers something else.
    std::vector<std::string> defaultCompletions(size_t from, size_t to) const;

protected:
    explicit EditableText(View& view) : m_view(view) {}
    ~EditableText() override;

    // Called after every change the user makes to the text.
    virtual void textDidChange() = 0;
    // The completions offered for the partial word [from, to) of the text.
    virtual std::vector<std::string> completionsFor(size_t from, size_t to) { return defaultCompletions(from, to); }
    // Where the text lies, in the view's coordinates.
    virtual Rect textBox() const = 0;
    virtual TextLayout textLayout() const = 0;

    // The editing keys: false when the key was not used and goes on along the chain.
    bool handleEditingKey(const Event& event, TextEditing::Options options);
    // Mouse selection: a click places the caret (Shift extends), a double click selects
    // a word, a triple click everything; dragging extends from where the press began.
    // False when the text is not selectable.
    bool handleEditingMouseDown(const Event& event);
    bool handleEditingMouseDragged(const Event& event);
    // Starts or stops the caret blinking; the owner calls them from becoming and
    // resigning first responder, and from its window becoming or ceasing to be the key
    // window.
    void editingFocusChanged(bool focused);
    void editingKeyStatusChanged();
    // Draws the selection highlight (while focused) under the text, and the lines of text.
    void drawSelection(Painter& painter, const TextLayout& layout) const;
    void drawLines(Painter& painter, const TextLayout& layout, const Font& font, Colour colour) const;
    void drawCaret(Painter& painter, const TextLayout& layout, Colour colour) const;
    // A range of the text as the object model gives ranges: [location, length] in characters.
    runtime::Value characterRange(size_t from, size_t to) const;
    // Texts from a list of the object model (what a completion source answers).
    static std::vector<std::string> textsOf(const runtime::Value& list);
    // Underlines the input method's preedit.
    void drawMarkedText(Painter& painter, const TextLayout& layout, Colour colour) const;
    // Shows the caret at once and restarts the blink, after a change or a move.
    void selectionMoved();

    Point toLayout(Point inView) const;
    Rect fromLayout(const Rect& inLayout) const;

    TextEditor m_editor;

private:
    bool edited(bool changed);
    // A key, a click or a change while the caret blinks or rests: it shows at once and
    // blinks anew, its timeout counted from now.
    void caretTouched();
    void wakeCaret();
    // No timer, the caret shown; the next drawing with the keyboard wakes it.
    void stopBlinking();
    void blink();
    void scheduleBlink(std::chrono::milliseconds after);
    void invalidateCaret();

    View& m_view;
    bool m_editable = true;
    bool m_selectable = true;
    std::weak_ptr<runtime::Object> m_delegate;
    bool m_caretOn = true;
    // The caret stopped blinking for want of a key or a click, or never blinks: it stays
    // shown, and only a key, a click, a change or the keyboard coming back wakes it.
    bool m_caretRests = false;
    // The run loop's time of the last wake.
    std::chrono::nanoseconds m_caretWokeAt {};
    TimerHandle m_blink;
};

} // namespace qw::platform
