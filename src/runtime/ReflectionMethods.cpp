// The by-name operations on the object model itself: singleton classes, class variables,
// method-table edits, hooks, blocks run with another self, new classes and modules.
// Each calls the typed C++ operation of Runtime, Module or Class.
#include <algorithm>
#include <cctype>

#include "runtime/ArgumentError.h"
#include "runtime/MethodArguments.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

namespace {

Runtime& rt() { return Runtime::instance(); }

// A method body made from a block: the block gets the receiver first, then the
// arguments, and takes exactly as many as its fixed arity asks for (as a method would).
MethodFunction bodyFrom(const Value& block)
{
    // The closure holds the block Value, so the method body keeps it for as long as the method
    // table holds this function.
    return [block](const Call& c) {
        auto& body = block.asBlock();
        if (body.arity() >= 0) {
            // The block's first parameter takes the receiver, so the method accepts one fewer
            // argument than the block's arity: a block of arity 3 makes a method of 2 arguments.
            // Arity 0 clamps to 0 rather than -1. A negative arity skips the count check entirely.
            auto expected = static_cast<std::size_t>(std::max(body.arity() - 1, 0));
            c.expectArguments(expected);
        }
        // The call's own block is passed on, so a method defined this way can still receive a
        // block.
        return body.callWithSelf(c.self, c.args, c.block);
    };
}

// The body of `define_method` and `define_singleton_method`: the block, or a block
// given as the second argument.
Value bodyArgument(const Call& c)
{
    // With two arguments the second must be a block, and it is used even when a block is also
    // given. With one argument the block is required.
    c.expectArguments(1, 2);
    if (c.args.size() == 2) {
        if (!c.args[1].isBlock())
            throw TypeError("wrong argument type " + c.args[1].classOf().inspect() + " (expected Proc)");
        return c.args[1];
    }
    if (!c.block.isBlock())
        throw ArgumentError("tried to create Proc object without a block");
    return c.block;
}

// Accepts identifier-like names: the first byte must be a letter, an underscore or any byte of
// 0x80 or above (so multibyte UTF-8 names pass), and later bytes may also be digits. For example
// "x1" passes, while "1x" and "" raise NameError carrying the name.
Symbol attributeName(const Value& v)
{
    Symbol name = arguments::name(v);
    const std::string& text = name.name();
    bool valid = !text.empty();
    if (valid) {
        auto c = static_cast<unsigned char>(text[0]);
        valid = std::isalpha(c) || c == '_' || c >= 0x80;
    }
    for (std::size_t i = 1; valid && i < text.size(); ++i) {
        auto d = static_cast<unsigned char>(text[i]);
        valid = std::isalnum(d) || d == '_' || d >= 0x80;
    }
    if (!valid)
        throw NameError("invalid attribute name `" + text + "'", Value(name));
    return name;
}

// Returns the defined method names in definition order: each name's reader comes before its
// writer, so `attr_accessor :a, :b` answers [:a, :a=, :b, :b=]. Names are validated one at a time
// inside the loop, so any methods defined before an invalid argument remain defined.
Value defineAttributes(const Call& c, bool reader, bool writer)
{
    auto& m = c.selfAs<Module>();
    std::vector<Symbol> defined;
    for (auto& arg : c.args) {
        Symbol name = attributeName(arg);
        // The instance variable is the attribute name with "@" in front, so `:size` reads and
        // writes "@size".
        Symbol ivar("@" + name.name());
        if (reader) {
            m.define(name, [ivar](const Call& c) {
                c.expectArguments(0);
                auto* fields = arguments::fields(c.self, false);
                // A missing field table reads as nil rather than raising.
                return fields ? fields->get(ivar) : Value();
            });
            defined.push_back(name);
        }
        if (writer) {
            Symbol setter(name.name() + "=");
            m.define(setter, [ivar](const Call& c) {
                c.expectArguments(1);
                auto* fields = arguments::fields(c.self, true);
                // A missing field table on the write path is reported as a frozen receiver.
                if (!fields)
                    throw RuntimeError("can't modify frozen " + c.self.classOf().inspect() + ": " + c.self.inspect());
                fields->set(ivar, c.args[0]);
                // The writer answers the assigned value, not the receiver.
                return c.args[0];
            });
            defined.push_back(setter);
        }
    }
    return arguments::symbols(defined);
}

// `class_eval`, `module_eval` and `instance_eval`: a block only.
MethodFunction evaluation(std::string name)
{
    return [name](const Call& c) {
        // A block takes precedence; it is then run with the receiver as self, no further arguments
        // and no block.
        if (c.block.isBlock()) {
            c.expectArguments(0);
            return c.block.asBlock().callWithSelf(c.self, {}, Value());
        }
        if (!c.args.empty())
            throw ArgumentError(name + ": code given as text cannot be run; pass a block");
        // Only reached with no block and no arguments, so this count check decides the error
        // message.
        c.expectArguments(1, 3);
        return Value();
    };
}

// `class_exec`, `module_exec` and `instance_exec`: the block with the arguments.
Value execution(const Call& c)
{
    if (!c.block.isBlock())
        throw ArgumentError("no block given (yield)");
    // Unlike the eval forms, the call's arguments follow the receiver into the block.
    return c.block.asBlock().callWithSelf(c.self, c.args, Value());
}

MethodFunction nilHook()
{
    // The default hooks take exactly one argument and do nothing, so an override can always call
    // `super`.
    return [](const Call& c) {
        c.expectArguments(1);
        return Value();
    };
}

MethodFunction comparison(bool orSame)
{
    // orSame separates `<` from `<=`. isBelow answers an optional: empty becomes nil, otherwise
    // its boolean is returned.
    return [orSame](const Call& c) {
        c.expectArguments(1);
        // Classes pass this check as Modules; any other argument raises TypeError.
        auto* other = dynamic_cast<Module*>(c.args[0].objectPointer().get());
        if (!other)
            throw TypeError("compared with non class/module");
        auto below = c.selfAs<Module>().isBelow(*other, orSame);
        return below ? Value(*below) : Value();
    };
}

void registerObjectOperations(Class& object)
{
    object.define("singleton_class", [](const Call& c) {
        c.expectArguments(0);
        // Makes the singleton class on first request, so calling `singleton_class` can itself
        // change the object model.
        return rt().singletonClassOf(c.self).self();
    });
    object.define("define_singleton_method", [](const Call& c) {
        Value body = bodyArgument(c);
        Symbol name = arguments::name(c.args[0]);
        // Non-objects get TypeError from singletonClassOf, after the body and name have already
        // been checked.
        rt().singletonClassOf(c.self).define(name, bodyFrom(body));
        return Value(name);
    });
    object.define("extend", [](const Call& c) {
        c.expectAtLeast(1);
        // Every argument is checked before any is applied, so one bad argument leaves the receiver
        // unextended.
        for (auto& arg : c.args) {
            auto* m = dynamic_cast<Module*>(arg.objectPointer().get());
            if (!m || m->isClass())
                throw TypeError("wrong argument type " + arg.classOf().inspect() + " (expected Module)");
        }
        for (auto& arg : c.args)
            rt().extend(c.self, arg.as<Module>());
        return c.self;
    });
    object.define("instance_exec", execution);
    object.define("instance_eval", evaluation("instance_eval"));
    object.define("methods", [](const Call& c) {
        c.expectArguments(0);
        // Uses the dispatch class, so singleton methods are included, with the same flag
        // `instance_methods` uses by default.
        return arguments::symbols(rt().dispatchClassOf(c.self).instanceMethods(true));
    });
}

void registerModuleOperations(Class& module)
{
    module.defineClassMethod("new", [](const Call& c) {
        c.expectArguments(0);
        Module& m = rt().anonymousModule();
        if (c.block.isBlock())
            c.block.asBlock().callWithSelf(m.self());
        return m.self();
    });

    module.define("class_variable_get", [](const Call& c) {
        c.expectArguments(1);
        return c.selfAs<Module>().classVariable(arguments::name(c.args[0]));
    });
    module.define("class_variable_set", [](const Call& c) {
        c.expectArguments(2);
        c.selfAs<Module>().setClassVariable(arguments::name(c.args[0]), c.args[1]);
        // Answers the assigned value, as assignment does.
        return c.args[1];
    });
    module.define("class_variable_defined?", [](const Call& c) {
        c.expectArguments(1);
        return Value(c.selfAs<Module>().hasClassVariable(arguments::name(c.args[0])));
    });

    module.define("alias_method", [](const Call& c) {
        c.expectArguments(2);
        Symbol newName = arguments::name(c.args[0]);
        c.selfAs<Module>().aliasMethod(newName, arguments::name(c.args[1]));
        return Value(newName);
    });
    module.define("remove_method", [](const Call& c) {
        // There is no count check: zero names does nothing. Names are removed one by one, so
        // removals before a failing name stay in effect.
        for (auto& name : c.args)
            c.selfAs<Module>().removeMethod(arguments::name(name));
        return c.self;
    });
    module.define("undef_method", [](const Call& c) {
        for (auto& name : c.args)
            c.selfAs<Module>().undefMethod(arguments::name(name));
        return c.self;
    });
    module.define("define_method", [](const Call& c) {
        Value body = bodyArgument(c);
        Symbol name = arguments::name(c.args[0]);
        c.selfAs<Module>().define(name, bodyFrom(body));
        return Value(name);
    });
    module.define("attr_reader", [](const Call& c) { return defineAttributes(c, true, false); });
    module.define("attr_writer", [](const Call& c) { return defineAttributes(c, false, true); });
    module.define("attr_accessor", [](const Call& c) { return defineAttributes(c, true, true); });
    module.define("instance_methods", [](const Call& c) {
        c.expectArguments(0, 1);
        // The flag defaults to true when no argument is given; any truthy argument also counts as
        // true.
        return arguments::symbols(c.selfAs<Module>().instanceMethods(c.args.empty() || c.args[0].truthy()));
    });

    module.define("append_features", [](const Call& c) {
        c.expectArguments(1);
        // This default is what actually performs the inclusion; Runtime::includeModule sends it as
        // a hook, so an override that skips `super` skips the inclusion.
        c.selfAs<Module>().appendFeatures(arguments::module(c.args[0]));
        return c.self;
    }, Visibility::Private);
    module.define("included", nilHook(), Visibility::Private);
    module.define("extended", nilHook(), Visibility::Private);

    module.define("class_eval", evaluation("class_eval"));
    module.define("module_eval", evaluation("module_eval"));
    module.define("class_exec", execution);
    module.define("module_exec", execution);

    module.define("remove_const", [](const Call& c) {
        c.expectArguments(1);
        std::string name = arguments::name(c.args[0]).name();
        // Only the first letter is checked here; the error carries the name as a symbol.
        if (name.empty() || !std::isupper(static_cast<unsigned char>(name[0])))
            throw NameError("wrong constant name " + name, Value(Symbol(name)));
        return c.selfAs<Module>().removeConstant(name);
    }, Visibility::Private);
    module.define("<", comparison(false));
    module.define("<=", comparison(true));
}

void registerClassOperations(Class& cls)
{
    // The superclass is optional and must be a Class instance. anonymousClass sends `inherited`
    // before the block runs, so the hook sees the class before its body is defined.
    cls.defineClassMethod("new", [](const Call& c) {
        c.expectArguments(0, 1);
        Class* superclass = nullptr;
        if (!c.args.empty()) {
            superclass = dynamic_cast<Class*>(c.args[0].objectPointer().get());
            if (!superclass)
                throw TypeError("superclass must be a Class (" + c.args[0].classOf().inspect() + " given)");
        }
        Class& made = rt().anonymousClass(superclass);
        if (c.block.isBlock())
            c.block.asBlock().callWithSelf(made.self());
        return made.self();
    });
    cls.define("inherited", nilHook(), Visibility::Private);
}

}

// These three run during Runtime construction, after bootstrap and the base methods; hooks are
// still off at this point.
void Runtime::registerReflectionMethods()
{
    registerObjectOperations(*object_);
    registerModuleOperations(*module_);
    registerClassOperations(*class_);
}

}
