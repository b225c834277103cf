/*
 * Declares the one-line text field. m_editor owns the text, the selection and the undo history.
 * The flags and colours control editing and drawing. The delegate is held weakly, so the field
 * never keeps it alive.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/Colour.h"
#include "platform/Control.h"
#include "platform/TextEditor.h"
#include "platform/TextResponding.h"

namespace qw::platform {

// A one-line text input (or a label when not editable). Return sends the action; the
// editing actions work on its own editor.
class TextField : public Control, public TextResponding {
public:
    explicit TextField(Rect frame = {});
    explicit TextField(runtime::Class& cls, Rect frame = {});

    // Returns a copy of the editor's text.
    std::string stringValue() const override { return m_editor.text(); }
    void setStringValue(std::string value) override;
    const TextEditor& editor() const { return m_editor; }

    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool isSelectable() const { return m_selectable; }
    // Only stores the flag; m_editable is left as it is.
    void setSelectable(bool on) { m_selectable = on; }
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
    // Returns null once the delegate has been destroyed.
    std::shared_ptr<runtime::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<runtime::Object>& d) { m_delegate = d; }
    int focusRingType() const { return m_focusRingType; }
    void setFocusRingType(int type) { m_focusRingType = type; }

    // A field that is either selectable or editable can take focus.
    bool acceptsFirstResponder() const override { return m_selectable || m_editable; }
    void keyDown(const Event& event) override;
    Size intrinsicContentSize() const override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

    bool cut() override;
    bool copy() override;
    bool paste() override;
    bool undo() override;
    bool redo() override;
    bool selectAll() override;

    // The name posted on every user change to the text.
    static constexpr const char* TextDidChangeNotification = "NSControlTextDidChangeNotification";

protected:
    // Called after every change the user makes to the text: redraws, posts the change
    // notification and tells the delegate (controlTextDidChange: by name).
    virtual void textDidChange();

private:
    // Runs textDidChange when changed is true and returns the flag, so the editing actions can
    // return it.
    bool edited(bool changed);

    TextEditor m_editor;
    bool m_editable = true;
    bool m_selectable = true;
    bool m_bordered = false;
    // Fields are bezeled by default, which adds the framed insets to the size and the drawing.
    bool m_bezeled = true;
    bool m_drawsBackground = true;
    Colour m_background = Colour::white();
    Colour m_textColor = Colour::black();
    std::string m_placeholder;
    // A weak reference, so an expired delegate is simply skipped.
    std::weak_ptr<runtime::Object> m_delegate;
    int m_focusRingType = 0;
};

} // namespace qw::platform
