#pragma once

#include <memory>
#include <optional>

#include "platform/controls/ButtonCell.h"

namespace qw::app {

// The rounded button's cell: a vertical title shift, the normal (original) and pressed
// (highlight) background colours. A press shows the pressed colour; its end, or a
// 10-millisecond shot that finds the button no longer held, brings back the original.
class QWButtonCell : public platform::ButtonCell {
public:
    explicit QWButtonCell(runtime::Class& cls) : platform::ButtonCell(cls) {}
    static std::shared_ptr<QWButtonCell> make();
    static void defineClass();

    double titleTopShift() const { return m_titleTopShift.value_or(0); }
    void setTitleTopShift(std::optional<double> shift) { m_titleTopShift = shift; }
    const std::optional<platform::Colour>& originalColor() const { return m_originalColor; }
    void setOriginalColor(std::optional<platform::Colour> c);
    platform::Colour highlightColor() const;
    void setHighlightColor(std::optional<platform::Colour> c) { m_highlightColor = c; }

    platform::Rect drawTitle(platform::Painter& painter, const platform::AttributedString& title,
                             const platform::Rect& frame, platform::View& view) override;
    void highlight(bool flag, const platform::Rect& frame, platform::View& view) override;

private:
    bool isHeld() const;

    std::optional<double> m_titleTopShift;
    std::optional<platform::Colour> m_originalColor;
    std::optional<platform::Colour> m_highlightColor;
};

} // namespace qw::app
