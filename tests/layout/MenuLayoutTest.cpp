#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/LayoutTestSupport.h"
#include "lib/layout/MenuLayout.h"
#include "lib/layout/NSMenuHelpers.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "runtime/ArgumentError.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Menu;
using platform::MenuItem;
using runtime::Symbol;

namespace {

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
        if (item.send(Symbol("isSeparatorItem")).truthy()) {
            text += "---";
            continue;
        }
        Value action = item.send(Symbol("action"));
        text += item.send(Symbol("title")).toText() + "|" + item.send(Symbol("keyEquivalent")).toText() + "|" +
                std::to_string(item.send(Symbol("keyEquivalentModifierMask")).asInteger()) + "|" +
                (action.isNil() ? "" : action.toText());
        Value submenu = item.send(Symbol("submenu"));
        if (!submenu.isNil())
            text += " [" + submenu.send(Symbol("title")).toText() + ": " + describe(submenu) + "]";
    }
    return text;
}

using MenuLayoutClass = TestLayoutClassOf<MenuLayout>;

constexpr std::int64_t kCommand = 1 << 20;

TEST(MenuLayout, TitlesItemsAndMenusBuildATreeOfItemsAndSubmenus)
{
    Value sub, plain, given, ready;
    MenuLayoutClass cls;
    cls.layout([&](MenuLayout& l) {
        l.root(Value("Main"), sym("main"), block([&] {
            plain = l.add(Value("Plain"));
            sub = l.add(Value("Edit"), sym("edit"), dict({{"key", Value("e")}}), block([&] {
                l.add(Value("Undo"), dict({{"action", Value("undo:")}, {"key", Value("z")}, {"mask", Value(kCommand)}}));
                l.add(Value("Redo"), dict({{"keyEquivalent", Value("Z")}, {"key", Value("y")}}));
                l.add(Value("Nothing"), dict({{"keyEquivalent", Value()}, {"key", Value("y")}}));
            }));
            given = platform::platformClass("NSMenu").self().send(Symbol("alloc")).send(Symbol("initWithTitle:"), {Value("Given")});
            l.add(given, Value(), Value(), block([&] { l.add(Value("Inside")); }));
            ready = l.item(Value("Ready"), dict({{"key", Value("r")}}));
            l.add(ready, Value(), dict({{"key", Value("x")}}), block([&] { l.add(Value("Never")); }));
        }));
    });
    auto layout = cls.make();
    Value menu = layout->menu();
    EXPECT_EQ(menu.send(Symbol("title")).toText(), "Main");
    const std::uint32_t defaultMask = MenuItem().keyEquivalentModifierMask();
    const std::string d = std::to_string(defaultMask);
    EXPECT_EQ(describe(menu), "Plain||" + d + "|, Edit|e|" + d + "| [Edit: Undo|z|" + std::to_string(kCommand) +
                                  "|undo:, Redo|Z|" + d + "|, Nothing||" + d + "|], Given||" + d +
                                  "| [Given: Inside||" + d + "|], Ready|r|" + d + "|");
    EXPECT_TRUE(plain.pointerAs<MenuItem>());
    EXPECT_EQ(sub, layout->get(sym("edit")));
    EXPECT_EQ(sub.send(Symbol("title")).toText(), "Edit");
    EXPECT_EQ(layout->get(sym("main")), menu);
    EXPECT_TRUE(layout->menuItem().isNil());
}

TEST(MenuLayout, WithoutARootTheFirstAdditionMakesAnUntitledMenu)
{
    MenuLayoutClass cls;
    cls.layout([](MenuLayout& l) { l.add(Value("First")); });
    Value menu = cls.make()->menu();
    EXPECT_EQ(menu.send(Symbol("title")).toText(), "");
    EXPECT_EQ(menu.send(Symbol("numberOfItems")), Value(1));
}

TEST(MenuLayout, ItemSettersChangeTheMenuAndTheItemOfTheRunningSubmenuBlock)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    runtime::Class& cls = rt.anonymousClass(&NSMenuHelpers::classObject());
    Value sub, item;
    cls.define("layout", [&](const runtime::Call& call) {
        auto& l = call.selfAs<NSMenuHelpers>();
        Value top = l.root(Value("Top"));
        l.context(top, block([&] {
            sub = l.add(Value("Old"), Value(), Value(), block([&] {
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
                try {
                    l.add(Value("Inner"), Value(), Value(), block([&] { throw runtime::ArgumentError("boom"); }));
                } catch (const runtime::Exception&) {
                }
                afterRaise = l.menuItem();
            }));
        }));
    });
    auto layout = cls.make();
    layout->menu();
    EXPECT_FALSE(outer.isNil());
    EXPECT_EQ(afterRaise, outer);
    EXPECT_TRUE(layout->menuItem().isNil());
}

} // namespace
