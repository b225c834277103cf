#include "platform/controls/PopUpButton.h"

#include <algorithm>

#include "platform/controls/PopUpList.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/TextTruncation.h"
#include "platform/views/TrackingArea.h"
#include "platform/views/Window.h"

namespace qw::platform {

PopUpButton::PopUpButton(Rect frame) : PopUpButton(platformClass("NSPopUpButton"), frame) {}

PopUpButton::PopUpButton(runtime::Class& cls, Rect frame) : Button(cls, frame), m_menu(std::make_shared<Menu>())
{
    // The items carry no actions of their own: the button sends its action.
    m_menu->setAutoenablesItems(false);
    m_menu->setChangeHandler([this](Menu&) { itemsChanged(); });
    setTitle("");
}

PopUpButton::~PopUpButton()
{
    m_menu->setChangeHandler(nullptr);
    if (m_list)
        m_list->removeFromSuperview();
}

void PopUpButton::itemsChanged()
{
    // The selection stays with its item; when that item is gone the first one takes over.
    if (!m_selected || !m_menu->indexOfItem(*m_selected))
        m_selected = m_menu->itemAtIndex(0);
    if (m_list)
        m_list->place();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void PopUpButton::addItemWithTitle(std::string title)
{
    // Titles are unique in a pop-up: adding one that is there moves it to the end.
    if (auto old = m_menu->itemWithTitle(title))
        m_menu->removeItem(*old);
    m_menu->addItemWithTitle(std::move(title));
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles)
{
    for (auto& t : titles)
        addItemWithTitle(t);
}

void PopUpButton::insertItemWithTitle(std::string title, size_t index)
{
    if (auto old = m_menu->itemWithTitle(title))
        m_menu->removeItem(*old);
    m_menu->insertItem(std::make_shared<MenuItem>(std::move(title), ""), index);
}

void PopUpButton::removeItemAtIndex(size_t index) { m_menu->removeItemAtIndex(index); }

void PopUpButton::removeAllItems() { m_menu->removeAllItems(); }

std::vector<std::string> PopUpButton::itemTitles() const
{
    std::vector<std::string> titles;
    for (auto& item : m_menu->items())
        titles.push_back(item->title());
    return titles;
}

std::optional<size_t> PopUpButton::indexOfSelectedItem() const
{
    return m_selected ? m_menu->indexOfItem(*m_selected) : std::nullopt;
}

std::shared_ptr<MenuItem> PopUpButton::selectedItem() const { return m_selected; }

std::string PopUpButton::titleOfSelectedItem() const { return m_selected ? m_selected->title() : std::string(); }

void PopUpButton::selectItemAtIndex(std::optional<size_t> index)
{
    m_selected = index ? m_menu->itemAtIndex(*index) : nullptr;
    setNeedsDisplay();
}

void PopUpButton::selectItemWithTitle(const std::string& title) { selectItemAtIndex(m_menu->indexOfItemWithTitle(title)); }

void PopUpButton::openList()
{
    Window* w = window();
    if (m_list || !w || !w->contentView() || !isEnabled() || m_menu->numberOfItems() == 0)
        return;
    View& content = *w->contentView();
    m_list = std::make_shared<PopUpList>(*this);
    m_list->setFrame(content.bounds());
    content.addSubview(m_list);
    m_list->addTrackingArea(std::make_shared<TrackingArea>(
        Rect{}, TrackingArea::MouseMoved | TrackingArea::ActiveAlways | TrackingArea::InVisibleRect, m_list));
    m_list->place();
    w->makeFirstResponder(m_list.get());
    setNeedsDisplay();
}

void PopUpButton::closeList(std::optional<size_t> chosen)
{
    if (!m_list)
        return;
    auto list = std::move(m_list);
    Window* w = window();
    bool hadFocus = w && w->firstResponder() == list.get();
    list->removeFromSuperview();
    if (hadFocus)
        w->makeFirstResponder(this);
    setHighlighted(false);
    if (chosen && *chosen < m_menu->numberOfItems() && m_menu->itemAtIndex(*chosen)->isEnabled()) {
        selectItemAtIndex(chosen);
        sendAction();
    }
}

void PopUpButton::closeListByKey(std::uint16_t keyCode, std::optional<size_t> chosen)
{
    m_closingKey = keyCode;
    closeList(chosen);
}

void PopUpButton::keyUp(const Event& event)
{
    if (m_closingKey == event.keyCode()) {
        m_closingKey.reset();
        return;
    }
    Button::keyUp(event);
}

void PopUpButton::mouseDown(const Event& event)
{
    if (!isEnabled())
        return;
    m_dragged = false;
    if (m_list) {
        closeList(std::nullopt);
        return;
    }
    openList();
    if (m_list)
        m_list->track(event.locationInWindow());
}

void PopUpButton::mouseDragged(const Event& event)
{
    if (!m_list)
        return;
    m_dragged = true;
    m_list->track(event.locationInWindow());
}

void PopUpButton::mouseUp(const Event& event)
{
    // A press and release in place leaves the list open for a click; after a drag, the
    // release chooses the item under the pointer, or closes the list outside it.
    if (!m_list || !m_dragged)
        return;
    Point p = m_list->convertPointFromView(event.locationInWindow(), nullptr);
    closeList(m_list->rowAt(p));
}

void PopUpButton::keyDown(const Event& event)
{
    m_closingKey.reset();
    if (event.characters() == " " || event.keyCode() == KeyCode::DownArrow || event.keyCode() == KeyCode::UpArrow) {
        openList();
        return;
    }
    Button::keyDown(event);
}

Size PopUpButton::intrinsicContentSize() const
{
    double width = 0, height = 0;
    for (auto& t : itemTitles()) {
        // No screen is as wide: a longer title is measured no further.
        Size s = TextMeasurer::current().measure(truncatedToWidth(t, font(), 10000), font());
        width = std::max(width, s.width);
        height = std::max(height, s.height);
    }
    if (height == 0)
        height = TextMeasurer::current().measure("X", font()).height;
    return {width + 36, std::max(21.0, height + 4)};
}

void PopUpButton::drawRect(Painter& painter, const Rect&)
{
    // A frame taller than the control keeps the control at its own height, centred in
    // the frame, as a regular-size control of the desktop is drawn.
    Rect b = bounds();
    const double own = intrinsicContentSize().height;
    if (b.height() > own)
        b = {b.minX(), b.midY() - own / 2, b.width(), own};
    Path bezel = Path::roundedRect(b.insetBy(0.5, 0.5), 5, 5);
    painter.fillPath(bezel, isHighlighted() || m_list ? Colour(0.9, 0.9, 0.9) : Colour::white());
    bezel.setLineWidth(1);
    painter.strokePath(bezel, Colour(0, 0, 0, 0.25));
    Colour ink = isEnabled() ? Colour::black() : Colour(0, 0, 0, 0.35);
    double h = TextMeasurer::current().measure("X", font()).height;
    double top = (b.height() - h) / 2;
    Rect text = {b.minX() + 9, painter.isFlipped() ? b.minY() + top : b.maxY() - top - h, std::max(0.0, b.width() - 33), h};
    {
        // One line, cut with "…" before the arrows: a title wider than the button is not
        // wrapped below it.
        Painter::StateSaver saver(painter);
        painter.clipRect(text);
        AttributedString title{truncatedToWidth(titleOfSelectedItem(), font(), text.width()), {font(), ink, TextAlignment::Left}};
        painter.drawAttributedString(title, Point{text.minX(), painter.isFlipped() ? text.minY() : text.maxY()});
    }
    // Two small arrow heads, up over down, in the right end.
    double cx = b.maxX() - 13, cy = b.midY(), up = painter.isFlipped() ? -1 : 1;
    painter.fillPath(Path::polygon({{cx - 3.5, cy + up * 1.5}, {cx + 3.5, cy + up * 1.5}, {cx, cy + up * 5.5}}), ink);
    painter.fillPath(Path::polygon({{cx - 3.5, cy - up * 1.5}, {cx + 3.5, cy - up * 1.5}, {cx, cy - up * 5.5}}), ink);
}

} // namespace qw::platform
