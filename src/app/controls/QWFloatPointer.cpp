/*
 * Draws the hint pointer as two filled triangles inside a fixed 100 by 65 (edge "right") or 65 by
 * 100 (edge "bottom") frame. The outline colour goes first and a slightly smaller white triangle
 * goes on top of it, so the outline shows as a thin border. setEdge asks for a redraw. Any other
 * edge draws nothing.
 */
#include "app/controls/QWFloatPointer.h"

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Point;

namespace {

void triangle(platform::Painter& painter, Point a, Point b, Point c, platform::Colour colour)
{
    platform::Path path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.close();
    painter.fillPath(path, colour);
}

} // namespace

QWFloatPointer::QWFloatPointer(runtime::Class& cls, platform::Rect frame) : platform::View(cls, frame) {}

std::shared_ptr<QWFloatPointer> QWFloatPointer::make(platform::Rect frame)
{
    return makeControl<QWFloatPointer>("QWFloatPointer", frame);
}

void QWFloatPointer::setEdge(std::string edge)
{
    m_edge = std::move(edge);
    setNeedsDisplay();
}

void QWFloatPointer::drawRect(platform::Painter& painter, const platform::Rect&)
{
    if (m_edge == "right") {
        // The white tip sits 2 points in from the outline tip, so the outline is thicker at the
        // point than along the sides.
        triangle(painter, {0, 50}, {30, 66}, {30, 33}, Palette::PointerOutline);
        triangle(painter, {2, 50}, {30, 65}, {30, 35}, Palette::White);
    } else if (m_edge == "bottom") {
        triangle(painter, {50, 35}, {67, 2}, {33, 2}, Palette::PointerOutline);
        triangle(painter, {50, 34}, {65, 2}, {35, 2}, Palette::White);
    }
}

void QWFloatPointer::defineClass()
{
    runtime::Class& cls = defineControlClass<QWFloatPointer>("QWFloatPointer", "NSView");
    cls.define("edge", [](const runtime::Call& c) { return runtime::Value(c.selfAs<QWFloatPointer>().edge()); });
    cls.define("setEdge:", [](const runtime::Call& c) {
        c.expectArguments(1);
        c.selfAs<QWFloatPointer>().setEdge(platform::textFrom(c.arg(0)));
        return c.arg(0);
    });
}

} // namespace qw::app
