/*
 * Checks that each old layout class name is a subclass of its replacement, and that defining a
 * class from an old name logs a notice naming the new one. New names and instances of old classes
 * log nothing. LogCapture collects log entries while it is in scope, and notice rebuilds the exact
 * expected text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "layout/LayoutTestSupport.h"
#include "lib/layout/NSMenuHelpers.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;

namespace {

// Looks up a class in the library's namespace by its short name.
runtime::Class& trellis(const std::string& name) { return runtime::Runtime::instance().classNamed("Trellis::" + name); }

// derived is the class being defined, so each subclass in a chain gets its own notice.
std::string notice(const std::string& oldName, const std::string& newName, const std::string& derived)
{
    return "Sorry!  Trellis changed.  " + oldName + " is now " + newName + ".  Update " + derived + " to extend from " +
           newName + ".";
}

TEST(DeprecatedLayoutNames, DerivingFromAnOldNameLogsWhichNameToUse)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    const std::pair<const char*, const char*> names[] = {
        {"NSWindowLayout", "NSWindowHelpers"},     {"NSViewLayout", "NSViewHelpers"},
        {"NSTableViewLayout", "NSTableViewHelpers"}, {"NSTableColumnLayout", "NSTableColumnHelpers"},
        {"NSMenuLayout", "NSMenuHelpers"},         {"CALayerLayout", "CALayerHelpers"},
        {"CAGradientLayerLayout", "CAGradientLayerHelpers"},
    };
    // A fresh LogCapture for each pair keeps one pair's entries out of the next.
    for (const auto& [oldName, newName] : names) {
        platform::LogCapture log;
        runtime::Class& old = trellis(oldName);
        EXPECT_EQ(old.superclass(), &trellis(newName));
        std::string derived = std::string("Old") + oldName + "App";
        runtime::Class& app = rt.defineClass(derived, &old);
        // A class two steps below the old name also logs, and the notice still names the old class
        // rather than its direct parent.
        rt.defineClass(derived + "Again", &app);
        EXPECT_EQ(log.entries(), (std::vector<std::string>{notice(oldName, newName, derived),
                                                           notice(oldName, newName, derived + "Again")}))
            << oldName;
    }
}

TEST(DeprecatedLayoutNames, NewNamesAndInstancesLogNothingAndOldNamesWorkAsTheNewOnes)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    platform::LogCapture log;
    rt.defineClass("NewMenuApp", &trellis("NSMenuHelpers"));
    // Making an instance of the old class logs nothing; only defining a subclass does.
    trellis("NSMenuLayout").newInstance();
    EXPECT_TRUE(log.entries().empty());

    runtime::Module& outer = rt.defineModule("DeprecatedApp");
    (void)outer;
    // A class nested in a module is reported by its full path.
    runtime::Class& odd = rt.defineClass("DeprecatedApp::Menu", &trellis("NSMenuLayout"));
    EXPECT_EQ(log.entries(), (std::vector<std::string>{notice("NSMenuLayout", "NSMenuHelpers", "DeprecatedApp::Menu")}));
    Value menu = odd.newInstance().send(runtime::Symbol("app_menu"));
    EXPECT_EQ(menu.send(runtime::Symbol("title")).toText(), "Quindleway");
    // The old name registers no targets of its own: it answers the new one's.
    EXPECT_EQ(BaseLayout::targetsOf(odd), &platform::platformClass("NSMenu"));
}

} // namespace
