// The standard application, File, Window and Help menus of NSMenuHelpers and their items.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lib/layout/NSMenuHelpers.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/ArgumentError.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

namespace {

// Key masks as the platform numbers them.
constexpr std::int64_t kCommandKeyMask = 1 << 20;
// Only hide_others_item uses a mask, and it combines both bits: 1<<20 | 1<<19.
constexpr std::int64_t kAlternateKeyMask = 1 << 19;

// Default settings of one standard item. A null key or action, or a zero mask, means no default of
// that kind is set.
struct StandardItem {
    // The default title; "%" stands for the application's name.
    const char* title;
    const char* key;
    std::int64_t mask;
    const char* action;
};

// Keyed by operation name. standardItem looks names up with at(), so an unknown name throws
// std::out_of_range.
const std::map<std::string, StandardItem, std::less<>>& standardItems()
{
    static const std::map<std::string, StandardItem, std::less<>> items = {
        {"about_item", {"About %", nullptr, 0, "orderFrontStandardAboutPanel:"}},
        {"preferences_item", {"Preferences", ",", 0, "openPreferences:"}},
        {"services_item", {"Services", nullptr, 0, nullptr}},
        {"hide_item", {"Hide %", "h", 0, "hide:"}},
        {"hide_others_item", {"Hide Others", "h", kCommandKeyMask | kAlternateKeyMask, "hideOtherApplications:"}},
        {"show_all_item", {"Show All", nullptr, 0, "unhideAllApplications:"}},
        {"quit_item", {"Quit %", "q", 0, "terminate:"}},
        {"new_item", {"New", "n", 0, "newDocument:"}},
        {"open_item", {"Open\u2026", "o", 0, "openDocument:"}},
        {"close_item", {"Close", "w", 0, "performClose:"}},
        {"save_item", {"Save\u2026", "s", 0, "saveDocument:"}},
        {"save_as_item", {"Save as\u2026", "S", 0, "saveDocumentAs:"}},
        {"revert_to_save_item", {"Revert to Saved", nullptr, 0, "revertDocumentToSaved:"}},
        {"page_setup_item", {"Page Setup\u2026", "P", 0, "runPageLayout:"}},
        {"print_item", {"Print\u2026", "p", 0, "printDocument:"}},
        {"minimize_item", {"Minimize", "m", 0, "performMiniaturize:"}},
        {"zoom_item", {"Zoom", nullptr, 0, "performZoom:"}},
        {"bring_all_to_front_item", {"Bring All To Front", nullptr, 0, "arrangeInFront:"}},
        {"help_item", {"% Help", "?", 0, "showHelp:"}},
    };
    return items;
}

// Replaces only the first '%'. For example, "Hide %" with the name "Notes" gives "Hide Notes". An
// empty name gives "Hide ".
std::string titled(const char* pattern, const std::string& name)
{
    std::string title = pattern;
    if (auto at = title.find('%'); at != std::string::npos)
        title.replace(at, 1, name);
    return title;
}

// One entry of a standard menu: an item operation, or a separator shown unless every
// one of its symbols is excluded. `exclude` names the symbol that leaves an item out.
struct MenuEntry {
    const char* item; // null for a separator
    const char* exclude;
    // The separator is dropped only when every symbol listed here is excluded. An empty list would
    // hide it, because all_of on an empty range is true.
    std::vector<const char*> separatorUnless;
};

struct StandardMenu {
    const char* title; // "%" is the application's name
    std::vector<MenuEntry> entries;
    // When false, the :exclude option has no effect; help_menu is the only such menu.
    bool excludable;
};

// hide_item and hide_others_item share the symbol :hide, so excluding :hide removes both items.
// The first separator of app_menu shows unless :about is excluded.
const std::map<std::string, StandardMenu, std::less<>>& standardMenus()
{
    static const std::map<std::string, StandardMenu, std::less<>> menus = {
        {"app_menu",
         {"%",
          {{"about_item", "about", {}},
           {nullptr, nullptr, {"about"}},
           {"preferences_item", "prefs", {}},
           {nullptr, nullptr, {"prefs"}},
           {"services_item", "services", {}},
           {nullptr, nullptr, {"services"}},
           {"hide_item", "hide", {}},
           {"hide_others_item", "hide", {}},
           {"show_all_item", "show", {}},
           {"quit_item", "quit", {}}},
          true}},
        {"file_menu",
         {"File",
          {{"new_item", "new", {}},
           {"open_item", "open", {}},
           {nullptr, nullptr, {"new", "open"}},
           {"close_item", "close", {}},
           {"save_item", "save", {}},
           {"revert_to_save_item", "revert", {}},
           {nullptr, nullptr, {"close", "save", "revert"}},
           {"page_setup_item", "page_setup", {}},
           {"print_item", "print", {}}},
          true}},
        {"window_menu",
         {"Window",
          {{"minimize_item", "minimize", {}},
           {"zoom_item", "zoom", {}},
           {nullptr, nullptr, {"minimize", "zoom"}},
           {"bring_all_to_front_item", "bring_all_to_front", {}}},
          true}},
        {"help_menu", {"Help", {{"help_item", nullptr, {}}}, false}},
    };
    return menus;
}

} // namespace

std::string NSMenuHelpers::applicationName()
{
    // Reads CFBundleName from the main bundle's info dictionary. If the info is not a dictionary
    // or has no name, the result is an empty string, so "About %" becomes "About ".
    Value bundle = platform::platformClass("NSBundle").self().send(Symbol("mainBundle"));
    Value info = bundle.send(Symbol("infoDictionary"));
    if (!info.isDictionary())
        return {};
    Value name = info.asDictionary().get(Value("CFBundleName"));
    return name.isNil() ? std::string() : name.toText();
}

// Accepts either (title, options) or a single dictionary that carries :title. A falsy title falls
// back to the default. The given options are set over a dup of the defaults, so keys from the
// caller win.
std::pair<Value, Value> NSMenuHelpers::menuTitleAndOptions(const Arguments& args, const std::string& defaultTitle,
                                                           const Value& defaultOptions)
{
    Value first = args.size() > 0 ? args[0] : Value();
    Value options = args.size() > 1 ? args[1] : Value::dictionary();
    Value title = first;
    // When the first argument is a dictionary, it becomes the options and any second argument is
    // ignored.
    if (first.isDictionary()) {
        options = first;
        title = first.asDictionary().get(Value::symbol("title"));
    }
    if (!title.truthy())
        title = Value(defaultTitle);
    Value merged = defaultOptions.isDictionary() ? defaultOptions.dup() : Value::dictionary();
    // With one argument or none, options is an empty dictionary. An explicit option value that is
    // neither a dictionary nor nil raises ArgumentError.
    if (options.isDictionary())
        for (const auto& entry : options.asDictionary())
            merged.asDictionary().set(entry.key, entry.value);
    else if (!options.isNil())
        throw runtime::ArgumentError("Menu options must be a dictionary, not " + options.inspect());
    return {title, merged};
}

Value NSMenuHelpers::standardItem(const std::string& name, const Arguments& args)
{
    const StandardItem& item = standardItems().at(name);
    Value defaults = Value::dictionary();
    if (item.key)
        defaults.asDictionary().set(Value::symbol("key"), Value(item.key));
    if (item.mask)
        defaults.asDictionary().set(Value::symbol("mask"), Value(item.mask));
    if (item.action)
        defaults.asDictionary().set(Value::symbol("action"), Value(item.action));
    // The application name is looked up only when the pattern contains '%'.
    std::string defaultTitle = std::string(item.title).find('%') == std::string::npos ? item.title : titled(item.title, applicationName());
    // For example, quit_item called with ("Leave") gets the title "Leave" and keeps key "q" and
    // action "terminate:" from the defaults.
    auto [title, options] = menuTitleAndOptions(args, defaultTitle, defaults);
    // `this->` is required because the local `item` hides the member operation.
    return this->item(title, options);
}

Value NSMenuHelpers::separatorItem()
{
    return platform::platformClass("NSMenuItem").self().send(Symbol("separatorItem"));
}

Value NSMenuHelpers::standardMenu(const std::string& name, const Arguments& args)
{
    const StandardMenu& menu = standardMenus().at(name);
    std::string defaultTitle = std::string(menu.title).find('%') == std::string::npos ? menu.title : titled(menu.title, applicationName());
    auto [title, options] = menuTitleAndOptions(args, defaultTitle, Value::dictionary());
    std::vector<Value> excluded;
    // options is always the merged dictionary returned above, so asDictionary applies.
    Value exclude = options.asDictionary().get(Value::symbol("exclude"));
    // :exclude may be one symbol or a list. For example, exclude: [:hide, :quit] on app_menu drops
    // Hide, Hide Others and Quit.
    if (exclude.isList())
        for (const Value& entry : exclude.asList())
            excluded.push_back(entry);
    else if (!exclude.isNil())
        excluded.push_back(exclude);
    // Never true for a menu that is not excludable, so the help menu ignores :exclude.
    auto isExcluded = [&](const char* symbol) {
        return menu.excludable &&
               std::any_of(excluded.begin(), excluded.end(), [&](const Value& e) { return e == Value::symbol(symbol); });
    };
    // The block captures menu, excluded and isExcluded by reference, so it is only valid while
    // standardMenu is still running.
    Value block = Value::block(
        [&](runtime::Args) {
            for (const MenuEntry& entry : menu.entries) {
                if (entry.item) {
                    // An item with a null exclude (the help item) is always added.
                    if (!entry.exclude || !isExcluded(entry.exclude))
                        add(standardItem(entry.item, {}));
                } else if (!std::all_of(entry.separatorUnless.begin(), entry.separatorUnless.end(), isExcluded)) {
                    add(separatorItem());
                }
            }
            return Value();
        },
        0);
    // create receives the title, a nil second argument and the block that adds the entries.
    return create(title, Value(), block);
}

} // namespace qw::layout
