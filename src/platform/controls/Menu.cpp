/*
 * Keeps a menu's items as shared pointers while each item keeps a plain back-pointer to its menu,
 * which Menu sets on insertion and clears on removal and destruction, so an item sits in at most
 * one menu. Each mutation calls changed(), which runs the change handler and then tells the item
 * this menu is the submenu of, whose own menu in turn notifies its handler.
 */
#include "platform/controls/Menu.h"

#include <algorithm>

#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

Menu::Menu(std::string title) : Menu(platformClass("NSMenu"), std::move(title)) {}

Menu::Menu(runtime::Class& cls, std::string title) : runtime::Object(cls), m_title(std::move(title)) {}

Menu::~Menu()
{
    // Surviving items must not keep pointing at this menu once it is gone.
    for (auto& item : m_items)
        item->m_menu = nullptr;
}

void Menu::setTitle(std::string title)
{
    m_title = std::move(title);
    changed();
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(size_t index) const
{
    // Out-of-range indices give null instead of throwing.
    return index < m_items.size() ? m_items[index] : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const
{
    auto index = indexOfItemWithTitle(title);
    return index ? m_items[*index] : nullptr;
}

std::optional<size_t> Menu::indexOfItem(const MenuItem& item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == &item)
            return i;
    return std::nullopt;
}

std::optional<size_t> Menu::indexOfItemWithTitle(const std::string& title) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->title() == title)
            return i;
    return std::nullopt;
}

void Menu::addItem(const std::shared_ptr<MenuItem>& item) { insertItem(item, m_items.size()); }

void Menu::insertItem(const std::shared_ptr<MenuItem>& item, size_t index)
{
    if (!item)
        return;
    // keep holds its own reference to the item across its removal from its old menu.
    auto keep = item;
    // Moving within the same menu removes it first, so the index applies to the shorter list: in a
    // menu of three, moving item 0 to index 3 clamps to 2 and makes it last.
    if (item->m_menu)
        item->m_menu->removeItem(*item);
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    item->m_menu = this;
    changed();
}

std::shared_ptr<MenuItem> Menu::addItemWithTitle(std::string title, std::string action, std::string keyEquivalent)
{
    auto item = std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
    addItem(item);
    return item;
}

void Menu::removeItem(const MenuItem& item)
{
    if (auto index = indexOfItem(item))
        removeItemAtIndex(*index);
}

void Menu::removeItemAtIndex(size_t index)
{
    if (index >= m_items.size())
        return;
    // The back-pointer is cleared before the vector drops its reference.
    m_items[index]->m_menu = nullptr;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
}

void Menu::removeAllItems()
{
    for (auto& item : m_items)
        item->m_menu = nullptr;
    m_items.clear();
    changed();
}

void Menu::setAutoenablesItems(bool on)
{
    m_autoenables = on;
    changed();
}

bool Menu::performActionForItemAtIndex(size_t index)
{
    auto item = itemAtIndex(index);
    return item && item->perform();
}

void Menu::changed()
{
    // The handler runs first, then the change climbs to the supermenu's item.
    if (m_changed)
        m_changed(*this);
    if (m_supermenuItem)
        m_supermenuItem->changed();
}

} // namespace qw::platform
