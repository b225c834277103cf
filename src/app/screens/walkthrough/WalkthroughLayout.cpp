/*
 * Builds the walkthrough's pages and the strip that holds them side by side. Each page builder
 * looks its id up in a fixed table of page specs and makes a WalkthroughSectionLayout carrying the
 * title, the text read from the bundle's HTML, the pop-up descriptions and an optional footer
 * button. layout() then walks the controller's sections list, records each page's view, height and
 * position in a registry, and adds the page to `shell`. Each page's style reads that registry for
 * its height and its left offset and keeps the left constraint in m_lefts. addConstraints() sets
 * the shell's own constraints once per layout and keeps the height constraint so adjustHeight can
 * change it later.
 */
#include "app/screens/walkthrough/WalkthroughLayout.h"

#include <fstream>
#include <sstream>

#include "app/screens/walkthrough/WalkthroughController.h"
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"
#include "lib/layout/Constraint.h"
#include "lib/layout/Registration.h"
#include "lib/layout/StyleCall.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

#ifndef QW_EXTENSION_INFO_URL
// When the build defines no address, pageText drops the extension link and rewords the sentence
// before it.
#define QW_EXTENSION_INFO_URL ""
#endif

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::sym;

// `id` names the pop-up inside the page layout; `key` is passed on as the description's "str",
// which the page hands to initDropDown; `left` is its x offset on the page.
struct PopUp {
    const char* id;
    const char* key;
    double left;
};

// `popUpWidth` is shared by every pop-up of the page; pages without pop-ups leave it 0.
struct PageSpec {
    const char* id;
    const char* title;
    const char* button; // nullptr: no footer bar
    std::vector<PopUp> popUps;
    double popUpWidth;
};

// The order of this table does not decide the strip's order: a page's index comes from its place
// in the controller's sections list, counted in layout(). The table is a function-local static, so
// the pointers specOf answers stay valid for the program's lifetime.
const std::vector<PageSpec>& pageSpecs()
{
    static const std::vector<PageSpec> specs {
        { "welcome", "Welcome to Quindleway!", "Let's Get Started!", {}, 0 },
        { "setup", "Quindleway is at Your Fingertips", nullptr, {}, 0 },
        { "dayend", "When do you end your day?", "Continue",
            { { "dayend_hour_select", "dayend_hour", 204 }, { "dayend_minute_select", "dayend_minute", 257 },
                { "dayend_ampm_select", "dayend_ampm", 312 } },
            55 },
        { "distractions", "Quindleway Saves You from Distraction", "Continue", { { "distracted_select", "distracted_appear", 204 } }, 150 },
        { "finish", "Congrats, you're all set!", "Start Planning", {}, 0 },
    };
    return specs;
}

// Linear search over the five specs; an unknown id answers nullptr.
const PageSpec* specOf(const std::string& id)
{
    for (const auto& spec : pageSpecs()) {
        if (spec.id == id)
            return &spec;
    }
    return nullptr;
}

// Escapes text for a double-quoted HTML attribute; single quotes pass through unchanged.
std::string attributeEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

constexpr const char* LinkPlaceholder = "@QW_EXTENSION_INFO_URL@";
constexpr const char* ExtensionPromise = "You'll need to install a browser extension to make this work. ";
constexpr const char* WithoutExtensionAddress =
    "This works only with a browser extension that tells Quindleway which site you are on; "
    "Quindleway does not come with one. ";

} // namespace

// The class is defined once, by the function-local static's initialiser. The layout library and
// the page class are registered first, because the page builders make WalkthroughSectionLayout
// instances. Each setter selector takes one argument and answers that argument.
runtime::Class& WalkthroughLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        WalkthroughSectionLayout::classObject();
        auto& c = runtime::Runtime::instance().defineClass("WalkthroughLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<WalkthroughLayout>(k); });
        defineStyle(c, "welcome", &WalkthroughLayout::welcome_style);
        defineStyle(c, "setup", &WalkthroughLayout::setup_style);
        defineStyle(c, "dayend", &WalkthroughLayout::dayend_style);
        defineStyle(c, "distractions", &WalkthroughLayout::distractions_style);
        defineStyle(c, "finish", &WalkthroughLayout::finish_style);
        auto self = [](const Call& call) -> WalkthroughLayout& { return call.selfAs<WalkthroughLayout>(); };
        c.define("welcome_view", [self](const Call& call) { return self(call).welcome_view(); });
        c.define("setup_view", [self](const Call& call) { return self(call).setup_view(); });
        c.define("dayend_view", [self](const Call& call) { return self(call).dayend_view(); });
        c.define("distractions_view", [self](const Call& call) { return self(call).distractions_view(); });
        c.define("finish_view", [self](const Call& call) { return self(call).finish_view(); });
        c.define("settingsController", [self](const Call& call) { return self(call).settingsController(); });
        c.define("setSettingsController:", [self](const Call& call) {
            call.expectArguments(1);
            self(call).setSettingsController(call.arg(0));
            return call.arg(0);
        });
        c.define("onSection", [self](const Call& call) { return Value(self(call).onSection()); });
        c.define("setOnSection:", [self](const Call& call) {
            call.expectArguments(1);
            self(call).setOnSection(call.arg(0).asInteger());
            return call.arg(0);
        });
        c.define("addConstraints", [self](const Call& call) { self(call).addConstraints(); return Value(); });
        c.define("adjustHeight:", [self](const Call& call) {
            call.expectArguments(1);
            // A non-number argument is ignored and leaves the shell's height as it was.
            if (call.arg(0).isNumber())
                self(call).adjustHeight(call.arg(0).asFloat());
            return Value();
        });
        c.define("getSectionIndex:", [self](const Call& call) {
            call.expectArguments(1);
            return Value(self(call).getSectionIndex(call.arg(0).toText()));
        });
        c.define("getSectionHeight:", [self](const Call& call) {
            call.expectArguments(1);
            return Value(self(call).getSectionHeight(call.arg(0).toText()));
        });
        return c;
    }();
    return cls;
}

std::shared_ptr<WalkthroughLayout> WalkthroughLayout::make()
{
    // The cast holds because the allocator above makes every instance of this class a
    // WalkthroughLayout.
    return std::static_pointer_cast<WalkthroughLayout>(classObject().newInstance().objectPointer());
}

Value WalkthroughLayout::welcome_view() { return page("welcome"); }
Value WalkthroughLayout::setup_view() { return page("setup"); }
Value WalkthroughLayout::dayend_view() { return page("dayend"); }
Value WalkthroughLayout::distractions_view() { return page("distractions"); }
Value WalkthroughLayout::finish_view() { return page("finish"); }

Value WalkthroughLayout::page(const std::string& id)
{
    // The spec is dereferenced unchecked, so `id` must be one of the table's five ids.
    const PageSpec& spec = *specOf(id);
    auto section = WalkthroughSectionLayout::make();
    auto controller = m_controller.lock();
    // The controller is held weakly; once it is gone, the page gets false as its controller.
    section->setController(controller ? controller->self() : Value(false));
    section->setView(self());
    section->setTitle(Value(spec.title));
    if (auto text = pageText(id, platform::Bundle::mainBundle(), extensionInfoUrl()))
        section->setText(Value(*text));
    if (!spec.popUps.empty()) {
        Value settings = Value::list();
        for (const PopUp& popUp : spec.popUps) {
            // Every pop-up sits 95 from the page's bottom; its id is stored as a symbol, its key
            // as text.
            settings.asList().push(Value::dictionary({ { sym("id"), sym(popUp.id) }, { sym("str"), Value(popUp.key) },
                { sym("left"), Value(popUp.left) }, { sym("bottom"), Value(95) }, { sym("width"), Value(spec.popUpWidth) } }));
        }
        section->setSettings(settings);
    }
    if (spec.button) {
        // The button's action is sent to the page's controller, which button_footer_style sets as
        // the button's target.
        section->setButtons(Value::list({ Value::dictionary(
            { { sym("text"), Value(spec.button) }, { sym("fontSize"), Value(16) }, { sym("action"), Value("nextSection") } }) }));
    }
    return Value(std::static_pointer_cast<runtime::Object>(section));
}

void WalkthroughLayout::layout()
{
    // A new shell has no constraints yet: clearing the flag lets addConstraints add them again,
    // and dropping the old height constraint makes adjustHeight do nothing until then.
    m_constraintsAdded = false;
    m_shellHeight.reset();
    root(platform::platformClass("NSView").self(), sym("shell"), layout::StyleCall::block([this] {
        // Registry, lefts and the current page are reset each time the block runs, so a relayout
        // starts again from page 0.
        m_registry.clear();
        m_lefts.clear();
        m_onSection = 0;
        std::int64_t next = 0;
        auto controller = m_controller.lock();
        if (!controller)
            return;
        for (const Value& section : controller->sections().asList()) {
            auto& entry = section.asDictionary();
            const std::string id = entry.fetch("id").toText();
            // The entry's "view" is the page layout; sending it `view` gives the view that is
            // added to the shell.
            const Value pageView = entry.fetch("view").send(Symbol("view"));
            // Recorded first: adding the page runs its style, which reads its place here.
            m_registry[id] = Page { pageView, entry.fetch("height").asFloat(), next };
            add(pageView, Value::symbol(id));
            ++next;
        }
    }));
}

// Places a page at left = index × PageWidth; for example the page at index 2 gets left 2 × 590 =
// 1180. An id missing from the registry gets height 0 and left 0. m_lefts collects the left
// constraints in the order the pages' styles run.
void WalkthroughLayout::pageStyle(const std::string& id)
{
    s.constraints([this, id] {
        s("width", PageWidth);
        s("height", getSectionHeight(id));
        s("top", 0);
        m_lefts.push_back(s("left", static_cast<double>(getSectionIndex(id)) * PageWidth).pointerAs<layout::Constraint>());
    });
}

void WalkthroughLayout::addConstraints()
{
    // Runs only once per layout(), so repeated calls do not stack duplicate shell constraints.
    if (m_constraintsAdded)
        return;
    m_constraintsAdded = true;
    constraints(view(), layout::StyleCall::block([this] {
        s("top", 0);
        s("width", PageWidth);
        // The shell starts 350 tall; the constraint is kept so adjustHeight can reset it.
        m_shellHeight = s("height", 350).pointerAs<layout::Constraint>();
        s("left", 0);
    }));
}

void WalkthroughLayout::adjustHeight(double height)
{
    // For example, a height of 400 makes the shell 392 tall; before addConstraints has run this
    // does nothing.
    if (m_shellHeight)
        m_shellHeight->equals(Value(height - 8));
}

std::int64_t WalkthroughLayout::getSectionIndex(const std::string& id) const
{
    auto found = m_registry.find(id);
    // An unknown id answers 0, the same index as the first page.
    return found == m_registry.end() ? 0 : found->second.index;
}

double WalkthroughLayout::getSectionHeight(const std::string& id) const
{
    auto found = m_registry.find(id);
    return found == m_registry.end() ? 0 : found->second.height;
}

std::optional<std::string> WalkthroughLayout::pageText(const std::string& id, const platform::Bundle& bundle, const std::string& extensionUrl)
{
    // A missing resource and a file that cannot be opened are treated alike: logged, and no text.
    auto path = bundle.pathForResource(id, "html");
    std::ifstream file;
    if (path)
        file.open(*path, std::ios::binary);
    if (!path || !file.is_open()) {
        platform::Log::write("Walkthrough: the bundle has no " + id + ".html; the page shows without its text");
        return std::nullopt;
    }
    std::stringstream contents;
    contents << file.rdbuf();
    std::string text = contents.str();
    // Only the first anchor whose href is exactly the placeholder is handled.
    const std::string link = std::string("<a href=\"") + LinkPlaceholder + "\"";
    if (auto at = text.find(link); at != std::string::npos) {
        if (extensionUrl.empty()) {
            // Without a page to send the person to, the sentence before the link would promise an
            // extension this build cannot point at: it says what the page can honestly say instead,
            // and the link goes with the parenthesis that explains it.
            const auto close = text.find("</a>", at);
            // When there is no closing tag, or no ')' after it, nothing is erased.
            const auto parenthesis = close == std::string::npos ? std::string::npos : text.find(')', close);
            if (parenthesis != std::string::npos)
                text.erase(at, parenthesis + 1 - at);
            if (auto promise = text.find(ExtensionPromise); promise != std::string::npos)
                text.replace(promise, std::string(ExtensionPromise).size(), WithoutExtensionAddress);
        } else {
            // 9 is the length of `<a href="`, so only the placeholder inside the quotes is
            // replaced, by the escaped address.
            text.replace(at + 9, std::string(LinkPlaceholder).size(), attributeEscaped(extensionUrl));
        }
    }
    return text;
}

std::string WalkthroughLayout::extensionInfoUrl()
{
    // Fixed when the program is built.
    return QW_EXTENSION_INFO_URL;
}

} // namespace qw::app
