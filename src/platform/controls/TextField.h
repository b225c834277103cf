#pragma once

#include <optional>
#include <string>

#include "platform/controls/Control.h"
#include "platform/controls/EditableText.h"
#include "platform/graphics/Colour.h"

namespace qw::platform {

// A one-line text input (or a label when not editable). Return sends the action; the
// editing actions work on its own editor. Text wider than the field scrolls sideways
// to keep the caret in view.
class TextField : public Control, public EditableText {
public:
    explicit TextField(Rect frame = {});
    explicit TextField(runtime::Class& cls, Rect frame = {});

    std::string stringValue() const override { return m_editor.text(); }
    void setStringValue(std::string value) override;
    bool isBordered() const { return m_bordered; }
    void setBordered(bool on);
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool on);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool on);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);
    Colour textColor() const { return m_textColor; }
    void setTextColor(Colour c);
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(std::string s);
    int focusRingType() const { return m_focusRingType; }
    void setFocusRingType(int type) { m_focusRingType = type; }

    // Gives the field the keyboard with its whole text selected, as the desktop does when a
    // program puts the keyboard in an entry: typing replaces the text, while End or a click
    // keeps it. False when the field cannot take the keyboard: it cannot be selected, or it
    // is in no window.
    bool selectText();

    bool acceptsFirstResponder() const override { return isSelectable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void windowKeyStatusChanged() override { editingKeyStatusChanged(); }
    void keyDown(const Event& event) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    Size intrinsicContentSize() const override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

    // A text longer than this many bytes is laid out and drawn only in a part of this size
    // around the caret, far wider than any field: editing a megabyte costs what that part costs.
    static constexpr size_t shownPart = 16384;

    static constexpr const char* TextDidChangeNotification = "NSControlTextDidChangeNotification";
    // Posted (and told the delegate as controlTextDidEndEditing:) when an editable field
    // loses the focus.
    static constexpr const char* TextDidEndEditingNotification = "NSControlTextDidEndEditingNotification";

protected:
    // Called after every change the user makes to the text: redraws, posts the change
    // notification and tells the delegate (controlTextDidChange: by name).
    void textDidChange() override;
    Rect textBox() const override;
    // The delegate's control:textView:completions:forPartialWordRange:indexOfSelectedItem:
    // answer when it has one, given the default completions.
    std::vector<std::string> completionsFor(size_t from, size_t to) override;
    TextLayout textLayout() const override;
    // The line a bordered or bezeled field draws around its text; the text's inset stays
    // whether or not it is drawn.
    virtual void drawFrame(Painter& painter, const Rect& bounds);

private:
    // Where the text stands: inside the frame, with a little space on either side.
    Rect textRect() const;
    // Where the text may be drawn: the whole field inside its frame line.
    Rect textRoom() const;
    // Moves the part of a very long text that is laid out when the caret comes near its
    // ends, so that the caret stays well inside it; the text shown stays where it was.
    void keepCaretInShownPart() const;
    // Where the laid-out part that starts at `from` ends.
    size_t shownEnd(size_t from) const;

    bool m_bordered = false;
    bool m_bezeled = true;
    bool m_drawsBackground = true;
    Colour m_background = Colour::white();
    Colour m_textColor = Colour::black();
    std::string m_placeholder;
    int m_focusRingType = 0;
    mutable double m_scrollX = 0;
    // Where the laid-out part of a very long text starts (see shownPart).
    mutable size_t m_shownFrom = 0;
};

} // namespace qw::platform
