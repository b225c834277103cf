#pragma once

#include <memory>
#include <string>

#include "lib/layout/Layout.h"

namespace qw::platform {
class Bundle;
class PopUpButton;
class TextView;
class View;
class WebView;
}

namespace qw::app {

class QWButtonFooter;

// One page of the first-run walkthrough: a title, an HTML text in a web view, and where
// given a footer bar of buttons and setting pop-ups. Everything is given through the
// setters before the first `view`, which builds the page once; what is not given (false)
// is left out. The footer's buttons act on `controller`; the pop-ups store their setting
// through the settings screen's controller, read from the owning walkthrough layout.
// Web links in the text open in the default browser, not in the page.
class WalkthroughSectionLayout : public layout::Layout {
public:
    explicit WalkthroughSectionLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();
    static std::shared_ptr<WalkthroughSectionLayout> make();

    void layout() override;
    void title_style();
    void textarea_style();
    void button_footer_style();

    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    void setView(runtime::Value shell) { m_shell = std::move(shell); }
    void setTitle(runtime::Value title) { m_title = std::move(title); }
    void setText(runtime::Value text) { m_text = std::move(text); }
    void setButtons(runtime::Value buttons) { m_buttons = std::move(buttons); }
    void setSettings(runtime::Value settings) { m_settings = std::move(settings); }
    const runtime::Value& controller() const { return m_controller; }
    const runtime::Value& title() const { return m_title; }
    const runtime::Value& text() const { return m_text; }
    const runtime::Value& buttons() const { return m_buttons; }
    const runtime::Value& settings() const { return m_settings; }

    // The root view's height becomes `height`; its origin and width stay.
    void adjustHeight(double height);

    // The title's line: why something chosen on the page could not be stored, in the
    // failure texts' red and all of it above the page's text; or the page's own title again.
    void showFailure(const std::string& text);
    void showOwnTitle();
    // Where the title and the text stand, from the page's top.
    static constexpr int TitleTop = 18;
    static constexpr int TextTop = 56;

    // The web view's navigation policy: an address beginning with "http" opens in the
    // default browser and the page stays; anything else goes ahead in the page.
    void decidePolicy(const runtime::Value& actionInformation, const runtime::Value& listener);

    // The document a page shows: its text inside the "content" division, behind a link
    // to the bundle's walkthrough.css. Without the style sheet the text stands alone
    // (the first time that happens is logged).
    static std::string document(const std::string& text, const platform::Bundle& bundle);
    // The file:// address of the bundle's resource folder, against which the page's
    // pictures resolve.
    static std::string baseUrl(const platform::Bundle& bundle);

    std::shared_ptr<platform::TextView> titleView();
    std::shared_ptr<platform::WebView> webView();
    std::shared_ptr<QWButtonFooter> footer();
    std::shared_ptr<platform::PopUpButton> popUp(const std::string& id);

private:
    runtime::Value m_controller = runtime::Value(false);
    runtime::Value m_shell = runtime::Value(false);
    runtime::Value m_title = runtime::Value(false);
    runtime::Value m_text = runtime::Value(false);
    runtime::Value m_buttons = runtime::Value(false);
    runtime::Value m_settings = runtime::Value(false);
};

} // namespace qw::app
