#pragma once

#include "app/screens/settings/SettingsPopUpLayout.h"

namespace qw::app {

// The settings' "General" tab (Settings_General_Layout): the day end (hour, minute,
// am/pm), starting at login and sending anonymous analytics.
class SettingsGeneralLayout : public SettingsPopUpLayout {
public:
    explicit SettingsGeneralLayout(runtime::Class& cls) : SettingsPopUpLayout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void dayend_label_style();
    void dayend_hour_select_style();
    void dayend_minute_select_style();
    void dayend_ampm_select_style();
    void startup_label_style();
    void startup_select_style();
    void canTrack_label_style();
    void canTrack_select_style();
};

} // namespace qw::app
