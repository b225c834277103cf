#pragma once

#include "app/screens/settings/SettingsPopUpLayout.h"

namespace qw::app {

// The settings' "Auto-Appear" tab (Settings_AutoAppear_Layout): after how long of
// inactivity, of distraction, and of plain time the overlay comes back by itself.
class SettingsAutoAppearLayout : public SettingsPopUpLayout {
public:
    explicit SettingsAutoAppearLayout(runtime::Class& cls) : SettingsPopUpLayout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void idle_label_style();
    void idle_select_style();
    void distracted_label_style();
    void distracted_select_style();
    void auto_label_style();
    void auto_select_style();
};

} // namespace qw::app
