/*
 * Answers the App module's typed operations: it defines the Cushion::App module on first use and
 * reads its facts from the main bundle, the build constant, the process environment and the
 * runtime's top-level constants. Most functions forward to one platform singleton. user_cache goes
 * back through the module's by-name operation instead of reaching the defaults directly.
 * preferred_languages reads the environment variables, and current_locale builds on its first
 * result.
 */
#include "lib/conveniences/App.h"

#include <cstdlib>
#include <sstream>

#include "lib/conveniences/BuildEnvironment.h"
#include "lib/conveniences/Cushion.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaultsObject.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

namespace {

// "fr_FR.UTF-8@euro" is "fr_FR"; "C" and "POSIX" name no language.
std::string language(std::string value)
{
    // The cut falls at the first '.' or '@'. With neither present, npos keeps the whole value, so
    // "de" stays "de", "en_US@euro" becomes "en_US" and an empty value stays empty.
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX")
        return {};
    return value;
}

} // namespace

runtime::Module& App::moduleObject()
{
    // A function-local static, so the lambda runs once, on the first call, and every later call
    // returns the same module.
    static runtime::Module& module = []() -> runtime::Module& {
        auto& rt = runtime::Runtime::instance();
        // Cushion's module is set up first, before the nested Cushion::App name is defined.
        Cushion::moduleObject();
        runtime::Module& m = rt.defineModule("Cushion::App");
        // The short alias is set only when no constant App exists yet, so a program's own App is
        // kept and this module is then reachable only as Cushion::App.
        if (!rt.constant("App"))
            rt.setConstant("App", m.self());
        return m;
    }();
    return module;
}

std::string App::documents_path()
{
    return platform::FileLocations::documents().string();
}

platform::NotificationCenter& App::notification_center()
{
    return platform::NotificationCenter::default_center();
}

platform::UserDefaults& App::user_cache()
{
    return moduleObject().self().send(runtime::Symbol("user_cache")).as<platform::UserDefaultsObject>().defaults;
}

std::shared_ptr<BlockTimer> App::run_after(const support::Number& seconds, BlockTimer::Block block)
{
    // This catches an empty std::function; the by-name path checks the block's truthiness itself
    // before it gets here.
    if (!block)
        throw runtime::ArgumentError("no block given");
    return later(seconds, std::move(block));
}

runtime::Dictionary& App::states()
{
    // The Value is const, but the dictionary it refers to is not, so whatever one caller stores is
    // seen by every other.
    static const runtime::Value states = runtime::Value::dictionary();
    return states.asDictionary();
}

std::vector<std::string> App::preferred_languages()
{
    std::vector<std::string> languages;
    // The helper strips a name to its language and drops it when empty or already present, so the
    // first mention keeps its rank.
    auto add = [&languages](std::string name) {
        name = language(std::move(name));
        if (!name.empty() && std::find(languages.begin(), languages.end(), name) == languages.end())
            languages.push_back(name);
    };
    // Every LANGUAGE entry is added in order; with "fr_FR:en", then LANG="fr_FR.UTF-8", the result
    // is ["fr_FR", "en"], because LANG's fr_FR is a duplicate.
    if (const char* list = std::getenv("LANGUAGE")) {
        std::stringstream entries(list);
        for (std::string entry; std::getline(entries, entry, ':');)
            add(entry);
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string is skipped like an unset one. The first non-empty one
        // ends the search even when it reduces to nothing: LC_ALL=C stops here, and LANG is never
        // read.
        if (value && *value) {
            add(value);
            break;
        }
    }
    return languages;
}

platform::Locale App::current_locale()
{
    auto languages = preferred_languages();
    // Only the first language is tried; if no locale is named by it, the current locale is used
    // without trying the rest.
    if (!languages.empty())
        if (auto locale = platform::Locale::named(languages.front()))
            return *locale;
    return platform::Locale::current();
}

runtime::Value App::info_plist()
{
    return platform::Bundle::mainBundle().infoDictionary();
}

runtime::Value App::name()
{
    return platform::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName");
}

runtime::Value App::version()
{
    return platform::Bundle::mainBundle().objectForInfoDictionaryKey("CFBundleVersion");
}

std::string App::identifier()
{
    return platform::Bundle::mainBundle().bundleIdentifier();
}

std::string App::resources_path()
{
    return platform::Bundle::mainBundle().resourcePath().string();
}

std::string App::environment()
{
    return std::string(kBuildEnvironment);
}

bool App::development()
{
    return environment() == "development";
}

bool App::test()
{
    return environment() == "test";
}

bool App::release()
{
    return environment() == "release";
}

bool App::osx()
{
    return runtime::Runtime::instance().constant("NSApplication").has_value();
}

bool App::ios()
{
    return runtime::Runtime::instance().constant("UIApplication").has_value();
}

} // namespace qw::conveniences
