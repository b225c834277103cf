/*
 * Registers the note editor's text view under NSTextView. Its completion selector answers an empty
 * list when given one or two arguments; any other argument count is rejected.
 */
#include "app/controls/QWTextView.h"

#include "app/controls/ControlClass.h"
#include "runtime/Call.h"

namespace qw::app {

std::shared_ptr<QWTextView> QWTextView::make(platform::Rect frame) { return makeControl<QWTextView>("QWTextView", frame); }

void QWTextView::defineClass()
{
    runtime::Class& cls = defineControlClass<QWTextView>("QWTextView", "NSTextView");
    cls.define("completionsForPartialWordRange:indexOfSelectedItem:", [](const runtime::Call& c) {
        c.expectArguments(1, 2);
        return runtime::Value::list();
    });
}

} // namespace qw::app
