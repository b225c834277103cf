#pragma once

#include "lib/layout/MenuLayout.h"

namespace qw::layout {

// The layout delegate of menus: style calls on a menu are offered here first. Its
// setters change the current target menu and the item recorded as `menu_item` on this
// layout object (the item of the submenu whose block runs); without a recorded item they
// change the menu's part only. The standard application, File, Window and Help menus and
// their items are built here too (StandardMenus.cpp).
class NSMenuHelpers : public MenuLayout {
public:
    explicit NSMenuHelpers(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    Value title(const Value& title);
    Value attributedTitle(const Value& title);
    Value state(const Value& state);
    Value tag(const Value& tag);
    Value keyEquivalentModifierMask(const Value& mask);

    // The application's name: the main bundle's "CFBundleName", "" without one.
    static std::string applicationName();
    // Resolves the two optional arguments of a standard item or menu (a title or an
    // options dictionary, then options) against its default title and options.
    static std::pair<Value, Value> menuTitleAndOptions(const Arguments& args, const std::string& defaultTitle,
                                                       const Value& defaultOptions);
    // A standard item by its operation name ("quit_item"), made from the arguments.
    Value standardItem(const std::string& name, const Arguments& args);
    Value separatorItem();
    // A standard menu by its operation name ("app_menu"), holding its items but those
    // excluded.
    Value standardMenu(const std::string& name, const Arguments& args);

private:
    void toItem(const char* setter, const Value& value);
};

} // namespace qw::layout
