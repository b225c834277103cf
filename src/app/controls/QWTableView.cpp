/*
 * Makes the table from its runtime class and registers that class directly below NSTableView,
 * adding no behaviour.
 */
#include "app/controls/QWTableView.h"

#include "app/controls/ControlClass.h"

namespace qw::app {

std::shared_ptr<QWTableView> QWTableView::make()
{
    return std::make_shared<QWTableView>(runtime::Runtime::instance().classNamed("QWTableView"));
}

void QWTableView::defineClass() { defineControlClass<QWTableView>("QWTableView", "NSTableView"); }

} // namespace qw::app
