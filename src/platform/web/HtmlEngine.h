#pragma once

#include <memory>
#include <string>

#include "platform/web/HtmlDocument.h"

namespace qw::platform {

// Turns HTML text into documents a web view shows. The program installs the real engine
// at start-up (the desktop library's litehtml engine); tests of code that uses web views
// install the fake. Engines belong to the main thread.
class HtmlEngine {
public:
    virtual ~HtmlEngine() = default;

    // Parses `html`; relative addresses in it (style sheets, images, links) resolve
    // against `baseUrl`. Style sheets and images are loaded here.
    virtual std::unique_ptr<HtmlDocument> parse(const std::string& html, const std::string& baseUrl) = 0;

    // The engine in force, or nullptr when none has been installed.
    static HtmlEngine* current();
    // Installs an engine (nullptr removes it) and answers the one it replaces.
    static std::shared_ptr<HtmlEngine> install(std::shared_ptr<HtmlEngine> engine);
};

} // namespace qw::platform
