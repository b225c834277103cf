/*
 * Keeps a status item's title, images, menu and flags, and reports each change through changed().
 * That report reaches the host only when the item has a bar and the bar has a host; otherwise the
 * state is just stored. The item becomes its menu's change handler, so edits to menu entries are
 * reported like its own.
 */
#include "platform/controls/StatusItem.h"

#include "platform/controls/Menu.h"
#include "platform/controls/StatusBar.h"
#include "platform/controls/StatusItemHost.h"
#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

StatusItem::StatusItem(double length) : runtime::Object(platformClass("NSStatusItem")), m_length(length) {}

StatusItem::StatusItem(runtime::Class& cls) : runtime::Object(cls), m_length(VariableLength) {}

StatusItem::~StatusItem()
{
    // The menu's handler captures this item's address, and the shared menu may outlive the item,
    // so the handler is cleared before the item goes.
    if (m_menu)
        m_menu->setChangeHandler(nullptr);
}

void StatusItem::changed()
{
    if (!m_bar)
        return;
    if (auto* host = m_bar->host())
        host->statusItemChanged(*this);
}

void StatusItem::setTitle(std::string title)
{
    // The host rebuilds what it shows on every change; the session title is set every
    // second, mostly to what it already is.
    if (title == m_title)
        return;
    m_title = std::move(title);
    changed();
}

void StatusItem::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    changed();
}

void StatusItem::setAlternateImage(std::shared_ptr<Image> image)
{
    m_alternateImage = std::move(image);
    changed();
}

void StatusItem::setMenu(std::shared_ptr<Menu> menu)
{
    if (m_menu)
        m_menu->setChangeHandler(nullptr);
    m_menu = std::move(menu);
    if (m_menu)
        m_menu->setChangeHandler([this](Menu&) { changed(); });
    changed();
}

void StatusItem::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    changed();
}

void StatusItem::setVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    changed();
}

} // namespace qw::platform
