#pragma once

#include <memory>
#include <optional>

#include "platform/controls/Button.h"

namespace qw::app {

// An image button with the pointing hand whose acceptance of the keyboard focus is a
// flag: true when made with init, unset (refusing) when made with a frame.
class QWImageButton : public platform::Button {
public:
    explicit QWImageButton(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWImageButton> make(platform::Rect frame = {});
    static void defineClass();

    bool acceptsFirstResponder() const override { return m_acceptsFirstResponder.value_or(false); }
    void setAcceptsFirstResponder(std::optional<bool> on) { m_acceptsFirstResponder = on; }
    void resetCursorRects() override;

private:
    std::optional<bool> m_acceptsFirstResponder;
};

} // namespace qw::app
