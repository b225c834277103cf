#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/views/ViewController.h"
#include "runtime/Value.h"

namespace qw::platform {
class Event;
class View;
class Window;
}

namespace qw::app {

class PanelLayout;
class WindowController;

// The panel on the overlay: a rounded view 600 points wide, centred across the primary
// screen, holding one screen at a time. Screens are controllers of the object model
// switched by name through switchPanelView; they take part only through the optional
// hooks they answer (preSwitch:/preSwitch, setController:, panelHeight,
// recommendedFirstResponder, setOpts:, updateViewConstraints, postSwitch, onKeyUp:,
// onActivate, onDeactivate), asked by name. One lives for the whole process ($THE_PANEL).
//
// A switch asked for while a switch runs (from one of its hooks) is posted to the run
// loop and runs after it. A hook that throws ends its switch; the error is logged.
class PanelController : public platform::ViewController {
public:
    explicit PanelController(runtime::Class& cls);
    static runtime::Class& classObject();
    static std::shared_ptr<PanelController> make();

    // The window and its controller, both held weakly: the screens keep the panel (their
    // controller) alive after the window controller has gone.
    void share_window(std::shared_ptr<platform::Window> window, std::shared_ptr<WindowController> controller);
    void loadView() override;
    void viewDidLoad() override;
    void initPanelViews();
    // Adds a screen under its view name (initPanelViews, in the order of the table).
    void addScreen(const std::string& name, runtime::Value controller);
    // The screen controller of a view name, or nil.
    runtime::Value screen(const std::string& name) const;
    // What the screens hold unsaved that quitting would lose, one sentence each, or "".
    std::string lostByQuitting() const;

    // Runs first in every switch (the planning screens close their date picker there).
    void addWillSwitchHook(std::function<void()> hook);

    void switchPanelView(const std::string& name, const runtime::Value& options = runtime::Value(false));
    void loadAppropriatePanel();
    void refreshView();
    // A height that is not a positive finite number counts as 400.
    void setHeight(const runtime::Value& height = runtime::Value());
    double getHeight() const;
    void centerPanel();
    void checkHamburger(bool force = false);
    void updateViewConstraints() override;
    void onKeyUp(const platform::Event& event);

    void sidebar_toggle_action() { toggleSidebar(); }
    void toggleSidebar();
    void openSidebar();
    void closeSidebar();

    const runtime::Value& activeView() const { return m_activeView; }
    const std::string& activeViewName() const { return m_activeViewName; }
    const runtime::Value& activeViewOpts() const { return m_activeViewOpts; }
    const runtime::Value& opts() const { return m_opts; }
    const runtime::Value& sidebar_openedOn() const { return m_sidebarOpenedOn; }
    runtime::Value homeViewController() const { return screen("home"); }
    runtime::Value futureViewController() const { return screen("future"); }
    runtime::Value planViewController() const { return screen("plan"); }
    runtime::Value sidebarViewController() const { return screen("sidebar"); }
    runtime::Value settingsViewController() const { return screen("settings"); }
    runtime::Value walkthroughViewController() const { return screen("walkthrough"); }
    // Nothing sets it: always nil.
    runtime::Value sidebar_active() const { return runtime::Value(); }

    const std::shared_ptr<PanelLayout>& layout() const { return m_layout; }
    const std::shared_ptr<platform::View>& panel() const { return m_panel; }
    std::shared_ptr<platform::View> hamburger() const;

private:
    struct Screen {
        std::string name;
        runtime::Value controller;
    };
    void runSwitch(const std::string& name, const runtime::Value& options);
    double screenHeight() const;

    std::vector<Screen> m_screens;
    std::vector<std::function<void()>> m_willSwitch;
    std::shared_ptr<PanelLayout> m_layout;
    std::shared_ptr<platform::View> m_panel;
    std::weak_ptr<platform::Window> m_window;
    std::weak_ptr<WindowController> m_controller;
    runtime::Value m_opts = runtime::Value::dictionary();
    runtime::Value m_activeView = runtime::Value(false);
    std::string m_activeViewName;
    runtime::Value m_activeViewOpts = runtime::Value(false);
    runtime::Value m_sidebarOpenedOn = runtime::Value(false);
    bool m_switching = false;
    std::set<std::string> m_unknownLogged;
};

} // namespace qw::app
