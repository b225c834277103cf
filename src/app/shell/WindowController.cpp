#include "app/shell/WindowController.h"

#include <cmath>
#include <exception>

#include "app/Globals.h"
#include "app/activity/ActivityState.h"
#include "app/activity/SimpleTimer.h"
#include "app/activity/WorkSessionController.h"
#include "app/controls/QWDatePicker.h"
#include "app/day/Op.h"
#include "app/day/SaveFailure.h"
#include "app/shell/FloatController.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/PanelController.h"
#include "app/shell/QuinWindow.h"
#include "app/shell/QuitConfirmation.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Alert.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopeGuard.h"
#include "platform/services/HotKeyCenter.h"
#include "platform/services/IdleTimeReader.h"
#include "platform/services/Workspace.h"
#include "platform/views/Application.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// Seconds on the elapsed-time clock: what the rules about how long something lasted
// read, so that setting the wall clock neither brings the overlay back nor holds it off.
double now()
{
    return platform::Clock::current().elapsed_seconds();
}

bool presentAndAnswers(const Value& object, const char* name)
{
    try {
        return object.truthy() && object.respondsTo(Symbol(name));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

runtime::Class& WindowController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("WindowController", &platform::platformClass("NSObject"));
        auto self = [](const Call& call) -> WindowController& { return call.selfAs<WindowController>(); };
        c.define("activateQuin:", [self](const Call& call) {
            self(call).activateQuin(!call.args.empty() && call.arg(0).isTrue());
            return Value();
        });
        c.define("activateQuin", [self](const Call& call) { self(call).activateQuin(); return Value(); });
        c.define("deactivateQuin", [self](const Call& call) { return Value(self(call).deactivateQuin()); });
        c.define("toggleQuin:", [self](const Call& call) { self(call).toggleQuin(); return Value(); });
        c.define("activated", [self](const Call& call) { return Value(self(call).activated()); });
        c.define("shouldPreventFutureSwitch", [self](const Call& call) { return Value(self(call).shouldPreventFutureSwitch()); });
        c.define("preventFutureSwitch", [self](const Call& call) { self(call).preventFutureSwitch(); return Value(); });
        c.define("panel_width", [self](const Call& call) { return Value(self(call).panel_width()); });
        c.define("panel_left", [self](const Call& call) { return Value(self(call).panel_left()); });
        return c;
    }();
    return cls;
}

WindowController::WindowController(runtime::Class& cls) : runtime::Object(cls) { }

WindowController::~WindowController()
{
    if (m_hotKey)
        platform::HotKeyCenter::shared().unregisterHotKey(m_hotKey);
    m_finishDeactivate.cancel();
    m_applyAfterModal.cancel();
}

std::shared_ptr<WindowController> WindowController::make(std::shared_ptr<MenuBarIconController> menuBar,
    std::shared_ptr<ActivityState> activity)
{
    auto controller = std::make_shared<WindowController>(classObject());
    controller->initialize(std::move(menuBar), std::move(activity));
    return controller;
}

void WindowController::initialize(std::shared_ptr<MenuBarIconController> menuBar, std::shared_ptr<ActivityState> activity)
{
    m_launchedAt = now();
    m_menuBarController = std::move(menuBar);
    calculateWindowDimensions();
    // The idle reader, with the distraction flag that the endpoint shares.
    m_activity = activity ? std::move(activity) : std::make_shared<ActivityState>(platform::IdleTimeReader::system());
    m_activity->setActivateViaDistraction(false);
    Globals::set_activity(m_activity);
    m_activated = false;
    m_contentView = std::make_shared<platform::View>(platform::Rect { 0, 0, m_screenWidth, m_screenHeight });
    initDatePicker();
    initFloatbox();
    initWorkSessions();
    buildWindow();
    buildPanel();
    activateQuin();
    initHotkey();
    initActivateOnAwake();
    initFullScreenCheck();
    checkLoop();
    m_shouldPreventFutureSwitch = false;
}

void WindowController::initDatePicker()
{
    auto picker = QWDatePicker::make();
    picker->setParent(m_contentView);
    m_contentView->addSubview(picker);
    Globals::set_datepicker(platform::objectValue(picker));
}

void WindowController::initFloatbox()
{
    Globals::set_float_controller(FloatController::make(m_contentView));
}

void WindowController::initWorkSessions()
{
    auto work_sesh = std::make_shared<WorkSessionController>();
    std::weak_ptr<MenuBarIconController> weak = m_menuBarController;
    work_sesh->setMenuBar([weak](const std::string& title) {
        // The title goes to $MENU_BAR, which the delegate sets once this controller exists.
        if (auto menuBar = Globals::menu_bar())
            menuBar->setTitle(title);
        else if (auto own = weak.lock())
            own->setTitle(title);
    });
    Globals::set_work_sesh(std::move(work_sesh));
}

void WindowController::buildWindow()
{
    m_window = std::make_shared<QuinWindow>(platform::Rect { 0, 0, m_screenWidth, m_screenHeight });
    Globals::set_window_controller(std::static_pointer_cast<WindowController>(shared_from_this()));
    m_window->setAlphaValue(0.0);
    m_window->setBackgroundColor(platform::Colour::device(1, 1, 1, 0.9));
    m_window->setOpaque(false);
}

void WindowController::buildPanel()
{
    m_panelViewController = PanelController::make();
    m_panelViewController->share_window(m_window, std::static_pointer_cast<WindowController>(shared_from_this()));
    m_window->setContentView(m_contentView);
    m_contentView->addSubview(m_panelViewController->view());
    m_window->makeKeyWindow();
    m_panelViewController->viewDidLoad();
    m_window->setPanel(m_panelViewController);
}

void WindowController::initHotkey()
{
    std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
    m_hotKey = platform::HotKeyCenter::shared().registerHotKey(platform::KeyCode::Escape, platform::Event::Command, [weak] {
        if (auto self = weak.lock())
            self->toggleQuin();
    });
}

void WindowController::initActivateOnAwake()
{
    auto& center = platform::Workspace::shared().notificationCenter();
    std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
    for (const char* name : { platform::Workspace::WillSleepNotification, platform::Workspace::DidWakeNotification }) {
        m_observers.push_back(center.observe(std::string(name), Value(), [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->machineDidWake();
        }));
    }
}

void WindowController::initFullScreenCheck()
{
    m_isFullScreen = false;
    std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
    m_observers.push_back(platform::Workspace::shared().notificationCenter().observe(
        std::string(platform::Workspace::ActiveSpaceDidChangeNotification), Value(), [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->screenChange();
        }));
}

void WindowController::setMenuBarController(std::shared_ptr<MenuBarIconController> menuBar)
{
    m_menuBarController = std::move(menuBar);
}

void WindowController::calculateWindowDimensions()
{
    const platform::Rect frame = platform::Screen::screens().front().frame();
    m_screenWidth = frame.width();
    m_screenHeight = frame.height();
    m_panelWidth = 600;
    m_panelHeight = m_panelViewController ? m_panelViewController->getHeight() : 400;
    m_panelTop = m_screenHeight / 2 - m_panelHeight / 2;
    m_panelLeft = m_screenWidth / 2 - m_panelWidth / 2;
}

void WindowController::updateWindowDimensions()
{
    calculateWindowDimensions();
    if (m_window) {
        m_window->setFrame({ 0, 0, m_screenWidth, m_screenHeight }, true);
        if (m_contentView)
            m_contentView->setFrame({ 0, 0, m_screenWidth, m_screenHeight });
    }
}

void WindowController::activateQuin(bool prevent)
{
    // A showing asked for now outdates a wish kept behind a modal question.
    m_wantedAfterModal.reset();
    if (!m_activated) {
        // A hiding still finishing would hide the application under the new showing.
        m_finishDeactivate.cancel();
        updateWindowDimensions();
        if (m_panelViewController)
            m_panelViewController->refreshView();
        m_window->setAlphaValue(0.0);
        // Shown again: no key was pressed here while it was hidden, whatever presses
        // before the hiding left behind.
        m_window->keyboardLeft();
        platform::Application::shared().activateIgnoringOtherApps(true);
        m_window->makeKeyAndOrderFront();
        m_window->setLevel(platform::WindowLevel::Floating);
        m_window->animateAlphaValue(1.0, 0.15);
        m_activated = true;
        if (m_menuBarController)
            m_menuBarController->setActivated();
        m_window->recalculateKeyViewLoop();
        if (m_panelViewController) {
            const Value screen = m_panelViewController->activeView();
            if (presentAndAnswers(screen, "onActivate"))
                screen.send(Symbol("onActivate"));
        }
    }
    if (prevent)
        preventFutureSwitch();
    auto& op = Globals::op();
    // Without a service nothing can be sent: there is nothing to consent to.
    if (op && op->analyticsConfigured() && op->getVal("askedForAnalytics").isNil() && now() - m_launchedAt > 300)
        requestAnalyticsPermission();
}

bool WindowController::deactivateQuin()
{
    if (!m_activated)
        return false;
    if (deferWhileModal(false))
        return true;
    m_activated = false;
    m_lastDeactivated = now();
    m_window->animateAlphaValue(0.0, 0.2);
    // The keyboard leaves with the hiding's start, while the overlay fades: what is typed
    // from now on is for the program beneath.
    platform::Application::shared().deactivateUntilActivated();
    std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
    m_finishDeactivate.cancel();
    if (auto* loop = platform::RunLoop::main()) {
        // A hiding that has begun ends also under a modal question: its fade runs there,
        // and a window faded out must not stay over the desktop taking its clicks.
        m_finishDeactivate = loop->schedule_once(std::chrono::milliseconds(200), [weak] {
            if (auto self = weak.lock())
                self->finishDeactivateQuin();
        }, platform::RunLoop::Modes::DefaultAndModal);
    }
    if (m_panelViewController) {
        const Value screen = m_panelViewController->activeView();
        if (presentAndAnswers(screen, "onDeactivate"))
            screen.send(Symbol("onDeactivate"));
    }
    return true;
}

void WindowController::finishDeactivateQuin()
{
    platform::Application::shared().hide();
    if (m_menuBarController)
        m_menuBarController->setDeactivated();
}

void WindowController::toggleQuin()
{
    if (deferWhileModal(!m_wantedAfterModal.value_or(m_activated)))
        return;
    if (m_activated)
        deactivateQuin();
    else
        activateQuin();
}

// While a modal question is up (the quit question, the consent question) the overlay
// stays as it is, drawn under the question: a hiding now would leave the question over
// an overlay fading away. The last wish is applied once the question is answered.
//
// The quit question is the exception: a person who leaves the overlay while it is up (for
// another desktop, another program's window, or by Super+Escape) has answered it. It is
// closed as Cancel, so that nothing quits and nothing typed is lost, and the overlay
// hides at once, as at any other loss of the focus.
bool WindowController::deferWhileModal(bool wanted)
{
    auto* loop = platform::RunLoop::main();
    if (!loop || !loop->is_modal())
        return false;
    if (!wanted && m_activated && QuitConfirmation::asking()) {
        m_wantedAfterModal.reset();
        QuitConfirmation::closeQuestions();
        return false;
    }
    m_wantedAfterModal = wanted;
    if (!m_applyAfterModal.is_valid()) {
        std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
        // A timer of the default mode: it fires on the first turn after the question.
        m_applyAfterModal = loop->schedule_once(std::chrono::milliseconds(0), [weak] {
            if (auto self = weak.lock())
                self->applyWantedAfterModal();
        });
    }
    return true;
}

void WindowController::applyWantedAfterModal()
{
    const auto wanted = m_wantedAfterModal;
    m_wantedAfterModal.reset();
    if (!wanted || *wanted == m_activated)
        return;
    if (*wanted)
        activateQuin();
    else
        deactivateQuin();
}

void WindowController::preventFutureSwitch()
{
    m_shouldPreventFutureSwitch = true;
    std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
    waitSecondsAnd(3, [weak] {
        if (auto self = weak.lock())
            self->m_shouldPreventFutureSwitch = false;
    });
}

std::string WindowController::consentInformativeText(const std::string& supportEmail)
{
    std::string text = "\nHey! Quindleway creator Dalvio Brennet here.\n\n"
                       "Will you allow us to send *anonymous* analytics data about how you're using Quindleway?\n\n"
                       "This won't include any of your personal data or your identity, just how you're using Quindleway so we can improve.\n\n";
    if (!supportEmail.empty())
        text += "If you have any questions, email me at " + supportEmail + "\n\n";
    text += "Thank you!\n\n";
    return text;
}

void WindowController::requestAnalyticsPermission()
{
    auto& op = *Globals::op();
    // Stored first: the question is never asked again, whatever the answer.
    op.setVal("askedForAnalytics", Value("1"));
    auto alert = std::make_shared<platform::Alert>();
    alert->addButtonWithTitle("Sure Dalvio, no problem!");
    alert->addButtonWithTitle("No thanks, I don't want to help.");
    alert->setMessageText(ConsentMessage);
    alert->setInformativeText(consentInformativeText(QuitConfirmation::supportEmail()));
    const auto answer = alert->runModal();
    if (answer == platform::Alert::FirstButtonReturn)
        op.saveSetting("canTrack", Value(true));
    else if (answer == platform::Alert::FirstButtonReturn + 1)
        op.saveSetting("canTrack", Value(false));
}

void WindowController::screenChange()
{
    m_isFullScreen = platform::Workspace::shared().isFullScreenSpaceActive();
    if (!m_isFullScreen && Globals::op())
        Globals::op()->dontShowFor(90);
}

void WindowController::checkLoop()
{
    std::weak_ptr<WindowController> weak = std::static_pointer_cast<WindowController>(shared_from_this());
    waitSecondsAnd(1, [weak] {
        if (auto self = weak.lock())
            self->tick();
    });
}

std::optional<double> WindowController::minutesSetting(const char* key)
{
    const Value value = Globals::op()->setting(key);
    if (value.isNumber() && std::isfinite(value.asFloat()))
        return value.asFloat();
    if (!value.isNil() && !value.isFalse() && m_badSettingsLogged.insert(key).second)
        platform::Log::write(std::string("The setting \"") + key + "\" is " + value.inspect()
            + ", not a number of minutes: the overlay does not appear by it");
    return std::nullopt;
}

void WindowController::tick()
{
    // The chain goes on whatever a step does.
    platform::ScopeGuard rearm([this] { checkLoop(); });
    platform::ScopeGuard planning([this] { trackPlanning(); });
    // The update window of the original has no counterpart here: no feed is configured.
    auto& op = Globals::op();
    if (!op || m_activated || m_isFullScreen || op->dontShowNow())
        return;
    const auto idle = minutesSetting("idle");
    const auto interval = minutesSetting("auto");
    const double since = now() - m_lastDeactivated.value_or(m_launchedAt);
    const auto& idler = m_activity->idler();
    // One rule per tick: the first that shows the overlay ends the tick's rules.
    bool shown = false;
    // Without a source of idle time the idle rule is off; the typing guards let through.
    const bool idleKnown = idler.available();
    if (idleKnown && idle && *idle > 0 && static_cast<double>(idler.secondsIdle()) > *idle * 60) {
        activateQuin(true);
        shown = true;
    }
    if (!shown) {
        if (interval && *interval > 0) {
            if (since > *interval * 60 && (!idleKnown || idler.secondsIdle() > 8)) {
                activateQuin(true);
                shown = true;
            } else if (m_menuBarController) {
                m_menuBarController->updatePending(*interval * 60 - since, true);
            }
        } else if (m_menuBarController) {
            m_menuBarController->hidePending();
        }
    }
    // A showing by any rule consumes the distraction.
    if (m_activity->takeActivateViaDistraction() && !shown)
        activateQuin(true);
}

bool WindowController::seesAllInput() const
{
    if (!m_window || !m_window->hasKeyboardFocus())
        return false;
    const platform::Rect frame = m_window->frame();
    for (const platform::Screen& screen : platform::Screen::screens())
        if (!frame.contains(screen.frame()))
            return false;
    return true;
}

void WindowController::trackPlanning()
{
    if (!m_activated || !m_panelViewController)
        return;
    const Value plan = m_panelViewController->planViewController();
    if (plan.isNil() || !m_panelViewController->activeView().identical(plan))
        return;
    const auto& idler = m_activity->idler();
    if (idler.available() && m_planningIdle.secondsIdle(idler, seesAllInput()) >= 120)
        return;
    const std::string day = plan.send(Symbol("day")).toText();
    if (day != m_unsavedPlanningDay)
        m_unsavedPlanningSeconds = 0;
    m_unsavedPlanningDay = day;
    ++m_unsavedPlanningSeconds;
    // A write that fails (another program holds the database) is tried again at the
    // next tick with the seconds counted since, and logged once.
    try {
        if (!Globals::op()->trackAnotherSecondPlanning(day, m_unsavedPlanningSeconds)) {
            m_planningLog.failed(saveFailureReason());
            return;
        }
    } catch (const std::exception& failure) {
        m_planningLog.failed(saveFailureReason(&failure));
        return;
    }
    m_unsavedPlanningSeconds = 0;
    m_planningLog.succeeded();
}

} // namespace qw::app
