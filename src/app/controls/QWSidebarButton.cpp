/*
 * Makes and registers the sidebar button. make and the runtime's initialize and initWithFrame: all
 * run initWithFrame, which installs the custom cell and one tracking area. The tracking callbacks
 * then swap the cell's background colour and keep the pointing-hand cursor showing.
 */
#include "app/controls/QWSidebarButton.h"

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "app/controls/QWSidebarButtonCell.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::TrackingArea;

QWSidebarButton::QWSidebarButton(runtime::Class& cls, platform::Rect frame) : platform::Button(cls, frame) {}

std::shared_ptr<QWSidebarButton> QWSidebarButton::make(platform::Rect frame)
{
    auto button = makeControl<QWSidebarButton>("QWSidebarButton");
    button->initWithFrame(frame);
    return button;
}

void QWSidebarButton::initWithFrame(platform::Rect frame)
{
    // setFrame comes first so that bounds() below already has the frame's size when the tracking
    // area is made.
    setFrame(frame);
    setCell(QWSidebarButtonCell::make());
    // The area reports moves, entries and exits to this button while the app is active; these
    // drive the three mouse handlers below.
    addTrackingArea(std::make_shared<TrackingArea>(
        bounds(), TrackingArea::MouseMoved | TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInActiveApp,
        protectedSelf<platform::Responder>()));
}

void QWSidebarButton::defineClass()
{
    runtime::Class& cls = defineControlClass<QWSidebarButton>("QWSidebarButton", "NSButton");
    auto init = [](const runtime::Call& c) {
        c.expectArguments(0, 1);
        // With no argument the frame is an empty rectangle; a call with more than one argument is
        // rejected by expectArguments.
        c.selfAs<QWSidebarButton>().initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : platform::Rect{});
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithFrame:", init);
}

void QWSidebarButton::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void QWSidebarButton::mouseEntered(const platform::Event&) { cell()->setBackgroundColor(Palette::SidebarHover); }

void QWSidebarButton::mouseExited(const platform::Event&) { cell()->setBackgroundColor(Palette::SidebarRest); }

void QWSidebarButton::mouseMoved(const platform::Event&)
{
    // Outside a window there is nothing to set the cursor on, so a move does nothing.
    if (auto* w = window())
        w->setCursor(platform::Cursor::PointingHand);
}

} // namespace qw::app
