#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/views/View.h"
#include "platform/web/HtmlDocument.h"

namespace qw::platform {

class WebFrame;

// A view that shows an HTML page through the installed HTML engine, laid out at the
// view's width, with the page's origin at the view's top-left corner (the view is
// flipped).
//
// Loading is asynchronous: every navigation (a page text given to loadHTMLString, a
// followed link) is first put to the policy delegate, by name
// (webView:decidePolicyForNavigationAction:request:frame:decisionListener:), which
// answers `use` or `ignore` through the listener; without such a delegate navigations go
// ahead. A page that was loaded is announced to the frame-load delegate, by name
// (webView:didFinishLoadForFrame:), from the run loop, never inside the call that
// started the load. A newer navigation supersedes one still under way.
//
// Pages come from page texts and local files; a followed link to a web address that the
// policy lets through is logged and not loaded, as the view has no network access.
class WebView : public View {
public:
    // The key of the navigation's address in the action information the policy
    // delegate receives; the address is a text.
    static constexpr const char* OriginalUrlKey = "WebActionOriginalURLKey";
    static constexpr const char* PolicySelector = "webView:decidePolicyForNavigationAction:request:frame:decisionListener:";
    static constexpr const char* FinishLoadSelector = "webView:didFinishLoadForFrame:";

    explicit WebView(Rect frame = {});
    explicit WebView(runtime::Class& cls, Rect frame = {});
    ~WebView() override;

    bool isFlipped() const override { return true; }

    std::shared_ptr<WebFrame> mainFrame();
    std::shared_ptr<runtime::Object> frameLoadDelegate() const { return m_frameLoadDelegate.lock(); }
    void setFrameLoadDelegate(const std::shared_ptr<runtime::Object>& d) { m_frameLoadDelegate = d; }
    std::shared_ptr<runtime::Object> policyDelegate() const { return m_policyDelegate.lock(); }
    void setPolicyDelegate(const std::shared_ptr<runtime::Object>& d) { m_policyDelegate = d; }

    // Shows `html` as a page at the address `baseUrl` (a URL, an absolute path, or empty
    // for none), against which its relative addresses resolve.
    void loadHTMLString(std::string html, std::string baseUrl);
    // Follows a link as a click on it does: `href` resolves against the page's address.
    void followLink(const std::string& href);
    bool isLoading() const { return m_loading; }
    // The address of the page shown ("" before the first page).
    const std::string& mainFrameURL() const { return m_url; }

    // Answers the scripts the program evaluates: the scroll height of an element by id
    // ("document.getElementById('content').scrollHeight;"), as a whole number, or ""
    // when no element has the id (the script's error). Any other script raises
    // RuntimeError: there is no script engine behind this view.
    std::string stringByEvaluatingJavaScriptFromString(std::string_view script);

    // The page shown, laid out at the view's current width, or nullptr.
    HtmlDocument* document();

    void drawRect(Painter& painter, const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseUp(const Event& event) override;
    void resetCursorRects() override;
    void frameDidChange(const Rect& oldFrame) override;

private:
    // Puts the navigation to `url` to the policy delegate and runs `go` on `use`.
    void decidePolicy(const std::string& url, std::uint64_t generation, std::function<void()> go);
    void openAddress(const std::string& url, std::uint64_t generation);
    void commit(const std::string& html, const std::string& url, std::uint64_t generation);
    void finish(std::uint64_t generation);
    void stop(std::uint64_t generation);
    void pageChanged();

    std::shared_ptr<WebFrame> m_mainFrame;
    std::weak_ptr<runtime::Object> m_frameLoadDelegate;
    std::weak_ptr<runtime::Object> m_policyDelegate;
    std::unique_ptr<HtmlDocument> m_document;
    std::string m_url;
    std::uint64_t m_generation = 0;
    bool m_loading = false;
    std::optional<double> m_laidOutWidth;
    std::optional<std::string> m_pressedLink;
};

} // namespace qw::platform
