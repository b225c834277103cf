/*
 * Holds one menu entry's title, action, target and flags; setters that compare skip changes that
 * change nothing, and each change otherwise calls changed(), which forwards to the containing
 * menu. An item keeps its submenu's back-pointer to itself. isEnabled decides enablement by
 * resolving the action through Application::targetForAction and asking validateMenuItem:, and
 * perform sends the action through Application::sendAction with the item as sender.
 */
#include "platform/controls/MenuItem.h"

#include "platform/controls/Menu.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/Application.h"
#include "runtime/Runtime.h"

namespace qw::platform {

MenuItem::MenuItem() : MenuItem(platformClass("NSMenuItem")) {}

MenuItem::MenuItem(runtime::Class& cls) : runtime::Object(cls) {}

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent) : MenuItem()
{
    m_title = std::move(title);
    m_action = std::move(action);
    m_keyEquivalent = std::move(keyEquivalent);
}

MenuItem::~MenuItem()
{
    // The submenu may outlive this item, so its back-pointer is cleared.
    if (m_submenu)
        m_submenu->m_supermenuItem = nullptr;
}

std::shared_ptr<MenuItem> MenuItem::separator()
{
    auto item = std::make_shared<MenuItem>();
    item->m_separator = true;
    // The flag is cleared too, though isEnabled already answers false for any separator.
    item->m_enabled = false;
    return item;
}

void MenuItem::changed()
{
    // An item in no menu notifies nobody.
    if (m_menu)
        m_menu->changed();
}

void MenuItem::setTitle(std::string title)
{
    // Every change rebuilds the menu the desktop shows: one that changes nothing is not
    // told (callers set their titles every second).
    if (title == m_title && !m_attributedTitle)
        return;
    m_title = std::move(title);
    m_attributedTitle.reset();
    changed();
}

void MenuItem::setAttributedTitle(AttributedString title)
{
    // title() is kept equal to the attributed string's text, so itemWithTitle finds it.
    m_title = title.string();
    m_attributedTitle = std::move(title);
    changed();
}

void MenuItem::setAction(std::string action)
{
    if (action == m_action)
        return;
    m_action = std::move(action);
    changed();
}

void MenuItem::setTarget(const std::shared_ptr<runtime::Object>& target)
{
    // An expired target locks to null, so setting null over an expired target is no change.
    if (m_target.lock() == target)
        return;
    m_target = target;
    changed();
}

void MenuItem::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    changed();
}

void MenuItem::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    changed();
}

void MenuItem::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    changed();
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu)
{
    // The old submenu is detached before the new one is attached; a submenu points back only to
    // the item that set it last.
    if (m_submenu)
        m_submenu->m_supermenuItem = nullptr;
    m_submenu = std::move(submenu);
    if (m_submenu)
        m_submenu->m_supermenuItem = this;
    changed();
}

void MenuItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

bool MenuItem::isEnabled() const
{
    if (m_separator)
        return false;
    // No menu, or a menu that does not autoenable, leaves the decision to the flag.
    if (!m_menu || !m_menu->autoenablesItems())
        return m_enabled;
    if (m_submenu)
        return true;
    if (m_action.empty())
        return false;
    auto target = m_target.lock();
    // A null target makes Application search for a receiver of the action itself; finding none
    // disables the item.
    runtime::Value receiver = Application::shared().targetForAction(m_action, target ? runtime::Value(target) : runtime::Value());
    if (receiver.isNil())
        return false;
    auto& rt = runtime::Runtime::instance();
    // The receiver is asked with the item as argument, and its answer's truthiness decides.
    if (rt.respondsTo(receiver, "validateMenuItem:")) {
        const runtime::Value args[] = {self()};
        return rt.send(receiver, "validateMenuItem:", args, runtime::Value()).truthy();
    }
    // A receiver that answers the action but not validateMenuItem: enables the item.
    return true;
}

bool MenuItem::perform()
{
    // isEnabled is checked again, so a disabled item, or one nobody answers in an autoenabling
    // menu, sends nothing.
    if (!isEnabled() || m_action.empty())
        return false;
    auto target = m_target.lock();
    return Application::shared().sendAction(m_action, target ? runtime::Value(target) : runtime::Value(), self());
}

} // namespace qw::platform
