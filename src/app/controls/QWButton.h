#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/controls/Button.h"

namespace qw::app {

class QWButtonCell;

// The screens' text button. It draws itself whole: a rounded rectangle in its cell's
// background colour, an optional image in a set rectangle with the title beginning
// 10 points right of it, and the title; the pointing hand and optional callbacks while
// the pointer enters and leaves. Coordinates run top-down, as for every button.
class QWButton : public platform::Button {
public:
    using Hover = std::function<void(QWButton&)>;

    explicit QWButton(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWButton> make(platform::Rect frame = {});
    static void defineClass();

    std::shared_ptr<QWButtonCell> qwCell() const;
    double radius() const { return m_radius; }
    void setRoundedCorners(double radius);
    const std::optional<platform::Rect>& imageRect() const { return m_imageRect; }
    void setImageRect(std::optional<platform::Rect> rect);
    void setOnMouseEnter(Hover block) { m_onEnter = std::move(block); }
    void setOnMouseExit(Hover block) { m_onExit = std::move(block); }

    bool isFlipped() const override { return true; }
    void updateTrackingAreas() override;
    void resetCursorRects() override;
    void mouseMoved(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void drawRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;

private:
    double m_radius = 3;
    std::optional<platform::Rect> m_imageRect;
    Hover m_onEnter;
    Hover m_onExit;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
};

} // namespace qw::app
