#include <gtest/gtest.h>

#include "app/controls/QWButton.h"
#include "app/controls/QWDatePicker.h"
#include "app/controls/Registration.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"
#include "app/shell/FloatController.h"
#include "common/FakeHtmlEngine.h"
#include "common/FixedTextMeasurer.h"
#include "lib/conveniences/Registration.h"
#include "platform/controls/DatePicker.h"
#include "runtime/Time.h"

using namespace qw::testing;
using qw::app::Globals;

namespace {

const char* yesterday = "2026-12-12";

// The planning screens' cases where a row, a hint box or a picker goes while its own
// action, a timer or the shared calendar still refers to it: the real panel and screens,
// real hint boxes on the fake HTML engine.
class PlanningCases : public PlanningFixture {
protected:
    PlanningCases()
    {
        qw::conveniences::registerLibrary();
        qw::layout::registerLibrary();
        qw::app::registerControls();
        oldMeasurer_ = qw::platform::TextMeasurer::install(std::make_shared<qw::platform::FixedTextMeasurer>(0.5, 1.25));
        oldEngine_ = qw::platform::HtmlEngine::install(std::make_shared<qw::platform::FakeHtmlEngine>());
    }
    ~PlanningCases() override
    {
        // The panel and its screens hold each other and live as long as the program.
        if (auto& panel = Globals::the_panel())
            livingPanels().push_back(panel);
        qw::platform::HtmlEngine::install(oldEngine_);
        qw::platform::TextMeasurer::install(oldMeasurer_);
    }
    static std::vector<std::shared_ptr<qw::app::PanelController>>& livingPanels()
    {
        // Never destroyed: the leak check runs after the static destructors.
        static auto* panels = new std::vector<std::shared_ptr<qw::app::PanelController>>;
        return *panels;
    }
    void show(const char* name)
    {
        panel().switchPanelView(name);
        loop_.advance(std::chrono::milliseconds(10));
        layOut();
    }
    qw::app::QWTaskListView& homeList() { return *home().taskList(); }
    qw::app::QWTaskListView& floatList() { return *plan().floatLayout()->taskList(); }
    qw::app::QWDatePicker& calendar() { return Globals::datepicker().as<qw::app::QWDatePicker>(); }

    std::shared_ptr<const qw::platform::TextMeasurer> oldMeasurer_;
    std::shared_ptr<qw::platform::HtmlEngine> oldEngine_;
};

} // namespace

TEST_F(PlanningCases, RowsTakenAwayByTheirOwnButtons)
{
    addTask(today, "A");
    addTask(today, "B");
    addTask(today, "C");
    start();
    show("home");
    ASSERT_EQ(homeList().taskViews().size(), 3u);

    // A toggle that reloads the list: the row that was clicked is replaced meanwhile.
    std::weak_ptr<qw::platform::View> first = homeList().taskViews()[0];
    click(*homeList().taskViews()[0]->statusButton());
    layOut();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(dayRows(today), (std::vector<std::string> { "B:0:not-done", "C:1:not-done", "A:2:done" }));

    // Deleted through the plan's list: the row goes with its task.
    show("plan");
    ASSERT_EQ(floatList().taskViews().size(), 3u);
    click(*floatList().taskViews()[0]->deleteButton());
    layOut();
    EXPECT_EQ(dayRows(today), (std::vector<std::string> { "C:0:not-done", "A:1:done" }));
    EXPECT_EQ(floatList().taskViews().size(), 2u);

    // The last open task ticked off: the all-done screen takes the list's place.
    show("home");
    click(*homeList().taskViews()[0]->statusButton());
    layOut();
    EXPECT_EQ(panel().activeViewName(), "success");
    EXPECT_EQ(dayRows(today), (std::vector<std::string> { "A:0:done", "C:1:done" }));
    loop_.advance(std::chrono::milliseconds(500));
}

TEST_F(PlanningCases, ThePlansHintBoxReplacedWhileItsRefreshWaits)
{
    addTask(today, "A", "not-done", Value("open the draft"));
    start();
    show("home");
    // Each switch to the plan makes a new box whose list is filled 5 ms later: the
    // second switch comes first, and the home screen between them drops the first box.
    panel().switchPanelView("plan");
    std::weak_ptr<qw::runtime::Object> firstLayout = plan().floatLayout();
    panel().switchPanelView("home");
    panel().switchPanelView("plan");
    loop_.advance(std::chrono::milliseconds(2));
    panel().switchPanelView("plan");
    loop_.advance(std::chrono::milliseconds(10));
    layOut();
    EXPECT_TRUE(firstLayout.expired());
    ASSERT_TRUE(plan().taskFloat().isObject());
    EXPECT_EQ(floatList().taskViews().size(), 1u);
    show("home");
    loop_.advance(std::chrono::milliseconds(10));
}

TEST_F(PlanningCases, TheSharedCalendarOpenedOnHomeThenSetByThePlansList)
{
    // Nothing planned for today: the plan's list shows yesterday's tasks and sets its
    // picker, and with it the shared calendar, to yesterday.
    addTask(yesterday, "Y");
    addTask(today, "T", "done");
    start();
    show("home");
    click(*home().picker());
    ASSERT_TRUE(home().picker()->isOpen());
    qw::app::Task::model().where({ Value::dictionary({ { sym("day"), today } }) }).each([](const Value& t) {
        t.as<qw::model::Record>().delete_record();
    });
    panel().switchPanelView("plan");
    EXPECT_FALSE(home().picker()->isOpen());
    loop_.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(floatList().activeDate(), std::optional<std::string>(yesterday));
    // The calendar's delayed close comes after the plan's list went with a switch.
    show("home");
    loop_.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(calendar().isHidden());
    // Opened on home again it still holds yesterday, which it would not take again; a day
    // picked there goes to home's list, not to the gone one's.
    click(*home().picker());
    calendar().picker()->chooseDay(qw::runtime::Time::local(2026, 12, 12, 10));
    EXPECT_EQ(homeList().activeDate(), std::optional<std::string>(today));
    calendar().picker()->chooseDay(qw::runtime::Time::local(2026, 12, 11, 10));
    layOut();
    EXPECT_EQ(homeList().activeDate(), std::optional<std::string>("2026-12-11"));
    loop_.advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(home().picker()->isOpen());
}
