/*
 * Builds the QWBox control: the constructor turns the platform box into a custom, border-less,
 * untitled shell with zero content margins, and defineClass registers it below NSBox.
 */
#include "app/controls/QWBox.h"

#include "app/controls/ControlClass.h"

namespace qw::app {

QWBox::QWBox(runtime::Class& cls, platform::Rect frame) : platform::Box(cls, frame)
{
    setBorderType(NoBorder);
    setBoxType(Custom);
    setTitle("");
    setBorderWidth(0);
    setContentViewMargins({0, 0});
}

std::shared_ptr<QWBox> QWBox::make(platform::Rect frame) { return makeControl<QWBox>("QWBox", frame); }

void QWBox::defineClass() { defineControlClass<QWBox>("QWBox", "NSBox"); }

} // namespace qw::app
