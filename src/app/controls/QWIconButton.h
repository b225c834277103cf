#pragma once

#include <memory>

#include "app/controls/QWImageButton.h"

namespace qw::app {

// An image button that fades with the pointer: alpha 0.8 inside, 0.4 outside. Its one
// tracking area keeps the bounds the button had when it was made.
class QWIconButton : public QWImageButton {
public:
    explicit QWIconButton(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWIconButton> make(platform::Rect frame = {});
    static void defineClass();

    void initWithFrame(platform::Rect frame);

    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseMoved(const platform::Event&) override {}
};

} // namespace qw::app
