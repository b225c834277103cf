/*
 * Defines the padded field's inner text field. It drops its focus ring when constructed, and its
 * first-responder override defers the platform's start of editing by 50 ms through a timer. The
 * runtime selectors read and set the float text and parent, run the empty positionFloat timer, and
 * route becomeFirstResponder to focus, so that a layout's call goes through the window.
 */
#include "app/controls/QWTextField.h"

#include "app/activity/SimpleTimer.h"
#include "app/controls/ControlClass.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"

namespace qw::app {

using runtime::Value;

namespace {
// Named for having no focus ring; the constructor passes it to setFocusRingType.
constexpr int FocusRingNone = 1;
} // namespace

QWTextField::QWTextField(runtime::Class& cls, platform::Rect frame) : platform::TextField(cls, frame)
{
    setFocusRingType(FocusRingNone);
}

std::shared_ptr<QWTextField> QWTextField::make(platform::Rect frame)
{
    return makeControl<QWTextField>("QWTextField", frame);
}

void QWTextField::positionFloat() { waitMSAnd(300, [] {}); }

bool QWTextField::focus()
{
    if (platform::Window* w = window())
        return w->makeFirstResponder(this);
    return becomeFirstResponder();
}

bool QWTextField::becomeFirstResponder()
{
    // Held weakly, so a field freed before the timer fires is skipped instead of being kept alive.
    std::weak_ptr<QWTextField> self = std::static_pointer_cast<QWTextField>(shared_from_this());
    waitMSAnd(50, [self] {
        auto field = self.lock();
        if (!field)
            return;
        platform::Window* w = field->window();
        // Within the 50 ms another field may take focus or the window may lose key status; then
        // editing is not started. The base class is called directly so that this override does not
        // schedule itself again.
        if (w && w->isKeyWindow() && w->firstResponder() == field.get())
            field->TextField::becomeFirstResponder();
    });
    return true;
}

void QWTextField::defineClass()
{
    runtime::Class& cls = defineControlClass<QWTextField>("QWTextField", "NSTextField");
    using runtime::Call;
    cls.define("floatText", [](const Call& c) { return Value(c.selfAs<QWTextField>().floatText()); });
    cls.define("setFloatText:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWTextField>().setFloatText(platform::textFrom(c.arg(0)));
        return Value();
    });
    cls.define("setParent:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWTextField>().setParent(c.arg(0).pointerAs<platform::View>());
        return Value();
    });
    cls.define("positionFloat:", [](const Call& c) {
        c.selfAs<QWTextField>().positionFloat();
        return Value();
    });
    cls.define("becomeFirstResponder", [](const Call& c) { return Value(c.selfAs<QWTextField>().focus()); });
}

} // namespace qw::app
