/*
 * Base of the controls: sendAction passes the action by name to the application, with the control
 * as sender, and each setter asks for a redraw, remeasuring too when the value or font changes.
 */
#include "platform/controls/Control.h"

#include "platform/foundation/PlatformClasses.h"
#include "platform/views/Application.h"

namespace qw::platform {

Control::Control(Rect frame) : Control(platformClass("NSControl"), frame) {}

Control::Control(runtime::Class& cls, Rect frame) : View(cls, frame) {}

bool Control::sendAction()
{
    // A disabled control sends nothing and answers false.
    if (m_action.empty() || !m_enabled)
        return false;
    auto target = m_target.lock();
    // A target that has been released becomes an empty value, the same as having none.
    return Application::shared().sendAction(runtime::Symbol(m_action), target ? runtime::Value(target) : runtime::Value(),
                                            runtime::Value(shared_from_this()));
}

void Control::setStringValue(std::string value)
{
    m_stringValue = std::move(value);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void Control::setFont(Font font)
{
    m_font = std::move(font);
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// Alignment only redraws; it does not invalidate the size.
void Control::setAlignment(TextAlignment a)
{
    m_alignment = a;
    setNeedsDisplay();
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

} // namespace qw::platform
