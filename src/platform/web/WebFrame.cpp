/*
 * Ties a frame to its web view through a weak pointer, so the frame never keeps the view alive,
 * and forwards page loads to the view while it exists.
 */
#include "platform/web/WebFrame.h"

#include <utility>

#include "platform/foundation/PlatformClasses.h"
#include "platform/web/WebView.h"

namespace qw::platform {

WebFrame::WebFrame(WebView& webView)
    : runtime::Object(platformClass("WebFrame")), m_webView(std::static_pointer_cast<WebView>(webView.sharedFromThis()))
{
}

std::shared_ptr<WebView> WebFrame::webView() const { return m_webView.lock(); }

void WebFrame::loadHTMLString(std::string html, std::string baseUrl)
{
    // Once the view is gone, a load on the frame does nothing.
    if (auto view = m_webView.lock())
        view->loadHTMLString(std::move(html), std::move(baseUrl));
}

} // namespace qw::platform
