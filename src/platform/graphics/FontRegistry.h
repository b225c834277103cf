#pragma once

#include <filesystem>

namespace qw::platform {

// Makes the font files we ship known to fontconfig, so that Pango finds the title font
// by its family name. Registration happens once per process, before the first layout.
class FontRegistry {
public:
    // Registers every .ttf/.otf file in the resources' fonts folder; safe to call often.
    static void ensureBundledFontsRegistered();
    // Registers one file; false when fontconfig refuses it (missing or not a font).
    static bool registerFontFile(const std::filesystem::path& file);
    static std::filesystem::path bundledFontsDirectory();
};

} // namespace qw::platform
