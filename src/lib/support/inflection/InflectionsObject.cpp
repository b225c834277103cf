/*
 * Binds the rule store to the object model. Each object points at a store: the process-wide one,
 * or after duplication a private copy that it owns. The registered operations reach the store
 * through store_of. They answer rules as [pattern, replacement] lists, words as lists and acronyms
 * as a dictionary. The adders convert their arguments back and answer the updated list. The object
 * for the process-wide store is created on demand and lives only while something references it.
 */
#include "lib/support/inflection/InflectionsObject.h"

#include <memory>
#include <mutex>

#include "lib/support/core_ext/RegexpObject.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Value;

namespace {

Inflections& store_of(const Call& call)
{
    // Operations run on an InflectionsObject, so the store is the receiver's, which may be a
    // duplicate's own copy.
    return call.selfAs<InflectionsObject>().store();
}

InflectionRule::Pattern pattern_from(const Value& v)
{
    // A Regexp is tried first, and a text becomes a plain text rule; anything else raises
    // TypeError naming its class.
    if (auto regex = regexpFrom(v))
        return regex;
    if (v.isText())
        return v.asText();
    throw runtime::TypeError("an inflection rule is a Regexp or a String, not " + v.classOf().name());
}

Value pattern_value(const InflectionRule::Pattern& pattern)
{
    // The reverse of pattern_from: a regex rule goes back as a Regexp, a text rule as its text.
    if (const auto* regex = std::get_if<std::shared_ptr<const Regex>>(&pattern))
        return regexpValue(*regex);
    return Value(std::get<std::string>(pattern));
}

Value rules_value(const Inflections::Rules& rules)
{
    Value list = Value::list();
    // Each rule becomes a two-element list, in store order, newest rule first.
    for (const auto& rule : rules)
        list.asList().push(Value::list({ pattern_value(rule.pattern), Value(rule.replacement) }));
    return list;
}

Value words_value(const std::vector<std::string>& words)
{
    Value list = Value::list();
    for (const auto& word : words)
        list.asList().push(Value(word));
    return list;
}

void collect_words(const Value& v, std::vector<std::string>& words)
{
    // Nested lists are flattened recursively, so uncountable("a", ["b", ["c"]]) collects a, b and
    // c; symbols give their names.
    if (v.isList()) {
        for (const Value& item : v.asList())
            collect_words(item, words);
    } else {
        words.push_back(v.isSymbol() ? v.asSymbol().name() : v.asText());
    }
}

Inflections::Scope scope_from(const Value& v)
{
    // Scope names map onto the enum by exact, case-sensitive match; a non-symbol argument is
    // converted with toText first.
    static const std::pair<const char*, Inflections::Scope> scopes[] = {
        { "all", Inflections::Scope::all },
        { "plurals", Inflections::Scope::plurals },
        { "singulars", Inflections::Scope::singulars },
        { "uncountables", Inflections::Scope::uncountables },
        { "humans", Inflections::Scope::humans },
        { "acronyms", Inflections::Scope::acronyms },
    };
    const std::string name = v.isSymbol() ? v.asSymbol().name() : v.toText();
    for (const auto& [scope_name, scope] : scopes) {
        if (name == scope_name)
            return scope;
    }
    throw runtime::ArgumentError("unknown inflection scope " + v.inspect());
}

}

// The class is looked up by name at construction, so register_class must have run first. The store
// is borrowed here, not owned.
InflectionsObject::InflectionsObject(Inflections& store)
    : runtime::Object(runtime::Runtime::instance().classNamed("CoreExt::Inflector::Inflections"))
    , store_(&store)
{
}

void InflectionsObject::initialize_dup(const InflectionsObject& original)
{
    // own_ keeps the copy alive, and store_ is repointed at it. The rules' patterns stay shared
    // with the original, but later additions change only this copy.
    own_ = std::make_shared<Inflections>(original.store());
    store_ = own_.get();
}

std::shared_ptr<runtime::Object> InflectionsObject::duplicate() const
{
    // The copy starts out with this object's store pointer; initialize_dup then gives it a store
    // of its own, so its changes do not reach this object's store.
    auto copy = std::make_shared<InflectionsObject>(*this);
    copy->initialize_dup(*this);
    return copy;
}

Value InflectionsObject::instance()
{
    // The weak pointer lets the object go away when its last holder drops it; the next call makes
    // a fresh one over the same store. The mutex serializes the check and the creation, so
    // concurrent callers get one object.
    static std::mutex mutex;
    static std::weak_ptr<InflectionsObject> current;
    std::lock_guard lock(mutex);
    auto object = current.lock();
    if (!object) {
        object = std::make_shared<InflectionsObject>(Inflections::instance());
        current = object;
    }
    return Value(std::move(object));
}

void InflectionsObject::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& c = rt.defineClass("CoreExt::Inflector::Inflections");
    c.defineClassMethod("instance", [](const Call&) { return instance(); });

    // Private, so it is reached through duplication rather than called directly.
    c.define(
        "initialize_dup",
        [](const Call& call) {
            call.expectArguments(1);
            call.selfAs<InflectionsObject>().initialize_dup(call.args[0].as<InflectionsObject>());
            return Value();
        },
        runtime::Visibility::Private);

    c.define("plurals", [](const Call& call) { return rules_value(store_of(call).plurals()); });
    c.define("singulars", [](const Call& call) { return rules_value(store_of(call).singulars()); });
    c.define("humans", [](const Call& call) { return rules_value(store_of(call).humans()); });
    c.define("uncountables", [](const Call& call) { return words_value(store_of(call).uncountables()); });
    // Keys are the lower-case forms, entered in table order.
    c.define("acronyms", [](const Call& call) {
        Value table = Value::dictionary();
        for (const auto& [key, word] : store_of(call).acronyms())
            table.asDictionary().set(Value(key), Value(word));
        return table;
    });
    c.define("acronym_regex", [](const Call& call) {
        const Regex& current = store_of(call).acronym_regex();
        // Answered through the regex cache, keyed by the same source and case flag.
        return regexpValue(Regex::cached(current.source(), current.ignoresCase() ? Regex::ignore_case : Regex::none));
    });

    c.define("plural", [](const Call& call) {
        call.expectArguments(2);
        // Answers the whole plural list after the new rule has been inserted at its front.
        return rules_value(store_of(call).plural(pattern_from(call.args[0]), call.args[1].asText()));
    });
    c.define("singular", [](const Call& call) {
        call.expectArguments(2);
        return rules_value(store_of(call).singular(pattern_from(call.args[0]), call.args[1].asText()));
    });
    c.define("human", [](const Call& call) {
        call.expectArguments(2);
        return rules_value(store_of(call).human(pattern_from(call.args[0]), call.args[1].asText()));
    });
    c.define("irregular", [](const Call& call) {
        call.expectArguments(2);
        // Both arguments must be texts; an empty one raises ArgumentError from the store before
        // anything changes.
        store_of(call).irregular(call.args[0].asText(), call.args[1].asText());
        return Value();
    });
    c.define("uncountable", [](const Call& call) {
        std::vector<std::string> words;
        // Every argument, whether a text, a symbol or a nested list, is flattened into one word
        // list before the store appends it.
        for (const Value& arg : call.args)
            collect_words(arg, words);
        return words_value(store_of(call).uncountable(words));
    });
    c.define("acronym", [](const Call& call) {
        call.expectArguments(1);
        const Regex& pattern = store_of(call).acronym(call.args[0].asText());
        // Rebuilt from the combined pattern's source without flags, like the store's
        // case-sensitive pattern.
        return regexpValue(Regex::cached(pattern.source()));
    });
    c.define("clear", [](const Call& call) {
        call.expectArguments(0, 1);
        // Without an argument the scope is all, which leaves the acronyms in place.
        store_of(call).clear(call.args.empty() ? Inflections::Scope::all : scope_from(call.args[0]));
        return Value();
    });
}

} // namespace qw::support
