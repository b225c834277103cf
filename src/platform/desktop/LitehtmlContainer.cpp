/*
 * Serves litehtml as its document container, drawing with cairo and measuring with Pango. Fonts
 * are Face records owned by m_faces and handed to litehtml as opaque handles. One shared Pango
 * layout measures and draws all text. Images are resolved against the base address, loaded from
 * local files only and cached by address. Clips that litehtml pushes stack in m_clips, and every
 * drawing call applies all of them through DrawingScope, which restores the cairo state
 * afterwards.
 */
#include "platform/desktop/LitehtmlContainer.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>
#include <string>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"
#include "platform/web/WebAddress.h"

namespace qw::platform::desktop {

// The font behind a litehtml font handle: its Pango description, litehtml's decoration flags and
// metrics in pixels. It frees the description when destroyed.
struct LitehtmlContainer::Face {
    PangoFontDescription* description = nullptr;
    unsigned decoration = 0;
    int ascent = 0;
    int descent = 0;
    // Positions are distances above the baseline in pixels, as Pango gives them; thicknesses are
    // at least one pixel.
    double underlinePosition = 0;
    double underlineThickness = 1;
    double strikethroughPosition = 0;
    double strikethroughThickness = 1;

    ~Face()
    {
        if (description)
            pango_font_description_free(description);
    }
};

// The drawing context litehtml passes, its state saved with the clips in force applied
// and restored when the scope ends.
class LitehtmlContainer::DrawingScope {
public:
    // A null context saves nothing and applies no clips; callers check cr before drawing.
    DrawingScope(const LitehtmlContainer& container, litehtml::uint_ptr hdc) : cr(reinterpret_cast<cairo_t*>(hdc))
    {
        if (!cr)
            return;
        cairo_save(cr);
        container.applyClips(cr);
    }
    ~DrawingScope()
    {
        if (cr)
            cairo_restore(cr);
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

    cairo_t* const cr;
};

namespace {

constexpr int defaultFontSize = 16;

// litehtml's channels run from 0 to 255 and cairo's from 0 to 1, so 128 becomes about 0.502.
void setColour(cairo_t* cr, const litehtml::web_color& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Strips blanks and both kinds of quote from each end, so a quoted family name loses its quotes; a
// string of nothing else becomes empty.
std::string trimmed(std::string s)
{
    const char* blanks = " \t\r\n\"'";
    auto start = s.find_first_not_of(blanks);
    if (start == std::string::npos)
        return {};
    auto end = s.find_last_not_of(blanks);
    return s.substr(start, end - start + 1);
}

// The Pango family list and weight for a CSS font-family list: the faces the program
// knows by name ("Avenir Next Demi Bold", "kmSBBICsf") become their family and weight;
// other names, generic families included, go to fontconfig as they are.
std::pair<std::string, int> families(const std::string& list, int weight)
{
    std::string result;
    bool first = true;
    int faceWeight = 0;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::string name = trimmed(item);
        if (name.empty())
            continue;
        if (auto font = Font::named(name, defaultFontSize)) {
            // Only the first non-empty name may change the weight, and only when its face is not
            // of weight 400; a known face listed later keeps the asked weight.
            if (first && font->weight() != 400)
                faceWeight = font->weight();
            name = font->family();
        }
        if (!result.empty())
            result += ',';
        result += name;
        first = false;
    }
    // A list with no usable names falls back to the system family.
    if (result.empty())
        result = std::string(Font::systemFamily);
    // A zero faceWeight means no face set one, so the asked weight stays.
    return {result, faceWeight ? faceWeight : weight};
}

// A rounded rectangle with the corners' own radii, scaled down together when
// neighbouring radii would overlap.
void addRoundedRect(cairo_t* cr, double x, double y, double w, double h, const litehtml::border_radiuses& r)
{
    double tlx = r.top_left_x, tly = r.top_left_y, trx = r.top_right_x, try_ = r.top_right_y;
    double brx = r.bottom_right_x, bry = r.bottom_right_y, blx = r.bottom_left_x, bly = r.bottom_left_y;
    double f = 1;
    // Each pair of radii on one side is scaled to fit that side, and the smallest factor is
    // applied to all eight. For example, radii of 80 and 40 on a side of 100 give f = 100/120, so
    // they become about 66.7 and 33.3. The a + b > 0 test keeps a zero sum out of the division.
    auto limit = [&](double a, double b, double side) {
        if (a + b > side && a + b > 0)
            f = std::min(f, side / (a + b));
    };
    limit(tlx, trx, w);
    limit(blx, brx, w);
    limit(tly, bly, h);
    limit(try_, bry, h);
    tlx *= f, tly *= f, trx *= f, try_ *= f, brx *= f, bry *= f, blx *= f, bly *= f;
    // Control points of a quarter ellipse by cubic curves.
    constexpr double k = 0.5522847498;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + tlx, y);
    cairo_line_to(cr, x + w - trx, y);
    // A corner is rounded only when both its radii are positive; otherwise the lines meet square.
    if (trx > 0 && try_ > 0)
        cairo_curve_to(cr, x + w - trx + k * trx, y, x + w, y + try_ - k * try_, x + w, y + try_);
    cairo_line_to(cr, x + w, y + h - bry);
    if (brx > 0 && bry > 0)
        cairo_curve_to(cr, x + w, y + h - bry + k * bry, x + w - brx + k * brx, y + h, x + w - brx, y + h);
    cairo_line_to(cr, x + blx, y + h);
    if (blx > 0 && bly > 0)
        cairo_curve_to(cr, x + blx - k * blx, y + h, x, y + h - bly + k * bly, x, y + h - bly);
    cairo_line_to(cr, x, y + tly);
    if (tlx > 0 && tly > 0)
        cairo_curve_to(cr, x, y + tly - k * tly, x + tlx - k * tlx, y, x + tlx, y);
    cairo_close_path(cr);
}

void addRoundedRect(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r)
{
    addRoundedRect(cr, p.x, p.y, p.width, p.height, r);
}

// A side is drawn only with a positive width, a style that shows and a colour not wholly
// transparent.
bool visible(const litehtml::border& b)
{
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
           b.color.alpha > 0;
}

// Dashed sides alternate three widths on and three off. Dotted sides use zero-length dashes with
// round caps, giving dots one line width across, their centres two widths apart. Other styles stay
// solid.
void setDashes(cairo_t* cr, litehtml::border_style style, double width)
{
    if (style == litehtml::border_style_dashed) {
        const double dashes[] = {3 * width, 3 * width};
        cairo_set_dash(cr, dashes, 2, 0);
    } else if (style == litehtml::border_style_dotted) {
        const double dashes[] = {0, 2 * width};
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_dash(cr, dashes, 2, 0);
    }
}

} // namespace

LitehtmlContainer::LitehtmlContainer(std::string baseUrl) : m_baseUrl(std::move(baseUrl))
{
    // Bundled fonts are registered before the Pango context is made from the default cairo font
    // map.
    FontRegistry::ensureBundledFontsRegistered();
    m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Sizes are in points, one point to a device pixel at scale 1, as everywhere else.
    pango_cairo_context_set_resolution(m_context, 72.0);
    // The one layout reused for every measurement and drawing; see layoutFor.
    m_layout = pango_layout_new(m_context);
}

LitehtmlContainer::~LitehtmlContainer()
{
    g_object_unref(m_layout);
    g_object_unref(m_context);
}

litehtml::uint_ptr LitehtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                                  litehtml::font_style italic, unsigned int decoration,
                                                  litehtml::font_metrics* fm)
{
    // Each call makes a new Face, even for a font asked for before. It lives in m_faces until
    // delete_font, and its address is the handle litehtml keeps.
    auto face = std::make_unique<Face>();
    auto [family, faceWeight] = families(faceName ? faceName : "", weight);
    face->description = pango_font_description_new();
    pango_font_description_set_family(face->description, family.c_str());
    pango_font_description_set_weight(face->description, static_cast<PangoWeight>(faceWeight));
    pango_font_description_set_style(face->description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // litehtml's size is set as an absolute size in device units, scaled to Pango units.
    pango_font_description_set_absolute_size(face->description, size * PANGO_SCALE);
    face->decoration = decoration;

    PangoFontMetrics* metrics = pango_context_get_metrics(m_context, face->description, nullptr);
    // Pango metrics are in Pango units, so an ascent of 12800 is 12.5 pixels and rounds to 13.
    face->ascent = static_cast<int>(std::lround(double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE));
    face->descent = static_cast<int>(std::lround(double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE));
    face->underlinePosition = double(pango_font_metrics_get_underline_position(metrics)) / PANGO_SCALE;
    face->underlineThickness = std::max(1.0, double(pango_font_metrics_get_underline_thickness(metrics)) / PANGO_SCALE);
    face->strikethroughPosition = double(pango_font_metrics_get_strikethrough_position(metrics)) / PANGO_SCALE;
    face->strikethroughThickness = std::max(1.0, double(pango_font_metrics_get_strikethrough_thickness(metrics)) / PANGO_SCALE);
    pango_font_metrics_unref(metrics);

    if (fm) {
        fm->ascent = face->ascent;
        fm->descent = face->descent;
        fm->height = face->ascent + face->descent;
        PangoRectangle ink;
        // The x-height is the ink height of a lone "x", or half the ascent when that measures
        // nothing.
        pango_layout_get_pixel_extents(layoutFor(*face, "x"), &ink, nullptr);
        fm->x_height = ink.height > 0 ? ink.height : face->ascent / 2;
        // Spaces carry the underline and slanted text across word gaps.
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    m_faces.push_back(std::move(face));
    return reinterpret_cast<litehtml::uint_ptr>(m_faces.back().get());
}

void LitehtmlContainer::delete_font(litehtml::uint_ptr font)
{
    // A handle not in m_faces removes nothing. A removed face frees its description, and its
    // handle must not be used again.
    std::erase_if(m_faces, [font](const auto& f) { return reinterpret_cast<litehtml::uint_ptr>(f.get()) == font; });
}

// Sets the shared layout's font and text and returns it. The result is only good until the next
// call, which rewrites both.
PangoLayout* LitehtmlContainer::layoutFor(const Face& face, const char* text)
{
    pango_layout_set_font_description(m_layout, face.description);
    pango_layout_set_text(m_layout, text, -1);
    return m_layout;
}

int LitehtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font)
{
    // A null font or null text measures 0.
    auto* face = reinterpret_cast<Face*>(font);
    if (!face || !text)
        return 0;
    PangoRectangle logical;
    pango_layout_get_extents(layoutFor(*face, text), nullptr, &logical);
    // The logical width is rounded up to whole pixels: 10241 Pango units, just over 10 pixels,
    // gives 11.
    return static_cast<int>(std::ceil(double(logical.width) / PANGO_SCALE));
}

namespace {
// Words longer than this many characters (addresses, paths, long runs of letters) are
// longer than the lines of our pages hold.
constexpr glong longWord = 30;
} // namespace

void LitehtmlContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                                   const std::function<void(const litehtml::tchar_t*)>& on_space)
{
    // The engine breaks lines only between the words it is given, so a long word would run
    // past the page's right edge and be cut off. Our style sheets ask for such words to
    // break instead: a long word is handed over one character (one grapheme) at a time, so
    // that a line may end inside it. Shorter words are handed over whole.
    litehtml::document_container::split_text(
        text,
        [&on_word](const litehtml::tchar_t* word) {
            // Words that are not valid UTF-8, or that have at most longWord characters, go over
            // whole.
            if (!g_utf8_validate(word, -1, nullptr) || g_utf8_strlen(word, -1) <= longWord) {
                on_word(word);
                return;
            }
            const int length = static_cast<int>(std::strlen(word));
            const int characters = static_cast<int>(g_utf8_strlen(word, -1));
            // There is one attribute per character plus one for the end, as pango_get_log_attrs
            // wants.
            std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
            pango_get_log_attrs(word, length, -1, pango_language_get_default(), attrs.data(), characters + 1);
            const char* start = word;
            const char* p = g_utf8_next_char(word);
            // i counts characters and p points just past character i-1. A piece ends at each
            // cursor position and at the end, so a 31-letter word goes over as 31 pieces while a
            // letter with combining marks stays in one piece.
            for (int i = 1; i <= characters; ++i, p = g_utf8_next_char(p)) {
                if (i < characters && !attrs[static_cast<size_t>(i)].is_cursor_position)
                    continue;
                const std::string piece(start, p);
                on_word(piece.c_str());
                start = p;
                // The last piece is handed over at i == characters, before p would step past the
                // end of the string.
                if (i == characters)
                    break;
            }
        },
        on_space);
}

void LitehtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                                  litehtml::web_color color, const litehtml::position& pos)
{
    auto* face = reinterpret_cast<Face*>(font);
    DrawingScope scope(*this, hdc);
    cairo_t* cr = scope.cr;
    if (!face || !text || !cr)
        return;
    PangoLayout* layout = layoutFor(*face, text);
    // The baseline lies `ascent` below the top of the text box, as litehtml placed it.
    const double baseline = pos.y + face->ascent;
    // The layout's own baseline is moved onto litehtml's. With pos.y 100, ascent 12 and a layout
    // baseline of 11, the layout is drawn from y 101 so that its baseline falls on 112.
    const double layoutBaseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    setColour(cr, color);
    cairo_move_to(cr, pos.x, baseline - layoutBaseline);
    pango_cairo_show_layout(cr, layout);

    // Decoration lines are filled rectangles as wide as the text's logical extent. Underline and
    // strikethrough sit at Pango's offsets above the baseline, so a negative underline offset puts
    // the line below it. The overline runs along the top of the text box with the underline's
    // thickness.
    if (face->decoration) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double width = double(logical.width) / PANGO_SCALE;
        auto line = [&](double y, double thickness) {
            cairo_rectangle(cr, pos.x, y, width, thickness);
            cairo_fill(cr);
        };
        if (face->decoration & litehtml::font_decoration_underline)
            line(baseline - face->underlinePosition, face->underlineThickness);
        if (face->decoration & litehtml::font_decoration_linethrough)
            line(baseline - face->strikethroughPosition, face->strikethroughThickness);
        if (face->decoration & litehtml::font_decoration_overline)
            line(pos.y, face->underlineThickness);
    }
}

// For example, 12 CSS points give 16 pixels, and 10 give 13.33, rounded to 13.
int LitehtmlContainer::pt_to_px(int pt) const
{
    // A CSS pixel is one of our points; a CSS point is 4/3 of a pixel.
    return static_cast<int>(std::lround(pt * 96.0 / 72.0));
}

// This is the engine's default size, and also the size at which Font::named is asked when family
// names are matched.
int LitehtmlContainer::get_default_font_size() const { return defaultFontSize; }

const litehtml::tchar_t* LitehtmlContainer::get_default_font_name() const { return Font::systemFamily.data(); }

void LitehtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    DrawingScope scope(*this, hdc);
    cairo_t* cr = scope.cr;
    if (!cr)
        return;
    const litehtml::position& p = marker.pos;
    // A marker image fills the marker box. An image that cannot load leaves the marker out, with
    // no bullet drawn instead.
    if (!marker.image.empty()) {
        if (auto img = image(resolve(marker.image.c_str(), marker.baseurl)))
            img->render(cr, Rect{double(p.x), double(p.y), double(p.width), double(p.height)}, 1);
        return;
    }
    setColour(cr, marker.color);
    const double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
    const double radius = std::min(p.width, p.height) / 2.0;
    switch (marker.marker_type) {
    // An outline of width 1, drawn half a pixel inside the radius, stays within the marker box.
    case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, cx, cy, std::max(0.0, radius - 0.5), 0, 2 * G_PI);
        cairo_stroke(cr);
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
    case litehtml::list_style_type_none: break;
    // Every other style, disc included, is drawn as a filled disc.
    default:
        cairo_arc(cr, cx, cy, radius, 0, 2 * G_PI);
        cairo_fill(cr);
        break;
    }
}

std::string LitehtmlContainer::resolve(const char* src, const char* baseurl) const
{
    // An empty or missing base falls back to the container's. An address that cannot be resolved
    // becomes an empty string, which image() takes as no image.
    std::string base = baseurl && *baseurl ? std::string(baseurl) : m_baseUrl;
    return web_address::resolve(base, src ? src : "").value_or(std::string());
}

std::shared_ptr<Image> LitehtmlContainer::image(const std::string& url)
{
    if (url.empty())
        return nullptr;
    // Failures are cached too, as null, so each address is tried and logged once.
    if (auto it = m_images.find(url); it != m_images.end())
        return it->second;
    std::shared_ptr<Image> loaded;
    // Only addresses that name a local file are loaded; others stay null.
    if (auto file = web_address::localFile(url))
        loaded = Image::fromFile(*file);
    if (!loaded)
        Log::write("web view: cannot load the image \"" + url + "\" (PNG and SVG files are shown)");
    m_images[url] = loaded;
    return loaded;
}

void LitehtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    image(resolve(src, baseurl));
}

void LitehtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    // A missing image measures 0 by 0.
    if (auto img = image(resolve(src, baseurl))) {
        sz.width = static_cast<int>(std::lround(img->size().width));
        sz.height = static_cast<int>(std::lround(img->size().height));
    } else {
        sz.width = sz.height = 0;
    }
}

void LitehtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    DrawingScope scope(*this, hdc);
    cairo_t* cr = scope.cr;
    if (!cr)
        return;
    // Both the colour and the image are clipped to the clip box with its rounded corners.
    addRoundedRect(cr, bg.clip_box, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
        setColour(cr, bg.color);
        cairo_paint(cr);
    }
    std::shared_ptr<Image> img = bg.image.empty() ? nullptr : image(resolve(bg.image.c_str(), bg.baseurl.c_str()));
    const int w = bg.image_size.width, h = bg.image_size.height;
    if (img && w > 0 && h > 0) {
        if (bg.repeat == litehtml::background_repeat_no_repeat) {
            img->render(cr, Rect{double(bg.position_x), double(bg.position_y), double(w), double(h)}, 1);
        } else {
            // One tile at the image's drawn size, repeated along the axes asked for.
            cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* tc = cairo_create(tile);
            img->render(tc, Rect{0, 0, double(w), double(h)}, 1);
            cairo_destroy(tc);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_matrix_t m;
            // The pattern's origin is moved to the background position. With position_x 10, user x
            // 10 maps to the tile's left edge, and the tile repeats to both sides from there.
            cairo_matrix_init_translate(&m, -bg.position_x, -bg.position_y);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_set_source(cr, pattern);
            const litehtml::position& c = bg.clip_box;
            // repeat-x fills one band as tall as the tile, at position_y, across the clip box.
            // repeat-y fills one band as wide as the tile down it, and anything else fills the
            // whole clip box.
            switch (bg.repeat) {
            case litehtml::background_repeat_repeat_x: cairo_rectangle(cr, c.x, bg.position_y, c.width, h); break;
            case litehtml::background_repeat_repeat_y: cairo_rectangle(cr, bg.position_x, c.y, w, c.height); break;
            default: cairo_rectangle(cr, c.x, c.y, c.width, c.height); break;
            }
            cairo_fill(cr);
            cairo_pattern_destroy(pattern);
            cairo_surface_destroy(tile);
        }
    }
}

void LitehtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                     const litehtml::position& draw_pos, bool)
{
    const litehtml::border* sides[] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
    // With no visible side nothing is drawn, and a null context draws nothing.
    if (!hdc || std::none_of(std::begin(sides), std::end(sides), [](auto* b) { return visible(*b); }))
        return;
    DrawingScope scope(*this, hdc);
    cairo_t* cr = scope.cr;
    const litehtml::position& p = draw_pos;
    const auto& t = borders.top;
    // Uniform means every side has the top's width, style and colour.
    const bool uniform = std::all_of(std::begin(sides), std::end(sides), [&](auto* b) {
        return b->width == t.width && b->style == t.style && b->color.red == t.color.red && b->color.green == t.color.green &&
               b->color.blue == t.color.blue && b->color.alpha == t.color.alpha;
    });
    if (uniform) {
        // One stroke along the middle of the border, its corners following the radii.
        const double half = t.width / 2.0;
        litehtml::border_radiuses r = borders.radius;
        auto shrink = [half](int v) { return static_cast<int>(std::max(0.0, v - half)); };
        r.top_left_x = shrink(r.top_left_x), r.top_left_y = shrink(r.top_left_y);
        r.top_right_x = shrink(r.top_right_x), r.top_right_y = shrink(r.top_right_y);
        r.bottom_right_x = shrink(r.bottom_right_x), r.bottom_right_y = shrink(r.bottom_right_y);
        r.bottom_left_x = shrink(r.bottom_left_x), r.bottom_left_y = shrink(r.bottom_left_y);
        // With width 4 on a box at 0,0 of 100 by 50, the stroke's path is the rectangle at 2,2 of
        // 96 by 46. Each radius is 2 less, but not below 0, so the stroke covers the border band.
        addRoundedRect(cr, p.x + half, p.y + half, p.width - t.width, p.height - t.width, r);
        setColour(cr, t.color);
        cairo_set_line_width(cr, t.width);
        setDashes(cr, t.style, t.width);
        cairo_stroke(cr);
    } else {
        // The ring between the outer edge and the padding edge, shared out among the
        // sides along the lines from the box's corners to its middle.
        litehtml::border_radiuses inner = borders.radius;
        litehtml::margins widths;
        widths.left = borders.left.width, widths.right = borders.right.width;
        widths.top = borders.top.width, widths.bottom = borders.bottom.width;
        // inner holds the radii less the side widths, as litehtml's operator computes them, and
        // rounds the padding edge.
        inner -= widths;
        // Even-odd filling of the outer and inner outlines makes a clip of the ring alone.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        addRoundedRect(cr, p, borders.radius);
        addRoundedRect(cr, p.x + widths.left, p.y + widths.top, p.width - widths.left - widths.right,
                       p.height - widths.top - widths.bottom, inner);
        cairo_clip(cr);
        const double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0;
        const double x0 = p.x, y0 = p.y, x1 = p.x + p.width, y1 = p.y + p.height;
        // The rows follow the order of sides: top, right, bottom, left. Each side's triangle runs
        // along its outer edge to the box's middle, so neighbouring sides meet on the diagonals.
        const double corners[4][4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
        for (int i = 0; i < 4; ++i) {
            // An invisible side leaves its triangle empty, and the ring shows through there.
            if (!visible(*sides[i]))
                continue;
            cairo_move_to(cr, corners[i][0], corners[i][1]);
            cairo_line_to(cr, corners[i][2], corners[i][3]);
            cairo_line_to(cr, cx, cy);
            cairo_close_path(cr);
            setColour(cr, sides[i]->color);
            cairo_fill(cr);
        }
    }
}

void LitehtmlContainer::set_caption(const litehtml::tchar_t*) {}

void LitehtmlContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    // A new base is resolved against the current one; an empty one changes nothing.
    if (base_url && *base_url)
        m_baseUrl = resolve(base_url, nullptr);
}

void LitehtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

// Clicks reach the web view, which finds the link under the mouse itself.
void LitehtmlContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}

void LitehtmlContainer::set_cursor(const litehtml::tchar_t*) {}

void LitehtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    // Glib returns a newly allocated string, which is copied into text and then freed.
    auto replace = [&text](gchar* changed) {
        text = changed;
        g_free(changed);
    };
    switch (tt) {
    case litehtml::text_transform_uppercase: replace(g_utf8_strup(text.c_str(), -1)); break;
    case litehtml::text_transform_lowercase: replace(g_utf8_strdown(text.c_str(), -1)); break;
    // Only the first character of the whole text is changed, to title case. Text that does not
    // begin with valid UTF-8 stays as it is.
    case litehtml::text_transform_capitalize:
        if (!text.empty()) {
            gunichar first = g_utf8_get_char_validated(text.c_str(), -1);
            if (first != gunichar(-1) && first != gunichar(-2)) {
                // Six bytes hold any character g_unichar_to_utf8 writes.
                char buffer[6];
                int length = g_unichar_to_utf8(g_unichar_totitle(first), buffer);
                text = std::string(buffer, length) + std::string(g_utf8_next_char(text.c_str()));
            }
        }
        break;
    default: break;
    }
}

void LitehtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    std::string address = resolve(url.c_str(), baseurl.c_str());
    auto css = web_address::readLocal(address);
    // A sheet that cannot be read becomes empty text. It is logged by its resolved address or,
    // when there is none, as written.
    if (!css) {
        Log::write("web view: cannot load the style sheet \"" + (address.empty() ? url : address) + "\"");
        text.clear();
        return;
    }
    text = *css;
    // Addresses inside the style sheet resolve against its own.
    baseurl = address;
}

void LitehtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                                 bool valid_y)
{
    // An axis that does not clip gets an edge far beyond any page.
    constexpr int far = 1 << 24;
    // An axis not valid for clipping spans ±far, that is ±16777216 pixels, so only the other axis
    // clips.
    Clip clip{pos, bdr_radius};
    if (!valid_x) {
        clip.box.x = -far;
        clip.box.width = 2 * far;
    }
    if (!valid_y) {
        clip.box.y = -far;
        clip.box.height = 2 * far;
    }
    // Clips stack: del_clip removes the newest and ignores an empty stack.
    m_clips.push_back(clip);
}

void LitehtmlContainer::del_clip()
{
    if (!m_clips.empty())
        m_clips.pop_back();
}

void LitehtmlContainer::applyClips(cairo_t* cr) const
{
    // Each clip narrows the one before, so drawing lands only where all of them overlap.
    for (const Clip& c : m_clips) {
        addRoundedRect(cr, c.box, c.radii);
        cairo_clip(cr);
    }
}

void LitehtmlContainer::get_client_rect(litehtml::position& client) const
{
    // The client area is the viewport's width with a height of 0, the same numbers media queries
    // see.
    client = litehtml::position(0, 0, m_viewportWidth, 0);
}

std::shared_ptr<litehtml::element> LitehtmlContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                                     const std::shared_ptr<litehtml::document>&)
{
    // A null result leaves every tag to litehtml's own elements.
    return nullptr;
}

void LitehtmlContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_viewportWidth;
    media.height = media.device_height = 0;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void LitehtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture = "en-US";
}

} // namespace qw::platform::desktop
