#pragma once

#include "lib/layout/Layout.h"

namespace qw::app {

// The panel's own view tree: a faint rounded frame 600 × 400 (a QWBox) holding the white
// inner box (`panel`) into which every screen's view goes, and above it the sidebar
// toggle (`hamburger`, a QWHamburger). The panel controller sizes and places them; the
// toggle is placed by constraints on the root.
class PanelLayout : public layout::Layout {
public:
    explicit PanelLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    static constexpr int panel_width = 600;
    static constexpr int panel_height = 400;

    void layout() override;
    void panel_style();
    void hamburger_style();

    // The panel controller: the toggle's target when it is styled.
    const runtime::Value& controller() const { return m_controller; }
    void setController(runtime::Value controller) { m_controller = std::move(controller); }

private:
    runtime::Value m_controller;
};

} // namespace qw::app
