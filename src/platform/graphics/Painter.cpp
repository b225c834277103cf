/*
 * Draws shapes, text and images into a Cairo context for a view whose y axis points up or down, as
 * `m_flipped` says. Shapes are replayed from a Path by `addPath` and painted with a colour clamped
 * by `setSource`. Text and images pass through `upright`, which mirrors the space when y points up
 * so Pango and image rendering always see y growing downward from the rectangle's top. Text is
 * laid out by Pango at 72 dpi, so a point size equals user-space units. The one-line text calls
 * first build a throwaway layout with `measureLine` or `firstBaseline` to find the box, then draw
 * into it. A StateSaver pairs `cairo_save` and `cairo_restore` and also puts the flipped flag
 * back, so the two never disagree.
 */
#include "platform/graphics/Painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/Image.h"

namespace qw::platform {

// The flag is captured here and written back in the destructor alongside the Cairo state.
Painter::StateSaver::StateSaver(Painter& painter) : m_painter(painter), m_flipped(painter.m_flipped)
{
    cairo_save(painter.m_cr);
}

Painter::StateSaver::~StateSaver()
{
    cairo_restore(m_painter.m_cr);
    m_painter.m_flipped = m_flipped;
}

void Painter::setSource(Colour c)
{
    // Out-of-range components are pinned: a red of 1.2 becomes 1, and -0.1 becomes 0.
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    cairo_set_source_rgba(m_cr, clamp(c.red()), clamp(c.green()), clamp(c.blue()), clamp(c.alpha()));
}

void Painter::addPath(const Path& path)
{
    // Drops any pending path so that it is not filled together with this one. A CurveTo element
    // keeps its points as control1, control2, end, the order `cairo_curve_to` takes.
    cairo_new_path(m_cr);
    for (const Path::Element& e : path.elements()) {
        switch (e.op) {
        case Path::Op::MoveTo: cairo_move_to(m_cr, e.points[0].x, e.points[0].y); break;
        case Path::Op::LineTo: cairo_line_to(m_cr, e.points[0].x, e.points[0].y); break;
        case Path::Op::CurveTo:
            cairo_curve_to(m_cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case Path::Op::Close: cairo_close_path(m_cr); break;
        }
    }
}

void Painter::fillRect(const Rect& rect, Colour colour)
{
    // Standardising lets a rectangle with negative extents still fill; a zero width or height
    // returns before the source is changed.
    Rect r = rect.standardized();
    if (r.isEmpty())
        return;
    setSource(colour);
    cairo_rectangle(m_cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_fill(m_cr);
}

void Painter::strokeRect(const Rect& rect, Colour colour, double width)
{
    // A stroke is centred on its path, so insetting by half the width keeps it inside the
    // rectangle: (0,0,10,10) at width 1 becomes (0.5,0.5,9,9), and the line covers 0–1 and 9–10. A
    // negative size after the inset means the border is wider than the rectangle, and nothing is
    // drawn.
    Rect r = rect.standardized().insetBy(width / 2, width / 2);
    if (width <= 0 || r.size.width < 0 || r.size.height < 0)
        return;
    setSource(colour);
    cairo_set_line_width(m_cr, width);
    cairo_rectangle(m_cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_stroke(m_cr);
}

void Painter::fillPath(const Path& path, Colour colour)
{
    if (path.isEmpty())
        return;
    setSource(colour);
    addPath(path);
    // Nonzero winding: overlapping subpaths that run the same way stay filled. It is set on every
    // fill because the context may hold another rule.
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
}

void Painter::fillPathWithGradient(const Path& path, Point from, Point to,
                                   const std::vector<std::pair<double, Colour>>& stops)
{
    if (path.isEmpty() || stops.empty())
        return;
    // Stop offsets are clamped to 0…1 like the colour components. The pattern is destroyed only
    // after the fill has used it.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
    for (const auto& [offset, c] : stops)
        cairo_pattern_add_color_stop_rgba(pattern, clamp(offset), clamp(c.red()), clamp(c.green()), clamp(c.blue()),
                                          clamp(c.alpha()));
    cairo_set_source(m_cr, pattern);
    addPath(path);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(m_cr);
    cairo_pattern_destroy(pattern);
}

void Painter::strokePath(const Path& path, Colour colour)
{
    // A line width of zero or less draws nothing.
    if (path.isEmpty() || path.lineWidth() <= 0)
        return;
    setSource(colour);
    addPath(path);
    cairo_set_line_width(m_cr, path.lineWidth());
    cairo_stroke(m_cr);
}

void Painter::drawLine(Point from, Point to, Colour colour, double width)
{
    // A width of zero or less therefore draws nothing, through `strokePath`.
    Path p;
    p.moveTo(from).lineTo(to);
    p.setLineWidth(width);
    strokePath(p, colour);
}

template<typename F>
void Painter::upright(const Rect& rect, F&& draw)
{
    Rect r = rect.standardized();
    cairo_save(m_cr);
    // y maps to minY + maxY − y: for a rectangle spanning 10–30, 10 lands on 30 and 30 on 10, so
    // drawing from r.minY starts at the visual top of a y-up view.
    if (!m_flipped) {
        // Mirror the rectangle onto itself so that y runs down from its top edge.
        cairo_translate(m_cr, 0, r.minY() + r.maxY());
        cairo_scale(m_cr, 1, -1);
    }
    draw(r);
    // Undoes the mirror together with any source or path the drawing left behind.
    cairo_restore(m_cr);
}

namespace {
PangoAlignment pangoAlignment(TextAlignment a)
{
    switch (a) {
    case TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    // Left, Justified and Natural all land here; Justified also gets Pango's justify flag in
    // `attributedLayout`.
    default: return PANGO_ALIGN_LEFT;
    }
}

PangoLayout* makeLayout(cairo_t* cr, double width)
{
    FontRegistry::ensureBundledFontsRegistered();
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // At 72 dpi one point equals one user-space unit; updating from `cr` lets the layout follow
    // the context's current transform, the mirror included.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72.0);
    pango_cairo_update_layout(cr, layout);
    // A width of zero or less leaves the layout unwrapped, one line per paragraph.
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

// Maps 0…1 to 0…65535 with rounding: 0.5 gives 32767.5 + 0.5, so 32768.
guint16 channel(double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }
} // namespace

void Painter::drawText(std::string_view text, const Rect& rect, const Font& font, Colour colour, TextAlignment alignment)
{
    AttributedString s{std::string(text), {font, colour, alignment}};
    drawAttributedString(s, rect);
}

void Painter::drawAttributedString(const AttributedString& text, const Rect& rect) { drawAttributed(text, rect, true); }

void Painter::drawAttributedString(const AttributedString& text, Point topLeft)
{
    if (text.length() == 0)
        return;
    Size size = measureLine(text);
    // In a y-up view the box extends below the given point: topLeft.y 100 and height 16 give a box
    // from 84 to 100, whose visual top is 100.
    Rect r = m_flipped ? Rect{topLeft.x, topLeft.y, size.width, size.height}
                       : Rect{topLeft.x, topLeft.y - size.height, size.width, size.height};
    drawAttributed(text, r, false);
}

void Painter::drawAttributedStringFromBaseline(const AttributedString& text, const Rect& rect)
{
    if (text.length() == 0)
        return;
    Size size = measureLine(text);
    double baseline = firstBaseline(text);
    // The line's box in the drawing space, its baseline on the rectangle's origin.
    double top = m_flipped ? rect.minY() - baseline : rect.minY() + baseline - size.height;
    Rect line{rect.minX(), top, size.width, size.height};
    // Keeps the clip below local to this call.
    StateSaver saver(*this);
    clipRect({rect.minX(), top, std::max(0.0, rect.width()), size.height});
    drawAttributed(text, line, false);
}

namespace {
PangoLayout* attributedLayout(cairo_t* cr, const AttributedString& text, double width);
} // namespace

Size Painter::measureLine(const AttributedString& text) const
{
    // Width 0 measures the unwrapped line; Pango reports its sizes in Pango units, divided back by
    // PANGO_SCALE.
    PangoLayout* layout = attributedLayout(m_cr, text, 0);
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    g_object_unref(layout);
    return {double(w) / PANGO_SCALE, double(h) / PANGO_SCALE};
}

double Painter::firstBaseline(const AttributedString& text) const
{
    PangoLayout* layout = attributedLayout(m_cr, text, 0);
    // The distance from the layout's top to its first baseline.
    double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    return baseline;
}

void Painter::drawAttributed(const AttributedString& text, const Rect& rect, bool wrap)
{
    if (text.length() == 0)
        return;
    upright(rect, [&](const Rect& r) {
        // Only the rectangle form wraps, at the rectangle's width in the upright space.
        PangoLayout* layout = attributedLayout(m_cr, text, wrap ? r.width() : 0);
        // Black is the colour that runs without a foreground attribute are drawn in.
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
        cairo_move_to(m_cr, r.minX(), r.minY());
        pango_cairo_show_layout(m_cr, layout);
        g_object_unref(layout);
    });
}

namespace {
PangoLayout* attributedLayout(cairo_t* cr, const AttributedString& text, double width)
{
    {
        PangoLayout* layout = makeLayout(cr, width);
        pango_layout_set_text(layout, text.string().data(), static_cast<int>(text.length()));
        // The first character's attributes set the layout's base font and its single alignment;
        // runs may override the font but not the alignment.
        Font base = Font::system(13);
        AttributedString::Attributes first = text.attributesAt(0);
        PangoFontDescription* desc = pango_font_description_from_string((first.font ? *first.font : base).pangoDescription().c_str());
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        pango_layout_set_alignment(layout, pangoAlignment(first.alignment.value_or(TextAlignment::Left)));
        if (first.alignment == TextAlignment::Justified)
            pango_layout_set_justify(layout, true);

        PangoAttrList* attrs = pango_attr_list_new();
        for (const AttributedString::Run& run : text.runs()) {
            auto add = [&](PangoAttribute* a) {
                // Pango reads these indices as byte offsets into the text.
                a->start_index = static_cast<guint>(run.start);
                a->end_index = static_cast<guint>(run.start + run.length);
                pango_attr_list_insert(attrs, a);
            };
            if (run.attributes.font) {
                PangoFontDescription* d = pango_font_description_from_string(run.attributes.font->pangoDescription().c_str());
                // Pango copies the description, so it can be freed right after.
                add(pango_attr_font_desc_new(d));
                pango_font_description_free(d);
            }
            if (run.attributes.foregroundColor) {
                const Colour& c = *run.attributes.foregroundColor;
                add(pango_attr_foreground_new(channel(c.red()), channel(c.green()), channel(c.blue())));
                // Alpha is raised to at least 1 of 65535: a fully transparent colour gives channel
                // 0, which is sent as 1.
                add(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha()))));
            }
        }
        pango_layout_set_attributes(layout, attrs);
        // The layout holds its own reference to the list.
        pango_attr_list_unref(attrs);
        return layout;
    }
}
} // namespace

void Painter::drawImage(const Image& image, const Rect& rect, double opacity)
{
    upright(rect, [&](const Rect& r) { image.render(m_cr, r, opacity); });
}

void Painter::clipRect(const Rect& rect)
{
    Rect r = rect.standardized();
    // Intersects with the current clip; only a StateSaver going out of scope widens it again.
    cairo_rectangle(m_cr, r.minX(), r.minY(), r.width(), r.height());
    cairo_clip(m_cr);
}

void Painter::clipPath(const Path& path)
{
    // Replaces any pending path with this one before clipping.
    addPath(path);
    cairo_clip(m_cr);
}

// Moves later drawing until an enclosing StateSaver restores; the flipped flag is untouched.
void Painter::translate(double dx, double dy) { cairo_translate(m_cr, dx, dy); }

} // namespace qw::platform
