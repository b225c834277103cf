/*
 * Wraps a parsed litehtml page behind the program's HtmlDocument interface. The constructor parses
 * the page with a container of its own. `layout` gives the container the viewport width and then
 * renders, and the size, height and link answers read the placements of that last render. Element
 * searches use a depth-first walk that stops at the first visit answering true. Boxes are widened
 * from litehtml's placements to border boxes wherever they are compared. Drawing hands the
 * painter's Cairo context to litehtml as its drawing handle.
 */
#include "platform/desktop/LitehtmlDocument.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/Painter.h"

namespace qw::platform::desktop {

namespace {

// Every element under `root` (itself included), depth first in document order, until
// `visit` answers true.
bool walk(const litehtml::element::ptr& root, const std::function<bool(const litehtml::element::ptr&)>& visit)
{
    if (!root)
        return false;
    // A visit answering true ends the whole walk, siblings and ancestors' later children included.
    if (visit(root))
        return true;
    for (std::size_t i = 0; i < root->get_children_count(); ++i)
        if (walk(root->get_child(static_cast<int>(i)), visit))
            return true;
    return false;
}

bool isLink(const litehtml::element::ptr& el)
{
    const char* tag = el->get_tagName();
    return tag && std::string_view(tag) == "a" && el->get_attr("href");
}

// The element's border box in page coordinates.
litehtml::position borderBox(const litehtml::element::ptr& el)
{
    // For example, a placement at x 100 and 50 wide, with 4 px padding and 1 px border on each
    // side, becomes x 95 and 60 wide.
    litehtml::position p = el->get_placement();
    p.x -= el->padding_left() + el->border_left();
    p.y -= el->padding_top() + el->border_top();
    p.width += el->padding_left() + el->padding_right() + el->border_left() + el->border_right();
    p.height += el->padding_top() + el->padding_bottom() + el->border_top() + el->border_bottom();
    return p;
}

} // namespace

LitehtmlDocument::LitehtmlDocument(const std::string& html, const std::string& baseUrl, litehtml::context& context)
    : m_container(std::make_unique<LitehtmlContainer>(baseUrl))
{
    // litehtml is given the raw container pointer; it stays valid because m_document is declared
    // after m_container and so is destroyed first.
    m_document = litehtml::document::createFromUTF8(html.c_str(), m_container.get(), &context);
}

void LitehtmlDocument::layout(double width)
{
    // The width is floored to whole pixels and held at zero or more, so 300.7 renders at 300 and
    // -5 renders at 0.
    const int w = std::max(0, static_cast<int>(std::floor(width)));
    m_container->setViewportWidth(w);
    // Media features are re-evaluated against the new width before render lays the page out at
    // `w`.
    m_document->media_changed();
    m_document->render(w);
}

Size LitehtmlDocument::contentSize() const { return {double(m_document->width()), double(m_document->height())}; }

std::optional<double> LitehtmlDocument::scrollHeightOfElement(std::string_view id) const
{
    litehtml::element::ptr found;
    // The walk stops at the first match, so with duplicate ids the first element in document order
    // wins.
    walk(m_document->root(), [&](const litehtml::element::ptr& el) {
        const char* value = el->get_attr("id");
        if (value && id == value)
            found = el;
        return found != nullptr;
    });
    if (!found)
        return std::nullopt;
    // The padding box, or further down to the lowest box inside that overflows it.
    litehtml::position content = found->get_placement();
    // This is the top of the padding box. For example, content at y 20 with 10 px top padding
    // gives 10.
    const int paddingTop = content.y - found->padding_top();
    int bottom = content.bottom() + found->padding_bottom();
    // Every visible descendant's border box can only push the bottom lower. With a padding box
    // bottom at 110 and a child ending at 150, the answer is 150 - 10 = 140.
    walk(found, [&](const litehtml::element::ptr& el) {
        if (el != found && el->is_visible())
            bottom = std::max(bottom, borderBox(el).bottom());
        // Answering false keeps the walk going over the whole subtree.
        return false;
    });
    return double(bottom - paddingTop);
}

void LitehtmlDocument::draw(Painter& painter, const Rect& clip)
{
    // The area is widened to whole pixels: the origin is floored and the size is ceiled plus one.
    // So x 10.5, width 20.2 becomes x 10, width 22, which covers 10 to 32.
    Rect r = clip.standardized();
    litehtml::position area(static_cast<int>(std::floor(r.minX())), static_cast<int>(std::floor(r.minY())),
                            static_cast<int>(std::ceil(r.width())) + 1, static_cast<int>(std::ceil(r.height())) + 1);
    Painter::StateSaver saver(painter);
    // The page origin sits at the context's origin, and `area` limits what litehtml draws.
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(painter.cairo()), 0, 0, &area);
}

std::optional<std::string> LitehtmlDocument::linkAt(Point point) const
{
    // The element under the point is tried first, then its ancestors, so a point on text inside a
    // link still finds the link's href.
    const int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
    for (auto el = m_document->root()->get_element_by_point(x, y, x, y); el; el = el->parent())
        if (isLink(el))
            return std::string(el->get_attr("href"));
    return std::nullopt;
}

std::vector<Rect> LitehtmlDocument::linkAreas() const
{
    std::vector<Rect> areas;
    walk(m_document->root(), [&](const litehtml::element::ptr& link) {
        // Answering false even for links keeps the outer walk going through the rest of the page.
        if (!isLink(link))
            return false;
        // The link's words and spaces, joined into one area per line.
        const std::size_t first = areas.size();
        walk(link, [&](const litehtml::element::ptr& el) {
            // Only leaves are measured; boxes with children would cover their leaves' area twice.
            if (el->get_children_count() > 0 || !el->is_visible())
                return false;
            litehtml::position p = borderBox(el);
            // Pieces with no area add nothing.
            if (p.width <= 0 || p.height <= 0)
                return false;
            Rect box{double(p.x), double(p.y), double(p.width), double(p.height)};
            // A piece joins the last area only if that area belongs to this link and has the same
            // top and height. Two words at y 40, 16 high, merge into one rectangle; a word at y 60
            // starts a new one.
            if (areas.size() > first && areas.back().minY() == box.minY() && areas.back().height() == box.height())
                areas.back() = areas.back().unionWith(box);
            else
                areas.push_back(box);
            return false;
        });
        return false;
    });
    return areas;
}

} // namespace qw::platform::desktop
