/*
 * Exposes MenuLayout and NSMenuHelpers to the runtime by name. Each method is a lambda that checks
 * its argument count and forwards to the C++ object through selfAs. arg(call, i) is used for the
 * slots that the count allows to be missing. NSMenuHelpers gets its setters under both camel-case
 * and snake-case names, plus the standard items and menus chosen by name. It is then registered
 * for NSMenu. registerMenuLayouts registers MenuLayout before NSMenuHelpers.
 */
#include "lib/layout/MenuRegistration.h"

#include <string>

#include "lib/layout/NSMenuHelpers.h"
#include "lib/layout/RegistrationSupport.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"

namespace qw::layout {

using runtime::Call;
using runtime::Class;

namespace {

void registerMenuLayout()
{
    Class& cls = MenuLayout::classObject();
    allocate<MenuLayout>(cls);
    cls.define("menu", [](const Call& call) { return call.selfAs<MenuLayout>().menu(); });
    cls.define("menu_item", [](const Call& call) { return call.selfAs<MenuLayout>().menuItem(); });
    cls.define("default_root", [](const Call& call) { return call.selfAs<MenuLayout>().defaultRoot(); });
    cls.define("add_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<MenuLayout>().addChild(call.arg(0));
    });
    cls.define("remove_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<MenuLayout>().removeChild(call.arg(0));
    });
    cls.define("root", [](const Call& call) {
        call.expectArguments(1, 2);
        // One or two arguments, the element and an optional id, with the block passed through.
        return call.selfAs<MenuLayout>().root(call.arg(0), arg(call, 1), call.block);
    });
    cls.define("create", [](const Call& call) {
        call.expectArguments(1, 2);
        return call.selfAs<MenuLayout>().create(call.arg(0), arg(call, 1), call.block);
    });
    cls.define("add", [](const Call& call) {
        call.expectArguments(1, 3);
        // Up to three arguments map to element, id and options; MenuLayout::add then moves a
        // dictionary id into options.
        return call.selfAs<MenuLayout>().add(call.arg(0), arg(call, 1), arg(call, 2), call.block);
    });
    cls.define("item", [](const Call& call) {
        call.expectArguments(1, 2);
        return call.selfAs<MenuLayout>().item(call.arg(0), arg(call, 1));
    });
}

void registerMenuHelpers()
{
    Class& cls = NSMenuHelpers::classObject();
    allocate<NSMenuHelpers>(cls);
    using Setter = Value (NSMenuHelpers::*)(const Value&);
    // Each setter is bound under every name in its list, so attributed_title and attributedTitle
    // reach the same method.
    const std::pair<std::vector<const char*>, Setter> setters[] = {
        {{"title"}, &NSMenuHelpers::title},
        {{"attributedTitle", "attributed_title"}, &NSMenuHelpers::attributedTitle},
        {{"state"}, &NSMenuHelpers::state},
        {{"tag"}, &NSMenuHelpers::tag},
        {{"keyEquivalentModifierMask", "key_equivalent_modifier_mask"}, &NSMenuHelpers::keyEquivalentModifierMask},
    };
    for (const auto& [names, setter] : setters)
        for (const char* name : names)
            cls.define(name, [setter](const Call& call) {
                call.expectArguments(1);
                return (call.selfAs<NSMenuHelpers>().*setter)(call.arg(0));
            });
    cls.define("app_name", [](const Call&) { return Value(NSMenuHelpers::applicationName()); });
    cls.define("_menu_title_and_options", [](const Call& call) {
        call.expectArguments(1, 4);
        Value defaultTitle = arg(call, 2);
        // Takes up to four arguments. The first two are a title and options, with an empty
        // dictionary when only one argument is given. The third is an optional default title
        // turned into text, where nil gives empty text, and the fourth is passed through. The
        // resulting pair comes back as a two-item list.
        auto [title, options] = NSMenuHelpers::menuTitleAndOptions(
            {call.arg(0), call.args.size() > 1 ? call.arg(1) : Value::dictionary()},
            defaultTitle.isNil() ? std::string() : defaultTitle.toText(), arg(call, 3));
        return Value::list({title, options});
    });
    cls.define("separator_item", [](const Call& call) { return call.selfAs<NSMenuHelpers>().separatorItem(); });
    for (const char* name :
         {"about_item", "preferences_item", "services_item", "hide_item", "hide_others_item", "show_all_item", "quit_item",
          "new_item", "open_item", "close_item", "save_item", "save_as_item", "revert_to_save_item", "page_setup_item",
          "print_item", "minimize_item", "zoom_item", "bring_all_to_front_item", "help_item"})
        cls.define(name, [name = std::string(name)](const Call& call) {
            call.expectArguments(0, 2);
            return call.selfAs<NSMenuHelpers>().standardItem(name, arguments(call));
        });
    for (const char* name : {"app_menu", "file_menu", "window_menu", "help_menu"})
        cls.define(name, [name = std::string(name)](const Call& call) {
            call.expectArguments(0, 2);
            return call.selfAs<NSMenuHelpers>().standardMenu(name, arguments(call));
        });
    // Registers NSMenu as the target class of this delegate, after all of its methods are defined.
    BaseLayout::registerTargets(cls, platform::platformClass("NSMenu"));
}

} // namespace

void registerMenuLayouts()
{
    registerMenuLayout();
    registerMenuHelpers();
}

} // namespace qw::layout
