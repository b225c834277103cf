#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/screens/Registration.h"
#include "app/screens/home/HomeController.h"
#include "app/screens/plan/PlanController.h"
#include "app/screens/alldone/SuccessScreen.h"
#include "app/screens/note/FutureScreen.h"
#include "app/screens/sidebar/SidebarScreen.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWTextField.h"
#include "app/shell/ShellFixture.h"
#include "app/day/Task.h"
#include "platform/controls/Button.h"
#include "platform/views/Event.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

namespace qw::testing {

// The day the planning fixture's clock stands on.
inline constexpr const char* today = "2026-12-13";

// The real shell on a 1440 × 900 screen with the planning screens in its panel, at
// 10:00 on 13 December 2026 (the day ends at 9 pm).
class PlanningFixture : public ShellFixture {
protected:
    PlanningFixture()
    {
        app::registerScreens();
        platform::Screen::setScreens({ { { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 } } });
    }
    ~PlanningFixture() override { platform::Screen::setScreens({}); }

    void SetUp() override
    {
        op().saveSetting("dayend_hour", 9);
        op().saveSetting("dayend_minute", 0);
        op().saveSetting("dayend_ampm", "pm");
        set_local_time(2026, 12, 13, 10);
    }

    // Starts the shell, whose panel shows the screen it chooses.
    void start()
    {
        launch();
        // The panel made the screens by their class names.
        home_ = panel().screen("home");
        plan_ = panel().screen("plan");
        ASSERT_TRUE(home_.isObject() && plan_.isObject());
    }

    app::HomeController& home() { return home_.as<app::HomeController>(); }
    app::PlanController& plan() { return plan_.as<app::PlanController>(); }

    // Types into the window's focused view, key by key; "\r" is Return.
    void type(const std::string& text)
    {
        auto* window = panel().view()->window();
        ASSERT_NE(window, nullptr);
        for (char c : text) {
            const std::string one(1, c);
            const std::uint16_t code = c == '\r' ? 36 : 0;
            window->sendEvent(platform::Event::key(platform::Event::Type::KeyDown, one, one, code));
            window->sendEvent(platform::Event::key(platform::Event::Type::KeyUp, one, one, code));
        }
    }
    void pressEscape()
    {
        auto* window = panel().view()->window();
        window->sendEvent(platform::Event::key(platform::Event::Type::KeyDown, "\x1b", "\x1b", 53));
        window->sendEvent(platform::Event::key(platform::Event::Type::KeyUp, "\x1b", "\x1b", 53));
    }
    // Focuses a form field of the plan screen and types into it.
    void typeInto(const char* id, const std::string& text)
    {
        plan().field(id)->field()->focus();
        type(text);
    }

    app::Task addTask(const std::string& day, const std::string& text, const char* status = "not-done",
        runtime::Value detail = runtime::Value(), runtime::Value why = runtime::Value())
    {
        auto task = app::Task::make(runtime::Value::dictionary({ { sym("task"), text }, { sym("day"), day }, { sym("status"), status },
            { sym("detail"), detail }, { sym("why"), why } }));
        EXPECT_TRUE(task.saveAt(1000));
        return task;
    }

    // A view's frame in points from the screen's top-left corner.
    platform::Rect onScreen(const platform::View& view) const
    {
        const platform::Rect b = view.bounds();
        const platform::Point a = view.convertPointToView({ b.minX(), b.minY() }, nullptr);
        const platform::Point c = view.convertPointToView({ b.maxX(), b.maxY() }, nullptr);
        const double height = platform::Screen::mainScreen().frame().height();
        return { std::min(a.x, c.x), std::min(height - a.y, height - c.y), std::abs(c.x - a.x), std::abs(c.y - a.y) };
    }

    void layOut()
    {
        loop_.run_until_idle();
        if (auto* window = panel().view()->window())
            window->contentView()->layoutSubtreeIfNeeded();
    }

    // A mouse event at a point of a view (its own coordinates), sent through the window.
    void mouse(platform::Event::Type type, const platform::View& view, platform::Point at)
    {
        auto* window = view.window();
        ASSERT_NE(window, nullptr);
        window->sendEvent(platform::Event::mouse(type, view.convertPointToView(at, nullptr)));
    }
    void click(const platform::View& view)
    {
        const platform::Point middle { view.bounds().midX(), view.bounds().midY() };
        mouse(platform::Event::Type::LeftMouseDown, view, middle);
        mouse(platform::Event::Type::LeftMouseUp, view, middle);
    }

    // The footer button of a screen's layout with that title.
    std::shared_ptr<platform::Button> footerButton(layout::Layout& layout, const std::string& title)
    {
        auto footer = layout.get(sym("button_footer")).pointerAs<platform::View>();
        for (const auto& view : footer->subviews())
            if (auto button = std::dynamic_pointer_cast<platform::Button>(view); button && button->title() == title)
                return button;
        ADD_FAILURE() << "no footer button " << title;
        return nullptr;
    }

    // "text:ordr:status" of a day's tasks in stored order.
    std::vector<std::string> dayRows(const std::string& day)
    {
        return column_of("SELECT task || ':' || ordr || ':' || status FROM tasks WHERE day = '" + day + "' ORDER BY ordr");
    }

    runtime::Value home_;
    runtime::Value plan_;
};

} // namespace qw::testing
