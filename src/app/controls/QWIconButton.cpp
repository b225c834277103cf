/*
 * An image button that watches the pointer through a tracking area added in initWithFrame. It sets
 * its alpha to 0.8 when the pointer enters and to 0.4 when it leaves; mouseMoved does nothing.
 */
#include "app/controls/QWIconButton.h"

#include "app/controls/ControlClass.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::TrackingArea;

QWIconButton::QWIconButton(runtime::Class& cls, platform::Rect frame) : QWImageButton(cls, frame) {}

std::shared_ptr<QWIconButton> QWIconButton::make(platform::Rect frame)
{
    // The button is made without a frame and then set up by initWithFrame, the same path the
    // runtime initialisers take.
    auto button = makeControl<QWIconButton>("QWIconButton");
    button->initWithFrame(frame);
    return button;
}

void QWIconButton::initWithFrame(platform::Rect frame)
{
    setFrame(frame);
    // Each call adds one area, sized to the bounds that setFrame has just set.
    addTrackingArea(std::make_shared<TrackingArea>(bounds(),
                                                   TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInActiveApp,
                                                   protectedSelf<platform::Responder>()));
}

void QWIconButton::mouseEntered(const platform::Event&) { setAlphaValue(0.8); }

void QWIconButton::mouseExited(const platform::Event&) { setAlphaValue(0.4); }

void QWIconButton::defineClass()
{
    runtime::Class& cls = defineControlClass<QWIconButton>("QWIconButton", "QWImageButton");
    auto init = [](const runtime::Call& c) {
        c.expectArguments(0, 1);
        // Takes zero or one argument; with none, the frame is an empty rect.
        c.selfAs<QWIconButton>().initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : platform::Rect{});
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithFrame:", init);
}

} // namespace qw::app
