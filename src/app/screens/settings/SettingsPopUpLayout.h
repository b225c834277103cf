#pragma once

#include "lib/layout/Layout.h"

namespace qw::app {

// What the General and Auto-Appear tabs share: labels over pop-ups that edit settings.
// The tree is built with the pop-ups empty; setController: keeps the settings controller
// and re-applies the styles, whose re-apply blocks fill each pop-up from the stored
// setting with the controller as its target.
class SettingsPopUpLayout : public layout::Layout {
public:
    explicit SettingsPopUpLayout(runtime::Class& cls) : Layout(cls) { }

    void setController(runtime::Value controller);
    const runtime::Value& controller() const { return m_controller; }
    void label_styles();

protected:
    // Defines what every such tab answers by name on its class.
    static void defineShared(runtime::Class& cls);
    // A label's style: its text, its top, then the shared label style.
    void labelStyle(const char* text, double top);
    // A pop-up's style: its place and font, and its filling for `key` when re-applied.
    // A negative left leaves its left edge to the caller.
    void popUpStyle(const char* key, double top, double left, double width, double height);

private:
    runtime::Value m_controller;
};

} // namespace qw::app
