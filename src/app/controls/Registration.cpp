#include "app/controls/Registration.h"

#include <mutex>

#include "app/controls/QWBox.h"
#include "app/controls/QWButtonFooter.h"
#include "app/controls/QWDatePicker.h"
#include "app/controls/QWFloatBox.h"
#include "app/controls/QWFloatPointer.h"
#include "app/controls/QWFooterButton.h"
#include "app/controls/QWFooterButtonCell.h"
#include "app/controls/QWHamburger.h"
#include "app/controls/QWHamburgerCell.h"
#include "app/controls/QWSidebarButton.h"
#include "app/controls/QWSidebarButtonCell.h"

namespace qw::app {

void registerControls()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QWBox::defineClass();
        QWFooterButtonCell::defineClass();
        QWFooterButton::defineClass();
        QWButtonFooter::defineClass();
        QWHamburgerCell::defineClass();
        QWHamburger::defineClass();
        QWSidebarButtonCell::defineClass();
        QWSidebarButton::defineClass();
        QWFloatPointer::defineClass();
        QWFloatBox::defineClass();
        QWDatePicker::defineClass();
    });
}

} // namespace qw::app
