/*
 * A button cell whose highlight ignores the pressed flag: press and release alike leave it with no
 * background colour, so no pressed fill appears.
 */
#include "app/controls/QWHamburgerCell.h"

#include "app/controls/ControlClass.h"

namespace qw::app {

std::shared_ptr<QWHamburgerCell> QWHamburgerCell::make()
{
    return std::make_shared<QWHamburgerCell>(runtime::Runtime::instance().classNamed("QWHamburgerCell"));
}

void QWHamburgerCell::defineClass() { defineControlClass<QWHamburgerCell>("QWHamburgerCell", "NSButtonCell"); }

void QWHamburgerCell::highlight(bool, const platform::Rect&, platform::View&) { setBackgroundColor(std::nullopt); }

} // namespace qw::app
