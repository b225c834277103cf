/*
 * Tests the walkthrough panel end to end on top of the settings fixture. Each test seeds the
 * stored walkthrough progress, starts the app and lays out the panel. It then drives footer
 * buttons, overlay showing and hiding, pop-up choices and web navigation, and checks the page
 * shown, the stored settings, the queued walkthrough events and the frames. SetUp installs a fake
 * HTML engine and a fake URL opener and TearDown puts the previous ones back, so parsed pages and
 * opened addresses can be inspected. Bundles built on empty temporary folders and an unwritable
 * settings file cover missing resources and failed stores.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/controls/Palette.h"
#include "app/controls/QWButtonFooter.h"
#include "app/screens/settings/SettingsFixture.h"
#include "app/screens/walkthrough/WalkthroughController.h"
#include "app/screens/walkthrough/WalkthroughLayout.h"
#include "app/screens/walkthrough/WalkthroughSectionLayout.h"
#include "common/FakeHtmlEngine.h"
#include "common/FakeUrlOpener.h"
#include "lib/layout/Constraint.h"
#include "model/TempFolder.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Bundle.h"
#include "platform/web/WebPolicyDecisionListener.h"
#include "platform/web/WebView.h"

using namespace qw::testing;
using qw::app::WalkthroughController;
using qw::app::WalkthroughLayout;
using qw::app::WalkthroughSectionLayout;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

// The real panel on a 1440 × 900 screen, with the settings screen and the fake HTML
// engine, for a user who has reached the walkthrough page given by each test.
class WalkthroughTest : public SettingsFixture {
protected:
    // Runs the base setup first, then installs the fakes; each install returns what it replaced,
    // which is kept for TearDown.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        configureAnalytics();
        previousEngine_ = qw::platform::HtmlEngine::install(engine_);
        previousOpener_ = qw::platform::UrlOpener::install(opener_);
    }
    void TearDown() override
    {
        // Puts back what SetUp replaced, in the reverse order of installing.
        qw::platform::UrlOpener::install(previousOpener_);
        qw::platform::HtmlEngine::install(previousEngine_);
    }

    // Stores the progress before start so the start sees it; any Value is accepted, including
    // text, fractions and negatives, as the replay cases use.
    void startAt(const Value& reached)
    {
        op().saveSetting("walkthrough", reached);
        start();
        layOut();
    }
    // The panel hands back a generic controller, cast here to the walkthrough's type.
    WalkthroughController& walkthrough() { return panel().walkthroughViewController().as<WalkthroughController>(); }
    WalkthroughLayout& strip() { return *walkthrough().layout(); }

    // The sections of the queued "walkthrough" events, in order.
    std::vector<std::int64_t> walkthroughEvents()
    {
        std::vector<std::int64_t> sections;
        // Keeps only events named "walkthrough" and takes the integer under the section symbol in
        // their properties; events with other names are skipped.
        for (const Value& event : op().events().asList()) {
            auto& entry = event.asDictionary();
            if (entry.fetch("name") == Value("walkthrough"))
                sections.push_back(entry.fetch("properties").asDictionary().fetch(Value::symbol("section")).asInteger());
        }
        return sections;
    }
    // Reads the constant of each left constraint in the strip, one per page, as the offsets
    // actually in effect.
    std::vector<double> lefts()
    {
        std::vector<double> constants;
        for (const auto& left : strip().lefts())
            constants.push_back(left->constant().asFloat());
        return constants;
    }
    // Expected offsets when a page is shown: five pages, 590 apart, shifted so the shown one is at
    // 0; page 2 gives -1180, -590, 0, 590, 1180.
    static std::vector<double> leftsOnPage(std::int64_t page)
    {
        std::vector<double> constants;
        for (std::int64_t i = 0; i < 5; ++i)
            constants.push_back(static_cast<double>(i - page) * 590);
        return constants;
    }
    // Clicks the current page's single footer button by sending its action to its target. ASSERT
    // failures here return from this helper only, so the calling test goes on.
    void pressFooterButton()
    {
        auto footer = walkthrough().currentSection()->footer();
        ASSERT_TRUE(footer);
        const Value& buttons = footer->buttons();
        ASSERT_EQ(buttons.asList().size(), 1u);
        const Value description = buttons.asList()[0];
        // The action is held as text in the description and is turned into a Symbol before it is
        // sent.
        description.asDictionary().fetch(Value::symbol("target")).send(qw::runtime::Symbol(description.asDictionary().fetch(Value::symbol("action")).asText()));
        // Runs the loop until idle so the work the click schedules finishes before the test checks
        // anything.
        loop_.run_until_idle();
    }

    // A fresh pair of fakes for each test, since gtest builds a new fixture object for every test.
    std::shared_ptr<qw::platform::FakeHtmlEngine> engine_ = std::make_shared<qw::platform::FakeHtmlEngine>();
    std::shared_ptr<qw::platform::FakeUrlOpener> opener_ = std::make_shared<qw::platform::FakeUrlOpener>();
    std::shared_ptr<qw::platform::HtmlEngine> previousEngine_;
    std::shared_ptr<qw::platform::UrlOpener> previousOpener_;
};

} // namespace

// One stored progress value and what a start from it must show: the page, the replayed section
// events and the panel height.
struct ReplayCase {
    const char* name;
    Value stored;
    std::int64_t page;
    std::vector<std::int64_t> events;
    double height;
};

class WalkthroughReplayTest : public WalkthroughTest, public ::testing::WithParamInterface<ReplayCase> { };

TEST_P(WalkthroughReplayTest, ResumesAtTheStoredPageByReplayingItsStepsWithoutStoring)
{
    const ReplayCase& c = GetParam();
    startAt(c.stored);
    // A finished walkthrough is not chosen at start; the screen is still reachable.
    if (panel().activeViewName() != "walkthrough") {
        EXPECT_GE(c.page, 4);
        panel().switchPanelView("walkthrough");
        layOut();
    }
    EXPECT_EQ(panel().activeViewName(), "walkthrough");
    EXPECT_EQ(strip().onSection(), c.page);
    EXPECT_EQ(walkthroughEvents(), c.events);
    // Replaying leaves the stored value as it was, so 99 stays 99 even though the page shown is 4.
    EXPECT_EQ(op().setting("walkthrough"), c.stored) << "a replay stores nothing";
    EXPECT_EQ(lefts(), leftsOnPage(c.page));
    EXPECT_EQ(panel().view()->frame().height(), c.height);
    // The shell is 8 lower than the panel; for 450 that gives 442.
    EXPECT_EQ(strip().shellHeight()->constant(), Value(c.height - 8));
    EXPECT_EQ(walkthrough().view()->frame(), (Rect { 0, 0, 590, c.height - 8 }));
    // The page shown lies inside the strip, at the strip's top.
    auto page = walkthrough().currentSection()->view().pointerAs<qw::platform::View>();
    // The page has the full panel height and starts at -8, so it is 8 taller than the controller
    // view that holds it.
    EXPECT_EQ(page->frame(), (Rect { 0, -8, 590, c.height }));
    EXPECT_EQ(panel().hamburger()->alphaValue(), 0);
}

// Text, a fraction and a negative number all fall back to page 0 with no events, as on a first
// start. 99 is clamped to page 4 and replays sections 1 to 4.
INSTANTIATE_TEST_SUITE_P(StoredValues, WalkthroughReplayTest,
    ::testing::Values(ReplayCase { "FirstStart", Value(0), 0, {}, 360 }, ReplayCase { "DayEndReached", Value(2), 2, { 1, 2 }, 450 },
        ReplayCase { "FinishReached", Value(4), 4, { 1, 2, 3, 4 }, 415 },
        ReplayCase { "BeyondTheLastPage", Value(99), 4, { 1, 2, 3, 4 }, 415 }, ReplayCase { "AText", Value("abc"), 0, {}, 360 },
        ReplayCase { "AFraction", Value(2.5), 0, {}, 360 }, ReplayCase { "ANegativeNumber", Value(-3), 0, {}, 360 }),
    [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

TEST_F(WalkthroughTest, TheOverlaysShowingAtStartMovesPastTheHotKeyPage)
{
    // Stored 1 is the hot-key page. Showing the overlay at start moves past it, so the walkthrough
    // lands on 2, stores 2 and queues events 1 and 2.
    startAt(Value(1));
    EXPECT_EQ(strip().onSection(), 2);
    EXPECT_EQ(walkthroughEvents(), (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_EQ(op().setting("walkthrough"), Value(2));
    EXPECT_EQ(panel().view()->frame().height(), 450);
}

TEST_F(WalkthroughTest, TheButtonsAndTheHotKeyLeadThroughThePagesAndProgressOnlyGrows)
{
    startAt(Value(0));
    // x is (1440 - 600) / 2 = 420. The page centres at 58% of the 900 height: 522 - 180 = 342 for
    // the 360-high first page.
    EXPECT_EQ(panel().view()->frame(), (Rect { 420, 900 * 0.58 - 180, 600, 360 }));
    EXPECT_TRUE(walkthroughEvents().empty());
    pressEscape();
    EXPECT_EQ(strip().onSection(), 0) << "Escape does nothing";

    pressFooterButton();
    EXPECT_EQ(strip().onSection(), 1);
    EXPECT_EQ(op().setting("walkthrough"), Value(1));
    // The hot-key page: 635 high, centred at half the screen's height, without a button.
    EXPECT_EQ(panel().view()->frame().height(), 635);
    // Here the centre is half the screen's height instead: y = 450 - 635 / 2.
    EXPECT_EQ(panel().view()->frame().origin.y, 450 - panel().getHeight() / 2);
    EXPECT_FALSE(walkthrough().currentSection()->footer());
    // Showing the overlay again moves on; hiding it does not.
    controller_->deactivateQuin();
    loop_.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(strip().onSection(), 1);
    controller_->activateQuin();
    loop_.run_until_idle();
    EXPECT_EQ(strip().onSection(), 2);
    EXPECT_EQ(op().setting("walkthrough"), Value(2));
    // The day-end page is 450 high, so y = 522 - 225 = 297.
    EXPECT_EQ(panel().view()->frame(), (Rect { 420, 900 * 0.58 - 225, 600, 450 }));
    // Elsewhere a new showing only sizes the panel again.
    controller_->deactivateQuin();
    loop_.advance(std::chrono::milliseconds(500));
    controller_->activateQuin();
    loop_.run_until_idle();
    EXPECT_EQ(strip().onSection(), 2);

    // Progress stored elsewhere is never lowered.
    op().saveSetting("walkthrough", 4);
    pressFooterButton();
    EXPECT_EQ(strip().onSection(), 3);
    EXPECT_EQ(op().setting("walkthrough"), Value(4));
    pressFooterButton();
    EXPECT_EQ(strip().onSection(), 4);
    // Each page sets its own panel height: 360, 635, 450 and here 415 for the finish page.
    EXPECT_EQ(panel().view()->frame().height(), 415);
    EXPECT_EQ(walkthroughEvents(), (std::vector<std::int64_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(lefts(), leftsOnPage(4));
    // "Start Planning": a new user with no task plans today.
    pressFooterButton();
    // Leaving the walkthrough shows the hamburger again; during the walkthrough its alpha is 0.
    EXPECT_EQ(panel().activeViewName(), "plan");
    EXPECT_EQ(panel().hamburger()->alphaValue(), 1);
}

TEST_F(WalkthroughTest, EveryPageHasItsTitleTextButtonAndPopUpsInPlace)
{
    startAt(Value(0));
    struct Expected {
        const char* title;
        const char* button;
        std::vector<std::pair<const char*, Rect>> popUps;
    };
    // A null button marks the hot-key page, which has no footer.
    const std::vector<Expected> pages {
        { "Welcome to Quindleway!", "Let's Get Started!", {} },
        { "Quindleway is at Your Fingertips", nullptr, {} },
        { "When do you end your day?", "Continue",
            { { "dayend_hour_select", { 204, 95, 55, 35 } }, { "dayend_minute_select", { 257, 95, 55, 35 } },
                { "dayend_ampm_select", { 312, 95, 55, 35 } } } },
        { "Quindleway Saves You from Distraction", "Continue", { { "distracted_select", { 204, 95, 150, 35 } } } },
        { "Congrats, you're all set!", "Start Planning", {} },
    };
    ASSERT_EQ(walkthrough().numberOfSections(), 5);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].title);
        auto page = walkthrough().section(static_cast<std::int64_t>(i));
        EXPECT_EQ(page->titleView()->string(), pages[i].title);
        const double height = page->view().pointerAs<qw::platform::View>()->frame().height();
        // The title sits 58 below the top of its page's frame; for the 360-high first page its y
        // is 302.
        EXPECT_EQ(page->titleView()->frame(), (Rect { 20, height - 58, 550, 40 }));
        auto web = page->webView();
        ASSERT_TRUE(web);
        EXPECT_EQ(web->frame().size.width, 550);
        EXPECT_EQ(web->frame().size.height, 1250);
        auto footer = page->footer();
        if (pages[i].button) {
            ASSERT_TRUE(footer);
            EXPECT_EQ(footer->frame(), (Rect { 0, 10, 600, 55 }));
            EXPECT_EQ(footer->buttons().asList()[0].asDictionary().fetch(Value::symbol("text")), Value(pages[i].button));
            // The button must target the controller itself, which is what pressFooterButton relies
            // on.
            EXPECT_EQ(footer->buttons().asList()[0].asDictionary().fetch(Value::symbol("target")).identical(panel().walkthroughViewController()), true);
        } else {
            EXPECT_FALSE(footer);
        }
        for (const auto& [id, frame] : pages[i].popUps) {
            auto popUp = page->popUp(id);
            ASSERT_TRUE(popUp) << id;
            EXPECT_EQ(popUp->frame(), frame) << id;
        }
    }
}

TEST_F(WalkthroughTest, ThePageDocumentLinksTheStyleSheetWhenTheBundleHasIt)
{
    startAt(Value(0));
    loop_.run_until_idle();
    // The five pages were parsed at start, against the resource folder's address.
    ASSERT_EQ(engine_->parsed.size(), 5u);
    const auto& bundle = qw::platform::Bundle::mainBundle();
    // The trailing slash makes the folder the base, so relative sources such as icon.png load from
    // the resource folder.
    const std::string folder = "file://" + bundle.resourcePath().string() + "/";
    const auto& welcome = engine_->parsed[0];
    EXPECT_EQ(welcome.baseUrl, folder);
    // The document is a content div holding the style sheet link followed by the page text.
    EXPECT_EQ(welcome.html, "<div id=\"content\"><link href=\"" + (bundle.resourcePath() / "walkthrough.css").string()
            + "\" type=\"text/css\" rel=\"stylesheet\">" + *WalkthroughLayout::pageText("welcome", bundle, "") + "</div>");
    // The length of `stylesheet">` is 12, so the page text starts right after the link tag.
    EXPECT_EQ(welcome.html.find("<img src=\"icon.png\" width=\"132\" style=\"float:right\"/><p>Quindleway is a simple tool"),
        welcome.html.find("stylesheet\">") + 12);

    // Without a style sheet the text stands alone, and that is logged.
    TempFolder empty;
    qw::platform::Bundle bare(empty.path());
    log_.clear();
    // With no walkthrough.css in the bundle there is no link, and the missing file's name is
    // logged.
    EXPECT_EQ(WalkthroughSectionLayout::document("<p>A</p>", bare), "<div id=\"content\"><p>A</p></div>");
    EXPECT_TRUE(log_.contains("walkthrough.css"));
}

TEST_F(WalkthroughTest, PageTextsComeFromTheBundleWithTheExtensionLinkOnlyWhenConfigured)
{
    const auto& bundle = qw::platform::Bundle::mainBundle();
    const std::string tail = " (Opens in a new window, remember to hit Super + Escape to Return to Quindleway)</p> <label>";
    // The address's & and " are escaped as &amp; and &quot; inside the href.
    const std::string withLink = *WalkthroughLayout::pageText("distractions", bundle, "https://example.org/ext?a=1&b=\"2\"");
    EXPECT_NE(withLink.find("make this work. <a href=\"https://example.org/ext?a=1&amp;b=&quot;2&quot;\">Click here for more information</a>" + tail),
        std::string::npos);
    const std::string without = *WalkthroughLayout::pageText("distractions", bundle, "");
    // Without an address the page promises nothing it cannot give.
    EXPECT_NE(without.find("<p class=\"small\">Important: This works only with a browser extension that tells Quindleway "
                           "which site you are on; Quindleway does not come with one. </p> <label>How long should Quindleway allow you"),
        std::string::npos);
    EXPECT_EQ(without.find("install a browser extension"), std::string::npos);
    EXPECT_EQ(without.find("Click here"), std::string::npos);
    EXPECT_EQ(without.find("Opens in a new window"), std::string::npos);
    // The hot key is the Super key here; the finish text ends in one newline.
    const std::string setup = *WalkthroughLayout::pageText("setup", bundle, "");
    EXPECT_NE(setup.find("hit Super+Escape to hide Quindleway"), std::string::npos);
    // The hot key is written as Super, never with the ⌘ sign.
    EXPECT_EQ(setup.find("⌘"), std::string::npos);
    const std::string finish = *WalkthroughLayout::pageText("finish", bundle, "");
    // The last 20 characters are the closing paragraph plus a single newline.
    EXPECT_EQ(finish.substr(finish.size() - 20), "<p>Ready to go?</p>\n");

    // A page the bundle lacks is logged and shows without text.
    TempFolder empty;
    log_.clear();
    // A page file missing from the bundle gives no text, and its file name is logged.
    EXPECT_FALSE(WalkthroughLayout::pageText("welcome", qw::platform::Bundle(empty.path()), ""));
    EXPECT_TRUE(log_.contains("welcome.html"));
    // A page with no text still builds a title view, but no web view and no footer.
    auto page = WalkthroughSectionLayout::make();
    page->setTitle(Value("T"));
    page->view();
    EXPECT_TRUE(page->titleView());
    EXPECT_FALSE(page->webView());
    EXPECT_FALSE(page->footer());
}

TEST_F(WalkthroughTest, WebLinksOpenInTheBrowserAndOtherAddressesLoadInThePage)
{
    startAt(Value(0));
    auto page = walkthrough().section(3);
    struct Case {
        const char* url;
        bool opened;
    };
    // Only lowercase http and https are opened in the browser. The uppercase scheme, the relative
    // name and the file address load in the page.
    const std::vector<Case> cases { { "http://example.org/a", true }, { "https://example.org/b", true }, { "HTTPS://example.org/c", false },
        { "info.html", false }, { "file:///tmp/x.html", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opener_->opened.clear();
        std::string answer;
        // The listener's first callback records "use" and its second "ignore", so the answer shows
        // which one the page called.
        auto listener = std::make_shared<qw::platform::WebPolicyDecisionListener>([&] { answer = "use"; }, [&] { answer = "ignore"; });
        // The arguments follow the policy call's shape; only the action dictionary, with the
        // address under OriginalUrlKey, and the listener carry data.
        page->self().send(qw::runtime::Symbol(qw::platform::WebView::PolicySelector),
            { Value(), Value::dictionary({ { Value(qw::platform::WebView::OriginalUrlKey), Value(c.url) } }), Value(c.url), Value(),
                Value(std::static_pointer_cast<qw::runtime::Object>(listener)) });
        EXPECT_EQ(answer, c.opened ? "ignore" : "use");
        // A web link is handed to the opener exactly once; every other address opens nothing.
        EXPECT_EQ(opener_->opened, c.opened ? std::vector<std::string> { c.url } : std::vector<std::string> {});
    }
}

TEST_F(WalkthroughTest, APopUpChoiceIsStoredAtOnceAndTheSettingsScreenShowsIt)
{
    startAt(Value(2));
    // The pop-ups show the stored day end (9:00 pm) and the distraction delay (2 minutes).
    auto page = walkthrough().section(2);
    auto hour = page->popUp("dayend_hour_select");
    auto minute = page->popUp("dayend_minute_select");
    auto ampm = page->popUp("dayend_ampm_select");
    // The hour pop-up has 12 items, and index 9 stores 10, so the items count from 1.
    EXPECT_EQ(hour->itemTitles().size(), 12u);
    EXPECT_EQ(hour->titleOfSelectedItem(), "9");
    EXPECT_EQ(minute->titleOfSelectedItem(), "00");
    EXPECT_EQ(ampm->titleOfSelectedItem(), "pm");
    EXPECT_EQ(walkthrough().section(3)->popUp("distracted_select")->titleOfSelectedItem(), "2 Minutes");
    // 10:30 pm, each stored the moment it is chosen, before "Continue".
    choose(*hour, 9);
    EXPECT_EQ(storedSetting("dayend_hour"), Value(10));
    choose(*minute, 2);
    choose(*ampm, 1);
    EXPECT_EQ(storedSetting("dayend_minute"), Value(30));
    EXPECT_EQ(storedSetting("dayend_ampm"), Value("pm"));
    pressFooterButton();
    auto delay = walkthrough().currentSection()->popUp("distracted_select");
    // Delay index 2 stores 4, shown in settings as "4 Minutes".
    choose(*delay, 2);
    EXPECT_EQ(storedSetting("distracted_appear"), Value(4));
    // Continue from the day-end page stored progress 3.
    EXPECT_EQ(op().setting("walkthrough"), Value(3));
    // The settings screen, opened later, shows them.
    pressFooterButton();
    pressFooterButton();
    showSettings();
    EXPECT_EQ(popUp("settings_general", "dayend_hour_select")->titleOfSelectedItem(), "10");
    EXPECT_EQ(popUp("settings_general", "dayend_minute_select")->titleOfSelectedItem(), "30");
    EXPECT_EQ(popUp("settings_autoappear", "distracted_select")->titleOfSelectedItem(), "4 Minutes");
}

// Settings that cannot be written (a folder stands where the file goes): a pop-up shows the
// stored value again, and each page says in its title's place, in the failure texts' red, what
// could not be stored. The pages still move on; the last one stays until its end is stored,
// since the walkthrough would otherwise come back.
TEST_F(WalkthroughTest, APageSaysWhatCouldNotBeStoredAndTheLastStaysUntilItsEndIs)
{
    startAt(Value(2));
    const std::filesystem::path file = defaults_.path();
    // Replaces the settings file with a folder holding a child, so writes fail and a plain remove
    // cannot take the folder away.
    auto block = [&] {
        std::filesystem::remove(file);
        std::filesystem::create_directories(file / "in the way");
    };
    block();
    auto dayEnd = walkthrough().section(2);
    auto hour = dayEnd->popUp("dayend_hour_select");
    auto red = [](WalkthroughSectionLayout& page) { return page.titleView()->textColor() == qw::app::Palette::Warning; };
    // A failed write must not throw. The value in memory stays 9 and the pop-up shows it again in
    // place of the choice.
    EXPECT_NO_THROW(choose(*hour, 9));
    EXPECT_EQ(hour->titleOfSelectedItem(), "9");
    EXPECT_EQ(op().setting("dayend_hour"), Value(9));
    EXPECT_EQ(dayEnd->titleView()->string(), "The setting could not be saved: the settings file cannot be written.");
    EXPECT_TRUE(red(*dayEnd));
    // All of it above the page's text.
    EXPECT_LE(dayEnd->titleView()->shownLayout().height(), 56 - 18 - 2);
    // A choice stored brings the page's own title back.
    std::filesystem::remove_all(file);
    choose(*hour, 3);
    // Hour index 3 stores 4, and that success puts the page's own title back.
    EXPECT_EQ(storedSetting("dayend_hour"), Value(4));
    EXPECT_EQ(dayEnd->titleView()->string(), "When do you end your day?");
    EXPECT_FALSE(red(*dayEnd));

    block();
    const std::string place = "Your place in the walkthrough could not be saved: the settings file cannot be written.";
    const struct {
        std::int64_t page;
        std::string says;
    } steps[] = { { 3, place }, { 4, place + " Start Planning tries again." }, { 4, place + " Start Planning tries again." } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.page);
        EXPECT_NO_THROW(pressFooterButton());
        EXPECT_EQ(panel().activeViewName(), "walkthrough");
        EXPECT_EQ(strip().onSection(), step.page);
        EXPECT_EQ(walkthrough().currentSection()->titleView()->string(), step.says);
        EXPECT_TRUE(red(*walkthrough().currentSection()));
        EXPECT_EQ(op().setting("walkthrough"), Value(2));
    }
    EXPECT_LE(walkthrough().currentSection()->titleView()->shownLayout().height(), 56 - 18 - 2);
    // Once the file can be written again, the same press stores 4 and leaves for the plan screen.
    std::filesystem::remove_all(file);
    pressFooterButton();
    EXPECT_EQ(panel().activeViewName(), "plan");
    EXPECT_EQ(storedSetting("walkthrough"), Value(4));
}
