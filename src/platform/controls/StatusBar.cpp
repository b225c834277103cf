/*
 * Holds the status items it makes, each with a plain back pointer to its bar, and tells a host
 * about changes and removals. One shared bar is made once, on first use, and kept for the life of
 * the program.
 */
#include "platform/controls/StatusBar.h"

#include <algorithm>

#include "platform/controls/StatusItem.h"
#include "platform/controls/StatusItemHost.h"
#include "platform/foundation/PlatformClasses.h"

namespace qw::platform {

StatusBar::~StatusBar()
{
    // Items that outlive the bar are left with no bar rather than a dangling one.
    for (auto& item : m_items)
        item->m_bar = nullptr;
}

StatusBar::StatusBar() : runtime::Object(platformClass("NSStatusBar")) {}

std::shared_ptr<StatusBar> StatusBar::systemPointer()
{
    static std::shared_ptr<StatusBar> bar = std::make_shared<StatusBar>();
    return bar;
}

StatusBar& StatusBar::system() { return *systemPointer(); }

std::shared_ptr<StatusItem> StatusBar::statusItemWithLength(double length)
{
    auto item = std::make_shared<StatusItem>(length);
    item->m_bar = this;
    m_items.push_back(item);
    // Runs only after the item knows its bar and is in the list.
    item->changed();
    return item;
}

void StatusBar::removeStatusItem(StatusItem& item)
{
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](auto& i) { return i.get() == &item; });
    if (it == m_items.end())
        return;
    // Keeps the item alive through the erase and the host's call, because the reference may point
    // into a copy owned only by m_items.
    auto keep = *it;
    m_items.erase(it);
    item.m_bar = nullptr;
    if (m_host)
        m_host->statusItemRemoved(item);
}

void StatusBar::setHost(std::shared_ptr<StatusItemHost> host)
{
    m_host = std::move(host);
    // A host set later still learns of every existing item. A null host just detaches.
    if (m_host)
        for (auto& item : m_items)
            m_host->statusItemChanged(*item);
}

} // namespace qw::platform
