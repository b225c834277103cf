#pragma once

#include <memory>

#include "platform/controls/Button.h"

namespace qw::app {

// One button of the footer bar: never takes the keyboard focus, shows the pointing hand,
// draws top-down like every button and logs an action its target does not answer.
class QWFooterButton : public platform::Button {
public:
    explicit QWFooterButton(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWFooterButton> make(platform::Rect frame = {});
    static void defineClass();

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return false; }
    void resetCursorRects() override;
    void performClick() override;
};

} // namespace qw::app
