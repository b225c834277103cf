#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "platform/controls/StatusItemHost.h"

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace qw::platform {
class Image;
class Menu;
}

namespace qw::platform::desktop {

// Status items as Ayatana AppIndicators: the item's image (or our own icon) written as
// a PNG for the indicator, its title as the label beside it, and its menu as a GTK menu
// rebuilt on every change. Choosing an entry performs the menu item on the main loop.
// The status area highlights the item itself: the alternate image is not used.
class AppIndicatorStatusHost final : public StatusItemHost {
public:
    // The host for the session bus's status area; nullptr, logged once, when no session
    // bus can be reached. Logs once, too, when nobody on the bus shows status items.
    static std::shared_ptr<AppIndicatorStatusHost> onSessionBus();

    AppIndicatorStatusHost();
    ~AppIndicatorStatusHost() override;

    void statusItemChanged(StatusItem& item) override;
    void statusItemRemoved(StatusItem& item) override;

    // Our own icon, for items without an image.
    static std::filesystem::path defaultIcon();
    // Builds the GTK menu of a menu (visible entries, separators, check marks, enabled
    // states, submenus).
    static GtkWidget* buildMenu(Menu& menu);

private:
    struct Indicator {
        AppIndicator* indicator = nullptr;
        const Image* image = nullptr;
        std::filesystem::path iconFile;
        int serial = 0;
    };
    std::filesystem::path iconFor(Indicator& entry, const std::shared_ptr<Image>& image);

    std::map<const StatusItem*, Indicator> m_indicators;
    std::filesystem::path m_folder;
    int m_next = 0;
};

} // namespace qw::platform::desktop
