/*
 * Declares the push button control. It holds a plain or attributed title, a bezel, an optional
 * background fill and a highlight state. It also declares the mouse and key handlers that track a
 * click, and the sizing and drawing overrides.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/AttributedString.h"
#include "platform/Colour.h"
#include "platform/Control.h"

namespace qw::platform {

// A push button: a click that ends inside it (or a performClick) sends its action.
class Button : public Control {
public:
    explicit Button(Rect frame = {});
    // Takes a runtime class so that subclasses can construct through it; the frame-only form uses
    // the "NSButton" platform class.
    explicit Button(runtime::Class& cls, Rect frame = {});

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    // The title with its own font, colour and alignment; setTitle drops it.
    const std::optional<AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(AttributedString title);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool on);
    std::optional<Colour> backgroundColor() const { return m_background; }
    void setBackgroundColor(std::optional<Colour> c);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);

    void performClick();

    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void keyDown(const Event& event) override;
    Size intrinsicContentSize() const override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    // True when the event's window location falls within the bounds.
    bool inside(const Event& event) const;

    // A new button is titled "Button", bordered, without a background and not highlighted.
    std::string m_title = "Button";
    std::optional<AttributedString> m_attributedTitle;
    bool m_bordered = true;
    std::optional<Colour> m_background;
    bool m_highlighted = false;
};

} // namespace qw::platform
