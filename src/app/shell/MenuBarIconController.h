#pragma once

#include <memory>
#include <string>

#include "platform/views/ViewController.h"

namespace qw::platform {
class Image;
class Menu;
class MenuItem;
class StatusItem;
}

namespace qw::app {

// The item in the desktop's status area: the program's icon, a running session's time
// left as its title, and a menu of three entries: the countdown to the overlay's next
// appearance by itself ("Appearing In: …", informative only), "Show Quindleway" or
// "Hide Quindleway", and "Quit", which asks first. One lives for the whole process
// ($MENU_BAR). Its entries send their actions by name to it: `show`, `hide`, `quit`
// (and `nada:`, which nothing answers, so the countdown shows disabled).
class MenuBarIconController : public platform::ViewController {
public:
    explicit MenuBarIconController(runtime::Class& cls);
    // A new controller with its menu and status item built (`new`).
    static std::shared_ptr<MenuBarIconController> make();
    static runtime::Class& classObject();

    void buildMenu();
    void buildIcon();
    // A new entry: that title and action, no key equivalent, this controller as target.
    std::shared_ptr<platform::MenuItem> menuItem(const std::string& title, const std::string& action);

    // The status item's title beside the icon.
    void setTitle(const std::string& title);
    // The overlay was shown: the toggle hides it, the countdown goes.
    void setActivated();
    // The overlay finished hiding: the toggle shows it again.
    void setDeactivated();
    // Shows "Appearing In: " and the time left, or hides the entry when `show` is false
    // or nothing is left to say.
    void updatePending(double seconds, bool show = true);
    void hidePending();
    // The countdown text for that many seconds, without the "Appearing In: " in front;
    // empty when there is none (zero or less).
    static std::string pendingText(double seconds);

    // The entries' actions.
    void show();
    void hide();
    void quit();

    const std::shared_ptr<platform::StatusItem>& icon() const { return m_icon; }
    const std::shared_ptr<platform::Menu>& menu() const { return m_menu; }
    const std::shared_ptr<platform::MenuItem>& pendingItem() const { return m_pendingItem; }
    const std::shared_ptr<platform::MenuItem>& toggleItem() const { return m_toggleItem; }
    const std::shared_ptr<platform::Image>& image() const { return m_image; }

private:
    std::shared_ptr<platform::StatusItem> m_icon;
    std::shared_ptr<platform::Image> m_image;
    std::shared_ptr<platform::Image> m_imageHighlight;
    std::shared_ptr<platform::Menu> m_menu;
    std::shared_ptr<platform::MenuItem> m_pendingItem;
    std::shared_ptr<platform::MenuItem> m_toggleItem;
};

} // namespace qw::app
