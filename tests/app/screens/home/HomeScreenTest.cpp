/*
 * Checks the home screen on the fixture's 1440 × 900 screen. With three tasks, the panel, screen
 * view, title, picker, task rows and footer are compared to fixed frames. Escape on home is tested
 * to change neither the screen, the panel frame nor the stored rows. A warning put in the title's
 * place is tested to give way to the real title when home is shown again. The helpers measure
 * every element from the screen view's top-left, so the expected frames do not depend on where the
 * panel sits.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/controls/QWBox.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"
#include "app/controls/QWIconButton.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/TextLayout.h"

using namespace qw::testing;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

class HomeScreenTest : public PlanningFixture {
protected:
    // Looks up a layout element by its symbol id and returns it as a plain view.
    std::shared_ptr<qw::platform::View> element(const char* id)
    {
        return home().layout()->get(Value::symbol(id)).pointerAs<qw::platform::View>();
    }
    Rect screenView() { return onScreen(*home().view()); }
    // An element's frame from the screen view's top-left.
    Rect inScreen(const qw::platform::View& view)
    {
        Rect r = onScreen(view);
        Rect s = screenView();
        // Subtracts the screen view's origin, turning screen coordinates into offsets inside it.
        return { r.minX() - s.minX(), r.minY() - s.minY(), r.width(), r.height() };
    }
};

} // namespace

TEST_F(HomeScreenTest, ThreeTasksOnA1440By900ScreenSitWhereTheFramesPutThem)
{
    for (const char* name : { "Write the report", "Call the bank", "Water the plants" })
        addTask("2026-12-13", name);
    start();
    panel().switchPanelView("home");
    layOut();
    ASSERT_EQ(panel().activeViewName(), "home");
    auto list = home().taskList();
    ASSERT_EQ(list->taskViews().size(), 3u);
    // Three rows of 50 each give a list height of 150.
    EXPECT_EQ(list->getHeight(), 150);
    // The panel: 600 × (L + 136), centred, its middle 0.42 of the screen below the top.
    const Rect panelFrame = onScreen(*panel().view());
    // The panel is 150 + 136 = 286 high. x is (1440 − 600) / 2 = 420, and y is 0.42 × 900 − 286 /
    // 2 = 378 − 143 = 235.
    EXPECT_EQ(panelFrame, (Rect { 420, 235, 600, 286 }));
    // The screen view: h − 10 high, 2 below the white box's top.
    EXPECT_EQ(screenView(), (Rect { 424, 241, 592, 276 }));
    EXPECT_EQ(inScreen(*element("title")).origin, (qw::platform::Point { 20, 18 }));
    auto title = std::static_pointer_cast<qw::platform::TextView>(element("title"));
    EXPECT_EQ(title->string(), "What You're Doing Today");
    const double titleWidth = qw::platform::TextLayout(title->string(), title->font(), 0, 0, qw::platform::TextAlignment::Left).width();
    // The picker starts 40 past the title's text width. The title itself starts at 20, so this
    // leaves a 20-point gap after the text.
    EXPECT_EQ(inScreen(*element("picker")), (Rect { titleWidth + 40, 29, 20, 19 }));
    EXPECT_EQ(home().picker()->number()->string(), "13");
    EXPECT_EQ(inScreen(*list), (Rect { 0, 72, 590, 150 }));
    const auto& first = *list->taskViews()[0];
    EXPECT_EQ(inScreen(first), (Rect { 0, 72, 590, 50 }));
    // The third row sits at 72 + 2 × 50 = 172.
    EXPECT_EQ(inScreen(*list->taskViews()[2]), (Rect { 0, 172, 590, 50 }));
    EXPECT_EQ(inScreen(*first.statusButton()), (Rect { 18, 81, 30, 30 }));
    EXPECT_EQ(inScreen(*first.taskName()).origin, (qw::platform::Point { 44, 80 }));
    // The timer button is 18 in from the list's 590-wide right edge: 590 − 18 − 22 = 550.
    EXPECT_EQ(inScreen(*first.timerButton()), (Rect { 590 - 18 - 22, 81, 22, 25 }));
    // The footer sits at 276 − 55 = 221 and is 600 wide, wider than the 592 screen view.
    EXPECT_EQ(inScreen(*element("button_footer")), (Rect { 0, 276 - 55, 600, 55 }));
    // The footer names the note as its screen is titled, and still opens it.
    auto footer = footerButton(*home().layout(), "Start typing to write a Future Note");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->action(), "start_typing_to_write_a_zaradidazo_action");
    // The first circle's centre and the menu button's, on the screen.
    const Rect circle = onScreen(*first.statusButton());
    // The circle's centre is 424 + 18 + 15 = 457 across and 241 + 81 + 15 = 337 down.
    EXPECT_EQ((qw::platform::Point { circle.midX(), circle.midY() }), (qw::platform::Point { 457, 337 }));
    const Rect toggle = onScreen(*panel().hamburger());
    EXPECT_EQ((qw::platform::Point { toggle.midX(), toggle.midY() }), (qw::platform::Point { 981, 277 }));
    // Writes a snapshot of the window only when the QW_LOOK environment variable names a
    // directory.
    if (const char* dir = std::getenv("QW_LOOK"))
        panel().view()->window()->writeSnapshot(std::string(dir) + "/home.png");
}

TEST_F(HomeScreenTest, EscapeChangesNothingOnHome)
{
    addTask("2026-12-13", "Write the report");
    addTask("2026-12-13", "Call the bank", "done");
    start();
    panel().switchPanelView("home");
    layOut();
    // Captures the stored rows before Escape so any write it made would show up in the comparison.
    const auto before = dayRows("2026-12-13");
    const Rect frame = onScreen(*panel().view());
    pressEscape();
    layOut();
    EXPECT_EQ(panel().activeViewName(), "home");
    EXPECT_EQ(onScreen(*panel().view()), frame);
    EXPECT_EQ(dayRows("2026-12-13"), before);
    EXPECT_EQ(home().taskList()->taskViews().size(), 2u);
    // Escape does not deactivate the controller.
    EXPECT_TRUE(controller_->activated());
}

// A message in the title's place is red; when home is shown again and the day picker puts
// its title there, the title is the title again (its colour, size and calendar), not a
// title drawn as a warning.
TEST_F(HomeScreenTest, HomeShownAgainOverAMessageShowsItsTitleAsTheTitle)
{
    addTask("2026-12-13", "Write the report");
    start();
    panel().switchPanelView("home");
    layOut();
    auto title = std::static_pointer_cast<qw::platform::TextView>(element("title"));
    home().showChangeNotSaved("The change could not be saved: the store refused it. The list shows what is stored.");
    // The message turns the title red and hides the picker.
    EXPECT_EQ(title->textColor(), qw::platform::Colour::from_bytes(224, 45, 0));
    EXPECT_TRUE(home().picker()->isHidden());
    // Showing home again puts the title back over the message.
    panel().switchPanelView("home");
    layOut();
    EXPECT_EQ(title->string(), "What You're Doing Today");
    EXPECT_EQ(title->textColor(), qw::platform::Colour::from_bytes(190, 203, 185));
    EXPECT_EQ(title->font().pointSize(), 24);
    // The picker is visible again together with the restored title.
    EXPECT_FALSE(home().picker()->isHidden());
}
