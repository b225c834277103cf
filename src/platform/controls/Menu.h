#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/MenuItem.h"
#include "runtime/Object.h"

namespace qw::platform {

// An ordered list of menu items with a title. Whoever shows the menu (a status item's
// host, a pop-up button) listens for changes to it or to any of its items.
class Menu : public runtime::Object {
public:
    explicit Menu(std::string title = "");
    Menu(runtime::Class& cls, std::string title = "");
    ~Menu() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return m_items; }
    size_t numberOfItems() const { return m_items.size(); }
    std::shared_ptr<MenuItem> itemAtIndex(size_t index) const;
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;
    std::optional<size_t> indexOfItem(const MenuItem& item) const;
    std::optional<size_t> indexOfItemWithTitle(const std::string& title) const;

    // An item belongs to one menu: adding one that is in another menu moves it.
    void addItem(const std::shared_ptr<MenuItem>& item);
    void insertItem(const std::shared_ptr<MenuItem>& item, size_t index);
    std::shared_ptr<MenuItem> addItemWithTitle(std::string title, std::string action = "", std::string keyEquivalent = "");
    void removeItem(const MenuItem& item);
    void removeItemAtIndex(size_t index);
    void removeAllItems();

    // Whether the items' enabled states come from validating their actions (the default)
    // or from their flags.
    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool on);
    bool performActionForItemAtIndex(size_t index);

    // Called after any change to the menu or to one of its items (the host redraws).
    using ChangeHandler = std::function<void(Menu&)>;
    void setChangeHandler(ChangeHandler handler) { m_changed = std::move(handler); }
    void changed();

private:
    friend class MenuItem;

    std::string m_title;
    MenuItem* m_supermenuItem = nullptr; // the item whose submenu this is
    std::vector<std::shared_ptr<MenuItem>> m_items;
    bool m_autoenables = true;
    ChangeHandler m_changed;
};

} // namespace qw::platform
