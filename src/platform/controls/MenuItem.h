#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"

#include "runtime/Object.h"

namespace qw::platform {

class Image;
class Menu;

// One entry of a menu (a status item's menu or a pop-up button's list): a title, an
// action sent by name to a target (or along the responder chain without one), and the
// flags a menu shows. A separator has no title and no action.
class MenuItem : public runtime::Object {
public:
    MenuItem();
    explicit MenuItem(runtime::Class& cls);
    MenuItem(std::string title, std::string action, std::string keyEquivalent = "");
    ~MenuItem() override;
    static std::shared_ptr<MenuItem> separator();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& action() const { return m_action; }
    void setAction(std::string action);
    std::shared_ptr<runtime::Object> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<runtime::Object>& target);
    // The title with its own font and colour; setTitle drops it.
    const std::optional<AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(AttributedString title);
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    // The modifier keys held with the key equivalent (Event::Modifier bits); Command by
    // default, as menus have it.
    std::uint32_t keyEquivalentModifierMask() const { return m_keyModifiers; }
    void setKeyEquivalentModifierMask(std::uint32_t mask) { m_keyModifiers = mask; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isSeparator() const { return m_separator; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // On (1), off (0) or mixed (-1): a check mark beside the title.
    int state() const { return m_state; }
    void setState(int state);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Menu>& submenu() const { return m_submenu; }
    void setSubmenu(std::shared_ptr<Menu> submenu);
    Menu* menu() const { return m_menu; }

    // The flag set from code. What a menu shows is isEnabled().
    bool enabledFlag() const { return m_enabled; }
    void setEnabled(bool enabled);
    // In a menu that enables its items automatically: an item with a submenu is enabled;
    // otherwise it is enabled when something answers its action by name (its target, or
    // the responder chain without one) and that receiver, if it answers
    // validateMenuItem:, says yes. Elsewhere the flag decides.
    bool isEnabled() const;
    // Sends the action as the user's choice would; false when the item is disabled or
    // nobody answers.
    bool perform();

private:
    friend class Menu;
    void changed();

    std::string m_title;
    std::string m_action;
    std::weak_ptr<runtime::Object> m_target;
    std::optional<AttributedString> m_attributedTitle;
    std::string m_keyEquivalent;
    std::uint32_t m_keyModifiers = 1u << 20; // Event::Command
    bool m_hidden = false;
    bool m_enabled = true;
    bool m_separator = false;
    int m_tag = 0;
    int m_state = 0;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Menu> m_submenu;
    Menu* m_menu = nullptr;
};

} // namespace qw::platform
