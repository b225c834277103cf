/*
 * Runs the whole shell through PlanningFixture, with the clock standing on 2026-12-13, to test the
 * sidebar, planning for tomorrow, the success screen's done-for-the-day action, and typing a
 * letter on home. The checks cover panel heights, on-screen positions, the daily stats text built
 * from stored records, which screen each menu button opens, and ink drawn into the window's
 * surface. loop_.run_until_idle or loop_.advance runs after each action so its queued work
 * finishes before the checks.
 */
#include <cairo.h>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWTextView.h"
#include "app/day/PlanningStat.h"
#include "app/day/WorkSession.h"
#include "app/screens/PlanningFixture.h"
#include "app/shell/WindowController.h"
#include "lib/layout/Constraint.h"
#include "platform/controls/TextView.h"

using namespace qw::testing;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

class MenuScreensTest : public PlanningFixture {
protected:
    // The sidebar's controller, reached through the panel and cast to its concrete type.
    qw::app::SidebarController& sidebar() { return panel().sidebarViewController().as<qw::app::SidebarController>(); }
};

} // namespace

TEST_F(MenuScreensTest, TheSidebarTakesItsHeightFromTheScreenBelowAndShowsTodaysStatistics)
{
    start();
    addTask("2026-12-13", "A");
    // Pairs of refHeight and expected panel height: below 320 the panel is held at 320, and above
    // that it is refHeight + 10. For example, 321 gives 331.
    const std::vector<std::pair<double, double>> heights { { 282, 320 }, { 320, 320 }, { 321, 331 }, { 492, 502 } };
    for (auto [ref, expected] : heights) {
        SCOPED_TRACE(ref);
        panel().switchPanelView("sidebar", Value::dictionary({ { Value("refHeight"), Value(ref) } }));
        layOut();
        EXPECT_EQ(panel().view()->frame().height(), expected);
        // The divider's constraint is the panel height minus 50. For example, 331 gives 281.
        EXPECT_EQ(sidebar().layout()->dividerHeight()->constant(), Value(expected - 50));
    }
    auto stats = sidebar().layout()->get(Value::symbol("stats")).pointerAs<qw::platform::TextView>();
    EXPECT_EQ(stats->string(), "You haven't planned today yet.");
    // Planning time and a rated session today.
    Value stat = qw::app::PlanningStat::model().create_record(Value::dictionary({ { sym("day"), "2026-12-13" }, { sym("time_planning"), "125" } }));
    stat.as<qw::model::Record>().save();
    Value session = qw::app::WorkSession::model().create_record(Value::dictionary({ { sym("stamp"), "2026-12-13 09:00:00.000" },
        { sym("completed_duration"), 1500 }, { sym("rating"), 80 }, { sym("task"), "A" }, { sym("status"), "finished" } }));
    session.as<qw::model::Record>().save();
    // Switching to the sidebar again rebuilds the stats from the records just saved.
    panel().switchPanelView("sidebar", Value::dictionary({ { Value("refHeight"), Value(282) } }));
    layOut();
    EXPECT_EQ(stats->string(), qw::app::Globals::op()->dailyStatsString());
    EXPECT_NE(stats->string().find("You've invested 2 minutes planning."), std::string::npos);
    // The stats and the divider, from the screen view's top-left.
    const Rect screen = onScreen(*sidebar().view());
    const Rect text = onScreen(*stats);
    // The height is zeroed on both sides, so only the text's position and width are compared.
    EXPECT_EQ((Rect { text.minX() - screen.minX(), text.minY() - screen.minY(), text.width(), 0 }), (Rect { 20, 85, 240, 0 }));
    // The menu: buttons 280 × 55 on the right edge at tops 48, 103, 158, 213.
    const std::vector<std::pair<const char*, std::string>> menu { { "today", "home" }, { "plan_today", "plan" }, { "plan_tmrw", "plan" },
        { "settings", "" } };
    // Each button sits 55 below the previous one: 48, 103, 158, 213.
    double top = 48;
    for (const auto& [id, target] : menu) {
        SCOPED_TRACE(id);
        // The previous click may have left the sidebar, so it is shown again before the next
        // button is measured.
        panel().switchPanelView("sidebar", Value::dictionary({ { Value("refHeight"), Value(282) } }));
        layOut();
        auto button = sidebar().layout()->get(Value::symbol(id)).pointerAs<qw::app::QWButton>();
        const Rect b = onScreen(*button);
        // x is 592 − 280 = 312, which puts each button against the right edge of the 592-wide
        // screen view.
        EXPECT_EQ((Rect { b.minX() - screen.minX(), b.minY() - screen.minY(), b.width(), b.height() }), (Rect { 592 - 280, top, 280, 55 }));
        top += 55;
        button->performClick();
        // Lets the click's queued work finish before checking the active screen. An empty target
        // means the settings button's destination is not checked.
        loop_.run_until_idle();
        if (!target.empty()) {
            EXPECT_EQ(panel().activeViewName(), target);
        }
    }
    // After the menu buttons have been clicked, the global date picker is an object.
    EXPECT_EQ(qw::app::Globals::datepicker().isObject(), true);
}

TEST_F(MenuScreensTest, PlanningTomorrowThenTheSidebarComesBackToToday)
{
    start();
    // "tomorrow" resolves against the fixture's clock to the day after 2026-12-13.
    panel().switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("tomorrow") } }));
    EXPECT_EQ(plan().day(), "2026-12-14");
    panel().openSidebar();
    EXPECT_EQ(panel().activeViewName(), "sidebar");
    panel().closeSidebar();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "plan");
    // Closing the sidebar returns to the plan screen with its day set back to today.
    EXPECT_EQ(plan().day(), "2026-12-13");
}

TEST_F(MenuScreensTest, DoneForTheDayHidesTheOverlayUntilTheDayEnd)
{
    addTask("2026-12-13", "A", "done");
    start();
    panel().switchPanelView("success");
    EXPECT_EQ(panel().view()->frame().height(), 280);
    panel().activeView().send(qw::runtime::Symbol("im_done_for_the_day_action"));
    // The action finishes only after time passes, so the clock is advanced half a second before
    // the checks.
    loop_.advance(std::chrono::milliseconds(500));
    // The overlay stays hidden until the day's end, and the controller is no longer activated.
    EXPECT_EQ(op().dontShowUntil(), op().getDayEnd());
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_FALSE(controller_->activated());
}

TEST_F(MenuScreensTest, TypingALetterOnHomeOpensTheNoteWithIt)
{
    addTask("2026-12-13", "A");
    start();
    panel().switchPanelView("home");
    // Five seconds pass on home before typing, and the key still opens the note.
    loop_.advance(std::chrono::seconds(5));
    type("a");
    loop_.run_until_idle();
    ASSERT_EQ(panel().activeViewName(), "future");
    auto& note = panel().futureViewController().as<qw::app::FutureController>();
    EXPECT_EQ(note.layout()->text()->string(), "a");
    // The letter shows: the window's picture has ink where the note's text begins.
    auto* window = panel().view()->window();
    window->displayIfNeeded();
    const Rect text = onScreen(*note.layout()->text());
    cairo_surface_t* surface = window->surface();
    cairo_surface_flush(surface);
    // The surface rows are stride bytes apart. Each pixel is read as four bytes, and only its
    // first byte is compared with 200.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Counts pixels in a 20 × 20 block at the text's top-left whose first byte is below 200. More
    // than 5 such pixels shows something was drawn there.
    int ink = 0;
    for (int y = static_cast<int>(text.minY()); y < static_cast<int>(text.minY()) + 20; ++y)
        for (int x = static_cast<int>(text.minX()); x < static_cast<int>(text.minX()) + 20; ++x)
            ink += data[y * stride + x * 4] < 200;
    EXPECT_GT(ink, 5) << "no letter drawn at " << text.minX() << "," << text.minY();
    EXPECT_EQ(panel().view()->frame().height(), 400);
    pressEscape();
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "home");
    // The footer opens the note as it was left.
    home().start_typing_to_write_a_zaradidazo_action();
    loop_.run_until_idle();
    EXPECT_EQ(note.layout()->text()->string(), "a");
}
