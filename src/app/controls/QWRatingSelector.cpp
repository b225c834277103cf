/*
 * A bar labelled 1 to 10 in ten equal tenths. Tracking events keep the pointer's x for a hover
 * fill, and a click stores that x as the selected point. value reports the point as a percentage
 * of the width. Every mouse event redraws at once through the window.
 */
#include "app/controls/QWRatingSelector.h"

#include <cmath>
#include <string>

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Rect;
using platform::TrackingArea;
using runtime::Value;

namespace {

platform::Font labelFont() { return platform::Font::named("Avenir Next", 20).value_or(platform::Font::system(20)); }

platform::AttributedString label(int i, platform::Colour colour)
{
    return platform::AttributedString(std::to_string(i), {labelFont(), colour, std::nullopt});
}

} // namespace

QWRatingSelector::QWRatingSelector(runtime::Class& cls, Rect frame) : platform::Button(cls, frame) {}

std::shared_ptr<QWRatingSelector> QWRatingSelector::make(Rect frame)
{
    return makeControl<QWRatingSelector>("QWRatingSelector", frame);
}

std::int64_t QWRatingSelector::value() const
{
    double w = bounds().width();
    if (!m_selectedPoint || w == 0)
        return 0;
    // A percentage rounded down: with width 300 and point 137, 137 / 300 * 100 is 45.67, giving
    // 45.
    return static_cast<std::int64_t>(std::floor(*m_selectedPoint / w * 100));
}

double QWRatingSelector::setValue(double v)
{
    // The inverse, rounded down to a whole point: value 50 on width 300 gives 150, which value
    // reads back as 50. Returns the point, not the percentage.
    m_selectedPoint = std::floor(v / 100.0 * bounds().width());
    return *m_selectedPoint;
}

void QWRatingSelector::updateTrackingAreas()
{
    // The old area is removed before the new one is added, so a single area covers the current
    // bounds.
    if (m_trackingArea)
        removeTrackingArea(m_trackingArea.get());
    m_trackingArea = std::make_shared<TrackingArea>(
        bounds(), TrackingArea::MouseEnteredAndExited | TrackingArea::MouseMoved | TrackingArea::ActiveInActiveApp,
        protectedSelf<platform::Responder>());
    addTrackingArea(m_trackingArea);
}

void QWRatingSelector::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void QWRatingSelector::drawRect(platform::Painter& painter, const Rect& r)
{
    const double W = bounds().width(), H = bounds().height();
    auto rounded = [&](double width, platform::Colour colour) {
        if (width > 0)
            painter.fillPath(platform::Path::roundedRect({r.minX(), r.minY(), width, r.height()}, 8, 8), colour);
    };
    // Layers in order: background, hover fill, plain labels, selected fill, labels under the fill,
    // dividers; each later layer paints over the earlier ones.
    painter.fillPath(platform::Path::roundedRect(r, 8, 8), Palette::RatingBackground);
    rounded(m_mousePoint ? m_mousePoint->x : 0, Palette::RatingHover);
    for (int i = 1; i <= 10; ++i) {
        auto text = label(i, Palette::Sage);
        double w = text.size().width;
        // Label i is centred in the i-th tenth: width 300 and i = 3 give left 60, so the centre is
        // 75, midway between 60 and 90.
        double left = W * (i * 0.1) - W * 0.1;
        painter.drawAttributedString(text, platform::Point{left + W * 0.05 - w / 2, H / 2 - 16});
    }
    rounded(m_selectedPoint.value_or(0), Palette::RatingSelection);
    if (m_selectedPoint) {
        const double s = *m_selectedPoint;
        for (int i = 1; i <= 10; ++i) {
            auto text = label(i, Palette::RatingBackground);
            platform::Size size = text.size();
            double x = W * (i * 0.1) - W * 0.05 - size.width / 2;
            // A label starting at or past the selected point keeps its plain drawing.
            if (x >= s)
                continue;
            // A label crossed by the fill's edge is drawn only in the s - x width left of the
            // edge.
            if (x + size.width > s)
                painter.drawAttributedStringFromBaseline(text, {x, H - 30, s - x, size.height});
            else
                painter.drawAttributedString(text, platform::Point{x, H / 2 - 16});
        }
    }
    // Nine dividers sit at the inner tenths. One left of the selected point takes the selected
    // colour; otherwise one left of the pointer takes the hover colour.
    for (int i = 1; i <= 9; ++i) {
        double right = W * (i * 0.1);
        platform::Colour c = Palette::RatingDivider;
        if (m_selectedPoint && right < *m_selectedPoint)
            c = Palette::RatingDividerSelected;
        else if (m_mousePoint && right < m_mousePoint->x)
            c = Palette::RatingDividerHover;
        painter.fillRect({right, 0, 1, H}, c);
    }
}

void QWRatingSelector::pointerAt(const platform::Event& event)
{
    m_mousePoint = convertPointFromView(event.locationInWindow(), nullptr);
}

void QWRatingSelector::redrawNow()
{
    // Draws now rather than at the next display pass, so the bar keeps up with the pointer.
    setNeedsDisplay();
    if (auto* w = window())
        w->displayIfNeeded();
}

void QWRatingSelector::mouseEntered(const platform::Event& event)
{
    pointerAt(event);
    redrawNow();
}

void QWRatingSelector::mouseMoved(const platform::Event& event)
{
    pointerAt(event);
    redrawNow();
}

void QWRatingSelector::mouseExited(const platform::Event&)
{
    m_mousePoint.reset();
    redrawNow();
}

void QWRatingSelector::mouseDown(const platform::Event& event)
{
    pointerAt(event);
    // pointerAt has just set the mouse point, so it holds a value here.
    m_selectedPoint = m_mousePoint->x;
    redrawNow();
}

void QWRatingSelector::defineClass()
{
    runtime::Class& cls = defineControlClass<QWRatingSelector>("QWRatingSelector", "NSButton");
    using runtime::Call;
    cls.define("value", [](const Call& c) { return Value(c.selfAs<QWRatingSelector>().value()); });
    cls.define("setValue:", [](const Call& c) {
        c.expectArguments(1);
        // The runtime answer is the stored point as an integer, not the percentage.
        return Value(static_cast<std::int64_t>(c.selfAs<QWRatingSelector>().setValue(c.arg(0).asFloat())));
    });
    cls.define("setStatus:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWRatingSelector>().setStatus(c.arg(0));
        return c.arg(0);
    });
}

} // namespace qw::app
