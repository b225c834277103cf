#include "platform/desktop/GtkAlertPresenter.h"

#include "platform/controls/Alert.h"
#include "platform/desktop/DesktopContext.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/KeyMapping.h"
#include "platform/foundation/RunLoop.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace qw::platform::desktop {

std::optional<std::size_t> GtkAlertPresenter::answerFor(int response, const std::vector<std::string>& buttons)
{
    if (response >= 0 && static_cast<std::size_t>(response) < buttons.size())
        return static_cast<std::size_t>(response);
    if (response == GTK_RESPONSE_DELETE_EVENT || response == GTK_RESPONSE_CANCEL)
        return closedWithoutAButton(buttons);
    return std::nullopt;
}

namespace {

// The dialog's focus going away is judged as our windows' is. Its coming is not told: a
// judgement under way finds it in a window of ours, and a dialog asked while the
// application is hidden must not bring the application back.
int onDialogFocusOut(GtkWidget*, GdkEventFocus*, void* data)
{
    RunLoop::run_guarded("dialog focus out", [&] { static_cast<DesktopContext*>(data)->focusTracker().focusLeft(); });
    return FALSE;
}

// The keys of one dialog, in a record of its own that the desktop tells of the hot keys as it
// tells our windows'. A key held down when the dialog came (pressed in the window under it, in
// another program, or a hot key's) goes on repeating into it: those repeats, and the key's
// release, answer nothing; only keys pressed in the dialog act there.
struct DialogKeys {
    DesktopContext& context;
    HeldKeys held;
};

int onDialogKey(GtkWidget*, GdkEventKey* event, void* data)
{
    auto* keys = static_cast<DialogKeys*>(data);
    return keys->held.take(KeyMapping::keyEvent(keys->context.serverKey(*event), keys->held)) ? FALSE : TRUE;
}

int onDialogKeysLeft(GtkWidget*, GdkEventFocus*, void* data)
{
    static_cast<DialogKeys*>(data)->held.keyboardLeft();
    return FALSE;
}

int onDialogKeysCame(GtkWidget*, GdkEventFocus*, void* data)
{
    auto* keys = static_cast<DialogKeys*>(data);
    keys->held.keyboardCame(keys->context.keysDown());
    return FALSE;
}

} // namespace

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
    // A word longer than a line, such as a file's path, is broken where it must be, and
    // without a hyphen that the path does not have, so that the dialog never grows wider
    // than its lines nor runs off the screen. The informative text can be selected and
    // copied, as such a path often needs to be; the dialog still opens with the keyboard
    // on its default button.
    GList* texts = gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
    for (GList* text = texts; text; text = text->next) {
        if (!GTK_IS_LABEL(text->data))
            continue;
        GtkLabel* label = GTK_LABEL(text->data);
        gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
        PangoAttrList* own = gtk_label_get_attributes(label);
        PangoAttrList* attributes = own ? pango_attr_list_copy(own) : pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
        gtk_label_set_attributes(label, attributes);
        pango_attr_list_unref(attributes);
        if (!alert.informativeText().empty() && alert.informativeText() == gtk_label_get_text(label))
            gtk_label_set_selectable(label, TRUE);
    }
    g_list_free(texts);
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
    g_signal_connect(dialog, "focus-out-event", G_CALLBACK(onDialogFocusOut), &m_context);
    DialogKeys keys { m_context, {} };
    keys.held.keyboardCame(m_context.keysDown());
    m_context.addKeyRecord(keys.held);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(onDialogKey), &keys);
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(onDialogKey), &keys);
    g_signal_connect(dialog, "focus-out-event", G_CALLBACK(onDialogKeysLeft), &keys);
    g_signal_connect(dialog, "focus-in-event", G_CALLBACK(onDialogKeysCame), &keys);
    std::optional<Presentation> presentation;
    presentation.emplace(*this, alert, [dialog] { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT); });
    // Shown from a timer there is no user event to take the focus with: the server's
    // time stands in for it. With no window of ours up (a start that cannot go on), the
    // dialog asks the server itself: a user time of 0 would tell the window manager not
    // to give it the focus.
    unsigned time = m_context.serverTime();
    if (GdkWindow* w = gtk_widget_get_window(dialog); w && GDK_IS_X11_WINDOW(w)) {
        if (time == GDK_CURRENT_TIME)
            time = gdk_x11_get_server_time(w);
        gdk_x11_window_set_user_time(w, time);
    }
    gtk_window_present_with_time(GTK_WINDOW(dialog), time);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    const bool aborted = presentation->aborted();
    presentation.reset();
    m_context.removeDialog(dialog);
    g_signal_handlers_disconnect_by_data(dialog, &m_context);
    g_signal_handlers_disconnect_by_data(dialog, &keys);
    m_context.removeKeyRecord(keys.held);
    gtk_widget_destroy(dialog);
    // The window under the dialog takes the focus back, and the judgement whether the
    // focus left the application starts afresh: made at once, it would come before the
    // focus is back and the application would resign. A dialog the program closed itself
    // (the person left while it was up) gives nothing back: the window under it is being
    // hidden, or has gone with the desktop the person left.
    if (!aborted && parent && gtk_widget_get_mapped(parent))
        gtk_window_present_with_time(GTK_WINDOW(parent), m_context.serverTime());
    m_context.focusTracker().focusLeft();
    return answerFor(response, buttons);
}

} // namespace qw::platform::desktop
