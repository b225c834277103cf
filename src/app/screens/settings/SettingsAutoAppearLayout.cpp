/*
 * Defines the Auto-Appear tab's runtime class and builds three pairs of a label and a pop-up, each
 * pop-up tied to a setting key through popUpStyle. The class takes the styles shared by pop-up
 * tabs through defineShared, then names its own six. The labels stack at tops 20, 100 and 180,
 * with each pop-up placed just below its label. The keys idle, distracted_appear and auto are the
 * same ones that the settings controller stores for these pop-up ids.
 */
#include "app/screens/settings/SettingsAutoAppearLayout.h"

#include "lib/layout/Registration.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Value;

runtime::Class& SettingsAutoAppearLayout::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("Settings_AutoAppear_Layout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<SettingsAutoAppearLayout>(k); });
        // Adds what SettingsPopUpLayout offers to every pop-up tab, before this tab's own styles
        // are named.
        defineShared(c);
        defineStyle(c, "idle_label", &SettingsAutoAppearLayout::idle_label_style);
        defineStyle(c, "idle_select", &SettingsAutoAppearLayout::idle_select_style);
        defineStyle(c, "distracted_label", &SettingsAutoAppearLayout::distracted_label_style);
        defineStyle(c, "distracted_select", &SettingsAutoAppearLayout::distracted_select_style);
        defineStyle(c, "auto_label", &SettingsAutoAppearLayout::auto_label_style);
        defineStyle(c, "auto_select", &SettingsAutoAppearLayout::auto_select_style);
        return c;
    }();
    return cls;
}

void SettingsAutoAppearLayout::layout()
{
    // One class value serves every add of its kind; each add names its own element by id.
    const Value text = platform::platformClass("NSTextView").self();
    const Value popUp = platform::platformClass("NSPopUpButton").self();
    add(text, Value::symbol("idle_label"));
    add(popUp, Value::symbol("idle_select"));
    add(text, Value::symbol("distracted_label"));
    add(popUp, Value::symbol("distracted_select"));
    add(text, Value::symbol("auto_label"));
    add(popUp, Value::symbol("auto_select"));
}

void SettingsAutoAppearLayout::idle_label_style() { labelStyle("Quindleway Will Appear After You're Inactive", 20); }
// In line with the labels and with the pop-ups below it.
void SettingsAutoAppearLayout::idle_select_style() { popUpStyle("idle", 45, 3, 150, 25); }
void SettingsAutoAppearLayout::distracted_label_style() { labelStyle("Quindleway Will Appear After You've Been Distracted", 100); }
// The first argument is the setting key; the next number sits 20 below the label's top (100 here),
// just as 200 sits below 180.
void SettingsAutoAppearLayout::distracted_select_style() { popUpStyle("distracted_appear", 120, 3, 150, 35); }
void SettingsAutoAppearLayout::auto_label_style() { labelStyle("Quindleway Will Re-Appear No Matter What Every", 180); }
void SettingsAutoAppearLayout::auto_select_style() { popUpStyle("auto", 200, 3, 150, 35); }

} // namespace qw::app
