#pragma once

#include <memory>
#include <string>

#include "platform/controls/Button.h"

namespace qw::platform {
class TrackingArea;
}

namespace qw::app {

// The done toggle at the left end of a task row: an outlined circle half the view's
// width across, 1 point from the left and 3 below the top; a 30 % fill while the pointer
// is over it, a full fill for a done task (done wins). Only "done" counts as done: any
// other status draws open. A new status shows at the next redraw; the click is the
// button's own. It never takes the keyboard focus and shows the pointing hand.
class QWTaskStatusCircle : public platform::Button {
public:
    explicit QWTaskStatusCircle(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWTaskStatusCircle> make(platform::Rect frame = {});
    static void defineClass();

    // Makes the tracking area over the bounds the circle has now.
    void initWithFrame(platform::Rect frame);

    const std::string& status() const { return m_status; }
    void setStatus(std::string status) { m_status = std::move(status); }
    bool entered() const { return m_entered; }
    // The oval in the view's own coordinates.
    platform::Rect ovalRect() const;

    bool acceptsFirstResponder() const override { return false; }
    void resetCursorRects() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void drawRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;

private:
    std::string m_status;
    bool m_entered = false;
    std::shared_ptr<platform::TrackingArea> m_tracking;
};

} // namespace qw::app
