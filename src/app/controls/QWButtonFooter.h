#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/QWBox.h"
#include "runtime/Value.h"

namespace qw::app {

// The strip of equal-width text buttons along the bottom of a screen. Each button is
// described by a dictionary (`text`, `target`, optional `action` and `fontSize`); its
// action is named from its title ("Task Complete!" sends task_complete_action) unless
// the description names one.
class QWButtonFooter : public QWBox {
public:
    explicit QWButtonFooter(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWButtonFooter> make(platform::Rect frame = {});
    static void defineClass();

    // The id of a title: ASCII letters, digits and spaces kept, trimmed, runs of white
    // space made one "_", lower case. Nothing for an empty title.
    static std::optional<std::string> idFor(const std::string& title);

    // Derives and stores the description's id and appends it; answers the list.
    runtime::Value addButton(const runtime::Value& description);
    const runtime::Value& buttons() const { return m_buttons; }
    // Builds the buttons, separators and top line from the list and the bar's frame.
    void drawButtons();
    void drawButtonBorder(double x, double w, double h);
    void drawFooterBorder();

    int borderType() const override { return NoBorder; }

private:
    runtime::Value m_buttons = runtime::Value::list();
};

} // namespace qw::app
