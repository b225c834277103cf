#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/conveniences/BlockTimer.h"
#include "lib/support/time/Number.h"
#include "platform/dates/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Module;
}

namespace qw::conveniences {

// Facts about the running application and a few of its process-wide objects
// (Cushion::App, also named App unless the program named App first). Its operations are
// module functions by name, and these statics for typed callers.
class App {
public:
    static runtime::Module& moduleObject();

    // The user's Documents folder, absolute: XDG_DOCUMENTS_DIR of user-dirs.dirs, else
    // ~/Documents.
    static std::string documents_path();
    static platform::NotificationCenter& notification_center();
    // The standard user defaults. Marked deprecated as of "2.0.0" when the library is
    // registered: this calls the marked operation by name, so every call writes the
    // warning.
    static platform::UserDefaults& user_cache();
    // Runs the block once, no earlier than the delay, on the main run loop; the block gets
    // the timer. ArgumentError "no block given" for an empty block.
    static std::shared_ptr<BlockTimer> run_after(const support::Number& seconds, BlockTimer::Block block);
    // One process-wide dictionary for callers' own state, the same on every call.
    static runtime::Dictionary& states();

    // The user's preferred languages, most preferred first: LANGUAGE (a list separated by
    // colons), then the first of LC_ALL, LC_MESSAGES and LANG that is set; encodings
    // (".UTF-8") and modifiers ("@euro") dropped, "C" and "POSIX" naming none.
    static std::vector<std::string> preferred_languages();
    // A locale of the first preferred language, else the current locale.
    static platform::Locale current_locale();

    // The bundle's facts: its information dictionary (a new dictionary each time), the
    // values under "CFBundleDisplayName" and "CFBundleVersion" (nil when absent), its
    // identifier (which prefixes every entry of the persistence store, so it never
    // changes) and its resource folder.
    static runtime::Value info_plist();
    static runtime::Value name();
    static runtime::Value version();
    static std::string identifier();
    static std::string resources_path();

    // The build environment ("release" in this program), and whether it is exactly
    // "development", "test" or "release".
    static std::string environment();
    static bool development();
    static bool test();
    static bool release();
    // Whether the desktop's application class exists (NSApplication), or the phone's
    // (UIApplication), as top-level constants.
    static bool osx();
    static bool ios();

    static constexpr std::string_view user_cache_removal = "2.0.0";
};

} // namespace qw::conveniences
