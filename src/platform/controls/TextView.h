#pragma once

#include <memory>
#include <string>

#include "platform/controls/EditableText.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextAlignment.h"
#include "platform/views/View.h"

namespace qw::platform {

// Multi-line text: notes that the user writes, and the static titles and labels of the
// screens (made not editable after their text is inserted). Return inserts a line break
// and Tab a tab, as in any text editor.
class TextView : public View, public EditableText {
public:
    explicit TextView(Rect frame = {});
    explicit TextView(runtime::Class& cls, Rect frame = {});

    const std::string& string() const { return m_editor.text(); }
    void setString(std::string text);
    // Inserts at the selection as if typed; a text view that is not editable ignores it.
    void insertText(std::string_view text);

    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment a);
    void alignCenter() { setAlignment(TextAlignment::Center); }
    void alignLeft() { setAlignment(TextAlignment::Left); }
    void alignRight() { setAlignment(TextAlignment::Right); }

    const Font& font() const { return m_font; }
    void setFont(Font font);
    Colour textColor() const { return m_textColor; }
    void setTextColor(Colour c);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool on);

    // While the view is not editable it shows at most this many lines: a longer text shows
    // its beginning and "…" (the string stays whole). 0, the default, shows every line.
    size_t maximumNumberOfLines() const { return m_maximumNumberOfLines; }
    void setMaximumNumberOfLines(size_t lines);

    // A box for a text of any length: while the view is not editable, a text that does not
    // fit within the bounds at the font's size shows at the largest smaller whole size, down
    // to `minimumFontSize`, at which it fits in at most maximumNumberOfLines lines; where it
    // fits at none, at that size in the lines that fit, cut with "…". No line is cut by the
    // lower edge or by the superviews' sides, and the lowest `bottomClearance` points of the
    // bounds stay free of text.
    // A minimum size of 0, the default, keeps the font's size.
    void setShrinksToFit(double minimumFontSize, double bottomClearance = 0);

    // The text as the view draws it now: its lines, the font it shows in and the text
    // shown (cut with "…" where the view keeps fewer lines than it has).
    TextLayout shownLayout() const { return textLayout(); }

    // Inside a scroll view the text view grows with its text and keeps the caret in view.
    void fitToClipView();
    void scrollCaretToVisible();

    bool isFlipped() const override { return true; }
    void viewDidMoveToSuperview() override { fitToClipView(); }
    void frameDidChange(const Rect& oldFrame) override;
    bool acceptsFirstResponder() const override { return isSelectable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void windowKeyStatusChanged() override { editingKeyStatusChanged(); }
    void keyDown(const Event& event) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

    static constexpr const char* TextDidChangeNotification = "NSTextDidChangeNotification";
    // Posted (and told the delegate as textDidEndEditing:) when an editable view loses
    // the focus.
    static constexpr const char* TextDidEndEditingNotification = "NSTextDidEndEditingNotification";

protected:
    // Called after every change the user makes to the text (typing, editing actions,
    // insertText): redraws, posts the change notification and tells the delegate
    // (textDidChange: by name). Setting the string from code only redraws.
    void textDidChange() override;
    Rect textBox() const override;
    TextLayout textLayout() const override;
    // Asked by name (completionsForPartialWordRange:indexOfSelectedItem:), so that a text
    // view class of the program answers with its own list.
    std::vector<std::string> completionsFor(size_t from, size_t to) override;

private:
    // The width within the text box in which lines show whole: all of it unless the
    // superviews clip the view.
    double shownWidth(const Rect& box) const;

    TextAlignment m_alignment = TextAlignment::Natural;
    Font m_font = Font::system(12);
    Colour m_textColor = Colour::black();
    Colour m_background = Colour::white();
    bool m_drawsBackground = true;
    size_t m_maximumNumberOfLines = 0;
    double m_minimumFontSize = 0;
    double m_bottomClearance = 0;
};

} // namespace qw::platform
