#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/activity/ActivityState.h"
#include "app/day/AnalyticsUploader.h"
#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/PanelController.h"
#include "app/shell/QuinWindow.h"
#include "app/shell/WindowController.h"
#include "common/FakeIdleTimeReader.h"
#include "common/LocalHttp.h"
#include "common/LogCapture.h"
#include "lib/layout/Registration.h"
#include "platform/controls/Alert.h"
#include "platform/controls/AlertPresenter.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/services/Workspace.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"

namespace qw::testing {

using namespace std::chrono_literals;

// Screen controllers of the object model that answer the hooks they are given and write
// each call into a shared log as "name:hook" (with the argument's inspect in brackets).
// panelHeight answers `height`, day "2026-12-13", numberOfSections 6.
struct RecordingScreens {
    std::vector<std::string> log;

    Value make(const std::string& name, std::vector<std::string> hooks, Value height = Value(300))
    {
        static int counter = 0;
        auto& rt = runtime::Runtime::instance();
        auto& cls = rt.defineClass("RecordingScreen" + std::to_string(++counter), &platform::platformClass("NSViewController"));
        for (const std::string& hook : hooks) {
            cls.define(hook, [this, name, hook, height](const runtime::Call& call) {
                std::string entry = name + ":" + hook;
                if (!call.args.empty())
                    entry += "(" + call.arg(0).inspect() + ")";
                log.push_back(entry);
                if (hook == "panelHeight")
                    return height;
                if (hook == "day")
                    return Value("2026-12-13");
                if (hook == "numberOfSections")
                    return Value(6);
                return Value();
            });
        }
        return cls.newInstance();
    }
};

// The shell on the manual loop: a database in a temporary home, the settings object of a
// user who has been through the walkthrough, a fresh application, scripted alerts and an
// idle time the test sets. The program's screens are registered for the whole test process
// (AppRegistration.cpp), so a launch shows what the program would: a test that wants the
// walkthrough unfinished says so in its settings.
class ShellFixture : public DayModelFixture {
protected:
    ShellFixture()
    {
        layout::registerLibrary();
        platform::Application::resetShared();
        alerts_ = std::make_shared<platform::ScriptedAlertPresenter>();
        previous_presenter_ = platform::Alert::setPresenter(alerts_);
        open_database();
        app::Globals::set_op(app::Op::restore(&defaults_));
        op().saveSetting("walkthrough", 4);
        activity_ = std::make_shared<app::ActivityState>(idle_);
        platform::Workspace::shared().setFullScreenQuery(nullptr);
    }
    ~ShellFixture() override
    {
        controller_.reset();
        menu_bar_.reset();
        app::Globals::reset();
        platform::Alert::setPresenter(previous_presenter_);
        platform::Workspace::shared().setFullScreenQuery(nullptr);
        platform::Application::resetShared();
    }

    // The shell as the delegate brings it up: the menu-bar item, the window controller
    // (which shows the overlay), then $MENU_BAR.
    void launch()
    {
        menu_bar_ = app::MenuBarIconController::make();
        controller_ = app::WindowController::make(menu_bar_, activity_);
        app::Globals::set_menu_bar(menu_bar_);
    }

    app::Op& op() { return *app::Globals::op(); }
    // Gives the settings object an analytics service, one where nothing listens.
    void configureAnalytics()
    {
        op().setUploader(std::make_shared<app::AnalyticsUploader>(
            "http://127.0.0.1:" + std::to_string(local_http::free_port()), "quin", "k"));
    }
    app::PanelController& panel() { return *controller_->panelViewController(); }
    std::string toggleTitle() const { return menu_bar_->toggleItem()->title(); }
    bool pendingShown() const { return !menu_bar_->pendingItem()->isHidden(); }
    std::string pendingTitle() const { return menu_bar_->pendingItem()->title(); }
    double alpha() const { return controller_->window()->alphaValue(); }
    void setIdle(std::uint64_t units) { idle_->set_units(units); }
    double now() const { return static_cast<double>(clock_->now().count()) / 1e9; }
    // Asks the quit question by Ctrl+Q, then by the status menu, each answered "Cancel": both
    // must say the same. Gives the question's informative text.
    std::string askToQuitBothWays()
    {
        using platform::Event;
        alerts_->answer(1);
        platform::Application::shared().sendEvent(Event::key(Event::Type::KeyDown, "q", "q", 12, Event::Command));
        const std::string byKeys = alerts_->shown().empty() ? std::string() : alerts_->shown().back().informativeText;
        alerts_->answer(1);
        menu_bar_->menu()->items()[2]->perform();
        const std::string byMenu = alerts_->shown().back().informativeText;
        EXPECT_EQ(byKeys, byMenu) << "Ctrl+Q and the status menu ask differently";
        return byMenu;
    }

    platform::LogCapture log_;
    std::shared_ptr<platform::FakeIdleTimeReader> idle_ = std::make_shared<platform::FakeIdleTimeReader>();
    std::shared_ptr<app::ActivityState> activity_;
    std::shared_ptr<platform::ScriptedAlertPresenter> alerts_;
    std::shared_ptr<platform::AlertPresenter> previous_presenter_;
    std::shared_ptr<app::MenuBarIconController> menu_bar_;
    std::shared_ptr<app::WindowController> controller_;
    RecordingScreens screens_;
};

} // namespace qw::testing
