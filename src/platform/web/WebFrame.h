#pragma once

#include <memory>
#include <string>

#include "runtime/Object.h"

namespace qw::platform {

class WebView;

// The main frame of a web view: what loads its pages. The web view owns it.
class WebFrame final : public runtime::Object {
public:
    explicit WebFrame(WebView& webView);

    // The web view, or nullptr once it is gone.
    std::shared_ptr<WebView> webView() const;
    // Loads the page text into the web view (see WebView::loadHTMLString).
    void loadHTMLString(std::string html, std::string baseUrl);

private:
    std::weak_ptr<WebView> m_webView;
};

} // namespace qw::platform
