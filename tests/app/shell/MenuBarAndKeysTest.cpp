/*
 * Tests the menu bar item's countdown text and menu, quitting through its confirmation, and the
 * command keys. pendingText is a static formatter checked on its own. The fixture tests launch the
 * shell, and then the menu item, Command+Q and the Quit menu item all go through the same
 * confirmation. Before the question appears, any queued analytics events are uploaded.
 * CommandKeys, once installed on the application, turns Command plus a single letter into an
 * editing action sent to the key window's first responder. Shift matters for that mapping; Caps
 * Lock does not.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/shell/CommandKeys.h"
#include "app/shell/MenuBarIconController.h"
#include "app/shell/QuitConfirmation.h"
#include "platform/controls/Menu.h"
#include "platform/controls/StatusItem.h"
#include "platform/views/Event.h"
#include "platform/views/View.h"

using namespace qw::testing;
using qw::app::MenuBarIconController;
using qw::platform::Application;
using qw::platform::Event;

TEST(MenuBarCountdown, TheTimeLeftInHoursMinutesAndSeconds)
{
    // A unit is used only once the time is past it, so 60 stays "60 seconds" and 3600 stays "60
    // minutes ". Seconds are the remainder rounded to the nearest whole: 119.5 is 1 minute and
    // 59.5 rounded to 60, and 0.4 still gives "0 seconds". A zero seconds part is dropped, leaving
    // the minutes' trailing space (7320 = 2 h 2 min). Zero or a negative time gives empty text.
    const std::pair<double, const char*> cases[] = {
        { 4000, "1 hour 6 minutes 40 seconds" },
        { 7320, "2 hours 2 minutes " },
        { 3661.3, "1 hour 1 minute 1 second" },
        { 0.4, "0 seconds" },
        { 3600, "60 minutes " },
        { 60, "60 seconds" },
        { 59.5, "60 seconds" },
        { 119.5, "1 minute 60 seconds" },
        { 1, "1 second" },
        { 0, "" },
        { -3, "" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(MenuBarIconController::pendingText(seconds), text) << seconds;
}

namespace {

class MenuBarAndKeysTest : public ShellFixture { };

} // namespace

TEST_F(MenuBarAndKeysTest, TheMenuHoldsTheCountdownTheToggleAndQuit)
{
    launch();
    auto& menu = *menu_bar_->menu();
    EXPECT_EQ(menu.title(), "Quindleway");
    // Only the first item, the countdown, and the last one, Quit, are checked by position.
    ASSERT_EQ(menu.items().size(), 3u);
    EXPECT_EQ(menu.items()[2]->title(), "Quit");
    EXPECT_FALSE(menu.items()[0]->isEnabled()) << "the countdown only informs";
    EXPECT_EQ(menu_bar_->icon()->menu(), menu_bar_->menu());
    EXPECT_TRUE(menu_bar_->icon()->highlightMode());

    // The shown title is "Appearing In: " followed by pendingText of the given seconds.
    menu_bar_->updatePending(4000);
    EXPECT_EQ(pendingTitle(), "Appearing In: 1 hour 6 minutes 40 seconds");
    EXPECT_TRUE(pendingShown());
    // A second argument of false hides the countdown even for a positive time; hidePending and a
    // negative time also leave it hidden.
    menu_bar_->updatePending(0.2, false);
    EXPECT_FALSE(pendingShown());
    menu_bar_->updatePending(10);
    menu_bar_->hidePending();
    EXPECT_FALSE(pendingShown());
    menu_bar_->updatePending(-1);
    EXPECT_FALSE(pendingShown());

    // The session's time left reaches the item through $WORK_SESH.
    menu_bar_->setTitle("Session: 25m");
    EXPECT_EQ(menu_bar_->icon()->title(), "Session: 25m");
}

TEST_F(MenuBarAndKeysTest, QuittingUploadsFirstAndAsksCancelRunsOnQuitTerminates)
{
    launch();
    bool terminated = false;
    // The handler stands in for real termination, so the test can tell whether quitting went
    // through.
    Application::shared().setTerminateHandler([&] { terminated = true; });
    qw::app::CommandKeys::install(Application::shared());
    auto ctrlQ = Event::key(Event::Type::KeyDown, "q", "q", 12, Event::Command);
    // Analytics are configured and tracking is allowed so that one event is queued, which the quit
    // path must upload.
    configureAnalytics();
    op().saveSetting("canTrack", true);
    op().track("Something");
    ASSERT_FALSE(op().events().asList().empty());

    // Each answer is queued before the key is sent, because the question runs modally inside
    // sendEvent. Index 1 is the second button, Cancel, so nothing terminates.
    alerts_->answer(1);
    Application::shared().sendEvent(ctrlQ);
    EXPECT_FALSE(terminated);
    EXPECT_TRUE(op().events().asList().empty()) << "uploaded before the question";
    ASSERT_EQ(alerts_->shown().size(), 1u);
    EXPECT_EQ(alerts_->shown()[0].messageText, "Are you sure you want to quit Quindleway?");
    EXPECT_EQ(alerts_->shown()[0].buttonTitles, (std::vector<std::string> { "Quit", "Cancel" }));
    EXPECT_EQ(alerts_->shown()[0].informativeText,
        "\nYou normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n");

    alerts_->answer(1);
    // The Quit menu item runs the same confirmation, adding a second question; perform reports
    // true.
    EXPECT_TRUE(menu_bar_->menu()->items()[2]->perform());
    EXPECT_FALSE(terminated);
    EXPECT_EQ(alerts_->shown().size(), 2u);

    // With Caps Lock on as well.
    alerts_->answer(1);
    // An uppercase "Q" from Caps Lock still counts as Command+Q.
    Application::shared().sendEvent(Event::key(Event::Type::KeyDown, "Q", "Q", 12, Event::Command | Event::CapsLock));
    EXPECT_EQ(alerts_->shown().size(), 3u);

    // Index 0 is the Quit button, so this time the terminate handler runs.
    alerts_->answer(0);
    Application::shared().sendEvent(ctrlQ);
    EXPECT_TRUE(terminated);
    // Given an address, informativeText adds a line asking the user to write to it; the default
    // text shown above has no such line.
    EXPECT_EQ(qw::app::QuitConfirmation::informativeText("help@example.org"),
        "\nYou normally shouldn't need to quit Quindleway. You can hide it by hitting Super + Escape.\n\n"
        "If you're having trouble, email help@example.org\n\n");
}

TEST_F(MenuBarAndKeysTest, CtrlKeysSendTheEditingActionsToTheFirstResponder)
{
    auto& rt = qw::runtime::Runtime::instance();
    // A text field subclass whose editing selectors only record their names, so each case can
    // check which action, if any, arrived.
    auto& cls = rt.defineClass("EditingResponder", &qw::platform::platformClass("NSTextField"));
    std::vector<std::string> sent;
    for (const char* action : { "cut:", "copy:", "paste:", "undo:", "redo:", "selectAll:" })
        cls.define(action, [&sent, action](const qw::runtime::Call&) {
            sent.push_back(action);
            return Value();
        });
    auto window = std::make_shared<qw::platform::Window>(qw::platform::Rect { 0, 0, 200, 100 });
    auto field = cls.newInstance().pointerAs<qw::platform::View>();
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    // The field must be first responder of the key window for the actions to reach it.
    window->makeFirstResponder(field.get());
    qw::app::CommandKeys::install(Application::shared());

    struct Case {
        std::string characters;
        std::uint32_t modifiers;
        const char* action; // nullptr: not handled here
    };
    // Shift alone decides between undo and redo, and it also rejects Shift+C. The letter's case,
    // which Caps Lock changes, is ignored, so "Z" with only Caps Lock is still undo. An extra
    // Option or Control, a missing Command, more than one character, or a digit leaves the key
    // unhandled.
    const Case cases[] = {
        { "x", Event::Command, "cut:" },
        { "c", Event::Command, "copy:" },
        { "v", Event::Command, "paste:" },
        { "z", Event::Command, "undo:" },
        { "a", Event::Command, "selectAll:" },
        { "Z", Event::Command | Event::Shift, "redo:" },
        // Caps Lock changes the symbol the desktop reports, never the command.
        { "C", Event::Command | Event::CapsLock, "copy:" },
        { "c", Event::Command | Event::CapsLock, "copy:" },
        { "A", Event::Command | Event::CapsLock, "selectAll:" },
        { "Z", Event::Command | Event::CapsLock, "undo:" },
        { "z", Event::Command | Event::Shift | Event::CapsLock, "redo:" },
        { "Z", Event::Command | Event::Shift | Event::CapsLock, "redo:" },
        { "c", Event::Command | Event::Option, nullptr },
        { "c", Event::Command | Event::Control, nullptr },
        { "C", Event::Command | Event::Shift, nullptr },
        { "C", Event::Command | Event::Shift | Event::CapsLock, nullptr },
        { "c", 0, nullptr },
        { "c", Event::CapsLock, nullptr },
        { "cc", Event::Command, nullptr },
        { "1", Event::Command, nullptr },
    };
    for (const Case& c : cases) {
        sent.clear();
        auto event = Event::key(Event::Type::KeyDown, c.characters, c.characters, 0, c.modifiers, false);
        // The event carries the window, so it is routed to that window's first responder.
        event.setWindow(window);
        Application::shared().sendEvent(event);
        if (c.action)
            EXPECT_EQ(sent, std::vector<std::string> { c.action }) << c.characters << " " << c.modifiers;
        else
            EXPECT_TRUE(sent.empty()) << c.characters << " " << c.modifiers;
    }
}
