// The methods that every value answers by name, registered when the runtime starts.
#include <algorithm>
#include <limits>

#include "runtime/ArgumentError.h"
#include "runtime/MethodArguments.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

namespace {

Value sendFrom(const Call& c, bool publicOnly)
{
    c.expectAtLeast(1);
    // The first argument names the method, and the rest, with the block, are passed on. publicOnly
    // goes to Runtime::send as given: false for send and __send__, true for public_send.
    return Runtime::instance().send(c.self, arguments::name(c.args[0]), c.args.subspan(1), c.block, publicOnly);
}

void registerBasicObject(Class& c)
{
    c.define("initialize", [](const Call& c) {
        // The default initialize takes no arguments and returns the empty Value().
        c.expectArguments(0);
        return Value();
    }, Visibility::Private);
    c.define("==", [](const Call& c) {
        c.expectArguments(1);
        return Value(c.self == c.args[0]);
    });
    // != sends "==", so a class that redefines == gets a matching !=.
    c.define("!=", [](const Call& c) {
        c.expectArguments(1);
        return Value(!c.self.send("==", { c.args[0] }).truthy());
    });
    c.define("!", [](const Call& c) { return Value(!c.self.truthy()); });
    // equal? tests identity through identical, which a redefined == does not affect.
    c.define("equal?", [](const Call& c) {
        c.expectArguments(1);
        return Value(c.self.identical(c.args[0]));
    });
    c.define("__send__", [](const Call& c) { return sendFrom(c, false); });
    c.define("method_missing", [](const Call& c) -> Value {
        c.expectAtLeast(1);
        Symbol name = arguments::name(c.args[0]);
        // The error carries the method's name as a Symbol. The message reads, for example,
        // "undefined method `foo' for " followed by the receiver's description.
        throw NoMethodError("undefined method `" + name.name() + "' for " + Runtime::instance().describeReceiver(c.self), Value(name));
    }, Visibility::Private);
    c.define("respond_to_missing?", [](const Call& c) {
        // It takes the method name and the include-private flag, and always answers false.
        c.expectArguments(2);
        return Value(false);
    }, Visibility::Private);
}

void registerObject(Class& c)
{
    c.define("class", [](const Call& c) { return c.self.classOf().self(); });
    // Objects answer through their own inspect override, such as UrlRequest::inspect; other values
    // use Value's own.
    c.define("inspect", [](const Call& c) { return Value(c.self.isObject() ? c.self.asObject().inspect() : c.self.inspect()); });
    c.define("to_s", [](const Call& c) { return Value(c.self.isObject() ? c.self.asObject().toText() : c.self.toText()); });
    c.define("nil?", [](const Call& c) { return Value(c.self.isNil()); });
    c.define("respond_to?", [](const Call& c) {
        c.expectArguments(1, 2);
        // The optional second argument is passed on by its truthiness; when it is absent, false is
        // passed.
        return Value(c.self.respondsTo(arguments::name(c.args[0]), c.args.size() > 1 && c.args[1].truthy()));
    });
    c.define("send", [](const Call& c) { return sendFrom(c, false); });
    c.define("public_send", [](const Call& c) { return sendFrom(c, true); });
    c.define("dup", [](const Call& c) { return c.self.dup(); });
    c.define("eql?", [](const Call& c) {
        c.expectArguments(1);
        return Value(c.self.eql(c.args[0]));
    });
    // The shift clears the top bit of a 64-bit hash, so the result always fits a non-negative
    // int64. For example, all ones becomes 0x7FFFFFFFFFFFFFFF.
    c.define("hash", [](const Call& c) { return Value(static_cast<std::int64_t>(c.self.hash() >> 1)); });
    c.define("===", [](const Call& c) {
        c.expectArguments(1);
        // === is sent as "==", so a redefined == also serves case tests.
        return c.self.send("==", { c.args[0] });
    });
    auto isA = [](const Call& c) {
        c.expectArguments(1);
        // The same lambda serves is_a? and kind_of?. It tests the dispatch class against the
        // argument's ancestry.
        return Value(Runtime::instance().dispatchClassOf(c.self).isSubclassOf(arguments::module(c.args[0])));
    };
    c.define("is_a?", isA);
    c.define("kind_of?", isA);
    c.define("instance_of?", [](const Call& c) {
        c.expectArguments(1);
        // instance_of? compares the class itself by address, with no ancestors, and uses classOf
        // rather than dispatchClassOf.
        return Value(&c.self.classOf() == &arguments::module(c.args[0]));
    });
    c.define("instance_variable_get", [](const Call& c) {
        c.expectArguments(1);
        Symbol name = arguments::name(c.args[0]);
        auto* fields = arguments::fields(c.self, false);
        // A value without fields gives the empty Value() for any name.
        return fields ? fields->get(name) : Value();
    });
    c.define("instance_variable_set", [](const Call& c) {
        c.expectArguments(2);
        Symbol name = arguments::name(c.args[0]);
        auto* fields = arguments::fields(c.self, true);
        // fields asked for writing comes back null when the value cannot be modified, and that is
        // reported as frozen.
        if (!fields)
            throw RuntimeError("can't modify frozen " + c.self.classOf().inspect() + ": " + c.self.inspect());
        fields->set(name, c.args[1]);
        return c.args[1];
    });
    c.define("instance_variable_defined?", [](const Call& c) {
        c.expectArguments(1);
        Symbol name = arguments::name(c.args[0]);
        auto* fields = arguments::fields(c.self, false);
        return Value(fields && fields->has(name));
    });
    c.define("instance_variables", [](const Call& c) {
        std::vector<Symbol> names;
        if (auto* fields = arguments::fields(c.self, false)) {
            // Names are listed in the order entries() gives them.
            for (auto& [name, value] : fields->entries())
                names.push_back(name);
        }
        return arguments::symbols(names);
    });
}

void registerModule(Class& c)
{
    c.define("name", [](const Call& c) {
        auto& m = c.selfAs<Module>();
        // An anonymous module's name is the empty Value().
        return m.name().empty() ? Value() : Value(m.name());
    });
    c.define("===", [](const Call& c) {
        c.expectArguments(1);
        // The roles are reversed from Object#===: the argument's class is tested against this
        // module, so Integer === 3 asks whether 3 is an Integer.
        return Value(Runtime::instance().dispatchClassOf(c.args[0]).isSubclassOf(c.selfAs<Module>()));
    });
    c.define("ancestors", [](const Call& c) {
        auto list = std::make_shared<List>();
        for (Module* m : c.selfAs<Module>().ancestors())
            list->push(m->self());
        return Value(list);
    });
    c.define("include", [](const Call& c) {
        c.expectAtLeast(1);
        // Each module goes in front of the ones before it, as with separate includes.
        for (auto& m : c.args)
            c.selfAs<Module>().include(arguments::module(m));
        return c.self;
    });
    c.define("include?", [](const Call& c) {
        c.expectArguments(1);
        auto& m = arguments::module(c.args[0]);
        // This is false for the module itself and for any class; it is true only for a non-class
        // module among the ancestors.
        return Value(&m != &c.selfAs<Module>() && !m.isClass() && c.selfAs<Module>().hasAncestor(m));
    });
    c.define("const_get", [](const Call& c) {
        c.expectArguments(1);
        std::string path = arguments::name(c.args[0]).name();
        auto& self = c.selfAs<Module>();
        // On Object, or for a path starting with "::", the path resolves as given. Otherwise it is
        // put under this module's name: Foo.const_get(:Bar) resolves "Foo::Bar".
        if (&self == &Runtime::instance().objectClass() || path.starts_with("::"))
            return Runtime::instance().resolveConstant(path);
        return Runtime::instance().resolveConstant(self.name() + "::" + path);
    });
    c.define("const_set", [](const Call& c) {
        c.expectArguments(2);
        std::string name = arguments::name(c.args[0]).name();
        auto& self = c.selfAs<Module>();
        // Names are qualified as in const_get, but here a "::" prefix gets no special case.
        Runtime::instance().setConstant(&self == &Runtime::instance().objectClass() ? name : self.name() + "::" + name, c.args[1]);
        return c.args[1];
    });
    c.define("const_defined?", [](const Call& c) {
        c.expectArguments(1);
        // Only this module's own table is consulted, with no path resolution.
        return Value(c.selfAs<Module>().constant(arguments::name(c.args[0]).name()).has_value());
    });
    c.define("constants", [](const Call& c) { return arguments::symbols(c.selfAs<Module>().constantNames()); });
    // The lambda keeps its own copy: an initializer_list's elements end with the call.
    auto visibilityTest = [](std::initializer_list<Visibility> visibilities) {
        return [accepted = std::vector<Visibility>(visibilities)](const Call& c) {
            c.expectArguments(1);
            auto v = c.selfAs<Module>().methodVisibility(arguments::name(c.args[0]));
            // A method with no visibility (undefined) always gives false. method_defined? accepts
            // public and protected but not private.
            return Value(v && std::find(accepted.begin(), accepted.end(), *v) != accepted.end());
        };
    };
    c.define("method_defined?", visibilityTest({ Visibility::Public, Visibility::Protected }));
    c.define("public_method_defined?", visibilityTest({ Visibility::Public }));
    c.define("protected_method_defined?", visibilityTest({ Visibility::Protected }));
    c.define("private_method_defined?", visibilityTest({ Visibility::Private }));
    auto setVisibility = [](Visibility v) {
        return [v](const Call& c) {
            // Each named method gets the visibility; with no names, nothing changes and the module
            // is returned.
            for (auto& name : c.args)
                c.selfAs<Module>().setVisibility(arguments::name(name), v);
            return c.self;
        };
    };
    c.define("public", setVisibility(Visibility::Public));
    c.define("protected", setVisibility(Visibility::Protected));
    c.define("private", setVisibility(Visibility::Private));
}

void registerClass(Class& c)
{
    c.define("new", [](const Call& c) { return c.selfAs<Class>().newInstance(c.args, c.block); });
    c.define("superclass", [](const Call& c) {
        // A class with no superclass gives the empty Value().
        auto* super = c.selfAs<Class>().superclass();
        return super ? super->self() : Value();
    });
}

// The built-in values are made by their own constructors, not by allocation.
void registerValueConstructors(Runtime& runtime)
{
    runtime.classNamed("Hash").defineClassMethod("new", [](const Call& c) {
        auto dict = std::make_shared<Dictionary>();
        auto& cls = c.selfAs<Class>();
        if (&cls != &Runtime::instance().classNamed("Hash"))
            dict->setSubclass(&cls);
        // initialize is sent after the subclass is set, so a subclass's own initialize runs on the
        // new value.
        Value v(dict);
        v.send("initialize", c.args, c.block);
        return v;
    });
    runtime.classNamed("Hash").define("initialize", [](const Call& c) {
        // With a block, no argument is allowed; without one, at most a single default value.
        // Hash.new(0) sets the default 0, and Hash.new(0) { } raises.
        c.expectArguments(0, c.block.isNil() ? 1 : 0);
        auto& dict = c.self.asDictionary();
        if (!c.block.isNil())
            dict.setDefaultBlock(c.block);
        else if (!c.args.empty())
            dict.setDefaultValue(c.args[0]);
        return Value();
    }, Visibility::Private);
    runtime.classNamed("Array").defineClassMethod("new", [](const Call& c) {
        auto list = std::make_shared<List>();
        auto& cls = c.selfAs<Class>();
        if (&cls != &Runtime::instance().classNamed("Array"))
            list->setSubclass(&cls);
        Value v(list);
        v.send("initialize", c.args, c.block);
        return v;
    });
    runtime.classNamed("Array").define("initialize", [](const Call& c) {
        c.expectArguments(0, 2);
        auto& list = c.self.asList();
        // The items are cleared first, so calling initialize again starts from an empty list.
        list.items().clear();
        if (c.args.empty())
            return Value();
        if (c.args.size() == 1 && c.args[0].isList()) {
            // A single list argument is copied: Array.new([1, 2]) gives [1, 2].
            list.items() = c.args[0].asList().items();
            return Value();
        }
        auto n = c.args[0].asInteger();
        if (n < 0)
            throw ArgumentError("negative array size");
        for (std::int64_t i = 0; i < n; ++i)
            list.push(c.block.isNil() ? (c.args.size() > 1 ? c.args[1] : Value()) : c.block.call({ Value(i) }));
        return Value();
    }, Visibility::Private);
    runtime.classNamed("String").defineClassMethod("new", [](const Call& c) {
        c.expectArguments(0, 1);
        return Value(c.args.empty() ? std::string() : c.args[0].asText());
    });
    runtime.classNamed("Range").defineClassMethod("new", [](const Call& c) {
        c.expectArguments(2, 3);
        // The endpoints must be comparable, unless either is nil. Range.new(1, "a") raises, while
        // Range.new(1, nil) is accepted.
        if (c.args[0].compare(c.args[1]) == std::nullopt && !c.args[0].isNil() && !c.args[1].isNil())
            throw ArgumentError("bad value for range");
        return Value::range(c.args[0], c.args[1], c.args.size() > 2 && c.args[2].truthy());
    });
    runtime.classNamed("Proc").defineClassMethod("new", [](const Call& c) -> Value {
        if (!c.block.isBlock())
            throw ArgumentError("tried to create Proc object without a block");
        // The block itself is returned, not a new Proc.
        return c.block;
    });
    for (const char* name : { "NilClass", "TrueClass", "FalseClass", "Integer", "Float", "Symbol", "Time" }) {
        // Each of these classes answers new with a NoMethodError, as if it had no new.
        runtime.classNamed(name).defineClassMethod("new", [](const Call& c) -> Value {
            throw NoMethodError("undefined method `new' for " + c.selfAs<Class>().inspect() + ":Class", Value(Symbol("new")));
        });
    }
}

}

void Runtime::registerBaseMethods()
{
    // method_missing and respond_to_missing? are read back only after registerBasicObject has
    // defined them, so this order is needed.
    registerBasicObject(*basicObject_);
    registerObject(*object_);
    registerModule(*module_);
    registerClass(*class_);
    registerValueConstructors(*this);
    baseMethodMissing_ = basicObject_->ownMethod("method_missing");
    baseRespondToMissing_ = basicObject_->ownMethod("respond_to_missing?");
}

}
