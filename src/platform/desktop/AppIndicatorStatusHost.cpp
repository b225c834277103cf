/*
 * Shows StatusItems in the desktop's status area through Ayatana AppIndicator. onSessionBus checks
 * for a session bus before it makes a host, and in the background asks the bus whether a
 * status-notifier watcher exists; each failure is logged at most once per process.
 * statusItemChanged makes one indicator per StatusItem the first time it sees that item, keyed by
 * the item's address. On every change it then renders the icon into a per-process folder, rebuilds
 * the GTK menu and sets the status. statusItemRemoved and the destructor release the indicators
 * and their icon files.
 */
#include "platform/desktop/AppIndicatorStatusHost.h"

#include <cairo.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/StatusItem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

namespace qw::platform::desktop {

namespace {

// The entry's own weak hold: the menu item may be gone by the time the user chooses it.
struct Choice {
    std::weak_ptr<runtime::Object> item;
};

void chosen(GtkMenuItem*, gpointer data)
{
    // The weak pointer is copied out of the Choice because GTK frees the Choice along with its
    // signal connection, and it may be gone by the time the posted task runs. Without a main run
    // loop, the choice is dropped.
    auto item = static_cast<Choice*>(data)->item;
    // Performed on the next turn of the loop, outside GTK's signal emission.
    if (RunLoop* loop = RunLoop::main())
        loop->post([item] {
            // lock fails when the menu item has been destroyed in the meantime. The cast relies on
            // buildMenu building every Choice from a MenuItem.
            if (auto object = item.lock())
                static_cast<MenuItem&>(*object).perform();
        });
}

// This is the destroy notifier given to g_signal_connect_data: it frees the Choice once GTK drops
// the entry's activate connection.
void freeChoice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

// Whether a session bus can be reached without starting one: an address is given, or
// the standard socket exists.
bool sessionBusAvailable()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    // The standard socket is "bus" in the user's runtime directory.
    return g_file_test((std::string(g_get_user_runtime_dir()) + "/bus").c_str(), G_FILE_TEST_EXISTS);
}

void logOnce(bool& logged, const std::string& entry)
{
    // The flag is passed by reference, so one flag can cover several failure paths:
    // noSessionBusLogged serves both the missing address and the failed connection, and together
    // they log one line at most.
    if (!logged)
        Log::write(entry);
    logged = true;
}

bool noSessionBusLogged = false;
bool noWatcherLogged = false;

// The status area is a service on the session bus: say once when nobody provides it.
void checkStatusWatcher()
{
    // Asynchronous, so that start-up does not wait on the bus. The callbacks take no user data
    // because they only log.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, [](GObject*, GAsyncResult* result, gpointer) {
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        if (!bus) {
            logOnce(noSessionBusLogged, "status item: the session bus cannot be reached; the status item is not shown");
            return;
        }
        // NameHasOwner asks the bus daemon whether any connection owns the watcher's name, with a
        // 5000 ms timeout. A failed call or a missing reply leaves present FALSE, so that case is
        // logged too.
        g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
                               G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                               [](GObject* source, GAsyncResult* res, gpointer) {
                                   GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, nullptr);
                                   gboolean present = FALSE;
                                   if (reply) {
                                       g_variant_get(reply, "(b)", &present);
                                       g_variant_unref(reply);
                                   }
                                   if (!present)
                                       logOnce(noWatcherLogged, "status item: no status-item host on the session bus; "
                                                                "the status item is not shown");
                               },
                               nullptr);
        g_object_unref(bus);
    }, nullptr);
}

} // namespace

std::shared_ptr<AppIndicatorStatusHost> AppIndicatorStatusHost::onSessionBus()
{
    if (!sessionBusAvailable()) {
        logOnce(noSessionBusLogged, "status item: no session bus; the status item is not shown");
        return nullptr;
    }
    checkStatusWatcher();
    return std::make_shared<AppIndicatorStatusHost>();
}

// The folder is named after the process id inside the user's runtime directory, so two running
// copies never share icon files. iconFor creates the folder when it first needs it, and the
// destructor removes it with everything in it.
AppIndicatorStatusHost::AppIndicatorStatusHost()
    : m_folder(std::filesystem::path(g_get_user_runtime_dir()) / ("quindleway-" + std::to_string(getpid())))
{
}

AppIndicatorStatusHost::~AppIndicatorStatusHost()
{
    for (auto& [item, entry] : m_indicators)
        g_object_unref(entry.indicator);
    std::error_code ec;
    // The error_code overload is used so that a missing folder or a failed removal cannot throw
    // out of the destructor.
    std::filesystem::remove_all(m_folder, ec);
}

std::filesystem::path AppIndicatorStatusHost::defaultIcon()
{
    // Answers an empty path when the bundle has no MenuIcon.svg among its images.
    return Bundle::mainBundle().pathForResource("MenuIcon", "svg", "images").value_or(std::filesystem::path());
}

std::filesystem::path AppIndicatorStatusHost::iconFor(Indicator& entry, const std::shared_ptr<Image>& image)
{
    if (!image)
        return defaultIcon();
    // The cache is keyed by the Image's address: when the item shows the same Image object as last
    // time and that image's file exists, nothing is rendered again.
    if (image.get() == entry.image && !entry.iconFile.empty())
        return entry.iconFile;
    // The indicator shows files: the image is written once per change, under a new name
    // so that the status area does not keep the old picture.
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    // Every image is rendered at 64×64 pixels and scale 1, whatever its own size.
    const int size = 64;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    image->render(cr, Rect{0, 0, double(size), double(size)}, 1.0);
    cairo_destroy(cr);
    // m_next is shared by all indicators, so file names do not repeat within the process:
    // status-1.png, status-2.png, and so on.
    auto file = m_folder / ("status-" + std::to_string(++m_next) + ".png");
    bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written)
        return defaultIcon();
    if (!entry.iconFile.empty())
        std::filesystem::remove(entry.iconFile, ec);
    entry.image = image.get();
    entry.iconFile = file;
    return file;
}

GtkWidget* AppIndicatorStatusHost::buildMenu(Menu& menu)
{
    GtkWidget* gtkMenu = gtk_menu_new();
    for (const auto& item : menu.items()) {
        if (item->isHidden())
            continue;
        GtkWidget* entry;
        if (item->isSeparator()) {
            entry = gtk_separator_menu_item_new();
        } else if (item->state() != 0) {
            entry = gtk_check_menu_item_new_with_label(item->title().c_str());
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), item->state() == 1);
            gtk_check_menu_item_set_inconsistent(GTK_CHECK_MENU_ITEM(entry), item->state() < 0);
        } else {
            entry = gtk_menu_item_new_with_label(item->title().c_str());
        }
        if (!item->isSeparator()) {
            gtk_widget_set_sensitive(entry, item->isEnabled());
            // An entry with a submenu gets no activate handler: only leaf entries perform their
            // menu item.
            if (item->submenu())
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), buildMenu(*item->submenu()));
            else
                g_signal_connect_data(entry, "activate", G_CALLBACK(chosen), new Choice{item}, freeChoice,
                                      GConnectFlags(0));
        }
        gtk_widget_show(entry);
        gtk_menu_shell_append(GTK_MENU_SHELL(gtkMenu), entry);
    }
    return gtkMenu;
}

void AppIndicatorStatusHost::statusItemChanged(StatusItem& item)
{
    // operator[] inserts an empty Indicator the first time an item is seen, and the null indicator
    // pointer is how that case is recognised.
    Indicator& entry = m_indicators[&item];
    if (!entry.indicator) {
        // The id is taken from the map's size after the insertion, so the first item gets
        // quindleway-1.
        std::string id = "quindleway-" + std::to_string(m_indicators.size());
        entry.indicator = app_indicator_new(id.c_str(), defaultIcon().c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
        app_indicator_set_title(entry.indicator, "Quindleway");
    }
    app_indicator_set_icon_full(entry.indicator, iconFor(entry, item.image()).c_str(), "Quindleway");
    // The title is passed both as the label and as the guide text that the indicator sizes its
    // label by.
    app_indicator_set_label(entry.indicator, item.title().c_str(), item.title().c_str());
    // An indicator without a menu is not shown at all: an empty one stands in.
    GtkWidget* menu = item.menu() ? buildMenu(*item.menu()) : gtk_menu_new();
    app_indicator_set_menu(entry.indicator, GTK_MENU(menu));
    // A hidden item becomes passive, so its indicator and entry stay in the map.
    app_indicator_set_status(entry.indicator, item.isVisible() ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
}

void AppIndicatorStatusHost::statusItemRemoved(StatusItem& item)
{
    auto it = m_indicators.find(&item);
    if (it == m_indicators.end())
        return;
    // The indicator is set passive before its reference is dropped, so the status area stops
    // showing the item.
    app_indicator_set_status(it->second.indicator, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(it->second.indicator);
    std::error_code ec;
    if (!it->second.iconFile.empty())
        std::filesystem::remove(it->second.iconFile, ec);
    m_indicators.erase(it);
}

} // namespace qw::platform::desktop
