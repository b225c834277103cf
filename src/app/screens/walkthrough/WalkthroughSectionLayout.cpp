/*
 * One walkthrough page: layout() adds a title text view, a web view for the page's HTML, a button
 * footer and one pop-up per settings description, each only when the matching value was set before
 * layout runs. The styles place these parts; the text area loads the page's HTML wrapped in a
 * document that links the bundle's style sheet. The page is the web view's policy delegate, so
 * addresses starting with "http" open through the workspace instead of inside the page.
 * showFailure and showOwnTitle switch the title between a warning and the page's own title.
 */
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"

#include <atomic>

#include "app/Globals.h"
#include "app/controls/QWButtonFooter.h"
#include "app/day/Op.h"
#include "app/screens/TitleWarning.h"
#include "lib/layout/Registration.h"
#include "lib/layout/StyleCall.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::sym;

// A description's value under a symbol key (or a text key, from hand-written callers).
Value field(const Value& description, const char* key)
{
    // Anything other than a dictionary, and a missing key, answer an empty Value; a symbol key
    // wins over a text key with the same name.
    if (!description.isDictionary())
        return Value();
    auto& dict = description.asDictionary();
    if (const Value* v = dict.find(Value::symbol(key)))
        return *v;
    if (const Value* v = dict.find(Value(key)))
        return *v;
    return Value();
}

} // namespace

runtime::Class& WalkthroughSectionLayout::classObject()
{
    // Defined once, by the function-local static's initialiser.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("WalkthroughSectionLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<WalkthroughSectionLayout>(k); });
        defineStyle(c, "title", &WalkthroughSectionLayout::title_style);
        defineStyle(c, "textarea", &WalkthroughSectionLayout::textarea_style);
        defineStyle(c, "button_footer", &WalkthroughSectionLayout::button_footer_style);
        auto self = [](const Call& call) -> WalkthroughSectionLayout& { return call.selfAs<WalkthroughSectionLayout>(); };
        // The helper is used only while this initialiser runs, so capturing `c` by reference is
        // enough; each defined selector keeps copies of `self` and the member pointer, and answers
        // its argument.
        auto setter = [&c, self](const char* name, void (WalkthroughSectionLayout::*set)(Value)) {
            c.define(name, [self, set](const Call& call) {
                call.expectArguments(1);
                (self(call).*set)(call.arg(0));
                return call.arg(0);
            });
        };
        setter("setController:", &WalkthroughSectionLayout::setController);
        setter("setView:", &WalkthroughSectionLayout::setView);
        setter("setTitle:", &WalkthroughSectionLayout::setTitle);
        setter("setText:", &WalkthroughSectionLayout::setText);
        setter("setButtons:", &WalkthroughSectionLayout::setButtons);
        setter("setSettings:", &WalkthroughSectionLayout::setSettings);
        c.define("adjustHeight:", [self](const Call& call) {
            call.expectArguments(1);
            if (call.arg(0).isNumber())
                self(call).adjustHeight(call.arg(0).asFloat());
            return Value();
        });
        // Asked by the settings screen's controller when a pop-up of the page was stored,
        // or could not be.
        c.define("showFailure:", [self](const Call& call) {
            call.expectArguments(1);
            self(call).showFailure(call.arg(0).toText());
            return Value();
        });
        c.define("showOwnTitle", [self](const Call& call) {
            self(call).showOwnTitle();
            return Value();
        });
        c.define(platform::WebView::PolicySelector, [self](const Call& call) {
            call.expectArguments(5);
            // Of the five arguments, only the action information (second) and the listener (fifth)
            // are used.
            self(call).decidePolicy(call.arg(1), call.arg(4));
            return Value();
        });
        return c;
    }();
    return cls;
}

std::shared_ptr<WalkthroughSectionLayout> WalkthroughSectionLayout::make()
{
    return std::static_pointer_cast<WalkthroughSectionLayout>(classObject().newInstance().objectPointer());
}

void WalkthroughSectionLayout::layout()
{
    // Each part is added only when its value is truthy, in the order title, text area, footer,
    // then pop-ups.
    if (m_title.truthy())
        add(platform::platformClass("NSTextView").self(), sym("title"));
    if (m_text.truthy())
        add(platform::platformClass("WebView").self(), sym("textarea"));
    if (m_buttons.truthy())
        add(runtime::Runtime::instance().classNamed("QWButtonFooter").self(), sym("button_footer"));
    // Settings that are not a list mean no pop-ups.
    if (!m_settings.isList())
        return;
    // The settings screen's controller stores what a pop-up chooses, as on its own tabs.
    const Value settingsController = m_shell.isObject() ? m_shell.send(Symbol("settingsController")) : Value();
    for (const Value& description : m_settings.asList()) {
        const Value id = field(description, "id");
        // A text id is turned into a symbol so popUp(id) finds the pop-up under Value::symbol(id);
        // any other id is used as it is.
        add(platform::platformClass("NSPopUpButton").self(), id.isText() ? Value::symbol(id.asText()) : id,
            layout::StyleCall::block([this, description, settingsController] {
                s("width", field(description, "width"));
                s("height", 35);
                s("left", field(description, "left"));
                s("bottom", field(description, "bottom"));
                s("font", platform::fontValue(platform::Font::system(15)));
                auto popUp = target().pointerAs<platform::PopUpButton>();
                const auto& op = Globals::op();
                // Without a pop-up target or the `op` global, initDropDown is skipped; without a
                // settings controller it gets nullptr.
                if (popUp && op)
                    op->initDropDown(field(description, "str").toText(), *popUp,
                        settingsController.isObject() ? settingsController.objectPointer() : nullptr);
            }));
    }
}

void WalkthroughSectionLayout::title_style()
{
    s("insertText", m_title);
    s("editable", false);
    s("font", platform::fontValue(platform::Font::title(24)));
    s("textColor", platform::colourValue(platform::Colour::from_bytes(190, 203, 185)));
    s.constraints([this] {
        s("left", 20);
        s("top", TitleTop);
        s("width", 550);
        s("height", 40);
    });
}

void WalkthroughSectionLayout::showFailure(const std::string& text)
{
    // Nothing happens before the title view exists; the warning is given the gap between the
    // title's top and the text's top.
    if (auto title = titleView())
        showWarning(*title, text, TextTop - TitleTop);
}

void WalkthroughSectionLayout::showOwnTitle()
{
    // Restored only when the page's title is text.
    if (auto title = titleView(); title && m_title.isText())
        showTitle(*title, m_title.asText());
}

void WalkthroughSectionLayout::textarea_style()
{
    s.constraints([this] {
        s("left", 20);
        s("top", TextTop);
        s("width", 550);
        s("height", 1250);
    });
    // The page is the web view's policy delegate, so navigation requests from the loaded HTML
    // reach decidePolicy.
    s("policyDelegate", self());
    auto web = target().pointerAs<platform::WebView>();
    if (!web)
        return;
    const auto& bundle = platform::Bundle::mainBundle();
    // Non-text page text is converted to text before it is wrapped.
    web->mainFrame()->loadHTMLString(document(m_text.isText() ? m_text.asText() : m_text.toText(), bundle), baseUrl(bundle));
}

void WalkthroughSectionLayout::button_footer_style()
{
    s("width", 600);
    s("height", 55);
    s("bottom", 10);
    s("left", 0);
    s("boxType", static_cast<std::int64_t>(4));
    s("title", "");
    if (m_buttons.isList()) {
        for (const Value& description : m_buttons.asList()) {
            // The target is written into the description dictionary itself, so the button's
            // "nextSection" action goes to the page's controller.
            if (description.isDictionary())
                description.asDictionary().set(sym("target"), m_controller);
            s("addButton:", description);
        }
    }
    // Drawn only after every button has been added.
    s("drawButtons");
}

void WalkthroughSectionLayout::adjustHeight(double height)
{
    auto root = view().pointerAs<platform::View>();
    if (!root)
        return;
    // Only the height changes; origin and width are kept. Without a root view nothing happens.
    const platform::Rect frame = root->frame();
    root->setFrame({ frame.origin.x, frame.origin.y, frame.width(), height });
}

void WalkthroughSectionLayout::decidePolicy(const Value& actionInformation, const Value& listener)
{
    std::string url;
    if (actionInformation.isDictionary()) {
        if (const Value* original = actionInformation.asDictionary().find(Value(platform::WebView::OriginalUrlKey)))
            url = original->isText() ? original->asText() : original->toText();
    }
    // A prefix test: "http:" and "https:" addresses both match, while an empty or missing address
    // is let through.
    if (url.rfind("http", 0) == 0) {
        runtime::Runtime::instance()
            .classNamed("NSWorkspace")
            .self()
            .send(Symbol("sharedWorkspace"))
            .send(Symbol("openURL:"), { Value(url) });
        // The web view is told to ignore the request, so it does not navigate away from the page's
        // text.
        listener.send(Symbol("ignore"));
        return;
    }
    listener.send(Symbol("use"));
}

std::string WalkthroughSectionLayout::document(const std::string& text, const platform::Bundle& bundle)
{
    auto css = bundle.pathForResource("walkthrough", "css");
    if (!css) {
        // Logged once per process: the atomic exchange answers true for every call after the
        // first.
        static std::atomic<bool> logged { false };
        if (!logged.exchange(true))
            platform::Log::write("Walkthrough: the bundle has no walkthrough.css; the pages show without their style sheet");
        return "<div id=\"content\">" + text + "</div>";
    }
    // The style sheet link goes inside the content div, ahead of the page's text.
    return "<div id=\"content\"><link href=\"" + css->string() + "\" type=\"text/css\" rel=\"stylesheet\">" + text + "</div>";
}

std::string WalkthroughSectionLayout::baseUrl(const platform::Bundle& bundle)
{
    // The trailing slash lets relative names in the HTML resolve inside the bundle's resource
    // directory.
    return platform::web_address::normalizedBase(bundle.resourcePath().string() + "/");
}

std::shared_ptr<platform::TextView> WalkthroughSectionLayout::titleView()
{
    // These look up the parts that layout() added under the same names.
    return get(sym("title")).pointerAs<platform::TextView>();
}

std::shared_ptr<platform::WebView> WalkthroughSectionLayout::webView()
{
    return get(sym("textarea")).pointerAs<platform::WebView>();
}

std::shared_ptr<QWButtonFooter> WalkthroughSectionLayout::footer()
{
    return get(sym("button_footer")).pointerAs<QWButtonFooter>();
}

std::shared_ptr<platform::PopUpButton> WalkthroughSectionLayout::popUp(const std::string& id)
{
    return get(Value::symbol(id)).pointerAs<platform::PopUpButton>();
}

} // namespace qw::app
