#include "platform/graphics/PangoTextMeasurer.h"

#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>

#include "platform/graphics/FontRegistry.h"

namespace qw::platform {

namespace {
// One Pango context for measuring, made on first use on the main thread.
PangoContext* measuringContext()
{
    static PangoContext* context = [] {
        FontRegistry::ensureBundledFontsRegistered();
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(c, 72.0);
        return c;
    }();
    return context;
}
} // namespace

Size PangoTextMeasurer::measure(std::string_view text, const Font& font, double wrapWidth) const
{
    // Layouts ask for the same titles at every pass: the answers of recent questions are
    // kept (fonts never change under a description; the cache starts over when full).
    static std::unordered_map<std::string, Size> recent;
    std::string key = font.pangoDescription();
    key += '\0';
    key += std::to_string(wrapWidth);
    key += '\0';
    key += text;
    if (auto found = recent.find(key); found != recent.end())
        return found->second;
    const Size size = measureNow(text, font, wrapWidth);
    if (recent.size() >= 1024)
        recent.clear();
    recent.emplace(std::move(key), size);
    return size;
}

Size PangoTextMeasurer::measureNow(std::string_view text, const Font& font, double wrapWidth)
{
    PangoLayout* layout = pango_layout_new(measuringContext());
    PangoFontDescription* desc = pango_font_description_from_string(font.pangoDescription().c_str());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

double PangoTextMeasurer::lineHeight(const Font& font) const
{
    return measure("", font).height;
}

} // namespace qw::platform
