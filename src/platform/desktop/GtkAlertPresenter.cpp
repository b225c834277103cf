#include "platform/desktop/GtkAlertPresenter.h"

#include "platform/controls/Alert.h"
#include "platform/desktop/DesktopContext.h"
#include "platform/desktop/FocusTracker.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace qw::platform::desktop {

std::optional<std::size_t> GtkAlertPresenter::answerFor(int response, const std::vector<std::string>& buttons)
{
    if (response >= 0 && static_cast<std::size_t>(response) < buttons.size())
        return static_cast<std::size_t>(response);
    if (response == GTK_RESPONSE_DELETE_EVENT || response == GTK_RESPONSE_CANCEL)
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i] == "Cancel")
                return i;
    return std::nullopt;
}

std::optional<std::size_t> GtkAlertPresenter::present(const Alert& alert)
{
    GtkWidget* parent = m_context.dialogParent();
    GtkMessageType type = alert.alertStyle() == Alert::Critical ? GTK_MESSAGE_ERROR
                          : alert.alertStyle() == Alert::Informational ? GTK_MESSAGE_INFO
                                                                        : GTK_MESSAGE_WARNING;
    GtkWidget* dialog = gtk_message_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL, type,
                                               GTK_BUTTONS_NONE, "%s", alert.messageText().c_str());
    if (!alert.informativeText().empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.informativeText().c_str());
    const std::vector<std::string> buttons = alert.buttonTitles();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].c_str(), static_cast<int>(i));
    if (!buttons.empty())
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    gtk_window_set_title(GTK_WINDOW(dialog), alert.messageText().c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);

    gtk_widget_realize(dialog);
    m_context.addDialog(dialog);
    // Shown from a timer there is no user event to take the focus with: the server's
    // time stands in for it.
    unsigned time = m_context.serverTime();
    if (GdkWindow* w = gtk_widget_get_window(dialog); w && GDK_IS_X11_WINDOW(w))
        gdk_x11_window_set_user_time(w, time);
    gtk_window_present_with_time(GTK_WINDOW(dialog), time);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    m_context.removeDialog(dialog);
    gtk_widget_destroy(dialog);
    // The window under the dialog takes the focus back, and the judgement whether the
    // focus left the application, held while the dialog was up, starts afresh: made at
    // once, it would come before the focus is back and the application would resign.
    if (parent && gtk_widget_get_mapped(parent))
        gtk_window_present_with_time(GTK_WINDOW(parent), m_context.serverTime());
    m_context.focusTracker().focusLeft();
    return answerFor(response, buttons);
}

} // namespace qw::platform::desktop
