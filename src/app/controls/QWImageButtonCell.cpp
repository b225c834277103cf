/*
 * A button cell whose highlight, whatever the flag, only clears the background colour, so neither
 * press nor release draws a fill of its own.
 */
#include "app/controls/QWImageButtonCell.h"

#include "app/controls/ControlClass.h"

namespace qw::app {

std::shared_ptr<QWImageButtonCell> QWImageButtonCell::make()
{
    return std::make_shared<QWImageButtonCell>(runtime::Runtime::instance().classNamed("QWImageButtonCell"));
}

void QWImageButtonCell::defineClass() { defineControlClass<QWImageButtonCell>("QWImageButtonCell", "NSButtonCell"); }

void QWImageButtonCell::highlight(bool, const platform::Rect&, platform::View&) { setBackgroundColor(std::nullopt); }

} // namespace qw::app
