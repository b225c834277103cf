#pragma once

#include <memory>

#include "platform/controls/Button.h"

namespace qw::app {

// The panel's menu button: the pointing hand over it, and it never takes the keyboard
// focus, so a click leaves the field being typed in focused.
class QWHamburger : public platform::Button {
public:
    explicit QWHamburger(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWHamburger> make(platform::Rect frame = {});
    static void defineClass();

    void resetCursorRects() override;
    bool acceptsFirstResponder() const override { return false; }
};

} // namespace qw::app
