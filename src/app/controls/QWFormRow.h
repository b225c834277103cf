#pragma once

#include "lib/layout/Layout.h"

namespace qw::app {

// One labelled row of a form: a light grey box holding a text view as its label, with a
// lighter alternate fill. Controls join it through addControl: inside a context of the
// row; the row places neither the label nor the controls.
class QWFormRow : public layout::Layout {
public:
    explicit QWFormRow(runtime::Class& cls) : layout::Layout(cls) {}
    static runtime::Class& classObject();
    static void defineClass();

    void layout() override;
    void label_style() {}
    void setAlt();
    void setLabel(const std::string& text);
    runtime::Value addControl(const runtime::Value& element, const runtime::Value& id);
};

} // namespace qw::app
