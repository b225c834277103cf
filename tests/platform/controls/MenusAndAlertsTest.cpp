/*
 * Tests menus, status items, cursor rectangles and alerts. Status-item tests use a recording host
 * that logs one line per reported change: the item's title, then each visible menu entry with + or
 * - for enabled. The tests check that menu entries enable themselves by whether their target
 * answers the action, and that unchanged setters stay silent. Alert tests replace the presenter
 * with a scripted one that supplies answers and records each dialog, so modal runs, aborts and the
 * manual run loop can be checked without a screen.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/classes/PlatformValues.h"
#include "platform/controls/Alert.h"
#include "platform/controls/AlertPresenter.h"
#include "platform/controls/ControlFixture.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/StatusBar.h"
#include "platform/controls/StatusItem.h"
#include "platform/controls/StatusItemHost.h"
#include "platform/views/View.h"

using namespace qw::platform;
using namespace std::chrono_literals;
using qw::runtime::Runtime;
using qw::runtime::Value;

namespace {

struct RecordingHost : StatusItemHost {
    std::vector<std::string> log;
    // Hidden entries are left out of the line, so hiding an item changes what the host sees.
    void statusItemChanged(StatusItem& item) override
    {
        std::string line = item.title() + "|";
        if (item.menu())
            for (auto& entry : item.menu()->items())
                if (!entry->isHidden())
                    line += entry->title() + (entry->isEnabled() ? "+" : "-") + ";";
        log.push_back(line);
    }
    // Removals are logged separately from changes, under the item's title.
    void statusItemRemoved(StatusItem& item) override { log.push_back("removed " + item.title()); }
};

} // namespace

class MenusTest : public ControlFixture {};

TEST_F(MenusTest, StatusItemMenusValidateTheirActionsByNameAndShowChangesThroughTheHost)
{
    StatusBar bar;
    auto host = std::make_shared<RecordingHost>();
    bar.setHost(host);
    auto item = bar.statusItemWithLength(StatusItem::VariableLength);
    auto menu = std::make_shared<Menu>("Quindleway");
    for (const char* spec : {"Appearing in: |nada:", "Show Quindleway|choose_action", "Quit|row_action"}) {
        std::string s(spec);
        // Each spec is split at "|": the title before it and the action after, so the first entry
        // is titled "Appearing in: " with action nada:.
        auto entry = menu->addItemWithTitle(s.substr(0, s.find('|')), s.substr(s.find('|') + 1));
        entry->setTarget(target);
    }
    item->setMenu(menu);
    item->setTitle("24:59");
    ASSERT_FALSE(host->log.empty());
    // The target answers choose_action and row_action but not nada:, so that entry shows
    // disabled without anybody switching it off.
    EXPECT_EQ(host->log.back(), "24:59|Appearing in: -;Show Quindleway+;Quit+;");

    menu->itemAtIndex(0)->setHidden(true);
    menu->itemAtIndex(1)->setTitle("Hide Quindleway");
    EXPECT_EQ(host->log.back(), "24:59|Hide Quindleway+;Quit+;");

    // Setting what is already there tells the host nothing.
    std::size_t changes = host->log.size();
    // Each setter below repeats a value already in place, so the log must not grow.
    item->setTitle("24:59");
    item->setEnabled(true);
    item->setVisible(true);
    menu->itemAtIndex(0)->setHidden(true);
    menu->itemAtIndex(1)->setTitle("Hide Quindleway");
    menu->itemAtIndex(1)->setAction("choose_action");
    menu->itemAtIndex(1)->setTarget(target);
    menu->itemAtIndex(1)->setEnabled(true);
    menu->itemAtIndex(1)->setState(0);
    EXPECT_EQ(host->log.size(), changes);
    item->setTitle("24:58");
    EXPECT_EQ(host->log.size(), changes + 1);
    item->setTitle("24:59");

    // Entry 0 is hidden, and its target does not answer nada:, so perform does nothing.
    EXPECT_FALSE(menu->itemAtIndex(0)->perform());
    EXPECT_TRUE(menu->performActionForItemAtIndex(2));
    EXPECT_EQ(actions, std::vector<std::string>{"row_action"});

    // Without automatic enabling the flag decides; a menu item without a target goes
    // along the responder chain.
    menu->setAutoenablesItems(false);
    // With automatic enabling off, entry 0 is enabled even though its action is unanswered; only
    // the flag set on the next line turns it off.
    EXPECT_TRUE(menu->itemAtIndex(0)->isEnabled());
    menu->itemAtIndex(0)->setEnabled(false);
    EXPECT_FALSE(menu->itemAtIndex(0)->isEnabled());

    bar.removeStatusItem(*item);
    EXPECT_EQ(host->log.back(), "removed 24:59");
    size_t count = host->log.size();
    item->setTitle("gone");
    // Once removed, the item's changes no longer reach the host.
    EXPECT_EQ(host->log.size(), count);
}

TEST_F(MenusTest, MenusAndStatusItemsByName)
{
    auto& rt = Runtime::instance();
    auto cls = [&](const char* name) { return Value(rt.classNamed(name).shared_from_this()); };
    Value menu = cls("NSMenu").send("alloc").send("initWithTitle:", {Value("Quindleway")});
    Value item = cls("NSMenuItem").send("alloc").send("initWithTitle:action:keyEquivalent:",
                                                       {Value("Quit"), Value::symbol("choose_action"), Value("")});
    item.send("setTarget:", {Value(target)});
    menu.send("addItem:", {item});
    EXPECT_EQ(menu.send("numberOfItems").asInteger(), 1);
    EXPECT_EQ(menu.send("indexOfItemWithTitle:", {Value("Quit")}).asInteger(), 0);
    // A title with no matching item gives -1.
    EXPECT_EQ(menu.send("indexOfItemWithTitle:", {Value("Nope")}).asInteger(), -1);
    EXPECT_TRUE(item.send("isEnabled").truthy());
    item.send("setAction:", {Value("nada:")});
    // The target does not answer nada:, so the item reports itself disabled as soon as that action
    // is set.
    EXPECT_FALSE(item.send("isEnabled").truthy());

    // Key equivalents take Command unless told otherwise; masks go by the platform's names.
    EXPECT_EQ(item.send("keyEquivalentModifierMask").asInteger(), rt.constant("NSCommandKeyMask")->asInteger());
    item.send("setKeyEquivalentModifierMask:", {Value(rt.constant("NSCommandKeyMask")->asInteger() | rt.constant("NSAlternateKeyMask")->asInteger())});
    // The two platform constants are bit 20 and bit 19, so their union compares equal to this
    // literal.
    EXPECT_EQ(item.send("keyEquivalentModifierMask").asInteger(), (1 << 20) | (1 << 19));
    Value attributed = cls("NSAttributedString").send("alloc").send("initWithString:", {Value("Hide Others")});
    item.send("setAttributedTitle:", {attributed});
    // Setting an attributed title also sets the plain title to its string.
    EXPECT_EQ(item.send("title").asText(), "Hide Others");

    Value bar = cls("NSStatusBar").send("systemStatusBar");
    Value status = bar.send("statusItemWithLength:", {*rt.constant("NSVariableStatusItemLength")});
    status.send("setMenu:", {menu});
    status.send("setTitle:", {Value("12:00")});
    EXPECT_EQ(status.send("title").asText(), "12:00");
    // Comparing addresses checks that the status item returns the very menu object that was set.
    EXPECT_EQ(&status.send("menu").asObject(), &menu.asObject());
    bar.send("removeStatusItem:", {status});
}

TEST_F(MenusTest, ViewsOfTheProgramGiveTheirCursorRectsByName)
{
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("PointingHandTestView", &rt.classNamed("NSView"));
    // The runtime class overrides resetCursorRects by name, and the window then asks it for the
    // rectangles that set the cursor.
    cls.define("resetCursorRects", [](const qw::runtime::Call& c) {
        Value bounds = c.self.send("bounds");
        Value hand = Value(Runtime::instance().classNamed("NSCursor").shared_from_this()).send("pointingHandCursor");
        c.self.send("addCursorRect:cursor:", {bounds, hand});
        return Value();
    });
    // rectValue turns a Rect into a runtime value for initWithFrame:.
    Value view = Value(cls.shared_from_this()).send("alloc").send("initWithFrame:", {rectValue({10, 10, 50, 50})});
    window->contentView()->addSubview(view.pointerAs<View>());
    // (20, 20) falls inside the view's frame from 10 to 60, while (100, 100) falls outside it.
    move({20, 20});
    EXPECT_EQ(window->currentCursor(), Cursor::PointingHand);
    move({100, 100});
    EXPECT_EQ(window->currentCursor(), Cursor::Arrow);
}

class AlertsTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        presenter = std::make_shared<ScriptedAlertPresenter>();
        // setPresenter returns the presenter it replaces, which TearDown puts back before the
        // fixture tears down.
        old = Alert::setPresenter(presenter);
    }
    void TearDown() override
    {
        Alert::setPresenter(old);
        ControlFixture::TearDown();
    }
    std::shared_ptr<ScriptedAlertPresenter> presenter;
    std::shared_ptr<AlertPresenter> old;
};

TEST_F(AlertsTest, RunModalAnswersTheButtonCodeWhileDueTimersWait)
{
    int fired = 0;
    // The timer is due after 1 second, and the presenter then advances the loop 5 seconds while
    // the alert is up.
    loop.schedule_once(1s, [&] { ++fired; });
    bool modalInside = false;
    presenter->whilePresented = [&](const Alert&) {
        modalInside = loop.is_modal();
        loop.advance(5s);
    };
    // Answer 1 picks the second button; responses are 1000 plus the button's index, so the result
    // is 1001.
    presenter->answer(1);
    Alert alert;
    alert.addButtonWithTitle("Quit");
    alert.addButtonWithTitle("Cancel");
    alert.setMessageText("Are you sure you want to quit Quindleway?");
    EXPECT_EQ(alert.runModal(), 1001);
    EXPECT_TRUE(modalInside);
    // The timer is overdue but does not fire while the alert is modal; it runs once the loop is
    // drained afterwards.
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(loop.is_modal());
    loop.run_until_idle();
    EXPECT_EQ(fired, 1);

    // A dialog closed without a button, or an answer beyond the buttons, is no button.
    presenter->whilePresented = nullptr;
    presenter->answer(std::nullopt);
    // Index 7 lies beyond the two buttons, so it counts as no button.
    presenter->answer(7);
    EXPECT_EQ(alert.runModal(), Alert::CancelResponse);
    EXPECT_EQ(alert.runModal(), Alert::CancelResponse);
    // Once the script runs out, the first button.
    EXPECT_EQ(alert.runModal(), 1000);
    // Four runs were made, and the presenter recorded each dialog it showed.
    ASSERT_EQ(presenter->shown().size(), 4u);
    EXPECT_EQ(presenter->shown()[0].buttonTitles, (std::vector<std::string>{"Quit", "Cancel"}));
    EXPECT_EQ(presenter->shown()[0].messageText, "Are you sure you want to quit Quindleway?");
}

// Ending an alert ends its own presentation alone, whether others are up over it or under
// it: it answers its "Cancel" button, or no button when it has none, and every other alert
// waits for its answer and takes it.
TEST_F(AlertsTest, AbortModalEndsThatAlertAloneWhereverItIsAmongThoseUp)
{
    struct Case {
        const char* ended; // while the inner alert is up, asked under the outer one
        std::int64_t outer;
        std::int64_t inner;
    };
    // In "inner", the inner alert is aborted and answers its Cancel button, 1001, and the outer
    // alert then takes the first button from the empty script. In "outer", the outer alert has no
    // Cancel button, so it answers CancelResponse once the inner one finishes. Aborting an alert
    // that is not up changes neither.
    const Case cases[] = {
        {"inner", 1000, 1001},
        {"outer", Alert::CancelResponse, 1000},
        {"one not up", 1000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ended);
        Alert outer, inner, notUp;
        outer.addButtonWithTitle("Sure");
        outer.addButtonWithTitle("No thanks");
        inner.addButtonWithTitle("Quit");
        inner.addButtonWithTitle("Cancel");
        Alert& ended = std::string(c.ended) == "inner" ? inner : std::string(c.ended) == "outer" ? outer : notUp;
        std::int64_t innerAnswer = -1;
        presenter->whilePresented = [&](const Alert& shown) {
            // The outer alert's presentation runs the inner alert, and the inner one's
            // presentation aborts the chosen alert.
            if (&shown == &outer)
                innerAnswer = inner.runModal();
            else
                ended.abortModal();
        };
        EXPECT_EQ(outer.runModal(), c.outer);
        EXPECT_EQ(innerAnswer, c.inner);
    }
    // Ended before it is shown, an alert is asked as any other.
    presenter->whilePresented = nullptr;
    Alert later;
    later.addButtonWithTitle("Quit");
    later.addButtonWithTitle("Cancel");
    later.abortModal();
    // The earlier abort does not carry over, so the run takes the default first button.
    EXPECT_EQ(later.runModal(), 1000);
}

TEST_F(AlertsTest, AlertsByNameWithTheFirstButtonConstants)
{
    auto& rt = Runtime::instance();
    Value alert = Value(rt.classNamed("NSAlert").shared_from_this()).send("alloc").send("init");
    alert.send("addButtonWithTitle:", {Value("Sure Dalvio, no problem!")});
    alert.send("addButtonWithTitle:", {Value("No thanks, I don't want to help.")});
    alert.send("setMessageText:", {Value("Will you help improve Quindleway?")});
    alert.send("setInformativeText:", {Value("\nHey!\n\n")});
    presenter->answer(0);
    // Answer 0 is the first button, the same value as the platform constant.
    EXPECT_EQ(alert.send("runModal").asInteger(), rt.constant("NSAlertFirstButtonReturn")->asInteger());
    EXPECT_EQ(rt.constant("NSAlertSecondButtonReturn")->asInteger(), 1001);
    // The informative text reaches the presenter unchanged, blank lines included.
    EXPECT_EQ(presenter->shown().at(0).informativeText, "\nHey!\n\n");
    // Without buttons an alert offers "OK".
    Alert bare;
    EXPECT_EQ(bare.buttonTitles(), std::vector<std::string>{"OK"});
}
