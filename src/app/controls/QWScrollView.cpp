/*
 * Builds the list's scroll view from its registered runtime class, and defines that class below
 * NSScrollView with an updateViewConstraints handler that does nothing and answers an empty value.
 */
#include "app/controls/QWScrollView.h"

#include "app/controls/ControlClass.h"
#include "runtime/Call.h"

namespace qw::app {

std::shared_ptr<QWScrollView> QWScrollView::make()
{
    return std::make_shared<QWScrollView>(runtime::Runtime::instance().classNamed("QWScrollView"));
}

void QWScrollView::defineClass()
{
    runtime::Class& cls = defineControlClass<QWScrollView>("QWScrollView", "NSScrollView");
    cls.define("updateViewConstraints", [](const runtime::Call&) { return runtime::Value(); });
}

} // namespace qw::app
