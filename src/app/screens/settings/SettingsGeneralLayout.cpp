/*
 * Builds the General tab: a runtime class whose layout adds three labels and five pop-ups under
 * fixed names, each name bound in classObject to a style method. The label styles give only their
 * text and top, and the pop-up styles only a setting key and a box. The shared parts, the
 * controller and the filling of the pop-ups, come from SettingsPopUpLayout.
 */
#include "app/screens/settings/SettingsGeneralLayout.h"

#include "lib/layout/Registration.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Value;

runtime::Class& SettingsGeneralLayout::classObject()
{
    // Defined once, on first use; the static keeps the same class for every later call.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("Settings_General_Layout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SettingsGeneralLayout>(k); });
        // Gives this class setController:, controller and label_styles, so the settings screen can
        // hand it the controller by name.
        defineShared(c);
        defineStyle(c, "dayend_label", &SettingsGeneralLayout::dayend_label_style);
        defineStyle(c, "dayend_hour_select", &SettingsGeneralLayout::dayend_hour_select_style);
        defineStyle(c, "dayend_minute_select", &SettingsGeneralLayout::dayend_minute_select_style);
        defineStyle(c, "dayend_ampm_select", &SettingsGeneralLayout::dayend_ampm_select_style);
        defineStyle(c, "startup_label", &SettingsGeneralLayout::startup_label_style);
        defineStyle(c, "startup_select", &SettingsGeneralLayout::startup_select_style);
        defineStyle(c, "canTrack_label", &SettingsGeneralLayout::canTrack_label_style);
        defineStyle(c, "canTrack_select", &SettingsGeneralLayout::canTrack_select_style);
        return c;
    }();
    return cls;
}

void SettingsGeneralLayout::layout()
{
    const Value text = platform::platformClass("NSTextView").self();
    const Value popUp = platform::platformClass("NSPopUpButton").self();
    // Each name here is one that classObject bound to a style; one pop-up class serves all five
    // pop-ups.
    add(text, Value::symbol("dayend_label"));
    add(popUp, Value::symbol("dayend_hour_select"));
    add(popUp, Value::symbol("dayend_minute_select"));
    add(popUp, Value::symbol("dayend_ampm_select"));
    add(text, Value::symbol("startup_label"));
    add(popUp, Value::symbol("startup_select"));
    add(text, Value::symbol("canTrack_label"));
    add(popUp, Value::symbol("canTrack_select"));
}

void SettingsGeneralLayout::dayend_label_style() { labelStyle("When are you normally ready to plan for tomorrow?", 20); }
// The hour stands where the row of the day end begins, in line with the pop-ups below.
void SettingsGeneralLayout::dayend_hour_select_style() { popUpStyle("dayend_hour", 45, 3, 55, 25); }
// The minute starts 5 after the hour ends (3 + 55 = 58), and the am/pm 6 after the minute ends (63
// + 55 = 118).
void SettingsGeneralLayout::dayend_minute_select_style() { popUpStyle("dayend_minute", 45, 63, 55, 25); }
void SettingsGeneralLayout::dayend_ampm_select_style() { popUpStyle("dayend_ampm", 45, 124, 55, 25); }
void SettingsGeneralLayout::startup_label_style() { labelStyle("Auto-Start Quindleway When You Login", 100); }
// Each later pop-up sits 20 below its label's top (100 to 120, 175 to 195).
void SettingsGeneralLayout::startup_select_style() { popUpStyle("startup", 120, 3, 100, 35); }
void SettingsGeneralLayout::canTrack_label_style() { labelStyle("Help Quindleway by Sending Anonymous Analytics", 175); }
void SettingsGeneralLayout::canTrack_select_style() { popUpStyle("canTrack", 195, 3, 100, 35); }

} // namespace qw::app
