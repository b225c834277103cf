/*
 * Implements the screens' text button. The constructor installs a QWButtonCell and a layer. The
 * tracking and cursor methods keep the pointing hand and run the hover callbacks. drawRect paints
 * the cell's background, image and title over the whole button. defineClass exposes all of this to
 * the runtime, and the cell's style setters can be sent to the button itself.
 */
#include "app/controls/QWButton.h"

#include "app/controls/ControlClass.h"
#include "app/controls/QWButtonCell.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/views/Layer.h"
#include "platform/views/Window.h"
#include "runtime/Block.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Rect;
using platform::TrackingArea;
using runtime::Value;

QWButton::QWButton(runtime::Class& cls, Rect frame) : platform::Button(cls, frame)
{
    // The layer clips all drawing to the button's bounds.
    setCell(QWButtonCell::make());
    setWantsLayer(true);
    layer().setMasksToBounds(true);
}

std::shared_ptr<QWButton> QWButton::make(Rect frame) { return makeControl<QWButton>("QWButton", frame); }

// Null when the cell in use is not a QWButtonCell.
std::shared_ptr<QWButtonCell> QWButton::qwCell() const { return std::dynamic_pointer_cast<QWButtonCell>(cell()); }

void QWButton::setRoundedCorners(double radius)
{
    m_radius = radius;
    setNeedsDisplay();
}

void QWButton::setImageRect(std::optional<Rect> rect)
{
    m_imageRect = rect;
    setNeedsDisplay();
}

void QWButton::updateTrackingAreas()
{
    // The area made for the old bounds is dropped first, so that only one area, matching the
    // current bounds, tracks the pointer.
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    m_trackingArea = std::make_shared<TrackingArea>(
        bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::ActiveInActiveApp | TrackingArea::MouseMoved,
        protectedSelf<platform::Responder>());
    addTrackingArea(m_trackingArea);
    addCursorRect(bounds(), platform::Cursor::PointingHand);
}

void QWButton::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void QWButton::mouseMoved(const platform::Event&)
{
    // A button that is not in a window sets no cursor.
    if (auto* w = window())
        w->setCursor(platform::Cursor::PointingHand);
}

void QWButton::mouseEntered(const platform::Event&)
{
    if (m_onEnter)
        m_onEnter(*this);
}

void QWButton::mouseExited(const platform::Event&)
{
    if (m_onExit)
        m_onExit(*this);
}

void QWButton::drawRect(platform::Painter& painter, const Rect&)
{
    // The shape is always the whole button: when only part of it is asked for (a
    // neighbour changed), the painter's clip keeps the rest as it was, and a rounded
    // shape of the part alone would cut corners into the middle of the button.
    auto& c = *cell();
    const Rect whole = bounds();
    // A cell without a background colour paints no fill, and the button shows what lies behind it.
    if (auto fill = c.backgroundColor())
        painter.fillPath(platform::Path::roundedRect(whole, m_radius, m_radius), *fill);
    // The title rectangle starts at the button's origin and has the frame's size.
    Rect title{0, 0, frame().width(), frame().height()};
    if (c.image()) {
        // Without a set image rectangle, the image is drawn into the whole bounds.
        Rect image = m_imageRect.value_or(whole);
        // With an image rectangle of x 4 and width 16, the title starts at 4 + 16 + 10 = 30
        // points.
        title.origin.x += image.width() + image.minX() + 10;
        c.drawImage(painter, *c.image(), image, *this);
    }
    c.drawTitle(painter, c.titleToDraw(), title, *this);
}

void QWButton::defineClass()
{
    runtime::Class& cls = defineControlClass<QWButton>("QWButton", "NSButton");
    using runtime::Call;
    auto self = [](const Call& c) -> QWButton& { return c.selfAs<QWButton>(); };
    auto toCell = [self](const char* name) {
        // Forwards the selector and its arguments to the cell and answers whatever the cell
        // answers.
        return [self, name](const Call& c) { return Value(self(c).cell()).send(name, c.args); };
    };
    for (const char* name : {"setTitleTopShift:", "setYShift:", "setOriginalColor:", "setHighlightColor:"})
        cls.define(name, toCell(name));
    cls.define("setRoundedCorners:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setRoundedCorners(c.arg(0).asFloat());
        return c.arg(0);
    });
    cls.define("radius", [self](const Call& c) { return Value(self(c).radius()); });
    cls.define("setImageRect:", [self](const Call& c) {
        c.expectArguments(1);
        // Nil clears the image rectangle, so drawing falls back to the bounds.
        self(c).setImageRect(c.arg(0).isNil() ? std::nullopt : std::optional(platform::rectFrom(c.arg(0))));
        return c.arg(0);
    });
    cls.define("imageRect", [self](const Call& c) {
        // Answers nil while no image rectangle is set.
        return self(c).imageRect() ? platform::rectValue(*self(c).imageRect()) : Value();
    });
    // The block comes as the call's block or as its one argument.
    auto hover = [](const Call& c) -> QWButton::Hover {
        Value block = c.block.isBlock() ? c.block : (c.args.empty() ? Value() : c.arg(0));
        // When neither the block nor the first argument is a block, an empty callback is stored,
        // so the same call also removes a callback.
        if (!block.isBlock())
            return {};
        // The block is held by the callback and called with the button as its one argument.
        return [block](QWButton& b) { block.asBlock().call({Value(b.sharedFromThis())}); };
    };
    cls.define("setOnMouseEnter", [self, hover](const Call& c) {
        self(c).setOnMouseEnter(hover(c));
        return Value();
    });
    cls.define("setOnMouseExit", [self, hover](const Call& c) {
        self(c).setOnMouseExit(hover(c));
        return Value();
    });
}

} // namespace qw::app
