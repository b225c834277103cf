#pragma once

#include <memory>

#include "platform/controls/Button.h"

namespace qw::app {

// A button whose background changes while the pointer is over it, with the pointing
// hand. Its tracking area keeps the bounds the button had when it was made.
class QWSidebarButton : public platform::Button {
public:
    explicit QWSidebarButton(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWSidebarButton> make(platform::Rect frame = {});
    static void defineClass();

    // What initWithFrame: adds to the platform's initialisation: the cell and the one
    // tracking area over the bounds of this moment.
    void initWithFrame(platform::Rect frame);

    void resetCursorRects() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
};

} // namespace qw::app
