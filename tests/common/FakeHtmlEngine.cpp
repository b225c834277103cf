/*
 * Parses a page by recording its HTML and base URL and wrapping it in a FakeDocument. That
 * document strips the tags and measures what remains with the current TextMeasurer in the 16-point
 * system font. layout must run before contentSize, scroll heights or draw give a real size,
 * because m_size stays default until then. The engine's scroll height at parse time is fixed into
 * each document.
 */
#include "common/FakeHtmlEngine.h"

#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextMeasurer.h"

namespace qw::platform {

namespace {

// Drops everything from '<' to '>'; for example "<p>a b</p>" gives "a b". A stray '>' outside a
// tag is dropped too, and entities stay as written.
std::string withoutTags(const std::string& html)
{
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

class FakeDocument final : public HtmlDocument {
public:
    FakeDocument(std::string html, std::optional<double> scrollHeight)
        : m_html(std::move(html)), m_text(withoutTags(m_html)), m_scrollHeight(scrollHeight)
    {
    }

    void layout(double width) override { m_size = TextMeasurer::current().measure(m_text, font(), width); }
    Size contentSize() const override { return m_size; }
    std::optional<double> scrollHeightOfElement(std::string_view id) const override
    {
        const std::string name(id);
        // An id counts only when written exactly as id="name" or id='name'. Unquoted id=name
        // answers nullopt.
        if (m_html.find("id=\"" + name + "\"") == std::string::npos && m_html.find("id='" + name + "'") == std::string::npos)
            return std::nullopt;
        // Without a set height, the element is as tall as the whole laid-out text.
        return m_scrollHeight.value_or(m_size.height);
    }
    void draw(Painter& painter, const Rect&) override
    {
        painter.drawText(m_text, {0, 0, m_size.width, m_size.height}, font(), Colour::black());
    }
    std::optional<std::string> linkAt(Point) const override { return std::nullopt; }
    std::vector<Rect> linkAreas() const override { return {}; }

private:
    static Font font() { return Font::system(16); }

    std::string m_html;
    std::string m_text;
    std::optional<double> m_scrollHeight;
    Size m_size;
};

} // namespace

std::unique_ptr<HtmlDocument> FakeHtmlEngine::parse(const std::string& html, const std::string& baseUrl)
{
    parsed.push_back({html, baseUrl});
    return std::make_unique<FakeDocument>(html, m_scrollHeight);
}

} // namespace qw::platform
