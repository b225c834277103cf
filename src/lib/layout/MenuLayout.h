#pragma once

#include "lib/layout/TreeLayout.h"

namespace qw::layout {

// The tree layout of menus: the root is a menu, the children are menu items, and an item
// that carries a submenu is a branch whose children are built in its block. `add` takes a
// title, an item or a menu, an optional element id and optional item options (action,
// keyEquivalent or key, keyEquivalentModifierMask or mask).
class MenuLayout : public TreeLayout {
public:
    explicit MenuLayout(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // The root menu; the first call builds the layout.
    Value menu() { return view(); }
    Value defaultRoot() override;
    Value addChild(const Value& item);
    Value removeChild(const Value& item);

    // A text element becomes a menu of that title first.
    Value root(Value element, Value id = Value(), Value block = Value());
    Value create(Value element, Value id = Value(), Value block = Value());
    // Appends an item (made from a title, given, or carrying a given or new submenu) to
    // the current target menu and builds the submenu's children in the block; answers the
    // submenu when there is one, else the item.
    Value add(Value element, Value id = Value(), Value options = Value(), Value block = Value());
    // A new item from a title and item options, added nowhere.
    Value item(const Value& title, const Value& options = Value());

    // The item holding the submenu whose block runs at the moment (nil outside).
    const Value& menuItem() const { return m_menuItem; }

private:
    Value m_menuItem;
};

} // namespace qw::layout
