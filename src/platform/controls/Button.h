#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/controls/ButtonCell.h"
#include "platform/controls/Control.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Colour.h"

namespace qw::platform {

// A push button: a click that ends inside it (or a performClick, or its key equivalent)
// sends its action. What it shows lives in its cell, which also draws it; the button
// highlights the cell while pressed.
class Button : public Control {
public:
    explicit Button(Rect frame = {});
    explicit Button(runtime::Class& cls, Rect frame = {});

    const std::shared_ptr<ButtonCell>& cell() const { return m_cell; }
    // Takes the new cell's content as it is; the old cell is let go.
    void setCell(std::shared_ptr<ButtonCell> cell);

    const std::string& title() const { return m_cell->title(); }
    void setTitle(std::string title) { m_cell->setTitle(std::move(title)); }
    const std::optional<AttributedString>& attributedTitle() const { return m_cell->attributedTitle(); }
    void setAttributedTitle(AttributedString title) { m_cell->setAttributedTitle(std::move(title)); }
    bool isBordered() const { return m_cell->isBordered(); }
    void setBordered(bool on) { m_cell->setBordered(on); }
    // The cell's background colour: one property, whichever of the two sets it.
    std::optional<Colour> backgroundColor() const { return m_cell->backgroundColor(); }
    void setBackgroundColor(std::optional<Colour> c) { m_cell->setBackgroundColor(c); }
    // Whether a press is under way. The cell hears each change through its highlight
    // (a cell of the program may show it in its own way, or not at all).
    bool isHighlighted() const { return m_pressed; }
    void setHighlighted(bool on);
    int state() const { return m_cell->state(); }
    void setState(int state) { m_cell->setState(state); }

    // The key that clicks the button while its window is key ("\r" for Return), with the
    // modifier flags that must be held.
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    std::uint32_t keyEquivalentModifierMask() const { return m_keyModifiers; }
    void setKeyEquivalentModifierMask(std::uint32_t mask) { m_keyModifiers = mask; }

    // Resizes the button to its cell's natural size, keeping its origin.
    void sizeToFit();
    virtual void performClick();

    void setFont(Font font) override;
    void setEnabled(bool enabled) override;
    bool acceptsFirstResponder() const override { return !refusesFirstResponder(); }
    bool performKeyEquivalent(const Event& event) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void keyDown(const Event& event) override;
    Size intrinsicContentSize() const override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    bool inside(const Event& event) const;

    std::shared_ptr<ButtonCell> m_cell;
    std::string m_keyEquivalent;
    std::uint32_t m_keyModifiers = 0;
    bool m_pressed = false;
};

} // namespace qw::platform
