#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "XSession.h"
#include "app/Globals.h"
#include "app/controls/QWNiceTextField.h"
#include "app/screens/PlanningFixture.h"
#include "app/activity/WorkSessionController.h"
#include "app/controls/QWRatingSelector.h"
#include "app/screens/session/ActiveWorkSessionScreen.h"
#include "app/screens/session/FinishedWorkSessionScreen.h"
#include "app/screens/session/StartWorkSessionScreen.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWTabLayout.h"
#include "app/controls/QWTextField.h"
#include "app/screens/settings/SettingsAddSiteLayout.h"
#include "app/screens/settings/SettingsController.h"
#include "app/screens/settings/SettingsDistractionsLayout.h"
#include "app/screens/settings/SettingsLayout.h"
#include "app/screens/sidebar/SidebarScreen.h"
#include "app/screens/home/HomeController.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/plan/PlanController.h"
#include "app/screens/plan/PlanLayout.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"
#include "app/screens/walkthrough/WalkthroughController.h"
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/sqlite/Database.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/controls/ScrollView.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/TextTruncation.h"
#include "platform/web/HtmlEngine.h"
#include "platform/web/WebView.h"

using namespace qw::testing;
using qw::runtime::Value;

namespace {

// Every planning screen in the states a person meets, drawn with the real text and HTML
// engines into screen-*.png in the build folder's artefacts, for a person to look at;
// the checks are the fills only the pixels show.
class ScreensGalleryTest : public PlanningFixture {
protected:
    void SetUp() override
    {
        PlanningFixture::SetUp();
        previousMeasurer_ = qw::platform::TextMeasurer::install(nullptr);
        previousEngine_ = qw::platform::HtmlEngine::install(nullptr);
        qw::platform::desktop::LitehtmlEngine::install();
    }
    void TearDown() override
    {
        qw::platform::HtmlEngine::install(previousEngine_);
        qw::platform::TextMeasurer::install(previousMeasurer_);
    }

    struct Pixel {
        int r, g, b;
        bool near(int R, int G, int B, int tolerance = 3) const
        {
            return std::abs(r - R) <= tolerance && std::abs(g - G) <= tolerance && std::abs(b - B) <= tolerance;
        }
    };
    qw::platform::Window& window() { return *panel().view()->window(); }
    // The pixel at a point of a view's own coordinates.
    Pixel at(const qw::platform::View& view, qw::platform::Point p)
    {
        window().display();
        return drawn(view, p);
    }
    // The same from the picture drawn last.
    Pixel drawn(const qw::platform::View& view, qw::platform::Point p)
    {
        const qw::platform::Point w = view.convertPointToView(p, nullptr);
        cairo_surface_t* s = window().surface();
        const int h = cairo_image_surface_get_height(s);
        auto* row = cairo_image_surface_get_data(s) + (h - 1 - static_cast<int>(w.y)) * cairo_image_surface_get_stride(s);
        const std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[static_cast<int>(w.x)];
        return { static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff) };
    }
    // The middle row, counted from the view's top, of what is drawn on it in other colours
    // than its fill (its text), in its left half, its one-point edge and rounded corners left out.
    double inkMiddle(const qw::platform::View& view, Pixel fill)
    {
        window().display();
        const qw::platform::Rect r = view.convertRectToView(view.bounds(), nullptr);
        cairo_surface_t* s = window().surface();
        const int h = cairo_image_surface_get_height(s);
        const int top = h - static_cast<int>(r.maxY());
        int first = -1, last = -1;
        for (int y = top + 1; y < h - static_cast<int>(r.minY()) - 1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
            for (int x = static_cast<int>(r.minX()) + 6; x < static_cast<int>(r.midX()); ++x) {
                const std::uint32_t v = row[x];
                const Pixel p { static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff) };
                if (!p.near(fill.r, fill.g, fill.b, 40)) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
        }
        EXPECT_GE(first, 0) << "nothing drawn on the view";
        return (first + last) / 2.0 - top;
    }
    // Waits `settle` for pages and delayed steps, then writes the window's picture.
    void keep(const std::string& name, std::chrono::milliseconds settle = std::chrono::milliseconds(300))
    {
        layOut();
        loop_.advance(settle);
        layOut();
        window().display();
        const auto file = artefactFolder() / ("screen-" + name + ".png");
        ASSERT_TRUE(window().writeSnapshot(file));
        EXPECT_GT(std::filesystem::file_size(file), 5000u);
    }

    // The picture's rows, counted from the window's top: a view's top edge.
    int topRow(const qw::platform::View& view)
    {
        const qw::platform::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return cairo_image_surface_get_height(window().surface()) - static_cast<int>(r.maxY());
    }
    // The first and the last row of the picture, from the window's top, with red ink in the
    // title's columns.
    std::optional<std::pair<int, int>> redRows(const qw::platform::View& title)
    {
        window().display();
        const qw::platform::Rect r = title.convertRectToView(title.bounds(), nullptr);
        cairo_surface_t* s = window().surface();
        std::optional<std::pair<int, int>> rows;
        for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
            for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
                const int red = (row[x] >> 16) & 0xff, green = (row[x] >> 8) & 0xff, blue = row[x] & 0xff;
                if (red > green + 60 && red > blue + 60) {
                    rows = std::pair { rows ? rows->first : y, y };
                    break;
                }
            }
        }
        return rows;
    }
    // A failure text in a screen's title: in the warning's red, none of it cut, and all of it
    // above `below`, the view under the title. The picture is kept as screen-`name`.png.
    void expectWarning(const std::string& name, const qw::platform::TextView& title, const std::string& text,
        const qw::platform::View& below)
    {
        SCOPED_TRACE(name);
        keep(name);
        EXPECT_EQ(title.string(), text);
        EXPECT_EQ(title.textColor(), qw::platform::Colour::from_bytes(224, 45, 0));
        EXPECT_EQ(title.maximumNumberOfLines(), 0u) << "the text is cut";
        EXPECT_LE(topRow(title) + title.shownLayout().height(), topRow(below) - 2) << "the text runs into what is under the title";
        const auto red = redRows(title);
        ASSERT_TRUE(red) << "no red ink in the title";
        EXPECT_GE(red->first, topRow(title));
        EXPECT_LT(red->second, topRow(below));
    }
    std::shared_ptr<qw::platform::TextView> titleOf(qw::layout::Layout& layout)
    {
        return layout.get(Value::symbol("title")).pointerAs<qw::platform::TextView>();
    }

    std::shared_ptr<const qw::platform::TextMeasurer> previousMeasurer_;
    std::shared_ptr<qw::platform::HtmlEngine> previousEngine_;
};

#define EXPECT_PIXEL(p, R, G, B) EXPECT_TRUE((p).near(R, G, B)) << (p).r << "," << (p).g << "," << (p).b

} // namespace

TEST_F(ScreensGalleryTest, EveryPlanningScreenIsDrawnAndThePicturesAreKept)
{
    addTask("2026-12-13", "Write the quarterly report", "not-done", Value("<b>Outline</b> the three sections & <i>send</i> a draft"),
        Value("It is due on Friday"));
    addTask("2026-12-13",
        "Call the bank about the mortgage offer, the insurance renewal and the card that was never delivered last month");
    addTask("2026-12-13", "Water the plants", "done");
    addTask("2026-12-12", "Yesterday's errand");
    start();
    panel().switchPanelView("home");
    layOut();
    auto list = home().taskList();
    ASSERT_EQ(list->taskViews().size(), 3u);
    // The hint of the first row, with its markup rendered.
    auto first = list->taskViews()[0];
    mouse(qw::platform::Event::Type::MouseMoved, *first, { 300, first->bounds().midY() });
    loop_.advance(std::chrono::milliseconds(300));
    keep("home");
    EXPECT_PIXEL(at(*first, { 300, 2 }), 242, 244, 238);
    EXPECT_PIXEL(at(*list->taskViews()[1], { 300, 2 }), 250, 252, 246);
    // The done row: its fill at 0.6 over the white box, its circle filled.
    auto done = list->taskViews()[2];
    EXPECT_PIXEL(at(*done, { 300, 2 }), 247, 248, 245);
    auto circle = done->statusButton();
    EXPECT_PIXEL(at(*circle, { circle->ovalRect().midX(), circle->ovalRect().midY() }), 134, 144, 121);

    mouse(qw::platform::Event::Type::MouseMoved, *panel().view(), { 5, 5 });
    // Yesterday picked in the calendar, which is still open.
    auto picker = home().picker();
    picker->openDatePicker();
    qw::app::Globals::datepicker().send(qw::runtime::Symbol("setDateValue:"), { Value(qw::runtime::Time::local(2026, 12, 12, 10)) });
    picker->dateSelected();
    // Pictured before the calendar closes, 250 ms after the pick.
    keep("home-yesterday", std::chrono::milliseconds(50));
    EXPECT_EQ(list->activeDate(), std::optional<std::string>("2026-12-12"));

    // An empty day.
    list->loadTasks("2026-12-01");
    keep("home-empty-day");
    EXPECT_PIXEL(at(*list->contentView()->subviews()[0], { 10, 10 }), 250, 250, 250);

    // Tomorrow's plan over today's list.
    panel().switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("tomorrow") } }));
    loop_.advance(std::chrono::milliseconds(10));
    keep("plan-tomorrow");
    // The form's fields show their rounded fill only: no line of the field inside it.
    for (const char* id : { "task_inp", "clarify_inp", "why_inp" }) {
        SCOPED_TRACE(id);
        auto inner = plan().field(id)->field();
        const double h = inner->bounds().height();
        EXPECT_PIXEL(at(*inner, { 0.5, h - 10 }), 251, 250, 244);
        EXPECT_PIXEL(at(*inner, { inner->bounds().width() - 0.5, h - 10 }), 251, 250, 244);
    }

    // The sidebar, with its divider.
    panel().openSidebar();
    keep("sidebar");
    auto& sidebar = panel().sidebarViewController().as<qw::app::SidebarController>();
    auto divider = sidebar.layout()->get(Value::symbol("divider")).pointerAs<qw::platform::View>();
    EXPECT_PIXEL(at(*sidebar.view(), { 150, 30 }), 249, 248, 244);
    EXPECT_PIXEL(at(*divider, { 0.5, 100 }), 224, 231, 216);

    panel().switchPanelView("success");
    keep("all-done");
    panel().switchPanelView("future");
    panel().futureViewController().send(qw::runtime::Symbol("insertText:"), { Value("a") });
    keep("note");
}

TEST_F(ScreensGalleryTest, EveryWalkthroughPageIsDrawnWithItsPictures)
{
    op().saveSetting("walkthrough", 0);
    start();
    ASSERT_EQ(panel().activeViewName(), "walkthrough");
    auto& walkthrough = panel().walkthroughViewController().as<qw::app::WalkthroughController>();
    const char* names[] = { "welcome", "setup", "dayend", "distractions", "finish" };
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(names[page]);
        if (page > 0)
            walkthrough.nextSection();
        keep(std::string("walkthrough-") + names[page]);
        auto web = walkthrough.currentSection()->webView();
        ASSERT_TRUE(web);
        // The panel's own fill beside the text, left of the web view.
        const Pixel ground = at(*walkthrough.currentSection()->view().pointerAs<qw::platform::View>(), { 5, 150 });
        auto differs = [&](const Pixel& p) { return !p.near(ground.r, ground.g, ground.b, 12); };
        if (page == 0) {
            // The icon floats at the right edge of the text column, the text to its left.
            int left = -1, right = -1;
            for (int x = 0; x < 550; ++x) {
                const Pixel p = at(*web, { x + 0.5, 30.5 });
                if (p.g > p.b + 8 && p.g < 190 && p.r < 190) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
            }
            EXPECT_NEAR(left, 550 - 132 + 4, 3);
            EXPECT_NEAR(right, 550 - 132 + 127, 3);
            bool text = false;
            for (int x = 0; x < left - 10 && !text; ++x)
                for (int y = 0; y < 60 && !text; y += 2)
                    text = differs(at(*web, { x + 0.5, y + 0.5 }));
            EXPECT_TRUE(text) << "the welcome text runs left of the icon";
        }
        if (page == 1) {
            // The keyboard picture is shown 530 wide: its outline's top, then its width.
            int top = -1;
            for (int y = 0; y < 600 && top < 0; ++y) {
                if (at(*web, { 265.5, y + 0.5 }).near(217, 221, 209, 12))
                    top = y;
            }
            ASSERT_GE(top, 0);
            int left = 265, right = 265;
            while (left > 0 && differs(at(*web, { left - 0.5, top + 12.5 })))
                --left;
            while (right < 550 && differs(at(*web, { right + 0.5, top + 12.5 })))
                ++right;
            EXPECT_NEAR(right - left, 530, 2);
            EXPECT_PIXEL(at(*web, { left + 16.5, top + 25.5 }), 134, 144, 121);
        }
    }
}

TEST_F(ScreensGalleryTest, EveryWorkSessionScreenIsDrawnAndThePicturesAreKept)
{
    auto task = addTask("2026-12-13", "Write the quarterly report");
    addTask("2026-12-13", "Call the bank");
    start();
    panel().switchPanelView("start-workSession", Value::dictionary({ { Value::symbol("task"), task.record() } }));
    keep("session-start");
    auto& form = panel().screen("start-workSession").as<qw::app::StartWorkSessionController>();
    // The grey "minutes" suffix, right of its text.
    auto suffix = form.layout()->get(Value::symbol("duration_inp_label")).pointerAs<qw::platform::View>();
    EXPECT_PIXEL(at(*suffix, { 86, 3 }), 191, 191, 191);
    // "minutes" stands at the height of the number beside it, both in boxes of one height.
    auto number = form.layout()->get(Value::symbol("duration_inp")).pointerAs<qw::platform::View>();
    ASSERT_EQ(number->frame().height(), suffix->frame().height());
    EXPECT_NEAR(inkMiddle(*suffix, { 191, 191, 191 }), inkMiddle(*number, { 255, 255, 255 }), 1.0);
    EXPECT_PIXEL(at(*form.layout()->get(Value::symbol("task")).pointerAs<qw::platform::View>(), { 590, 3 }), 248, 248, 248);
    EXPECT_PIXEL(at(*form.layout()->get(Value::symbol("duration")).pointerAs<qw::platform::View>(), { 590, 3 }), 253, 253, 253);

    // A session the store refuses is not started, and the form's title says so.
    adapter_->db().exec("CREATE TRIGGER refuse BEFORE INSERT ON work_sessions BEGIN SELECT RAISE(ABORT, 'full'); END");
    form.start_work_session_action();
    keep("session-start-not-saved");
    adapter_->db().exec("DROP TRIGGER refuse");

    // Half-way through a two-minute session.
    qw::app::Globals::work_sesh()->saveSetting("duration", Value("2"));
    form.start_work_session_action();
    loop_.advance(std::chrono::seconds(60));
    keep("session-running", std::chrono::milliseconds(10));
    auto& running = panel().screen("active-workSession").as<qw::app::ActiveWorkSessionController>();
    auto progress = running.layout()->get(Value::symbol("timer_progress")).pointerAs<qw::platform::View>();
    auto outer = running.layout()->get(Value::symbol("timer_outer")).pointerAs<qw::platform::View>();
    EXPECT_EQ(progress->frame().width(), 160);
    EXPECT_PIXEL(at(*progress, { 3, 3 }), 115, 126, 102);
    EXPECT_PIXEL(at(*progress, { 156, 78 }), 115, 126, 102);
    EXPECT_PIXEL(at(*outer, { 164, 3 }), 253, 255, 250);
    // The time reads light on the fill and dark on the rest.
    int light = 0, dark = 0;
    for (int y = 12; y < 70; y += 2) {
        for (int x = 4; x < 156; x += 2)
            light += drawn(*progress, { double(x), double(y) }).near(253, 255, 250, 20);
        for (int x = 164; x < 316; x += 2)
            dark += drawn(*outer, { double(x), double(y) }).near(115, 126, 102, 20);
    }
    EXPECT_GT(light, 40);
    EXPECT_GT(dark, 40);

    panel().screen("active-workSession").send(qw::runtime::Symbol("stop_early_action"));
    auto& done = panel().screen("finished-workSession").as<qw::app::FinishedWorkSessionController>();
    auto bar = done.rateSelector();
    layOut();
    mouse(qw::platform::Event::Type::LeftMouseDown, *bar, { 385, 39 });
    mouse(qw::platform::Event::Type::LeftMouseUp, *bar, { 385, 39 });
    keep("session-finished");
    EXPECT_EQ(bar->value(), 75);
}

TEST_F(ScreensGalleryTest, TheSettingsTabsAndTheAddSiteBoxAreDrawn)
{
    start();
    panel().switchPanelView("settings");
    keep("settings-general");
    auto& settings = panel().settingsViewController().as<qw::app::SettingsController>();
    auto strip = settings.layout()->tabs();
    strip->tabButtons()[1]->performClick();
    keep("settings-autoappear");
    strip->tabButtons()[2]->performClick();
    keep("settings-distractions");
    auto& tab = settings.layout()->get(Value::symbol("settings_distractions")).as<qw::app::SettingsDistractionsLayout>();
    auto add = tab.get(Value::symbol("add_site")).pointerAs<qw::platform::View>();
    EXPECT_PIXEL(at(*add, { 5, 5 }), 134, 144, 121);
    tab.addSite();
    tab.addShell()->field()->field()->setStringValue("https://example.org/r?u=http://b");
    keep("settings-add-site");
    auto box = tab.addShell()->view().pointerAs<qw::platform::View>();
    EXPECT_PIXEL(at(*box, { 340, 10 }), 255, 255, 255);
}

// Every failure text the screens show in their title's place, with the longest reasons: each
// stands whole above what is under the title, in the warning's red, not the title's colour.
TEST_F(ScreensGalleryTest, EveryFailureTextFitsAboveWhatIsUnderTheTitle)
{
    auto task = addTask("2026-12-13", "Write the quarterly report");
    addTask("2026-12-13", "Call the bank");
    start();
    adapter_->set_busy_timeout(std::chrono::milliseconds(20));
    std::optional<qw::model::Database> other;
    auto hold = [&] {
        other.emplace(adapter_->db_path());
        other->exec("BEGIN EXCLUSIVE;");
    };
    auto release = [&] {
        other->exec("ROLLBACK;");
        other.reset();
    };
    const std::string held = "the database is in use by another program";

    // The plan form: Return, then Escape, while another program holds the database.
    panel().switchPanelView("plan", Value::dictionary({ { Value::symbol("day"), Value("today") } }));
    layOut();
    hold();
    plan().field("task_inp")->field()->focus();
    type("Book the venue for the team's spring offsite\r");
    auto planTitle = titleOf(*plan().layout());
    auto taskField = plan().field("task_inp");
    expectWarning("failure-plan-return", *planTitle, "The task could not be saved: " + held + ". Return tries again.", *taskField);
    pressEscape();
    expectWarning("failure-plan-escape", *planTitle, "The task could not be saved: " + held + ". Escape again leaves it unsaved in the form.",
        *taskField);
    // Home says what waits in the form after the second Escape.
    pressEscape();
    layOut();
    ASSERT_EQ(panel().activeViewName(), "home");
    auto homeTitle = titleOf(*home().layout());
    auto list = home().taskList();
    const std::string cut = qw::platform::truncatedToWidth("Book the venue for the team's spring offsite", qw::platform::Font::title(16), 240);
    EXPECT_NE(cut.find("\u2026"), std::string::npos);
    expectWarning("failure-home-waits", *homeTitle, "\"" + cut + "\" could not be saved; it waits in the plan form.", *list);

    // Today's list: a tick the store cannot take.
    loop_.advance(std::chrono::milliseconds(qw::app::HomeController::messageMilliseconds));
    layOut();
    click(*list->taskViews()[0]->statusButton());
    layOut();
    expectWarning("failure-home-change", *homeTitle, "The change could not be saved: " + held + ". The list shows what is stored.", *list);
    release();
    loop_.advance(std::chrono::milliseconds(qw::app::HomeController::messageMilliseconds));
    EXPECT_EQ(homeTitle->textColor(), qw::platform::Colour::from_bytes(190, 203, 185));

    // The start form: durations it cannot start, and a session the store cannot take.
    panel().switchPanelView("start-workSession", Value::dictionary({ { Value::symbol("task"), task.record() } }));
    layOut();
    auto& form = panel().screen("start-workSession").as<qw::app::StartWorkSessionController>();
    auto formTitle = titleOf(*form.layout());
    auto taskRow = form.layout()->get(Value::symbol("task")).pointerAs<qw::platform::View>();
    const struct {
        const char* name;
        const char* duration;
        const char* says;
    } refusals[] = {
        { "failure-start-zero", "0", "A work session lasts at least one whole minute." },
        { "failure-start-fraction", "1.5", "A work session lasts a whole number of minutes." },
        { "failure-start-too-long", "10000000000000", "No work session can last that long." },
    };
    for (const auto& r : refusals) {
        qw::app::Globals::work_sesh()->saveSetting("duration", Value(r.duration));
        form.start_work_session_action();
        expectWarning(r.name, *formTitle, r.says, *taskRow);
    }
    qw::app::Globals::work_sesh()->saveSetting("duration", Value("25"));
    hold();
    form.start_work_session_action();
    expectWarning("failure-start-not-saved", *formTitle,
        "The session could not be saved: " + held + ". It has not started; Start Work Session tries again.", *taskRow);
    release();

    // Settings: a settings file that cannot be written.
    panel().switchPanelView("settings");
    layOut();
    auto& settings = panel().settingsViewController().as<qw::app::SettingsController>();
    const std::filesystem::path file = defaults_.path();
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in the way");
    auto strip = settings.layout()->tabs();
    auto popup = settings.layout()->get(Value::symbol("settings_autoappear")).send(qw::runtime::Symbol("get"), { Value::symbol("idle_select") })
                     .pointerAs<qw::platform::PopUpButton>();
    ASSERT_TRUE(popup);
    popup->openList();
    popup->closeList(popup->indexOfSelectedItem() == std::optional<std::size_t>(0) ? 1 : 0);
    loop_.run_until_idle();
    expectWarning("failure-settings", *titleOf(*settings.layout()), "The setting could not be saved: the settings file cannot be written.", *strip);
}
