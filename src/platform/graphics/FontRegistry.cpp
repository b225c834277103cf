/*
 * Adds font files to fontconfig's current configuration as application fonts, then tells Pango's
 * default font map so that later layouts see them. The bundled folder is scanned once per process.
 */
#include "platform/graphics/FontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>
#include <system_error>

#include "platform/foundation/Bundle.h"

namespace qw::platform {

std::filesystem::path FontRegistry::bundledFontsDirectory()
{
    return Bundle::mainBundle().resourcePath() / "fonts";
}

bool FontRegistry::registerFontFile(const std::filesystem::path& file)
{
    if (!FcInit())
        return false;
    if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str())))
        return false;
    // A font map made before the registration keeps its old font list until told.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    // Only a fontconfig-backed map has a font list to refresh; other maps are left alone.
    if (PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    return true;
}

void FontRegistry::ensureBundledFontsRegistered()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::error_code ec;
        // The error_code overload makes a missing or unreadable folder end the loop quietly.
        // Extensions match case-sensitively, and a refused file is skipped without notice.
        for (const auto& entry : std::filesystem::directory_iterator(bundledFontsDirectory(), ec)) {
            auto ext = entry.path().extension();
            if (ext == ".ttf" || ext == ".otf")
                registerFontFile(entry.path());
        }
    });
}

} // namespace qw::platform
