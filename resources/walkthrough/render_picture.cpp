// Renders an SVG file into a PNG file of a given width (the height keeps the picture's
// proportions), for the pictures the walkthrough pages show. Used only at build time.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE.svg TARGET.png WIDTH\n", argv[0]);
        return 2;
    }
    // std::atoi answers 0 for text that does not start with a number, so such text fails the check
    // below along with zero and negative widths.
    const int width = std::atoi(argv[3]);
    if (width <= 0) {
        std::fprintf(stderr, "render_picture: the width must be a positive whole number, not \"%s\"\n", argv[3]);
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_file(argv[1], &error);
    if (!svg) {
        std::fprintf(stderr, "render_picture: cannot read %s: %s\n", argv[1], error ? error->message : "unknown error");
        return 1;
    }
    double w = 0, h = 0;
    // Only the proportions are taken from the intrinsic size; a picture without usable dimensions
    // cannot be scaled, so it stops here.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg, &w, &h) || w <= 0 || h <= 0) {
        std::fprintf(stderr, "render_picture: %s has no width and height of its own\n", argv[1]);
        return 1;
    }
    // The height keeps the aspect ratio, rounded: a 400 by 300 picture rendered 800 wide gives 300
    // * 800 / 400 = 600.
    const int height = static_cast<int>(std::lround(h * width / w));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The viewport covers the whole surface, so the document is scaled to fill it.
    const RsvgRectangle viewport { 0, 0, static_cast<double>(width), static_cast<double>(height) };
    const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, &error);
    // The drawing context is released before the result is checked; only the surface is needed to
    // write the PNG.
    cairo_destroy(cr);
    int status = 0;
    if (!drawn) {
        std::fprintf(stderr, "render_picture: cannot draw %s: %s\n", argv[1], error ? error->message : "unknown error");
        status = 1;
    } else if (cairo_surface_write_to_png(surface, argv[2]) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "render_picture: cannot write %s\n", argv[2]);
        status = 1;
    }
    // Reached after a failed draw, a failed write or success, so these are freed on each of those
    // three paths.
    cairo_surface_destroy(surface);
    g_object_unref(svg);
    return status;
}
