#pragma once

#include <memory>
#include <optional>

#include "platform/controls/Button.h"
#include "runtime/Value.h"

namespace qw::app {

// The ten-segment bar on which a finished session is rated: a pale fill follows the
// pointer, a press selects the x under it, and `value` is that x as a whole percentage of
// the width. It draws itself whole, top-down like every button, and sends no action.
class QWRatingSelector : public platform::Button {
public:
    explicit QWRatingSelector(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWRatingSelector> make(platform::Rect frame = {});
    static void defineClass();

    // floor(selected x / width × 100); 0 with nothing selected or at width 0.
    std::int64_t value() const;
    // Selects floor(v / 100 × width); answers the new selected x.
    double setValue(double v);
    const std::optional<double>& selectedPoint() const { return m_selectedPoint; }
    const std::optional<platform::Point>& mousePoint() const { return m_mousePoint; }
    void setStatus(runtime::Value status) { m_status = std::move(status); }

    bool isFlipped() const override { return true; }
    void updateTrackingAreas() override;
    void resetCursorRects() override;
    void drawRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event&) override {}
    void mouseUp(const platform::Event&) override {}

private:
    void pointerAt(const platform::Event& event);
    void redrawNow();

    std::optional<platform::Point> m_mousePoint;
    std::optional<double> m_selectedPoint;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    runtime::Value m_status;
};

} // namespace qw::app
