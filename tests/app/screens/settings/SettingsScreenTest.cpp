/*
 * Tests the settings screen shown in the planning panel's shell, driving it as a person would
 * through the fixture: start(), then showSettings(), then pop-up choices made with choose(), which
 * opens the list, picks an item and runs the loop until idle. Each check then reads the result in
 * two places, op().setting() for the value in memory and storedSetting() for what the user
 * defaults file holds, so a value kept in memory but not written shows up as a failure. The cases
 * cover the panel height per tab, the pop-ups' initial titles and frames, storing on each choice,
 * a defaults file that cannot be written, a page used as the controller's source, actions whose
 * pop-up is missing, leaving by Done or Escape, and initDropDown on its own.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsFixture.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWButtonFooter.h"
#include "app/screens/settings/SettingsGeneralLayout.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextView.h"
#include "lib/layout/Constraint.h"
#include "platform/services/LoginItem.h"
#include "runtime/ArgumentError.h"

using namespace qw::testing;
using qw::platform::PopUpButton;
using qw::platform::Rect;
using qw::runtime::Value;

namespace {

// An empty subclass, so TEST_F gets a fixture name of its own while every helper comes from
// SettingsFixture.
class SettingsScreenTest : public SettingsFixture { };

// Gives one title per pop-up, in order, using "(none)" for a null pointer so the result still
// lines up with the input; three pop-ups with the second missing give three strings.
std::vector<std::string> shown(const std::vector<std::shared_ptr<PopUpButton>>& popups)
{
    std::vector<std::string> titles;
    for (const auto& popup : popups)
        titles.push_back(popup ? popup->titleOfSelectedItem() : "(none)");
    return titles;
}

} // namespace

TEST_F(SettingsScreenTest, ThePanelFollowsTheTabAndKeepsItAcrossShows)
{
    start();
    showSettings();
    EXPECT_EQ(panelHeight(), 440);
    auto strip = settingsLayout().tabs();
    ASSERT_EQ(strip->tabs().size(), 3u);
    // The third tab is 12 shorter than the others (302 against 290), and the panel heights checked
    // below differ by the same 12 (440 against 428).
    EXPECT_EQ(strip->heights(), (std::vector<double> { 302, 302, 290 }));
    EXPECT_EQ(settingsLayout().rootHeight()->constant(), Value(430));
    EXPECT_EQ(settingsLayout().tabsHeight()->constant(), Value(302));
    // The order 2, 1, 2 changes the height at every click, and it ends on tab 2 so that the later
    // checks can see that tab kept.
    const std::vector<std::pair<std::size_t, double>> tabs { { 2, 428 }, { 1, 440 }, { 2, 428 } };
    for (auto [index, height] : tabs) {
        strip->tabButtons()[index]->performClick();
        layOut();
        EXPECT_EQ(panelHeight(), height) << index;
        EXPECT_FALSE(strip->tabs()[index]->isHidden());
    }
    // The root constant follows the last tab chosen: 430 - 12 = 418.
    EXPECT_EQ(settingsLayout().rootHeight()->constant(), Value(418));
    // Away and back, with and without options: the Distractions tab is still chosen.
    panel().switchPanelView("home");
    layOut();
    showSettings(Value::dictionary({ { Value("refHeight"), Value(100) } }));
    EXPECT_EQ(panelHeight(), 428);
    EXPECT_FALSE(strip->tabs()[2]->isHidden());
    EXPECT_TRUE(strip->tabs()[0]->isHidden());
    // Hiding the overlay and showing it again a second later must keep both the active view and
    // the height.
    controller_->deactivateQuin();
    loop_.advance(std::chrono::seconds(1));
    controller_->activateQuin();
    layOut();
    EXPECT_EQ(panel().activeViewName(), "settings");
    EXPECT_EQ(panelHeight(), 428);
    // The title and the footer.
    auto title = settingsLayout().get(sym("title")).pointerAs<qw::platform::TextView>();
    EXPECT_EQ(title->string(), "Quindleway Settings");
    // topDown measures from the parent's top-left corner, so these numbers hold whether or not the
    // parent is flipped.
    EXPECT_EQ(topDown(*title), (Rect { 20, 18, 450, 100 }));
    auto footer = settingsLayout().get(sym("button_footer")).pointerAs<qw::app::QWButtonFooter>();
    EXPECT_EQ(footer->frame(), (Rect { 0, 0, 600, 55 }));
}

TEST_F(SettingsScreenTest, TheTabsShowTheStoredSettingsWithTheirLabelsOnce)
{
    // This is saved before start() so that the pop-up is filled from it; 7 is not among the minute
    // items, yet it shows as "07".
    op().saveSetting("dayend_minute", 7);
    start();
    showSettings();
    const auto general = std::vector { popUp("settings_general", "dayend_hour_select"), popUp("settings_general", "dayend_minute_select"),
        popUp("settings_general", "dayend_ampm_select"), popUp("settings_general", "startup_select"),
        popUp("settings_general", "canTrack_select") };
    // The fixture's day end is 9 pm; 7 is no minute of the pop-up: it shows as it is.
    EXPECT_EQ(shown(general), (std::vector<std::string> { "9", "07", "pm", "Yes", "Yes" }));
    // The hour pop-up holds 12 items, and its index maps to hour index + 1: index 3 stores 4, and
    // index 0 stores 1.
    EXPECT_EQ(general[0]->itemTitles().size(), 12u);
    const auto autoAppear = std::vector { popUp("settings_autoappear", "idle_select"), popUp("settings_autoappear", "distracted_select"),
        popUp("settings_autoappear", "auto_select") };
    EXPECT_EQ(shown(autoAppear), (std::vector<std::string> { "15 Minutes", "2 Minutes", "Never" }));
    EXPECT_EQ(autoAppear[1]->itemTitles(),
        (std::vector<std::string> { "Never", "2 Minutes", "4 Minutes", "6 Minutes", "8 Minutes", "10 Minutes", "12 minutes", "20 minutes",
            "30 minutes", "45 minutes" }));
    // Every auto-appear pop-up sends its action to the settings controller itself.
    for (const auto& popup : autoAppear) {
        EXPECT_EQ(popup->target().get(), &settings());
    }
    EXPECT_EQ(autoAppear[2]->action(), "auto_action");
    const std::vector<std::pair<const char*, const char*>> labels { { "settings_general", "dayend_label" },
        { "settings_general", "startup_label" }, { "settings_autoappear", "auto_label" } };
    const std::vector<std::string> texts { "When are you normally ready to plan for tomorrow?", "Auto-Start Quindleway When You Login",
        "Quindleway Will Re-Appear No Matter What Every" };
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto label = tab(labels[i].first).as<qw::layout::TreeLayout>().get(sym(labels[i].second)).pointerAs<qw::platform::TextView>();
        EXPECT_EQ(label->string(), texts[i]);
    }
    // Places in the tab: the day end reads as one row, the lower pop-ups 3 in.
    EXPECT_EQ(topDown(*general[0]), (Rect { 3, 45, 55, 25 }));
    EXPECT_EQ(topDown(*general[1]), (Rect { 63, 45, 55, 25 }));
    EXPECT_EQ(topDown(*general[2]), (Rect { 124, 45, 55, 25 }));
    EXPECT_EQ(topDown(*general[4]), (Rect { 3, 195, 100, 35 }));
    EXPECT_EQ(topDown(*autoAppear[2]), (Rect { 3, 200, 150, 35 }));
}

TEST_F(SettingsScreenTest, EveryPopUpStoresItsSettingTheMomentItIsChosen)
{
    start();
    showSettings();
    struct Case {
        const char* tab;
        const char* popup;
        const char* key;
        std::size_t index;
        Value stored;
    };
    // Each case picks an item index and expects a stored value. The minute items go in steps of
    // 15, so index 2 stores 30 and index 3 stores 45.
    const std::vector<Case> cases {
        { "settings_autoappear", "idle_select", "idle", 6, Value(60) },
        { "settings_autoappear", "idle_select", "idle", 0, Value(0) },
        { "settings_autoappear", "distracted_select", "distracted_appear", 9, Value(45) },
        { "settings_autoappear", "auto_select", "auto", 0, Value(0) },
        { "settings_autoappear", "auto_select", "auto", 4, Value(30) },
        { "settings_general", "startup_select", "startup", 1, Value(false) },
        { "settings_general", "dayend_hour_select", "dayend_hour", 2, Value(3) },
        { "settings_general", "dayend_minute_select", "dayend_minute", 2, Value(30) },
        { "settings_general", "dayend_ampm_select", "dayend_ampm", 0, Value("am") },
        { "settings_general", "canTrack_select", "canTrack", 1, Value(false) },
    };
    // Both stores are checked after each choice, so a value that reached only memory fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        choose(*popUp(c.tab, c.popup), c.index);
        EXPECT_EQ(op().setting(c.key), c.stored);
        EXPECT_EQ(storedSetting(c.key), c.stored);
    }
    // "No" at start-up took the autostart entry away, without "Done".
    EXPECT_FALSE(std::filesystem::exists(qw::platform::LoginItem::entry_path()));
    choose(*popUp("settings_general", "startup_select"), 0);
    EXPECT_TRUE(std::filesystem::exists(qw::platform::LoginItem::entry_path()));
    EXPECT_EQ(panel().activeViewName(), "settings");
}

// A settings file that cannot be written: the pop-up shows the stored value again and the
// title says why, instead of a choice that the next start would undo.
TEST_F(SettingsScreenTest, AChoiceThatCannotBeWrittenShowsTheStoredValueAndSaysWhy)
{
    start();
    showSettings();
    choose(*popUp("settings_autoappear", "idle_select"), 6);
    ASSERT_EQ(storedSetting("idle"), Value(60));
    auto title = panel().settingsViewController().as<qw::app::SettingsController>().layout()->get(sym("title")).pointerAs<qw::platform::TextView>();
    const std::filesystem::path file = defaults_.path();
    // The defaults file is replaced by a directory that is not empty, so every later write to that
    // path fails.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "in the way");
    for (const char* key : { "idle", "startup" }) {
        SCOPED_TRACE(key);
        const char* tab = std::string(key) == "idle" ? "settings_autoappear" : "settings_general";
        auto popup = popUp(tab, (std::string(key) + "_select").c_str());
        const std::string before = popup->titleOfSelectedItem();
        const Value stored = op().setting(key);
        // Index 1 is chosen but cannot be stored, so the pop-up must go back to its earlier title
        // and the setting must keep its value.
        choose(*popup, 1);
        EXPECT_EQ(popup->titleOfSelectedItem(), before);
        EXPECT_EQ(op().setting(key), stored);
        EXPECT_EQ(title->string(), "The setting could not be saved: the settings file cannot be written.");
    }
    // The login item follows the stored choice again.
    EXPECT_EQ(std::filesystem::exists(qw::platform::LoginItem::entry_path()), op().setting("startup").truthy());
    // With the directory gone the next write succeeds, and the title goes back to its usual text.
    std::filesystem::remove_all(file);
    choose(*popUp("settings_autoappear", "idle_select"), 0);
    EXPECT_EQ(storedSetting("idle"), Value(0));
    EXPECT_EQ(title->string(), "Quindleway Settings");
}

TEST_F(SettingsScreenTest, APageAsSourceStoresThroughTheSameActionsUntilTheSettingsShowAgain)
{
    start();
    // The walkthrough's way: before the settings were ever shown, a page of its own.
    Value page = qw::app::SettingsGeneralLayout::classObject().newInstance();
    page.as<qw::app::SettingsGeneralLayout>().view();
    page.send(qw::runtime::Symbol("setController:"), { Value(panel().settingsViewController()) });
    settings().setSource(page);
    auto hour = page.as<qw::layout::TreeLayout>().get(sym("dayend_hour_select")).pointerAs<PopUpButton>();
    EXPECT_EQ(hour->titleOfSelectedItem(), "9");
    hour->selectItemAtIndex(3);
    // The pop-up's own action stores through the controller even though the settings were never
    // shown.
    EXPECT_TRUE(hour->sendAction());
    EXPECT_EQ(op().setting("dayend_hour"), Value(4));
    // By name, as a page would call it.
    auto minute = page.as<qw::layout::TreeLayout>().get(sym("dayend_minute_select")).pointerAs<PopUpButton>();
    minute->selectItemAtIndex(3);
    // The selector takes the setting key and the pop-up's id as a symbol, and answers true once
    // the value is stored.
    EXPECT_EQ(Value(panel().settingsViewController()).send(qw::runtime::Symbol("saveSetting:"), { Value("dayend_minute"), sym("dayend_minute_select") }),
        Value(true));
    EXPECT_EQ(op().setting("dayend_minute"), Value(45));
    EXPECT_TRUE(Value(panel().settingsViewController()).send(qw::runtime::Symbol("source")).identical(page));

    // The settings screen takes the source back at every show.
    showSettings();
    EXPECT_TRUE(settings().source().identical(Value(settings().layout())));
    settings().setSource(page);
    panel().switchPanelView("home");
    showSettings();
    EXPECT_TRUE(settings().source().identical(Value(settings().layout())));
    choose(*popUp("settings_general", "dayend_hour_select"), 0);
    EXPECT_EQ(op().setting("dayend_hour"), Value(1));
}

TEST_F(SettingsScreenTest, AnActionWhosePopUpTheSourceLacksIsLoggedAndStoresNothing)
{
    start();
    auto& controller = settings();
    // No source at all, a source without the pop-up, the settings without a tab.
    EXPECT_FALSE(controller.saveSetting("idle", "idle_select", sym("settings_autoappear")));
    EXPECT_TRUE(log_.contains("The setting idle was not stored"));
    Value page = qw::app::SettingsGeneralLayout::classObject().newInstance();
    page.as<qw::app::SettingsGeneralLayout>().view();
    page.send(qw::runtime::Symbol("setController:"), { Value(panel().settingsViewController()) });
    controller.setSource(page);
    log_.clear();
    // SettingsGeneralLayout has no distracted_select pop-up, so the action is logged and the
    // stored value stays 2.
    Value(panel().settingsViewController()).send(qw::runtime::Symbol("distracted_appear_action"), { Value() });
    EXPECT_TRUE(log_.contains("The setting distracted_appear was not stored: the pop-up distracted_select is not on the screen shown"));
    EXPECT_EQ(op().setting("distracted_appear"), Value(2));
    showSettings();
    // The two-argument form names no tab, so after a show it fails and idle stays at 15.
    EXPECT_FALSE(controller.saveSetting("idle", "idle_select"));
    EXPECT_TRUE(log_.contains("no settings tab was named"));
    EXPECT_EQ(op().setting("idle"), Value(15));
}

TEST_F(SettingsScreenTest, DoneAndEscapeLeaveForTheScreenThatFitsTheDay)
{
    addTask("2026-12-13", "A");
    start();
    // Way 0 leaves with Escape and way 1 leaves with the footer's Done button; both must end on
    // home.
    for (int way = 0; way < 2; ++way) {
        showSettings();
        if (way == 0) {
            pressEscape();
        } else {
            auto footer = settingsLayout().get(sym("button_footer")).pointerAs<qw::app::QWButtonFooter>();
            ASSERT_FALSE(footer->subviews().empty());
            std::shared_ptr<qw::platform::Button> done;
            // Keeps the last Button found among the footer's subviews, which the next line expects
            // to be Done.
            for (const auto& view : footer->subviews())
                if (auto button = std::dynamic_pointer_cast<qw::platform::Button>(view))
                    done = button;
            ASSERT_TRUE(done);
            EXPECT_EQ(done->title(), "Done");
            done->performClick();
        }
        loop_.run_until_idle();
        EXPECT_EQ(panel().activeViewName(), "home");
    }
    // Another key stays.
    showSettings();
    // A key other than Escape must leave the settings showing.
    type("a");
    loop_.run_until_idle();
    EXPECT_EQ(panel().activeViewName(), "settings");
}

TEST_F(SettingsScreenTest, InitDropDownFillsAPopUpOnceAndSetsItsAction)
{
    PopUpButton popup;
    // The item added beforehand must be replaced, not kept: the pop-up ends with 10 items, not 11.
    popup.addItemWithTitle("left over");
    op().saveSetting("distracted_appear", 20);
    op().initDropDown("distracted_appear", popup);
    EXPECT_EQ(popup.numberOfItems(), 10u);
    EXPECT_EQ(popup.titleOfSelectedItem(), "20 minutes");
    // Without a target, no action is set.
    EXPECT_EQ(popup.action(), "");
    auto target = std::make_shared<qw::runtime::Object>(qw::runtime::Runtime::instance().classNamed("NSObject"));
    // Filling the pop-up again keeps the count at 10 and adds a target with an action named after
    // the key plus "_action".
    op().initDropDown("distracted_appear", popup, target);
    EXPECT_EQ(popup.numberOfItems(), 10u);
    EXPECT_EQ(popup.target(), target);
    EXPECT_EQ(popup.action(), "distracted_appear_action");
    // A key that has no drop-down throws ArgumentError.
    EXPECT_THROW(op().initDropDown("duration", popup), qw::runtime::ArgumentError);
}
