/*
 * Defines each delegate's old name as a subclass of its new class, so code that still names the
 * old class gets every method of the new one. Each old class also gets an inherited hook that logs
 * a notice naming the derived class and the class to extend instead.
 */
#include "lib/layout/DeprecatedLayoutNames.h"

#include <string>

#include "lib/layout/CAGradientLayerHelpers.h"
#include "lib/layout/NSMenuHelpers.h"
#include "lib/layout/NSTableColumnHelpers.h"
#include "lib/layout/NSTableViewHelpers.h"
#include "lib/layout/NSWindowHelpers.h"
#include "platform/foundation/Log.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::layout {

void registerDeprecatedLayoutNames()
{
    struct OldName {
        const char* oldName;
        const char* newName;
        runtime::Class& newClass;
    };
    const OldName names[] = {
        {"NSWindowLayout", "NSWindowHelpers", NSWindowHelpers::classObject()},
        {"NSViewLayout", "NSViewHelpers", NSViewHelpers::classObject()},
        {"NSTableViewLayout", "NSTableViewHelpers", NSTableViewHelpers::classObject()},
        {"NSTableColumnLayout", "NSTableColumnHelpers", NSTableColumnHelpers::classObject()},
        {"NSMenuLayout", "NSMenuHelpers", NSMenuHelpers::classObject()},
        {"CALayerLayout", "CALayerHelpers", CALayerHelpers::classObject()},
        {"CAGradientLayerLayout", "CAGradientLayerHelpers", CAGradientLayerHelpers::classObject()},
    };
    auto& rt = runtime::Runtime::instance();
    for (const OldName& name : names) {
        // The new class is the superclass, so instances and subclasses of the old name inherit all
        // of the new name's methods.
        runtime::Class& old = rt.defineClass(std::string("Trellis::") + name.oldName, &name.newClass);
        // The notice is built in two halves around the derived class's name, which is known only
        // when the hook fires. For example, deriving MyWindow from NSWindowLayout logs "Sorry!
        // Trellis changed.  NSWindowLayout is now NSWindowHelpers.  Update MyWindow to extend from
        // NSWindowHelpers."
        std::string before = std::string("Sorry!  Trellis changed.  ") + name.oldName + " is now " + name.newName + ".  Update ";
        std::string after = std::string(" to extend from ") + name.newName + ".";
        // The hook is inherited: a class derived from a derived class is told too.
        old.defineClassMethod("inherited", [before, after](const runtime::Call& call) {
            call.expectArguments(1);
            // The single argument is the newly derived class; the hook only logs and answers nil.
            platform::Log::write(before + call.arg(0).as<runtime::Class>().name() + after);
            return runtime::Value();
        });
    }
}

} // namespace qw::layout
