#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/graphics/Size.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _RsvgHandle RsvgHandle;

namespace qw::platform {

struct Rect;

// A picture to draw: a PNG decoded into a Cairo surface, or an SVG document rendered by
// librsvg at whatever size it is drawn (so it stays sharp when scaled).
class Image {
public:
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // By file extension (.png or .svg); nothing when the file is missing or unreadable.
    static std::shared_ptr<Image> fromFile(const std::filesystem::path& file);
    static std::shared_ptr<Image> fromSvgData(std::string_view svg);
    static std::shared_ptr<Image> fromPngFile(const std::filesystem::path& file);

    // The natural size in points.
    Size size() const { return m_size; }
    bool isVector() const { return m_svg != nullptr; }

    // Draws the whole image scaled into `rect` of the context's current user space, whose
    // y axis must point down (the Painter arranges that).
    void render(cairo_t* cr, const Rect& rect, double opacity) const;

private:
    Image() = default;

    cairo_surface_t* m_surface = nullptr;
    RsvgHandle* m_svg = nullptr;
    Size m_size;
};

} // namespace qw::platform
