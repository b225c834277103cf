/*
 * Binds native functions to method names on the runtime's classes: readers for lists, hashes and
 * texts, the nil-safe calls, and the predicates and copies from ObjectPredicates.
 * registerObjectOperations runs the three groups in turn on one runtime. Each bound lambda checks
 * its argument count with expectArguments, passes self and the arguments to a support function,
 * and wraps the answer as a Value. Where one operation goes on several classes, the same lambda is
 * defined on each, and the support function picks the behaviour from the receiver's kind.
 */
#include "lib/support/core_ext/ObjectRegistration.h"

#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "lib/support/core_ext/ObjectPredicates.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::Runtime;

namespace {

// Defines one function under every listed name, so aliases such as length and size share a single
// body.
void define(runtime::Class& c, std::initializer_list<const char*> names, const runtime::MethodFunction& fn)
{
    for (const char* name : names)
        c.define(name, fn);
}

// The first or last element, or a new list of the first or last n.
Value end_of_list(const Call& call, bool first)
{
    // Zero or one argument: without one the answer is a single element, with one it is a new list.
    call.expectArguments(0, 1);
    const auto& items = call.self.asList().items();
    if (call.args.empty()) {
        // An empty list answers nil for the single-element form.
        if (items.empty())
            return Value();
        return first ? items.front() : items.back();
    }
    std::int64_t n = call.args[0].asInteger();
    // A negative count is refused; zero gives an empty list.
    if (n < 0)
        throw runtime::ArgumentError("negative array size");
    // The count is clamped to the list size, so first(5) on a three-element list copies all three
    // instead of reading past the end.
    auto count = static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(items.size())));
    // For last, the copy starts count elements before the end: last(2) on [a, b, c] starts at b
    // and yields [b, c].
    auto from = first ? items.begin() : items.end() - static_cast<std::ptrdiff_t>(count);
    return Value(std::make_shared<runtime::List>(std::vector<Value>(from, from + static_cast<std::ptrdiff_t>(count))));
}

void registerReaders(Runtime& rt)
{
    auto& array = rt.classNamed("Array");
    define(array, {"length", "size"}, [](const Call& call) { return Value(call.self.asList().size()); });
    array.define("empty?", [](const Call& call) { return Value(call.self.asList().empty()); });
    array.define("first", [](const Call& call) { return end_of_list(call, true); });
    array.define("last", [](const Call& call) { return end_of_list(call, false); });
    array.define("include?", [](const Call& call) {
        call.expectArguments(1);
        // Membership is by Value equality, scanning from the front and stopping at the first equal
        // element.
        for (const Value& item : call.self.asList())
            if (item == call.args[0])
                return Value(true);
        return Value(false);
    });

    auto& hash = rt.classNamed("Hash");
    define(hash, {"length", "size"}, [](const Call& call) { return Value(call.self.asDictionary().size()); });
    hash.define("empty?", [](const Call& call) { return Value(call.self.asDictionary().empty()); });
    // All four names test for a key, so include? on a hash asks about keys, not values.
    define(hash, {"key?", "has_key?", "include?", "member?"}, [](const Call& call) {
        call.expectArguments(1);
        return Value(hash_has_key(call.self.asDictionary(), call.args[0]));
    });
    hash.define("[]", [](const Call& call) {
        call.expectArguments(1);
        return hash_get(call.self.asDictionary(), call.args[0]);
    });
    define(hash, {"[]=", "store"}, [](const Call& call) {
        call.expectArguments(2);
        hash_store(call.self.asDictionary(), call.args[0], call.args[1]);
        // Assignment answers the stored value, not the hash.
        return call.args[1];
    });
    hash.define("delete", [](const Call& call) {
        call.expectArguments(1);
        // A missing key answers nil rather than raising.
        return hash_delete(call.self.asDictionary(), call.args[0]).value_or(Value());
    });
    hash.define("keys", [](const Call& call) {
        return Value(std::make_shared<runtime::List>(call.self.asDictionary().keys()));
    });
    hash.define("values", [](const Call& call) {
        return Value(std::make_shared<runtime::List>(call.self.asDictionary().values()));
    });

    auto& string = rt.classNamed("String");
    string.define("empty?", [](const Call& call) { return Value(call.self.asText().empty()); });
}

// Nil-safe calls: `try` and `try!`, whose operation name is their first argument.
void registerNilSafeCalls(Runtime& rt)
{
    auto& object = rt.objectClass();
    object.define("try", [](const Call& call) { return try_(call.self, call.args, call.block); });
    object.define("try!", [](const Call& call) { return try_bang(call.self, call.args, call.block); });
    auto& nil = rt.classNamed("NilClass");
    // NilClass gets its own try and try!, which answer nil for any arguments or block without
    // calling try_ or try_bang.
    define(nil, {"try", "try!"}, [](const Call&) { return Value(); });
}

void registerPredicates(Runtime& rt)
{
    auto& object = rt.objectClass();
    auto blank_of = [](const Call& call) {
        call.expectArguments(0);
        return Value(blank(call.self));
    };
    // The same lambda goes on each class; blank itself chooses the answer from the receiver's
    // kind.
    for (const char* type : {"Object", "NilClass", "FalseClass", "TrueClass", "Array", "Hash", "String", "Numeric"})
        rt.classNamed(type).define("blank?", blank_of);
    object.define("present?", [](const Call& call) {
        call.expectArguments(0);
        return Value(present(call.self));
    });
    object.define("presence", [](const Call& call) {
        call.expectArguments(0);
        return presence(call.self);
    });

    auto duplicable_of = [](const Call& call) {
        call.expectArguments(0);
        return Value(duplicable(call.self));
    };
    for (const char* type : {"Object", "NilClass", "FalseClass", "TrueClass", "Symbol", "Numeric"})
        rt.classNamed(type).define("duplicable?", duplicable_of);
    auto deep_dup_of = [](const Call& call) {
        call.expectArguments(0);
        return deep_dup(call.self);
    };
    for (const char* type : {"Object", "Array", "Hash"})
        rt.classNamed(type).define("deep_dup", deep_dup_of);

    object.define("acts_like?", [](const Call& call) {
        call.expectArguments(1);
        return Value(acts_like(call.self, call.args[0]));
    });
    // Both names share one body, which asks the argument's include? and raises ArgumentError when
    // it has none.
    define(object, {"__in_workaround", "in?"}, [](const Call& call) {
        call.expectArguments(1);
        return Value(in(call.self, call.args[0]));
    });
    object.define("instance_values", [](const Call& call) {
        call.expectArguments(0);
        return instance_values(call.self);
    });
    object.define("instance_variable_names", [](const Call& call) {
        call.expectArguments(0);
        return instance_variable_names(call.self);
    });
}

} // namespace

void registerObjectOperations(Runtime& rt)
{
    registerReaders(rt);
    registerNilSafeCalls(rt);
    registerPredicates(rt);
}

} // namespace qw::support
