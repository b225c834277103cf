#pragma once

#include <memory>
#include <string>

#include <litehtml/litehtml.h>

#include "platform/desktop/LitehtmlContainer.h"
#include "platform/web/HtmlDocument.h"

namespace qw::platform::desktop {

// A page parsed by litehtml, with the container that serves it.
class LitehtmlDocument final : public HtmlDocument {
public:
    LitehtmlDocument(const std::string& html, const std::string& baseUrl, litehtml::context& context);

    void layout(double width) override;
    Size contentSize() const override;
    std::optional<double> scrollHeightOfElement(std::string_view id) const override;
    void draw(Painter& painter, const Rect& clip) override;
    std::optional<std::string> linkAt(Point point) const override;
    std::vector<Rect> linkAreas() const override;

private:
    // The container goes after the document that uses it.
    std::unique_ptr<LitehtmlContainer> m_container;
    litehtml::document::ptr m_document;
};

} // namespace qw::platform::desktop
