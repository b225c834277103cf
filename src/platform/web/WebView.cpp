/*
 * Drives the web view's loads with a generation counter. Each navigation increments m_generation,
 * and each later step (policy answer, commit, finish, stop) first checks that its generation is
 * still current, so a newer load cancels an older one. loadHTMLString and followLink both go
 * through decidePolicy. commit parses the page with the installed HtmlEngine and posts finish to
 * the main run loop, which tells the frame-load delegate. document() lays the page out lazily at
 * the view's width, and a press and release on the same link become a followLink.
 */
#include "platform/web/WebView.h"

#include <cctype>
#include <cmath>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Painter.h"
#include "platform/views/Event.h"
#include "platform/views/Window.h"
#include "platform/web/HtmlEngine.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebPolicyDecisionListener.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::platform {

namespace {

// The id in "document.getElementById('ID').scrollHeight", with or without the closing
// semicolon and blanks around the parts, or nothing for any other script.
std::optional<std::string> scrollHeightQuery(std::string_view script)
{
    // trim is applied before each part, so blanks are allowed between the parts but not inside
    // them. For example, "  document.getElementById( 'content' ).scrollHeight ;" gives "content".
    auto trim = [](std::string_view& s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
            s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
            s.remove_suffix(1);
    };
    auto take = [&](std::string_view& s, std::string_view word) {
        trim(s);
        if (!s.starts_with(word))
            return false;
        s.remove_prefix(word.size());
        return true;
    };
    std::string_view s = script;
    trim(s);
    // At most one semicolon is dropped; blanks before it are trimmed later.
    if (s.ends_with(';'))
        s.remove_suffix(1);
    if (!take(s, "document.getElementById") || !take(s, "("))
        return std::nullopt;
    trim(s);
    if (s.empty() || (s.front() != '\'' && s.front() != '"'))
        return std::nullopt;
    const char quote = s.front();
    // No escapes are read: the id runs to the first quote that matches the opening one.
    const auto close = s.find(quote, 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string id(s.substr(1, close - 1));
    s.remove_prefix(close + 1);
    if (!take(s, ")") || !take(s, ".scrollHeight"))
        return std::nullopt;
    trim(s);
    if (!s.empty())
        return std::nullopt;
    return id;
}

// Loads finish from the main loop; a view used without one is a programming error.
RunLoop& mainLoop()
{
    RunLoop* loop = RunLoop::main();
    if (!loop)
        throw runtime::RuntimeError("a web view loads on the main run loop, and none is installed");
    return *loop;
}

} // namespace

WebView::WebView(Rect frame) : WebView(platformClass("WebView"), frame) {}

WebView::WebView(runtime::Class& cls, Rect frame) : View(cls, frame) {}

WebView::~WebView() = default;

std::shared_ptr<WebFrame> WebView::mainFrame()
{
    // The frame is made on first use, and every later call returns that same frame.
    if (!m_mainFrame)
        m_mainFrame = std::make_shared<WebFrame>(*this);
    return m_mainFrame;
}

void WebView::loadHTMLString(std::string html, std::string baseUrl)
{
    RunLoop& loop = mainLoop();
    // The generation is incremented before posting. A load whose posted task is still queued then
    // sees a mismatch and returns. For example, after two calls in a row, the first task holds 1,
    // the view holds 2, and the first task does nothing.
    const std::uint64_t generation = ++m_generation;
    m_loading = true;
    std::weak_ptr<WebView> weak = protectedSelf<WebView>();
    // Posting makes the policy question and everything after it run from the run loop, never
    // inside this call. The weak pointer keeps queued tasks from keeping the view alive.
    loop.post([weak, generation, html = std::move(html), baseUrl = std::move(baseUrl)]() mutable {
        auto self = weak.lock();
        if (!self || generation != self->m_generation)
            return;
        // An empty base is put to the policy delegate as "about:blank"; any other base is made
        // absolute first.
        std::string request = baseUrl.empty() ? "about:blank" : web_address::normalizedBase(baseUrl);
        self->decidePolicy(request, generation, [weak, generation, html = std::move(html), baseUrl = std::move(baseUrl)] {
            // commit gets the base as given and makes it absolute itself.
            if (auto view = weak.lock())
                view->commit(html, baseUrl, generation);
        });
    });
}

void WebView::followLink(const std::string& href)
{
    std::string base = m_url == "about:blank" ? std::string() : m_url;
    auto url = web_address::resolve(base, href);
    if (!url) {
        Log::write("web view: cannot follow the link \"" + href + "\": not a valid address");
        return;
    }
    // This is called only for its check: without a main loop it throws before the generation
    // changes, as loadHTMLString does.
    mainLoop();
    const std::uint64_t generation = ++m_generation;
    m_loading = true;
    std::weak_ptr<WebView> weak = protectedSelf<WebView>();
    // Unlike loadHTMLString, the policy is asked within this call. Without a delegate, openAddress
    // and commit also run here; finish is still posted.
    decidePolicy(*url, generation, [weak, generation, url = *url] {
        if (auto view = weak.lock())
            view->openAddress(url, generation);
    });
}

void WebView::decidePolicy(const std::string& url, std::uint64_t generation, std::function<void()> go)
{
    auto delegate = policyDelegate();
    // Without a delegate that answers the selector, the navigation goes ahead at once.
    if (!delegate || !delegate->respondsTo(PolicySelector)) {
        go();
        return;
    }
    std::weak_ptr<WebView> weak = protectedSelf<WebView>();
    auto listener = std::make_shared<WebPolicyDecisionListener>(
        [weak, generation, go = std::move(go)] {
            auto view = weak.lock();
            // A `use` that arrives after a newer navigation has started is dropped. An `ignore`
            // reaches stop, which makes the same check.
            if (view && generation == view->m_generation)
                go();
        },
        [weak, generation] {
            if (auto view = weak.lock())
                view->stop(generation);
        });
    runtime::Value information = runtime::Value::dictionary({{runtime::Value(OriginalUrlKey), runtime::Value(url)}});
    // The arguments follow the selector's parts: view, action information, request, frame,
    // listener. The request is passed as the address text.
    const runtime::Value args[] = {runtime::Value(protectedSelf<WebView>()), information, runtime::Value(url),
                                   runtime::Value(mainFrame()), runtime::Value(listener)};
    // The result is ignored; the delegate answers through the listener, possibly later.
    runtime::Runtime::instance().send(runtime::Value(delegate), PolicySelector, args, runtime::Value());
}

void WebView::openAddress(const std::string& url, std::uint64_t generation)
{
    // Addresses other than "file:" addresses, such as https links, are logged and end the load.
    if (!web_address::localFile(url)) {
        Log::write("web view: not loading \"" + url + "\": only pages from local files are shown");
        stop(generation);
        return;
    }
    auto text = web_address::readLocal(url);
    if (!text) {
        Log::write("web view: cannot load \"" + url + "\": the file cannot be read");
        stop(generation);
        return;
    }
    // The file's address becomes the page's address and base.
    commit(*text, url, generation);
}

void WebView::commit(const std::string& html, const std::string& url, std::uint64_t generation)
{
    // This check is repeated because commit can run after the policy answer, from a posted task.
    if (generation != m_generation)
        return;
    HtmlEngine* engine = HtmlEngine::current();
    if (!engine) {
        Log::write("web view: cannot show the page: no HTML engine is installed");
        stop(generation);
        return;
    }
    m_document = engine->parse(html, web_address::normalizedBase(url));
    m_url = url.empty() ? "about:blank" : web_address::normalizedBase(url);
    pageChanged();
    std::weak_ptr<WebView> weak = protectedSelf<WebView>();
    // finish is posted, so the frame-load delegate is told from the run loop rather than inside
    // commit.
    mainLoop().post([weak, generation] {
        if (auto view = weak.lock())
            view->finish(generation);
    });
}

void WebView::finish(std::uint64_t generation)
{
    // A navigation begun since commit suppresses this announcement and keeps isLoading true.
    if (generation != m_generation)
        return;
    m_loading = false;
    auto delegate = frameLoadDelegate();
    if (delegate && delegate->respondsTo(FinishLoadSelector)) {
        const runtime::Value args[] = {runtime::Value(protectedSelf<WebView>()), runtime::Value(mainFrame())};
        runtime::Runtime::instance().send(runtime::Value(delegate), FinishLoadSelector, args, runtime::Value());
    }
}

void WebView::stop(std::uint64_t generation)
{
    // A stale stop is ignored, so an ignored older navigation cannot clear the loading state of a
    // newer one.
    if (generation == m_generation)
        m_loading = false;
}

void WebView::pageChanged()
{
    // Clearing the width forces a fresh layout on the next document() call. Clearing the pressed
    // link stops a release from following a link on the old page.
    m_laidOutWidth.reset();
    m_pressedLink.reset();
    setNeedsDisplay();
    if (Window* w = window())
        w->invalidateCursorRects();
}

HtmlDocument* WebView::document()
{
    if (!m_document)
        return nullptr;
    const double width = bounds().width();
    // An empty optional compares unequal to any width, so the first call always lays out; after
    // that, layout happens only when the width changes.
    if (m_laidOutWidth != width) {
        m_document->layout(width);
        m_laidOutWidth = width;
    }
    return m_document.get();
}

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script)
{
    auto id = scrollHeightQuery(script);
    if (!id)
        throw runtime::RuntimeError("web view: cannot evaluate the script \"" + std::string(script) +
                                    "\": only an element's scrollHeight by id is answered");
    HtmlDocument* page = document();
    // No page and no element with that id both give "".
    std::optional<double> height = page ? page->scrollHeightOfElement(*id) : std::nullopt;
    if (!height)
        return "";
    // llround rounds to the nearest whole number, halves away from zero: a height of 412.5 gives
    // "413".
    return std::to_string(std::llround(*height));
}

void WebView::drawRect(Painter& painter, const Rect& dirtyRect)
{
    // The white fill first means any part the page does not paint shows white.
    painter.fillRect(dirtyRect, Colour::white());
    if (HtmlDocument* page = document())
        page->draw(painter, dirtyRect);
}

void WebView::mouseDown(const Event& event)
{
    HtmlDocument* page = document();
    // A press on a link is remembered and not passed to View; a press anywhere else is.
    m_pressedLink = page ? page->linkAt(convertPointFromView(event.locationInWindow(), nullptr)) : std::nullopt;
    if (!m_pressedLink)
        View::mouseDown(event);
}

void WebView::mouseUp(const Event& event)
{
    // The pressed link is cleared whatever happens next. A release over a different link, or over
    // no link, follows nothing and goes to View::mouseUp.
    auto pressed = std::exchange(m_pressedLink, std::nullopt);
    HtmlDocument* page = document();
    if (pressed && page && page->linkAt(convertPointFromView(event.locationInWindow(), nullptr)) == pressed) {
        followLink(*pressed);
        return;
    }
    View::mouseUp(event);
}

void WebView::resetCursorRects()
{
    // document() is called here so the link areas match the current width.
    if (HtmlDocument* page = document())
        for (const Rect& area : page->linkAreas())
            addCursorRect(area, Cursor::PointingHand);
}

void WebView::frameDidChange(const Rect& oldFrame)
{
    View::frameDidChange(oldFrame);
    // Only a change of width lays the page out again; a change of height alone does not.
    if (oldFrame.width() != frame().width() && m_document)
        pageChanged();
}

} // namespace qw::platform
