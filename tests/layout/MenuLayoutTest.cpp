/*
 * Tests menu layouts and the standard menus made by NSMenuHelpers. Each check turns a menu into
 * text with describe and compares it with the expected text: one "title|key|mask|action" entry per
 * item, a bracketed submenu, and "---" for a separator. The first group builds menus through
 * layout() blocks on test subclasses of MenuLayout or NSMenuHelpers, including what happens to the
 * current item when a submenu block raises. The second group calls the standard menu and item
 * operations on a helpers instance, with and without exclusions, options and a bundle name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/LayoutTestSupport.h"
#include "lib/layout/MenuLayout.h"
#include "lib/layout/NSMenuHelpers.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/foundation/Bundle.h"
#include "runtime/ArgumentError.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Menu;
using platform::MenuItem;
using runtime::Symbol;

namespace {

// Builds a runtime dictionary keyed by symbols, the form in which these tests pass options to the
// layout operations.
Value dict(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Value d = Value::dictionary();
    for (const auto& [key, value] : entries)
        d.asDictionary().set(Value::symbol(key), value);
    return d;
}

// A menu as text: each item "title|key|mask|action", a submenu in brackets after its item,
// a separator "---".
std::string describe(const Value& menu)
{
    std::string text;
    Value items = menu.send(Symbol("itemArray"));
    for (const Value& item : items.asList()) {
        if (!text.empty())
            text += ", ";
        // A separator is written as "---" before anything else is read from it, so its title, key
        // and mask never show.
        if (item.send(Symbol("isSeparatorItem")).truthy()) {
            text += "---";
            continue;
        }
        Value action = item.send(Symbol("action"));
        // The mask is printed as its integer value, so the expected texts build it with
        // std::to_string. An item with no action adds nothing after the last bar.
        text += item.send(Symbol("title")).toText() + "|" + item.send(Symbol("keyEquivalent")).toText() + "|" +
                std::to_string(item.send(Symbol("keyEquivalentModifierMask")).asInteger()) + "|" +
                (action.isNil() ? "" : action.toText());
        Value submenu = item.send(Symbol("submenu"));
        // describe recurses into submenus and puts the submenu's own title first, as in " [Edit:
        // Undo|z|...]".
        if (!submenu.isNil())
            text += " [" + submenu.send(Symbol("title")).toText() + ": " + describe(submenu) + "]";
    }
    return text;
}

using MenuLayoutClass = TestLayoutClassOf<MenuLayout>;

// Passed as the "mask" option and compared as an integer in the expected texts.
constexpr std::int64_t kCommand = 1 << 20;

TEST(MenuLayout, TitlesItemsAndMenusBuildATreeOfItemsAndSubmenus)
{
    Value sub, plain, given, ready;
    MenuLayoutClass cls;
    cls.layout([&](MenuLayout& l) {
        l.root(Value("Main"), sym("main"), block([&] {
            plain = l.add(Value("Plain"));
            // An item added with an id, options and a block gets a submenu, and the block's
            // additions go into that submenu.
            sub = l.add(Value("Edit"), sym("edit"), dict({{"key", Value("e")}}), block([&] {
                l.add(Value("Undo"), dict({{"action", Value("undo:")}, {"key", Value("z")}, {"mask", Value(kCommand)}}));
                // When both are given, keyEquivalent wins over key. Redo shows "Z", and Nothing,
                // whose keyEquivalent is nil, shows an empty key rather than "y".
                l.add(Value("Redo"), dict({{"keyEquivalent", Value("Z")}, {"key", Value("y")}}));
                l.add(Value("Nothing"), dict({{"keyEquivalent", Value()}, {"key", Value("y")}}));
            }));
            // A ready menu passed to add is wrapped in an item titled after it, and the block
            // fills that menu, giving "Given [Given: Inside]".
            given = platform::platformClass("NSMenu").self().send(Symbol("alloc")).send(Symbol("initWithTitle:"), {Value("Given")});
            l.add(given, Value(), Value(), block([&] { l.add(Value("Inside")); }));
            // l.item makes an item with key "r". When that ready item is added afterwards, it
            // keeps "r" and shows no submenu, so the "x" option and the block leave no trace in
            // the description.
            ready = l.item(Value("Ready"), dict({{"key", Value("r")}}));
            l.add(ready, Value(), dict({{"key", Value("x")}}), block([&] { l.add(Value("Never")); }));
        }));
    });
    auto layout = cls.make();
    Value menu = layout->menu();
    EXPECT_EQ(menu.send(Symbol("title")).toText(), "Main");
    // The mask an item gets when none is set, read from a fresh MenuItem rather than written as a
    // number.
    const std::uint32_t defaultMask = MenuItem().keyEquivalentModifierMask();
    const std::string d = std::to_string(defaultMask);
    EXPECT_EQ(describe(menu), "Plain||" + d + "|, Edit|e|" + d + "| [Edit: Undo|z|" + std::to_string(kCommand) +
                                  "|undo:, Redo|Z|" + d + "|, Nothing||" + d + "|], Given||" + d +
                                  "| [Given: Inside||" + d + "|], Ready|r|" + d + "|");
    EXPECT_TRUE(plain.pointerAs<MenuItem>());
    // add returns the item, and the id "edit" names that same item, whose title is the submenu's
    // title.
    EXPECT_EQ(sub, layout->get(sym("edit")));
    EXPECT_EQ(sub.send(Symbol("title")).toText(), "Edit");
    EXPECT_EQ(layout->get(sym("main")), menu);
    // Once the build is over, no item is current.
    EXPECT_TRUE(layout->menuItem().isNil());
}

TEST(MenuLayout, WithoutARootTheFirstAdditionMakesAnUntitledMenu)
{
    MenuLayoutClass cls;
    cls.layout([](MenuLayout& l) { l.add(Value("First")); });
    Value menu = cls.make()->menu();
    // With no root call, the first add creates the menu with an empty title and puts the item in
    // it.
    EXPECT_EQ(menu.send(Symbol("title")).toText(), "");
    EXPECT_EQ(menu.send(Symbol("numberOfItems")), Value(1));
}

TEST(MenuLayout, ItemSettersChangeTheMenuAndTheItemOfTheRunningSubmenuBlock)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    // An anonymous subclass of NSMenuHelpers, with layout defined directly on the runtime class
    // instead of through TestLayoutClassOf.
    runtime::Class& cls = rt.anonymousClass(&NSMenuHelpers::classObject());
    Value sub, item;
    cls.define("layout", [&](const runtime::Call& call) {
        auto& l = call.selfAs<NSMenuHelpers>();
        Value top = l.root(Value("Top"));
        // context makes the root menu the target of the block, so the setters below address it.
        l.context(top, block([&] {
            sub = l.add(Value("Old"), Value(), Value(), block([&] {
                // Inside the submenu block, menuItem is the item that holds the submenu. Each
                // setter changes that item, and title reaches the submenu too, as the checks below
                // show.
                item = l.menuItem();
                l.title(Value("New"));
                l.state(Value(1));
                l.tag(Value(7));
                l.keyEquivalentModifierMask(Value(kCommand));
            }));
            // Outside a submenu block only the menu's part changes.
            l.title(Value("Renamed"));
        }));
        return Value();
    });
    auto layout = cls.newInstance().pointerAs<NSMenuHelpers>();
    Value menu = layout->menu();
    auto it = item.pointerAs<MenuItem>();
    ASSERT_TRUE(it);
    EXPECT_EQ(sub.send(Symbol("title")).toText(), "New");
    EXPECT_EQ(it->title(), "New");
    EXPECT_EQ(it->state(), 1);
    EXPECT_EQ(it->tag(), 7);
    EXPECT_EQ(it->keyEquivalentModifierMask(), std::uint32_t(kCommand));
    EXPECT_EQ(menu.send(Symbol("title")).toText(), "Renamed");
}

TEST(MenuLayout, TheOuterItemComesBackWhenASubmenuBlockRaises)
{
    MenuLayoutClass cls;
    Value outer, afterRaise;
    cls.layout([&](MenuLayout& l) {
        l.root(Value("Top"), Value(), block([&] {
            l.add(Value("Outer"), Value(), Value(), block([&] {
                outer = l.menuItem();
                // The inner block raises. Catching the error here lets the outer block go on, so
                // the item that is current after the raise can be compared with outer.
                try {
                    l.add(Value("Inner"), Value(), Value(), block([&] { throw runtime::ArgumentError("boom"); }));
                } catch (const runtime::Exception&) {
                }
                afterRaise = l.menuItem();
            }));
        }));
    });
    auto layout = cls.make();
    // The menu is asked for before the captured values are checked, so the layout block has run by
    // then.
    layout->menu();
    EXPECT_FALSE(outer.isNil());
    EXPECT_EQ(afterRaise, outer);
    // After the whole build no item is current, even though a block raised.
    EXPECT_TRUE(layout->menuItem().isNil());
}

} // namespace

namespace {

// The standard menus and items, made by a menu delegate.
std::shared_ptr<NSMenuHelpers> menuHelpers()
{
    registerLibrary();
    return NSMenuHelpers::classObject().newInstance().pointerAs<NSMenuHelpers>();
}

// One standard menu call: the operation sent to the helpers, its arguments, and the expected title
// and describe text.
struct StandardCase {
    const char* operation;
    std::vector<Value> args;
    std::string title;
    std::string items;
};

// Combined with kCommand to give the default mask of the Hide Others item.
constexpr std::int64_t kAlternate = 1 << 19;

TEST(StandardMenus, MenusHoldTheirItemsButThoseExcluded)
{
    const std::string d = std::to_string(MenuItem().keyEquivalentModifierMask());
    // Builds one expected entry. Without an explicit mask, the default mask d is used.
    auto item = [&](const std::string& title, const std::string& key, const std::string& action, std::string mask = "") {
        return title + "|" + key + "|" + (mask.empty() ? d : mask) + "|" + action;
    };
    // The expected app menu entries. The app name taken from the bundle appears in the About, Hide
    // and Quit titles.
    const std::string about = item("About Quindleway", "", "orderFrontStandardAboutPanel:"),
                      prefs = item("Preferences", ",", "openPreferences:"), services = item("Services", "", ""),
                      hide = item("Hide Quindleway", "h", "hide:"),
                      hideOthers = item("Hide Others", "h", "hideOtherApplications:", std::to_string(kCommand | kAlternate)),
                      showAll = item("Show All", "", "unhideAllApplications:"), quit = item("Quit Quindleway", "q", "terminate:");
    const std::string close = item("Close", "w", "performClose:"), save = item("Save\u2026", "s", "saveDocument:"),
                      revert = item("Revert to Saved", "", "revertDocumentToSaved:"),
                      setup = item("Page Setup\u2026", "P", "runPageLayout:"), print = item("Print\u2026", "p", "printDocument:"),
                      open = item("Open\u2026", "o", "openDocument:"), fresh = item("New", "n", "newDocument:");
    // Wraps the names as symbols in the "exclude" option. A single symbol is accepted as well, as
    // the third case shows.
    auto excluding = [](std::initializer_list<const char*> names) {
        Value list = Value::list();
        for (const char* n : names)
            list.asList().push(sym(n));
        return dict({{"exclude", list}});
    };
    // When exclusions empty a group between separators, one separator next to that group goes too.
    // Excluding "hide" also removes Hide Others. The title comes from a "title" option or, for
    // file_menu, from a leading positional argument.
    const StandardCase cases[] = {
        {"app_menu", {}, "Quindleway",
         about + ", ---, " + prefs + ", ---, " + services + ", ---, " + hide + ", " + hideOthers + ", " + showAll + ", " + quit},
        {"app_menu", {excluding({"about", "hide"})}, "Quindleway",
         prefs + ", ---, " + services + ", ---, " + showAll + ", " + quit},
        {"app_menu", {dict({{"exclude", sym("services")}, {"title", Value("Mine")}})}, "Mine",
         about + ", ---, " + prefs + ", ---, " + hide + ", " + hideOthers + ", " + showAll + ", " + quit},
        {"file_menu", {}, "File", fresh + ", " + open + ", ---, " + close + ", " + save + ", " + revert + ", ---, " + setup + ", " + print},
        {"file_menu", {excluding({"new", "open"})}, "File", close + ", " + save + ", " + revert + ", ---, " + setup + ", " + print},
        {"file_menu", {Value("Document"), excluding({"new", "close", "save", "revert"})}, "Document",
         open + ", ---, " + setup + ", " + print},
        {"window_menu", {excluding({"minimize", "zoom"})}, "Window", item("Bring All To Front", "", "arrangeInFront:")},
        {"window_menu", {}, "Window",
         item("Minimize", "m", "performMiniaturize:") + ", " + item("Zoom", "", "performZoom:") + ", ---, " +
             item("Bring All To Front", "", "arrangeInFront:")},
        {"help_menu", {excluding({"help"})}, "Help", item("Quindleway Help", "?", "showHelp:")},
    };
    auto helpers = menuHelpers();
    for (const StandardCase& c : cases) {
        // Each operation is sent through the runtime by name with the case's arguments, and its
        // name is added to any failure output.
        Value menu = Value(helpers).send(Symbol(c.operation), std::vector<Value>(c.args));
        EXPECT_EQ(menu.send(Symbol("title")).toText(), c.title) << c.operation;
        EXPECT_EQ(describe(menu), c.items) << c.operation;
    }
}

TEST(StandardMenus, ItemsTakeTitlesAndOptionsOverTheirDefaults)
{
    const std::string d = std::to_string(MenuItem().keyEquivalentModifierMask());
    auto helpers = menuHelpers();
    Value self(helpers);
    auto text = [&](const Value& item) {
        Value menu = platform::platformClass("NSMenu").self().send(Symbol("alloc")).send(Symbol("init"));
        menu.send(Symbol("addItem:"), {item});
        return describe(menu);
    };
    // Options replace defaults one by one: here the action and key change while the default mask
    // stays.
    EXPECT_EQ(text(self.send(Symbol("quit_item"))), "Quit Quindleway|q|" + d + "|terminate:");
    EXPECT_EQ(text(self.send(Symbol("quit_item"), {dict({{"action", Value("stop:")}, {"key", Value("x")}})})),
              "Quit Quindleway|x|" + d + "|stop:");
    // A positional argument becomes the title, while the key and action keep their defaults.
    EXPECT_EQ(text(self.send(Symbol("help_item"), {Value("Manual")})), "Manual|?|" + d + "|showHelp:");
    EXPECT_EQ(text(self.send(Symbol("save_as_item"))), "Save as\u2026|S|" + d + "|saveDocumentAs:");
    // The mask option replaces Hide Others' default mask, kCommand | kAlternate.
    EXPECT_EQ(text(self.send(Symbol("hide_others_item"), {dict({{"mask", Value(kCommand)}})})),
              "Hide Others|h|" + std::to_string(kCommand) + "|hideOtherApplications:");
    EXPECT_TRUE(self.send(Symbol("separator_item")).send(Symbol("isSeparatorItem")).truthy());
    // app_name reads the bundle's name, the same name used in the default titles.
    EXPECT_EQ(self.send(Symbol("app_name")), Value("Quindleway"));
}

TEST(StandardMenus, WithoutABundleNameTheTitlesHaveNothingAdded)
{
    auto& bundle = platform::Bundle::mainBundle();
    // An empty info dictionary gives no app name, so the titles keep only their fixed text.
    bundle.replaceInfoDictionary(Value::dictionary());
    auto helpers = menuHelpers();
    Value self(helpers);
    Value app = self.send(Symbol("app_menu"));
    Value items = app.send(Symbol("itemArray"));
    std::vector<std::string> titles;
    for (const Value& item : items.asList())
        titles.push_back(item.send(Symbol("title")).toText());
    // The dictionary is put back with nil before any check runs, so a failing ASSERT below cannot
    // return while the empty one is still in place.
    bundle.replaceInfoDictionary(Value());
    EXPECT_EQ(app.send(Symbol("title")).toText(), "");
    // Ten entries: About, separator, Preferences, separator, Services, separator, Hide, Hide
    // Others, Show All and Quit. So index 6 is Hide and index 9 is Quit.
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles[0], "About ");
    EXPECT_EQ(titles[6], "Hide ");
    EXPECT_EQ(titles[9], "Quit ");
    bundle.replaceInfoDictionary(Value::dictionary());
    std::string help = self.send(Symbol("help_item")).send(Symbol("title")).toText();
    bundle.replaceInfoDictionary(Value());
    // The app name goes before " Help", so with no name only the leading space remains.
    EXPECT_EQ(help, " Help");
}

} // namespace
