#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/web/HtmlEngine.h"

namespace qw::platform {

// An HTML engine for tests of code that uses web views, without fonts or layout of its
// own: a page is its text without the tags, measured with the installed text measurer
// in the system font at 16 points, wrapped at the view's width. Every element with an
// id measures as high as that text, unless the test sets the height. It records the
// pages it parsed and has no links under the mouse (tests follow links directly).
class FakeHtmlEngine final : public HtmlEngine {
public:
    struct Page {
        std::string html;
        std::string baseUrl;
    };

    std::unique_ptr<HtmlDocument> parse(const std::string& html, const std::string& baseUrl) override;

    // The scroll height that every element with an id answers in the pages parsed from
    // now on.
    void setScrollHeight(std::optional<double> height) { m_scrollHeight = height; }

    std::vector<Page> parsed;

private:
    std::optional<double> m_scrollHeight;
};

} // namespace qw::platform
