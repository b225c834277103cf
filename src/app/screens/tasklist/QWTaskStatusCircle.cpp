/*
 * Draws a task's status circle and tracks the pointer over it. initWithFrame installs an
 * enter/exit tracking area, the two mouse handlers flip m_entered and ask for a redraw, and
 * drawRect chooses the fill from m_entered and m_status. defineClass exposes init, setStatus: and
 * two getters to the runtime.
 */
#include "app/screens/tasklist/QWTaskStatusCircle.h"

#include "app/controls/ControlClass.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/views/TrackingArea.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Rect;
using runtime::Call;
using runtime::Value;

namespace {

// The program's green in the device colour space, as the circle has always drawn it.
platform::Colour circleColour(double alpha)
{
    // The same green the rows use for their text and buttons: 134, 144, 121.
    return platform::Colour::from_bytes(134, 144, 121, alpha, platform::Colour::Space::Device);
}

} // namespace

QWTaskStatusCircle::QWTaskStatusCircle(runtime::Class& cls, Rect frame) : platform::Button(cls, frame) { }

std::shared_ptr<QWTaskStatusCircle> QWTaskStatusCircle::make(Rect frame)
{
    auto circle = makeControl<QWTaskStatusCircle>("QWTaskStatusCircle", frame);
    circle->initWithFrame(frame);
    return circle;
}

void QWTaskStatusCircle::initWithFrame(Rect frame)
{
    setFrame(frame);
    m_entered = false;
    // A repeated initWithFrame removes the earlier area first, so areas do not pile up.
    if (m_tracking)
        removeTrackingArea(m_tracking.get());
    m_tracking = std::make_shared<platform::TrackingArea>(bounds(),
        platform::TrackingArea::MouseEnteredAndExited | platform::TrackingArea::ActiveInActiveApp, protectedSelf<platform::Responder>());
    addTrackingArea(m_tracking);
}

Rect QWTaskStatusCircle::ovalRect() const
{
    // The oval is half the view's width across. For example, a 30-wide view gives a 15-point
    // circle.
    const double d = frame().width() / 2;
    const double top = 3;
    // In flipped coordinates the top is y = 3; otherwise y counts from the bottom. For example, a
    // height of 30 with d = 15 gives 30 − 3 − 15 = 12.
    const double y = isFlipped() ? top : bounds().height() - top - d;
    return { 1, y, d, d };
}

void QWTaskStatusCircle::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void QWTaskStatusCircle::mouseEntered(const platform::Event&)
{
    m_entered = true;
    setNeedsDisplay();
}

void QWTaskStatusCircle::mouseExited(const platform::Event&)
{
    m_entered = false;
    setNeedsDisplay();
}

void QWTaskStatusCircle::drawRect(platform::Painter& painter, const Rect&)
{
    std::optional<platform::Colour> fill;
    if (m_entered)
        fill = circleColour(0.3);
    // Done replaces the hover fill, so hovering a done circle still draws it full.
    if (m_status == "done")
        fill = circleColour(1);
    platform::Path path = platform::Path::oval(ovalRect());
    path.setLineWidth(2);
    // The outline is always stroked, and the fill, when there is one, is drawn over it.
    painter.strokePath(path, circleColour(1));
    if (fill)
        painter.fillPath(path, *fill);
}

void QWTaskStatusCircle::defineClass()
{
    runtime::Class& cls = defineControlClass<QWTaskStatusCircle>("QWTaskStatusCircle", "NSButton");
    auto self = [](const Call& c) -> QWTaskStatusCircle& { return c.selfAs<QWTaskStatusCircle>(); };
    // `new` and `initWithFrame:` set the list up; `new` with the frame it has.
    cls.define("initialize", [self](const Call& c) {
        self(c).initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : self(c).frame());
        return c.self;
    });
    cls.define("initWithFrame:", [self](const Call& c) {
        self(c).initWithFrame(platform::rectFrom(c.arg(0)));
        return c.self;
    });
    cls.define("setStatus:", [self](const Call& c) {
        c.expectArguments(1);
        // A non-text argument clears the status, which draws as open. The argument itself is
        // returned.
        self(c).setStatus(c.arg(0).isText() ? c.arg(0).asText() : std::string());
        return c.arg(0);
    });
    cls.define("status", [self](const Call& c) { return Value(self(c).status()); });
    cls.define("entered", [self](const Call& c) { return Value(self(c).entered()); });
}

} // namespace qw::app
