/*
 * Registers PanelController with the runtime and runs the overlay's panel: a table of screen
 * controllers by name, switching between them, the panel's size and place on the screen, the
 * hamburger toggle and the sidebar. share_window should come before any sizing, because setHeight
 * reads the window controller's left edge and width. loadView builds the layout and the screen
 * table, then viewDidLoad picks the first screen. switchPanelView is the one path for every change
 * of screen, guarded against re-entry. m_opts is a single dictionary shared with each screen
 * through setOpts:.
 */
#include "app/shell/PanelController.h"

#include <cmath>
#include <exception>

#include "app/Globals.h"
#include "app/activity/ProcessOperations.h"
#include "app/day/Op.h"
#include "app/shell/FloatController.h"
#include "app/shell/PanelLayout.h"
#include "app/shell/UnsavedWork.h"
#include "app/shell/WindowController.h"
#include "lib/model/SQLScope.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/VisualFormat.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// Whether a screen answers a hook; a question that raises counts as no.
bool answers(const Value& screen, const char* hook)
{
    // respondsTo can raise for a script object; a raised std::exception is treated as no answer
    // rather than stopping the switch.
    try {
        return screen.respondsTo(Symbol(hook));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

runtime::Class& PanelController::classObject()
{
    // The class is defined once. switchPanelView: defaults its options to false and
    // checkHamburger: to not forced.
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("PanelController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<PanelController>(k); });
        auto self = [](const Call& call) -> PanelController& { return call.selfAs<PanelController>(); };
        c.define("switchPanelView:", [self](const Call& call) {
            call.expectArguments(1, 2);
            self(call).switchPanelView(call.arg(0).toText(), call.args.size() > 1 ? call.arg(1) : Value(false));
            return Value();
        });
        c.define("loadAppropriatePanel", [self](const Call& call) { self(call).loadAppropriatePanel(); return Value(); });
        c.define("refreshView", [self](const Call& call) { self(call).refreshView(); return Value(); });
        c.define("setHeight:", [self](const Call& call) {
            // Called without an argument, setHeight receives nil, which it replaces with the 400
            // default.
            self(call).setHeight(call.args.empty() ? Value() : call.arg(0));
            return Value();
        });
        c.define("getHeight", [self](const Call& call) { return Value(self(call).getHeight()); });
        c.define("centerPanel", [self](const Call& call) { self(call).centerPanel(); return Value(); });
        c.define("checkHamburger:", [self](const Call& call) {
            self(call).checkHamburger(!call.args.empty() && call.arg(0).truthy());
            return Value();
        });
        c.define("sidebar_toggle_action", [self](const Call& call) { self(call).sidebar_toggle_action(); return Value(); });
        c.define("toggleSidebar", [self](const Call& call) { self(call).toggleSidebar(); return Value(); });
        c.define("openSidebar", [self](const Call& call) { self(call).openSidebar(); return Value(); });
        c.define("closeSidebar", [self](const Call& call) { self(call).closeSidebar(); return Value(); });
        c.define("activeView", [self](const Call& call) { return self(call).activeView(); });
        c.define("activeViewName", [self](const Call& call) { return Value(self(call).activeViewName()); });
        c.define("homeViewController", [self](const Call& call) { return self(call).homeViewController(); });
        c.define("futureViewController", [self](const Call& call) { return self(call).futureViewController(); });
        c.define("planViewController", [self](const Call& call) { return self(call).planViewController(); });
        c.define("settingsViewController", [self](const Call& call) { return self(call).settingsViewController(); });
        c.define("sidebar_active", [self](const Call& call) { return self(call).sidebar_active(); });
        c.define("layout", [self](const Call& call) { return platform::objectValue(self(call).layout()); });
        return c;
    }();
    return cls;
}

PanelController::PanelController(runtime::Class& cls) : platform::ViewController(cls) { }

std::shared_ptr<PanelController> PanelController::make()
{
    return std::make_shared<PanelController>(classObject());
}

void PanelController::share_window(std::shared_ptr<platform::Window> window, std::shared_ptr<WindowController> controller)
{
    // Both are kept as weak references and locked at each use, so a window or controller that has
    // gone makes setHeight fall back to screen-centred defaults.
    m_window = window;
    m_controller = controller;
}

void PanelController::loadView()
{
    // The panel registers itself globally before anything else and resets every screen field, so a
    // second loadView starts from no active screen and no sidebar origin.
    Globals::set_the_panel(std::static_pointer_cast<PanelController>(shared_from_this()));
    m_sidebarOpenedOn = Value(false);
    m_activeView = Value(false);
    m_activeViewName.clear();
    m_activeViewOpts = Value(false);
    m_layout = std::static_pointer_cast<PanelLayout>(PanelLayout::classObject().newInstance().objectPointer());
    m_layout->build();
    m_layout->setController(self());
    // m_panel is the inner box that screen views go into; the root view holds it and the
    // hamburger.
    m_panel = m_layout->get(Value::symbol("panel")).pointerAs<platform::View>();
    setView(m_layout->view().pointerAs<platform::View>());
    initPanelViews();
    updateViewConstraints();
}

void PanelController::initPanelViews()
{
    // Each screen controller is made once, by its class name, in this order; a screen
    // whose class the program does not define yet is left out (switching to it logs).
    struct Entry {
        const char* name;
        const char* className;
    };
    static constexpr Entry table[] = { { "sidebar", "SidebarController" }, { "home", "HomeController" },
        { "plan", "PlanController" }, { "future", "FutureController" }, { "settings", "SettingsController" },
        { "success", "SuccessController" }, { "walkthrough", "WalkthroughController" },
        { "start-workSession", "StartWorkSessionController" }, { "active-workSession", "ActiveWorkSessionController" },
        { "finished-workSession", "FinishedWorkSessionController" } };
    auto& rt = runtime::Runtime::instance();
    for (const auto& entry : table) {
        runtime::Class* cls = nullptr;
        try {
            // classNamed throws for a class that is not defined; that screen is skipped and a
            // later switch to it logs instead of failing.
            cls = &rt.classNamed(entry.className);
        } catch (const std::exception&) {
            continue;
        }
        // The walkthrough controller alone is made with init: and given this panel; every other
        // screen is made with newInstance.
        if (std::string(entry.name) == "walkthrough")
            addScreen(entry.name, cls->self().send(Symbol("alloc")).send(Symbol("init:"), { self() }));
        else
            addScreen(entry.name, cls->newInstance());
    }
}

// A name already present keeps its place in the table and only gets the new controller.
void PanelController::addScreen(const std::string& name, Value controller)
{
    for (auto& screen : m_screens) {
        if (screen.name == name) {
            screen.controller = std::move(controller);
            return;
        }
    }
    m_screens.push_back({ name, std::move(controller) });
}

Value PanelController::screen(const std::string& name) const
{
    for (const auto& screen : m_screens) {
        if (screen.name == name)
            return screen.controller;
    }
    // nil for an unknown name, which runSwitch treats as no such screen.
    return Value();
}

// Joins the non-empty sentences of screens whose controller is an UnsavedWork with single spaces,
// in table order: "A." and "B." give "A. B.". With no such sentence the result is empty.
std::string PanelController::lostByQuitting() const
{
    std::string lost;
    for (const auto& screen : m_screens) {
        auto* work = screen.controller.isObject() ? dynamic_cast<const UnsavedWork*>(screen.controller.objectPointer().get()) : nullptr;
        const std::string sentence = work ? work->lostByQuitting() : std::string();
        if (!sentence.empty())
            lost += (lost.empty() ? "" : " ") + sentence;
    }
    return lost;
}

std::shared_ptr<platform::View> PanelController::hamburger() const
{
    // Null until loadView has made the layout, so the callers that ask for the hamburger do
    // nothing before then.
    return m_layout ? m_layout->get(Value::symbol("hamburger")).pointerAs<platform::View>() : nullptr;
}

void PanelController::addWillSwitchHook(std::function<void()> hook)
{
    // Hooks run at the start of every switch, in the order added, before the name is even checked.
    m_willSwitch.push_back(std::move(hook));
}

void PanelController::viewDidLoad()
{
    // A fresh dictionary is made on each load, and a screen gets it by reference through setOpts:.
    m_opts = Value::dictionary();
    loadAppropriatePanel();
}

void PanelController::loadAppropriatePanel()
{
    // The checks run in order: an unseen walkthrough, then end of day with nothing planned for
    // tomorrow (plan), then today's tasks, which are stored in m_opts under :tasks and pick home
    // when there is at least one, else plan.
    auto& op = *Globals::op();
    const Value walkthrough = walkthroughViewController();
    std::string name;
    // Until the walkthrough is there it cannot be unfinished.
    if (!walkthrough.isNil() && op.hasntSeenWalkthrough(walkthrough.send(Symbol("numberOfSections")).asInteger())) {
        name = "walkthrough";
    } else if (op.isAtEndOfDay() && op.getTasksForTomorrow().count() < 1) {
        name = "plan";
    } else {
        auto today = op.getTasksForDay();
        const Value tasks = today.to_a();
        m_opts.asDictionary().set(Value::symbol("tasks"), tasks);
        name = tasks.asList().size() >= 1 ? "home" : "plan";
    }
    switchPanelView(name);
}

void PanelController::refreshView()
{
    // On home, and before any screen was shown, the choice is made afresh.
    if (m_activeViewName == "home" || m_activeViewName.empty())
        loadAppropriatePanel();
    else
        switchPanelView(m_activeViewName, m_activeViewOpts);
}

void PanelController::switchPanelView(const std::string& name, const Value& options)
{
    // A switch asked for from inside a switch is posted to the main run loop. The weak reference
    // drops it if the controller has gone, and with no main loop it is dropped.
    if (m_switching) {
        // A hook asked for another screen: it is shown once this switch is done.
        auto weak = std::weak_ptr<PanelController>(std::static_pointer_cast<PanelController>(shared_from_this()));
        if (auto* loop = platform::RunLoop::main()) {
            loop->post([weak, name, options] {
                if (auto self = weak.lock())
                    self->switchPanelView(name, options);
            });
        }
        return;
    }
    m_switching = true;
    // The guard clears the flag even when runSwitch throws, so one failed switch does not block
    // every later one.
    platform::ScopeGuard done([this] { m_switching = false; });
    try {
        runSwitch(name, options);
    } catch (const std::exception& failure) {
        // A failure is only logged; steps already done, such as hidden boxes or a new height, stay
        // as they are.
        platform::Log::write("The switch to \"" + name + "\" stopped: " + failure.what());
    }
}

void PanelController::runSwitch(const std::string& name, const Value& options)
{
    for (auto& hook : m_willSwitch)
        hook();
    // 1. Every hint box goes at once.
    if (auto& floats = Globals::float_controller())
        floats->hideAll(true);
    // 2. The screen of that name.
    const Value screen = this->screen(name);
    if (screen.isNil()) {
        setHeight();
        // The height still resets to the default, but each unknown name is logged only once,
        // because the set's insert reports new names only.
        if (m_unknownLogged.insert(name).second)
            platform::Log::write("No screen is called \"" + name + "\"; the panel stays as it was");
        return;
    }
    // 3. preSwitch, in whichever form the screen has.
    const bool withOptions = options.truthy();
    // Truthy options prefer preSwitch: and fall back to preSwitch. Without them, preSwitch is
    // preferred and preSwitch: gets nil.
    if (withOptions) {
        if (answers(screen, "preSwitch:"))
            screen.send(Symbol("preSwitch:"), { options });
        else if (answers(screen, "preSwitch"))
            screen.send(Symbol("preSwitch"));
    } else {
        if (answers(screen, "preSwitch"))
            screen.send(Symbol("preSwitch"));
        else if (answers(screen, "preSwitch:"))
            screen.send(Symbol("preSwitch:"), { Value() });
    }
    // 4. and 5.
    if (answers(screen, "setController:"))
        screen.send(Symbol("setController:"), { self() });
    // A screen without panelHeight, or one answering something not positive, gets the 400 default.
    if (answers(screen, "panelHeight"))
        setHeight(screen.send(Symbol("panelHeight")));
    else
        setHeight();
    // 6. The screen's view into the inner box, in place of the one shown.
    auto view = screen.send(Symbol("view")).pointerAs<platform::View>();
    // The view on display is asked of the previous active screen, not remembered separately.
    const auto previous = m_activeView.truthy() ? m_activeView.send(Symbol("view")).pointerAs<platform::View>() : nullptr;
    if (view) {
        // A replace happens only when the old view is in the panel and differs; switching to the
        // same screen leaves its view in place, and a new view is added at most once.
        if (previous && previous != view && previous->superview() == m_panel.get())
            m_panel->replaceSubview(*previous, view);
        else if (view->superview() != m_panel.get())
            m_panel->addSubview(view);
    }
    // 7. The current screen.
    m_activeView = screen;
    m_activeViewName = name;
    // Options are kept only when truthy, so refreshView passes them again on a re-switch.
    m_activeViewOpts = withOptions ? options : Value(false);
    // 8. to 10.
    if (view)
        view->setFrame(m_panel->bounds());
    // This must follow the update of m_activeViewName, because the hamburger's visibility depends
    // on the name.
    checkHamburger();
    auto window = m_window.lock();
    if (window)
        window->recalculateKeyViewLoop();
    // 11. The screen's choice of focus; nil leaves the window itself first responder.
    if (answers(screen, "recommendedFirstResponder") && window) {
        const Value responder = screen.send(Symbol("recommendedFirstResponder"));
        // A nil answer turns into a null responder, which leaves the window itself first
        // responder.
        window->makeFirstResponder(responder.pointerAs<platform::Responder>().get());
    }
    // 12. to 14.
    if (answers(screen, "setOpts:"))
        screen.send(Symbol("setOpts:"), { m_opts });
    if (answers(screen, "updateViewConstraints"))
        screen.send(Symbol("updateViewConstraints"));
    if (answers(screen, "postSwitch"))
        screen.send(Symbol("postSwitch"));
    // 15.
    track("view", Value::dictionary({ { Value("view"), Value(name) } }));
}

double PanelController::screenHeight() const
{
    return platform::Screen::mainScreen().frame().height();
}

void PanelController::setHeight(const Value& given)
{
    Value height = given;
    // Anything but a positive finite number becomes 400.
    if (!height.isNumber() || !std::isfinite(height.asFloat()) || height.asFloat() <= 0)
        height = Value(400);
    const double h = height.asFloat();
    const auto controller = m_controller.lock();
    // Without a window controller the panel is 600 wide and centred on the main screen: a width of
    // 1440 gives a left of 420.
    const double left = controller ? controller->panel_left() : platform::Screen::mainScreen().frame().width() / 2 - 300;
    const double width = controller ? controller->panel_width() : 600;
    auto root = view();
    root->setFrame({ left, root->frame().origin.y, width, h });
    // The inner box is inset 4 on each side, so getHeight later reports h - 8.
    m_panel->setFrame({ 4, 4, width - 8, h - 8 });
    // An integer height is halved as integers are (an odd one rounds down).
    const double half = height.isInteger() ? static_cast<double>(height.asInteger() / 2) : h / 2;
    // The panel's centre sits at 58% of the screen height: screen 1000 and height 401 give half
    // 200 and y = 580 - 200 = 380.
    root->setFrameOrigin({ root->frame().origin.x, screenHeight() * 0.58 - half });
}

double PanelController::getHeight() const
{
    // This is the inner box's height, 8 less than the root's: setHeight(400) then reads 392.
    return m_panel ? m_panel->frame().height() : 0;
}

void PanelController::centerPanel()
{
    auto root = view();
    // Centres on half the screen height using the inner height, so the result is 4 points off true
    // centre of the root.
    root->setFrameOrigin({ root->frame().origin.x, screenHeight() * 0.5 - getHeight() / 2 });
}

// With no hamburger, before loadView, this does nothing.
void PanelController::checkHamburger(bool force)
{
    auto toggle = hamburger();
    if (!toggle)
        return;
    Value button = platform::objectValue(toggle);
    // The toggle is first made visible and aimed at this panel, then hidden with no target on the
    // walkthrough and active-workSession screens or when forced.
    toggle->setAlphaValue(1);
    button.send(Symbol("setTarget:"), { self() });
    if (m_activeViewName == "walkthrough" || m_activeViewName == "active-workSession" || force) {
        toggle->setAlphaValue(0);
        button.send(Symbol("setTarget:"), { Value() });
    }
}

void PanelController::updateViewConstraints()
{
    auto root = view();
    auto toggle = hamburger();
    if (root && toggle) {
        const platform::VisualFormat::Views views { { "hamburger", toggle }, { "superview", root } };
        // All root constraints are removed first so that repeated calls do not stack. The
        // hamburger is held 22 by 22, 31 from the top and 28 from the right.
        root->removeConstraints(root->constraints());
        root->addConstraints(platform::VisualFormat::constraints("V:|-(==31)-[hamburger(==22)]",
            platform::VisualFormat::AlignAllTop, {}, views));
        root->addConstraints(platform::VisualFormat::constraints("H:[hamburger(==22)]-(==28)-|",
            platform::VisualFormat::AlignAllRight, {}, views));
    }
    platform::ViewController::updateViewConstraints();
}

void PanelController::onKeyUp(const platform::Event& event)
{
    // Key-ups reach only the active screen, and only if it answers onKeyUp:.
    if (m_activeView.truthy() && answers(m_activeView, "onKeyUp:"))
        m_activeView.send(Symbol("onKeyUp:"), { platform::eventValue(event) });
}

void PanelController::toggleSidebar()
{
    // It counts as open only while the active screen is the sidebar's own controller.
    if (m_activeView.truthy() && m_activeView.identical(sidebarViewController()))
        closeSidebar();
    else
        openSidebar();
}

void PanelController::openSidebar()
{
    // The current screen's name is saved first, and the sidebar gets the current inner height as
    // refHeight.
    m_sidebarOpenedOn = Value(m_activeViewName);
    switchPanelView("sidebar", Value::dictionary({ { Value("refHeight"), Value(getHeight()) } }));
}

void PanelController::closeSidebar()
{
    // Without a saved screen, for example when the sidebar was never opened, closing does nothing.
    if (!m_sidebarOpenedOn.truthy())
        return;
    const std::string name = m_sidebarOpenedOn.asText();
    switchPanelView(name);
    // The origin is cleared right after the request, even if the switch was only posted for later.
    m_sidebarOpenedOn = Value(false);
}

} // namespace qw::app
