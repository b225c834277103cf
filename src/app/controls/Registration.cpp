/*
 * Defines all the QW control classes in one pass behind a once flag, so repeated or concurrent
 * calls define each class only once. Each defineClass places its class below a platform class by
 * name; QWTextFieldCell is made directly on the runtime below NSCell.
 */
#include "app/controls/Registration.h"

#include <mutex>

#include "app/controls/QWBox.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWButtonCell.h"
#include "app/controls/QWButtonFooter.h"
#include "app/controls/QWDatePicker.h"
#include "app/controls/QWFloatBox.h"
#include "app/controls/QWFloatPointer.h"
#include "app/controls/QWFooterButton.h"
#include "app/controls/QWFooterButtonCell.h"
#include "app/controls/QWFormRow.h"
#include "app/controls/QWHamburger.h"
#include "app/controls/QWHamburgerCell.h"
#include "app/controls/QWIconButton.h"
#include "app/controls/QWImageButton.h"
#include "app/controls/QWImageButtonCell.h"
#include "app/controls/QWList.h"
#include "app/controls/QWListRow.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWRatingSelector.h"
#include "app/controls/QWScrollView.h"
#include "app/controls/QWSidebarButton.h"
#include "app/controls/QWSidebarButtonCell.h"
#include "app/controls/QWTabLayout.h"
#include "app/controls/QWTableView.h"
#include "app/controls/QWTextField.h"
#include "app/controls/QWTextView.h"
#include "runtime/Runtime.h"

namespace qw::app {

void registerControls()
{
    static std::once_flag once;
    // The order puts the footer, hamburger and sidebar cells before their buttons, and QWTextField
    // before QWNiceTextField. New controls belong inside this lambda so that they share the once
    // guard.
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
        QWTextField::defineClass();
        QWNiceTextField::defineClass();
        QWButtonCell::defineClass();
        QWButton::defineClass();
        QWTabLayout::defineClass();
        QWImageButton::defineClass();
        QWIconButton::defineClass();
        QWImageButtonCell::defineClass();
        QWRatingSelector::defineClass();
        QWListRow::defineClass();
        QWScrollView::defineClass();
        QWTableView::defineClass();
        QWList::defineClass();
        QWTextView::defineClass();
        QWFormRow::defineClass();
        // The text-field cell of the platform this program was written for adds nothing
        // here: our text fields are their own cells, so the class stands on the plain cell.
        auto& rt = runtime::Runtime::instance();
        // This relies on NSCell already being defined, so the platform classes must be registered
        // before this call.
        rt.defineClass("QWTextFieldCell", &rt.classNamed("NSCell"));
    });
}

} // namespace qw::app
