/*
 * Registers NSLayoutConstraint as a runtime subclass of NSObject and installs the windows' layout
 * pass. The pass solves constraints from the content view down, and a window without one skips
 * layout.
 */
#include "platform/LayoutConstraint.h"
#include "platform/LayoutEngine.h"
#include "platform/PlatformClasses.h"
#include "platform/View.h"
#include "platform/Window.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::platform {

void registerConstraintClasses()
{
    auto& rt = runtime::Runtime::instance();
    rt.defineClass("NSLayoutConstraint", &rt.classNamed("NSObject"));
    // Windows solve their views' constraints before each drawing pass.
    Window::setLayoutPass([](Window& window) {
        if (window.contentView())
            window.layoutEngine().layout(*window.contentView());
    });
}

} // namespace qw::platform
