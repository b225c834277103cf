#pragma once

#include <memory>
#include <string>

#include "app/controls/QWBox.h"

namespace qw::platform {
class DatePicker;
}

namespace qw::app {

// The program's one calendar picker: a small rounded card holding a clock-and-calendar
// date picker. It lives hidden in the overlay's content view; opening it beside a view
// brings it in front of everything there, closing only hides it.
class QWDatePicker : public QWBox {
public:
    explicit QWDatePicker(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWDatePicker> make();
    static void defineClass();

    const std::shared_ptr<platform::DatePicker>& picker() const { return m_picker; }
    void buildDatepicker();
    void setParent(const std::shared_ptr<platform::View>& parent) { m_parent = parent; }
    std::shared_ptr<platform::View> parent() const { return m_parent.lock(); }
    void hide() { View::setHidden(true); }
    // Takes the picker out of its superview and puts it back into the parent, in front.
    void show();
    // Beside the target's right edge, its middle at the target's middle moved by y; the
    // edge is not read. A target without area leaves the place as it was.
    void positionRelativeTo(const platform::View& target, const std::string& edge, double x, double y);
    void setPosition(double x, double y);

private:
    std::shared_ptr<platform::DatePicker> m_picker;
    std::weak_ptr<platform::View> m_parent;
};

} // namespace qw::app
