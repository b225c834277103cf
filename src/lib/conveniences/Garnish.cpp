/*
 * Defines the class object of GarnishNotFoundException, the Garnish module with its Version
 * constant, and the checked lookup. The lookup answers the table's entry, falls back to a
 * deprecated alias with a logged warning, or raises.
 */
#include "lib/conveniences/Garnish.h"

#include "lib/conveniences/GarnishLog.h"
#include "lib/conveniences/GarnishNotFoundException.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/Module.h"
#include "runtime/Runtime.h"

namespace qw::conveniences {

runtime::Class& GarnishNotFoundException::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("GarnishNotFoundException",
                                                                           &runtime::Exception::classObject());
    return type;
}

runtime::Module& Garnish::moduleObject()
{
    static runtime::Module& module = [] () -> runtime::Module& {
        runtime::Module& m = runtime::Runtime::instance().defineModule("Garnish");
        m.setConstant("Version", Value(Version));
        return m;
    }();
    return module;
}

Value Garnish::look_in(const Value& key, Dictionary& table, Dictionary* aliases)
{
    // Presence is checked, not truthiness, so a key stored with nil or false still answers its
    // value.
    if (support::hash_has_key(table, key))
        return support::hash_get(table, key);
    if (aliases) {
        Value replacement = support::hash_get(*aliases, key);
        // An alias mapped to nil or false counts as no replacement, so the key falls through to
        // the raise.
        if (replacement.truthy()) {
            GarnishLog::shared().log("The symbol " + key.inspect() + " has been deprecated in favor of " +
                                     replacement.inspect());
            return support::hash_get(table, replacement);
        }
    }
    throw GarnishNotFoundException(key.inspect());
}

} // namespace qw::conveniences
