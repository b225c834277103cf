/*
 * Loads images from SVG or PNG and draws them with cairo. An Image holds a librsvg handle or a
 * cairo image surface, plus its natural size. The factories answer null when loading fails, and
 * render stretches the image into a rectangle.
 */
#include "platform/graphics/Image.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "platform/graphics/Rect.h"

namespace qw::platform {

Image::~Image()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
    if (m_svg)
        g_object_unref(m_svg);
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& file)
{
    auto ext = file.extension().string();
    // The format is chosen by extension alone and case-sensitively, so ".SVG" or ".jpg" yields
    // null.
    if (ext == ".svg")
        return [&]() -> std::shared_ptr<Image> {
            GError* error = nullptr;
            RsvgHandle* h = rsvg_handle_new_from_file(file.c_str(), &error);
            if (!h) {
                if (error)
                    g_error_free(error);
                return nullptr;
            }
            std::shared_ptr<Image> img(new Image);
            img->m_svg = h;
            gdouble w = 0, hgt = 0;
            // When librsvg cannot give a size in pixels, the logical extent of the whole document
            // is used instead.
            if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt)) {
                RsvgRectangle ink{}, logical{};
                rsvg_handle_get_geometry_for_layer(h, nullptr, nullptr, &ink, &logical, nullptr);
                w = logical.width;
                hgt = logical.height;
            }
            img->m_size = {w, hgt};
            return img;
        }();
    if (ext == ".png")
        return fromPngFile(file);
    return nullptr;
}

std::shared_ptr<Image> Image::fromSvgData(std::string_view svg)
{
    GError* error = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (!h) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    std::shared_ptr<Image> img(new Image);
    img->m_svg = h;
    gdouble w = 0, hgt = 0;
    rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt);
    img->m_size = {w, hgt};
    return img;
}

std::shared_ptr<Image> Image::fromPngFile(const std::filesystem::path& file)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    // cairo answers a missing or bad file with an error surface rather than null, so the status
    // tells of failure, and that surface must still be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    std::shared_ptr<Image> img(new Image);
    img->m_surface = s;
    img->m_size = {double(cairo_image_surface_get_width(s)), double(cairo_image_surface_get_height(s))};
    return img;
}

void Image::render(cairo_t* cr, const Rect& rect, double opacity) const
{
    Rect r = rect.standardized();
    if (r.isEmpty())
        return;
    cairo_save(cr);
    if (m_svg) {
        RsvgRectangle viewport{r.minX(), r.minY(), r.width(), r.height()};
        // Partial opacity draws into a group first and paints it once with alpha, so overlapping
        // shapes do not show through one another.
        if (opacity < 1)
            cairo_push_group(cr);
        rsvg_handle_render_document(m_svg, cr, &viewport, nullptr);
        if (opacity < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, opacity);
        }
    } else if (m_surface && m_size.width > 0 && m_size.height > 0) {
        cairo_translate(cr, r.minX(), r.minY());
        // The two scales are independent, so a 100×50 image in a 200×200 rect is stretched by 2
        // across and by 4 down.
        cairo_scale(cr, r.width() / m_size.width, r.height() / m_size.height);
        cairo_set_source_surface(cr, m_surface, 0, 0);
        // Painting covers the whole clip, so clipping to the image's bounds limits the paint to
        // the image.
        cairo_rectangle(cr, 0, 0, m_size.width, m_size.height);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

} // namespace qw::platform
