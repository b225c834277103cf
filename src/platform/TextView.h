#pragma once

#include <memory>
#include <string>

#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/TextAlignment.h"
#include "platform/TextEditor.h"
#include "platform/TextResponding.h"
#include "platform/View.h"

namespace qw::platform {

// Multi-line text: notes that the user writes, and the static titles and labels of the
// screens (made not editable after their text is inserted). Return inserts a line break
// and Tab a tab, as in any text editor.
class TextView : public View, public TextResponding {
public:
    explicit TextView(Rect frame = {});
    explicit TextView(runtime::Class& cls, Rect frame = {});

    const std::string& string() const { return m_editor.text(); }
    void setString(std::string text);
    const TextEditor& editor() const { return m_editor; }
    // Inserts at the selection as if typed; a text view that is not editable ignores it.
    void insertText(std::string_view text);

    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment a);
    void alignCenter() { setAlignment(TextAlignment::Center); }
    void alignLeft() { setAlignment(TextAlignment::Left); }
    void alignRight() { setAlignment(TextAlignment::Right); }

    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool on);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    Colour textColor() const { return m_textColor; }
    void setTextColor(Colour c);
    Colour backgroundColor() const { return m_background; }
    void setBackgroundColor(Colour c);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool on);
    std::shared_ptr<runtime::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<runtime::Object>& d) { m_delegate = d; }

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return m_selectable; }
    void keyDown(const Event& event) override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

    bool cut() override;
    bool copy() override;
    bool paste() override;
    bool undo() override;
    bool redo() override;
    bool selectAll() override;

    static constexpr const char* TextDidChangeNotification = "NSTextDidChangeNotification";

protected:
    // Called after every change the user makes to the text (typing, editing actions,
    // insertText): redraws, posts the change notification and tells the delegate
    // (textDidChange: by name). Setting the string from code only redraws.
    virtual void textDidChange();

private:
    bool edited(bool changed);

    TextEditor m_editor;
    TextAlignment m_alignment = TextAlignment::Natural;
    bool m_editable = true;
    bool m_selectable = true;
    Font m_font = Font::system(12);
    Colour m_textColor = Colour::black();
    Colour m_background = Colour::white();
    bool m_drawsBackground = true;
    std::weak_ptr<runtime::Object> m_delegate;
};

} // namespace qw::platform
