#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/Menu.h"

namespace qw::platform {

class PopUpList;

// A button that shows one of a list of items and lets the user choose another: a click
// (or Space or an arrow key while it has the focus) opens the list above the window's
// other views; choosing an item there selects it and sends the button's action.
class PopUpButton : public Button {
public:
    explicit PopUpButton(Rect frame = {});
    explicit PopUpButton(runtime::Class& cls, Rect frame = {});
    ~PopUpButton() override;

    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    void addItemWithTitle(std::string title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void insertItemWithTitle(std::string title, size_t index);
    void removeItemAtIndex(size_t index);
    void removeAllItems();
    std::vector<std::string> itemTitles() const;
    size_t numberOfItems() const { return m_menu->numberOfItems(); }
    std::shared_ptr<MenuItem> itemAtIndex(size_t index) const { return m_menu->itemAtIndex(index); }
    std::optional<size_t> indexOfItemWithTitle(const std::string& title) const { return m_menu->indexOfItemWithTitle(title); }

    // The selected item's index; nothing when the list is empty. A new list selects its
    // first item.
    std::optional<size_t> indexOfSelectedItem() const;
    std::shared_ptr<MenuItem> selectedItem() const;
    std::string titleOfSelectedItem() const;
    // An index beyond the items selects nothing.
    void selectItemAtIndex(std::optional<size_t> index);
    void selectItemWithTitle(const std::string& title);

    // The list, while it is open.
    bool isListOpen() const { return m_list != nullptr; }
    void openList();
    // Closes the list; with an index, that item is chosen: selected, and the action sent.
    void closeList(std::optional<size_t> chosen);
    // Closes the list by a key pressed on it (Escape, Return, Space): that key's release
    // belongs to the list and goes no further up the responder chain.
    void closeListByKey(std::uint16_t keyCode, std::optional<size_t> chosen);
    PopUpList* list() const { return m_list.get(); }

    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    void keyDown(const Event& event) override;
    void keyUp(const Event& event) override;
    Size intrinsicContentSize() const override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    void itemsChanged();

    std::shared_ptr<Menu> m_menu;
    std::shared_ptr<MenuItem> m_selected;
    std::shared_ptr<PopUpList> m_list;
    bool m_dragged = false;
    // The key whose press closed the list and whose release is still to come.
    std::optional<std::uint16_t> m_closingKey;
};

} // namespace qw::platform
