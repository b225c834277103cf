/*
 * Holds what a button shows and draws it in layers: drawWithFrame fills the background, draws the
 * bezel or a pressed tint, then places the image and the title through imageRectForBounds and
 * titleRectForBounds. Each setter stores its value and calls changed, which asks the control view,
 * once one is set, to remeasure and redraw. highlight instead redraws only the view it is handed.
 * cellSize measures the same title and image to give the natural size, and advanceState moves the
 * state after a click as the button type says.
 */
#include "platform/controls/ButtonCell.h"

#include <algorithm>

#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/views/View.h"

namespace qw::platform {

namespace {
// Horizontal space between an image and a title beside it, used alike by layout and by cellSize.
constexpr double ImageGap = 4;
} // namespace

ButtonCell::ButtonCell() : ButtonCell(platformClass("NSButtonCell")) {}

ButtonCell::ButtonCell(runtime::Class& cls) : runtime::Object(cls) {}

// Does nothing until a button has set the control view; the size is invalidated as well as the
// display, since most properties change cellSize.
void ButtonCell::changed()
{
    if (m_controlView) {
        m_controlView->invalidateIntrinsicContentSize();
        m_controlView->setNeedsDisplay();
    }
}

// Dropping the attributed title makes the plain title, in the cell's font, what is drawn.
void ButtonCell::setTitle(std::string title)
{
    m_title = std::move(title);
    m_attributedTitle.reset();
    changed();
}

// The plain title takes the attributed string's text, so title(), layout and measuring all see the
// same characters.
void ButtonCell::setAttributedTitle(AttributedString title)
{
    m_title = title.string();
    m_attributedTitle = std::move(title);
    changed();
}

AttributedString ButtonCell::titleToDraw() const
{
    if (m_attributedTitle)
        return *m_attributedTitle;
    // A disabled cell draws its plain title in black at 35% opacity.
    return AttributedString(m_title, {m_font, m_enabled ? Colour::black() : Colour(0, 0, 0, 0.35), TextAlignment::Center});
}

void ButtonCell::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    changed();
}

void ButtonCell::setImagePosition(int position)
{
    m_imagePosition = position;
    changed();
}

void ButtonCell::setBordered(bool on)
{
    m_bordered = on;
    changed();
}

void ButtonCell::setBezelStyle(int style)
{
    m_bezelStyle = style;
    changed();
}

void ButtonCell::setButtonType(int type)
{
    m_buttonType = type;
    changed();
}

void ButtonCell::setState(int state)
{
    m_state = state;
    changed();
}

void ButtonCell::setBackgroundColor(std::optional<Colour> c)
{
    m_background = c;
    changed();
}

void ButtonCell::setFont(Font font)
{
    m_font = std::move(font);
    changed();
}

void ButtonCell::setEnabled(bool on)
{
    m_enabled = on;
    changed();
}

// The two-state types flip between On and Off; Mixed (-1) is not On, so it becomes On. Radio only
// ever goes On after a click, and the momentary types keep their state.
void ButtonCell::advanceState()
{
    switch (m_buttonType) {
    case PushOnPushOff:
    case Toggle:
    case Switch:
    case OnOff: setState(m_state == On ? Off : On); break;
    case Radio: setState(On); break;
    default: break;
    }
}

// Unlike the setters, this redraws the view passed in rather than the control view, and leaves the
// size alone.
void ButtonCell::highlight(bool flag, const Rect&, View& view)
{
    m_highlighted = flag;
    view.setNeedsDisplay();
}

Rect ButtonCell::imageRectForBounds(const Rect& b) const
{
    if (!m_image || m_imagePosition == NoImage)
        return {};
    Size s = m_image->size();
    // An image larger than the button shrinks to fit, keeping its proportions.
    double scale = std::min({1.0, s.width > 0 ? b.width() / s.width : 1.0, s.height > 0 ? b.height() / s.height : 1.0});
    // Worked example: a 40x20 image in 30x30 bounds gives scale min(1, 0.75, 1.5) = 0.75, so it is
    // drawn 30x15; an image smaller than the bounds is never enlarged.
    Size fit{s.width * scale, s.height * scale};
    double y = b.midY() - fit.height / 2;
    // Only ImageLeft and ImageRight with a non-empty title share the width; every other position
    // centres the image alone.
    bool beside = !m_title.empty() && (m_imagePosition == ImageLeft || m_imagePosition == ImageRight);
    if (!beside)
        return {b.midX() - fit.width / 2, y, fit.width, fit.height};
    // Image and title together are centred; the image leads or trails.
    double titleWidth = TextMeasurer::current().measure(m_title, m_font).width;
    double total = fit.width + ImageGap + titleWidth;
    double left = b.midX() - total / 2;
    // Example: image 16 wide, title 40, bounds midX 50: total 60, left 20, so ImageLeft puts the
    // image at x 20 and ImageRight at 20 + 40 + 4 = 64.
    double x = m_imagePosition == ImageLeft ? left : left + titleWidth + ImageGap;
    return {x, y, fit.width, fit.height};
}

Rect ButtonCell::titleRectForBounds(const Rect& b) const
{
    Rect image = imageRectForBounds(b);
    // With no visible image, or one drawn under the title, the title gets the whole bounds; this
    // check comes first, so ImageOnly still shows the title when there is no image.
    if (image.isEmpty() || m_imagePosition == ImageOverlaps)
        return b;
    if (m_imagePosition == ImageOnly || m_title.empty())
        return {};
    // Beside the image the title takes its own width, so that the two stay together.
    double titleWidth = TextMeasurer::current().measure(m_title, m_font).width;
    if (m_imagePosition == ImageLeft) {
        double left = image.maxX() + ImageGap;
        // The title starts one gap right of the image and is cut off at the right edge of the
        // bounds.
        return Rect::fromEdges(left, b.minY(), std::min(b.maxX(), left + titleWidth), b.maxY());
    }
    if (m_imagePosition == ImageRight) {
        double right = image.minX() - ImageGap;
        return Rect::fromEdges(std::max(b.minX(), right - titleWidth), b.minY(), right, b.maxY());
    }
    // ImageBelow and ImageAbove fall through to the whole bounds, so the title is centred over the
    // image.
    return b;
}

Size ButtonCell::cellSize() const
{
    AttributedString title = titleToDraw();
    // The font is the one on the first character of what is drawn, falling back to the cell's
    // font, while the text measured is always the plain title.
    Font f = title.attributesAt(0).font.value_or(m_font);
    Size text = m_title.empty() ? Size{0, 0} : TextMeasurer::current().measure(m_title, f);
    Size image = m_image && m_imagePosition != NoImage ? m_image->size() : Size{0, 0};
    // The gap counts only when both the text and the image have width.
    double width = text.width + image.width + (text.width > 0 && image.width > 0 ? ImageGap : 0);
    double height = std::max(text.height, image.height);
    if (!m_bordered)
        return {width, height};
    // Example: text 50x16 gives a bordered size of 74 by max(21, 20) = 21.
    return {width + 24, std::max(21.0, height + 4)};
}

void ButtonCell::drawBezel(Painter& painter, const Rect& frame, View&)
{
    // Types that hold a state look pressed while On; the two momentary types listed look pressed
    // only while highlighted.
    bool pressed = m_highlighted || (m_state == On && m_buttonType != MomentaryLight && m_buttonType != MomentaryPushIn);
    Colour fill = pressed ? Colour(0.85, 0.85, 0.85) : Colour::white();
    // Inset by half a point so that the 1-point stroke lies wholly inside the frame.
    Rect r = frame.insetBy(0.5, 0.5);
    double radius = 5;
    switch (m_bezelStyle) {
    case RegularSquare:
    case ShadowlessSquare:
    case SmallSquare: radius = 0; break;
    case RoundRect:
    case Inline:
    // Half the height gives fully rounded ends; every other style keeps a radius of 5.
    case Recessed: radius = r.height() / 2; break;
    default: break;
    }
    Path bezel = Path::roundedRect(r, radius, radius);
    painter.fillPath(bezel, fill);
    bezel.setLineWidth(1);
    painter.strokePath(bezel, Colour(0, 0, 0, 0.25));
}

void ButtonCell::drawImage(Painter& painter, const Image& image, const Rect& frame, View&)
{
    // A disabled cell draws its image at half opacity.
    painter.drawImage(image, frame, m_enabled ? 1.0 : 0.5);
}

Rect ButtonCell::drawTitle(Painter& painter, const AttributedString& title, const Rect& frame, View&)
{
    Font f = title.attributesAt(0).font.value_or(m_font);
    // Measured at the frame's width, so the height counts the title as laid out in that width.
    double h = TextMeasurer::current().measure(title.string(), f, frame.width()).height;
    double top = (frame.height() - h) / 2;
    // Example: frame height 21, text height 15, top 3; flipped views offset from minY, others
    // count down from maxY.
    Rect r = painter.isFlipped() ? Rect{frame.minX(), frame.minY() + top, frame.width(), h}
                                 : Rect{frame.minX(), frame.maxY() - top - h, frame.width(), h};
    painter.drawAttributedString(title, r);
    return r;
}

void ButtonCell::drawWithFrame(Painter& painter, const Rect& frame, View& view)
{
    // The background goes first so that the bezel draws over it; unbordered cells get the pressed
    // tint only without a background and unless the type is MomentaryChange.
    if (m_background)
        painter.fillRect(frame, *m_background);
    if (m_bordered)
        drawBezel(painter, frame, view);
    else if (m_highlighted && !m_background && m_buttonType != MomentaryChange)
        painter.fillRect(frame, Colour(0, 0, 0, 0.1));
    if (m_image) {
        Rect imageRect = imageRectForBounds(frame);
        if (!imageRect.isEmpty())
            drawImage(painter, *m_image, imageRect, view);
    }
    Rect titleRect = titleRectForBounds(frame);
    // The title is drawn only when it has text and its rect is not empty.
    if (!titleRect.isEmpty() && !m_title.empty())
        drawTitle(painter, titleToDraw(), titleRect, view);
}

} // namespace qw::platform
