#pragma once

#include <memory>
#include <string>

#include <litehtml/litehtml.h>

#include "platform/web/HtmlEngine.h"

namespace qw::platform::desktop {

// The program's HTML engine: litehtml, with our own master style sheet, drawing
// through the LitehtmlContainer.
class LitehtmlEngine final : public HtmlEngine {
public:
    LitehtmlEngine();

    std::unique_ptr<HtmlDocument> parse(const std::string& html, const std::string& baseUrl) override;

    // Makes this engine the one web views use; the program calls it at start-up.
    static void install();

private:
    litehtml::context m_context;
};

} // namespace qw::platform::desktop
