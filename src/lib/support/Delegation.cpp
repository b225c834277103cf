/*
 * Implements Module#delegate. It reads the options table, turns the :to text into a resolver that
 * finds the target from the receiver, and defines one forwarding operation per name on the module.
 * The resolver is built once per delegate call and captured by each operation, so a dotted target
 * is split and classified once, while the lookup itself runs at every call. registerDelegation
 * installs delegate on Module.
 */
#include "lib/support/Delegation.h"

#include <functional>

#include "lib/support/inflection/Constantize.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Module;
using runtime::Runtime;
using runtime::Symbol;
using runtime::Value;

namespace {

using Resolver = std::function<Value(const Value& receiver)>;


// Picks the lookup by the form of the first piece, checked in this order: self, @@ class variable,
// @ instance variable, a capitalised constant, and otherwise an operation. @@ must be tested
// before @, since "@@x" also starts with "@".
Resolver headResolver(const std::string& head)
{
    if (head == "self")
        return [](const Value& receiver) { return receiver; };
    if (head.starts_with("@@")) {
        return [name = Symbol(head)](const Value& receiver) { return receiver.classOf().classVariable(name); };
    }
    if (head.starts_with("@")) {
        return [name = Value::symbol(head)](const Value& receiver) { return receiver.send("instance_variable_get", { name }); };
    }
    if (head[0] >= 'A' && head[0] <= 'Z') {
        // A path containing :: is resolved from the top level through constantize. A bare name is
        // looked up in the receiver's class and raises NameError when it is missing.
        if (head.find("::") != std::string::npos)
            return [head](const Value&) { return constantize(head); };
        return [head](const Value& receiver) {
            auto& c = receiver.classOf();
            if (auto v = c.constant(head))
                return *v;
            throw runtime::NameError("uninitialized constant " + c.inspect() + "::" + head, Value::symbol(head));
        };
    }
    // The head uses send, while the chain pieces after the first dot use publicSend.
    return [name = Symbol(head)](const Value& receiver) { return receiver.send(name); };
}

} // namespace

Value delegate(Module& module, std::vector<Value> arguments)
{
    // The last argument is always taken as the options and removed from the names. With no
    // arguments, options stays nil and the :to check raises.
    Value options = arguments.empty() ? Value() : arguments.back();
    if (!arguments.empty())
        arguments.pop_back();
    const Value* to = options.isDictionary() ? options.asDictionary().find(Value::symbol("to")) : nullptr;
    if (!to || !to->truthy()) {
        throw runtime::ArgumentError("Delegation needs a target. Supply an options hash with a :to key as the last argument "
                                     "(e.g. delegate :hello, to: :greeter).");
    }
    auto& table = options.asDictionary();
    Value prefix = table.get(Value::symbol("prefix"));
    bool allowNil = table.get(Value::symbol("allow_nil")).truthy();
    std::string target = nameOrText(*to);
    // prefix: true needs a target that reads as an operation name: "greeter" passes, while
    // "@greeter", "Config" or an empty text raise.
    if (prefix.isTrue() && (target.empty() || !((target[0] >= 'a' && target[0] <= 'z') || target[0] == '_')))
        throw runtime::ArgumentError("Can only automatically set the delegation prefix when delegating to a method.");
    std::string prefixText;
    // delegate :name, to: :author, prefix: true defines author_name; prefix: :writer defines
    // writer_name instead.
    if (prefix.truthy())
        prefixText = (prefix.isTrue() ? target : nameOrText(prefix)) + "_";

    std::vector<std::string> pieces;
    // Splits on every dot: "author.profile" gives {"author", "profile"}. A text with no dot gives
    // one piece, so pieces[0] always exists.
    for (std::size_t start = 0;;) {
        auto dot = target.find('.', start);
        pieces.push_back(target.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    Resolver head = headResolver(pieces[0]);
    Resolver resolve = head;
    if (pieces.size() > 1) {
        // Each later piece is sent to the result of the one before it, so to: "author.profile"
        // calls author and then profile at each call.
        std::vector<Symbol> chain(pieces.begin() + 1, pieces.end());
        resolve = [head, chain](const Value& receiver) {
            Value v = head(receiver);
            for (Symbol piece : chain)
                v = v.publicSend(piece);
            return v;
        };
    }

    for (auto& nameValue : arguments) {
        std::string name = nameOrText(nameValue);
        Symbol delegated(name);
        module.define(prefixText + name, [resolve, allowNil, delegated, target, prefixText](const Call& c) {
            Value destination = resolve(c.self);
            // With allow_nil, a falsy target that does not answer the name gives nil. A falsy
            // target that does answer it is still forwarded.
            if (allowNil && !destination.truthy() && !destination.respondsTo(delegated))
                return Value();
            try {
                return destination.publicSend(delegated, c.args, c.block);
            } catch (const runtime::NoMethodError&) {
                if (!destination.isNil())
                    throw;
                const std::string& n = delegated.name();
                throw runtime::RuntimeError(c.self.toText() + "#" + prefixText + n + " delegated to " + target + "." + n + ", but "
                    + target + " is nil: " + c.self.inspect());
            }
        });
    }
    // Answers the delegated names as given, with the options removed.
    return Value(std::make_shared<runtime::List>(arguments));
}

void registerDelegation(Runtime& rt)
{
    rt.classNamed("Module").define("delegate", [](const Call& c) {
        return delegate(c.selfAs<Module>(), std::vector<Value>(c.args.begin(), c.args.end()));
    });
}

} // namespace qw::support
