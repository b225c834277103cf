/*
 * A pointing-hand button whose acceptance of focus is set from the runtime: init turns it on, and
 * setAcceptsFirstResponder: sets it from the argument's truthiness.
 */
#include "app/controls/QWImageButton.h"

#include "app/controls/ControlClass.h"
#include "runtime/Call.h"

namespace qw::app {

using runtime::Value;

QWImageButton::QWImageButton(runtime::Class& cls, platform::Rect frame) : platform::Button(cls, frame) {}

std::shared_ptr<QWImageButton> QWImageButton::make(platform::Rect frame)
{
    return makeControl<QWImageButton>("QWImageButton", frame);
}

void QWImageButton::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void QWImageButton::defineClass()
{
    runtime::Class& cls = defineControlClass<QWImageButton>("QWImageButton", "NSButton");
    using runtime::Call;
    cls.define("init", [](const Call& c) {
        // Until this runs or the setter is called, the flag stays unset and acceptsFirstResponder
        // answers false.
        c.selfAs<QWImageButton>().setAcceptsFirstResponder(true);
        return c.self;
    });
    cls.define("setAcceptsFirstResponder:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWImageButton>().setAcceptsFirstResponder(c.arg(0).truthy());
        // Returns the argument as given, not the boolean it was read as.
        return c.arg(0);
    });
}

} // namespace qw::app
