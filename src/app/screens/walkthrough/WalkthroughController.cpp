/*
 * Runs a walkthrough whose pages slide sideways inside one layout. init asks the layout for each
 * page's view and records its view, id and height in m_sections. nextSection advances the layout's
 * page index, shifts every left constraint by one page width, resizes the panel and stores
 * progress in the "walkthrough" setting. loadFromLastPage replays those steps up to the stored
 * page. Leaving from the last page requires stored progress, after which the panel controller
 * loads the next panel.
 */
#include "app/screens/walkthrough/WalkthroughController.h"

#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "app/activity/ProcessOperations.h"
#include "app/day/Op.h"
#include "app/screens/walkthrough/WalkthroughLayout.h"
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"
#include "app/shell/PanelController.h"
#include "lib/layout/Constraint.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

struct Section {
    const char* id;
    // The panel height in points while that page is shown.
    int height;
};

// The pages in order, with the panel's height while each is shown.
constexpr Section Sections[] = { { "welcome", 360 }, { "setup", 635 }, { "dayend", 450 }, { "distractions", 470 }, { "finish", 415 } };

} // namespace

// The class is built once, on the first call, through the function-local static.
// WalkthroughLayout's class is defined first.
runtime::Class& WalkthroughController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        WalkthroughLayout::classObject();
        auto& c = runtime::Runtime::instance().defineClass("WalkthroughController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<WalkthroughController>(k); });
        auto self = [](const Call& call) -> WalkthroughController& { return call.selfAs<WalkthroughController>(); };
        c.define("init:", [self](const Call& call) {
            call.expectArguments(1);
            self(call).init(call.arg(0));
            return call.self;
        });
        c.define("setController:", [self](const Call& call) {
            call.expectArguments(1);
            self(call).setController(call.arg(0));
            return call.arg(0);
        });
        c.define("updateViewConstraints", [self](const Call& call) { self(call).updateViewConstraints(); return Value(); });
        c.define("postSwitch", [self](const Call& call) { self(call).postSwitch(); return Value(); });
        c.define("onActivate", [self](const Call& call) { self(call).onActivate(); return Value(); });
        c.define("nextSection", [self](const Call& call) { self(call).nextSection(); return Value(); });
        c.define("numberOfSections", [self](const Call& call) { return Value(self(call).numberOfSections()); });
        c.define("adjustHeight:", [self](const Call& call) {
            // A missing or non-number argument makes adjustHeight fall back to the current page's
            // recorded height.
            const bool given = !call.args.empty() && call.arg(0).isNumber();
            self(call).adjustHeight(given ? std::optional<double>(call.arg(0).asFloat()) : std::nullopt);
            return Value();
        });
        c.define("shiftSection:", [self](const Call& call) {
            call.expectArguments(1);
            self(call).shiftSection(call.arg(0).toText());
            return Value();
        });
        c.define("loadFromLastPage", [self](const Call& call) { self(call).loadFromLastPage(); return Value(); });
        c.define("sections", [self](const Call& call) { return self(call).sections(); });
        return c;
    }();
    return cls;
}

void WalkthroughController::init(Value panelController)
{
    m_controller = std::move(panelController);
    m_layout = WalkthroughLayout::make();
    Value settings;
    // The settings controller is asked for only when the panel controller answers the selector;
    // otherwise nil goes to the layout.
    if (m_controller.isObject() && m_controller.respondsTo(Symbol("settingsViewController")))
        settings = m_controller.send(Symbol("settingsViewController"));
    m_layout->setSettingsController(settings);
    m_layout->setController(std::static_pointer_cast<WalkthroughController>(shared_from_this()));
    m_sections = Value::list();
    for (const Section& section : Sections) {
        // Each page's view comes from a selector built from its id; for example, "setup" sends
        // setup_view.
        const Value page = m_layout->self().send(Symbol(std::string(section.id) + "_view"));
        m_sections.asList().push(Value::dictionary(
            { { Value("view"), page }, { Value("id"), Value::symbol(section.id) }, { Value("height"), Value(section.height) } }));
    }
    // The layout is built only after every page has been recorded.
    m_layout->build();
}

void WalkthroughController::loadView()
{
    // When the layout was never built, init runs with the controller already held, which may be
    // nil.
    if (!m_layout)
        init(m_controller);
    setView(m_layout->view().pointerAs<platform::View>());
    loadFromLastPage();
}

void WalkthroughController::updateViewConstraints()
{
    // The layout's constraints go in first, then the base pass runs, then the height is fitted to
    // the page.
    if (m_layout)
        m_layout->addConstraints();
    platform::ViewController::updateViewConstraints();
    adjustHeight();
}

void WalkthroughController::postSwitch()
{
    adjustHeight();
}

void WalkthroughController::onActivate()
{
    // Activation while on the setup page moves straight on to the next page.
    if (currentId() == "setup")
        nextSection();
}

Value WalkthroughController::sectionEntry(std::int64_t index) const
{
    const auto& list = m_sections.asList();
    // An index outside the list gives nil, and callers treat nil as "no page".
    if (index < 0 || index >= static_cast<std::int64_t>(list.size()))
        return Value();
    return list[static_cast<std::size_t>(index)];
}

std::shared_ptr<WalkthroughSectionLayout> WalkthroughController::section(std::int64_t index) const
{
    const Value entry = sectionEntry(index);
    return entry.isDictionary() ? entry.asDictionary().fetch("view").pointerAs<WalkthroughSectionLayout>() : nullptr;
}

std::shared_ptr<WalkthroughSectionLayout> WalkthroughController::currentSection() const
{
    return m_layout ? section(m_layout->onSection()) : nullptr;
}

std::string WalkthroughController::currentId() const
{
    const Value entry = m_layout ? sectionEntry(m_layout->onSection()) : Value();
    return entry.isDictionary() ? entry.asDictionary().fetch("id").toText() : std::string();
}

std::int64_t WalkthroughController::numberOfSections() const
{
    return static_cast<std::int64_t>(m_sections.asList().size());
}

// Reads the stored page number. For example, 3 or 3.0 give 3, while 2.5, text or a missing setting
// give 0. The 9e15 bound keeps the float within the range where whole numbers convert exactly.
std::int64_t WalkthroughController::storedProgress()
{
    const auto& op = Globals::op();
    if (!op)
        return 0;
    const Value stored = op->setting("walkthrough");
    if (stored.isInteger())
        return stored.asInteger();
    // A whole number kept as a float counts; anything else (text, fractions) reads 0.
    if (stored.isNumber()) {
        const double value = stored.asFloat();
        if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
            return static_cast<std::int64_t>(value);
    }
    return 0;
}

void WalkthroughController::nextSection()
{
    if (!m_layout)
        return;
    // With five pages this advances from index 0 to 3; index 4 falls through to leaving.
    if (m_layout->onSection() < numberOfSections() - 1) {
        const std::int64_t n = m_layout->onSection() + 1;
        m_layout->setOnSection(n);
        track("walkthrough", Value::dictionary({ { Value::symbol("section"), Value(n) } }));
        const Value settings = m_controller.isObject() && m_controller.respondsTo(Symbol("settingsViewController"))
            ? m_controller.send(Symbol("settingsViewController"))
            : Value();
        // The settings controller gets the new page's view as its source, but only if it answers
        // setSource:.
        if (settings.isObject() && settings.respondsTo(Symbol("setSource:")))
            settings.send(Symbol("setSource:"), { sectionEntry(n).asDictionary().fetch("view") });
        shiftSection("next");
        adjustHeight();
        // A failed store here does not undo the move; the page shows why.
        storeProgress(n);
        return;
    }
    // Leaving needs the last page stored: the panel would otherwise choose the walkthrough
    // again, now and at every later start.
    if (!storeProgress(m_layout->onSection()))
        return;
    if (m_controller.isObject())
        m_controller.send(Symbol("loadAppropriatePanel"));
}

bool WalkthroughController::storeProgress(std::int64_t n)
{
    const auto& op = Globals::op();
    // Progress never goes backwards. For example, stored 3 with n = 2 returns true without
    // writing, and so does having no op.
    if (!op || storedProgress() >= n)
        return true;
    if (op->saveSetting("walkthrough", Value(n)))
        return true;
    // The page shown stays; it says that the next start resumes at an earlier page, and on
    // the last page that its button tries again.
    std::string text = "Your place in the walkthrough could not be saved: " + op->saveFailureReason() + ".";
    // Only the last page adds the retry hint, because that page's button calls nextSection again.
    if (n == numberOfSections() - 1)
        text += " Start Planning tries again.";
    platform::Log::write(text);
    if (auto page = section(n))
        page->showFailure(text);
    return false;
}

void WalkthroughController::shiftSection(const std::string& direction)
{
    if (!m_layout)
        return;
    // "next" moves every left constraint back by one page width and "prev" moves it forward; any
    // other word changes nothing.
    for (const auto& left : m_layout->lefts()) {
        if (direction == "next")
            left->minus(Value(WalkthroughLayout::PageWidth));
        else if (direction == "prev")
            left->plus(Value(WalkthroughLayout::PageWidth));
    }
}

void WalkthroughController::loadFromLastPage()
{
    // A replay never passes the last page: that step would leave the walkthrough.
    const std::int64_t reached = std::min(storedProgress(), numberOfSections() - 1);
    for (std::int64_t i = 0; i < reached; ++i)
        nextSection();
    adjustHeight();
}

void WalkthroughController::adjustHeight(std::optional<double> height)
{
    const Value entry = m_layout ? sectionEntry(m_layout->onSection()) : Value();
    if (!entry.isDictionary())
        return;
    // The given height, when there is one, replaces the page's recorded height for the panel
    // controller, the layout and the page alike.
    const Value given = height ? Value(*height) : entry.asDictionary().fetch("height");
    const double h = given.asFloat();
    if (m_controller.isObject())
        m_controller.send(Symbol("setHeight:"), { given });
    m_layout->adjustHeight(h);
    if (auto page = currentSection())
        page->adjustHeight(h);
    // The setup page also recentres the panel after resizing it.
    if (entry.asDictionary().fetch("id").toText() == "setup") {
        if (auto& panel = Globals::the_panel())
            panel->centerPanel();
    }
}

} // namespace qw::app
