/*
 * Implements two kinds of inheritable attribute by defining runtime operations as closures over
 * each attribute's symbols. class_attribute keeps values in per-class slots read through the
 * singleton class, with instance operations layered over instance variables. The cattr and mattr
 * forms share one class variable and differ only in the Owner function that picks the module an
 * instance operation goes through. registerClassAttributes exposes all of them on Class and
 * Module, turning runtime arguments into names and an options table via Declaration.
 */
#include "lib/support/core_ext/ClassAttributes.h"

#include "lib/support/core_ext/ArrayHelpers.h"
#include "lib/support/core_ext/Regex.h"
#include "runtime/Call.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"

namespace qw::support {

using runtime::Call;
using runtime::List;
using runtime::Runtime;
using runtime::Symbol;
using runtime::Visibility;

namespace {

// For class_attribute: on unless the key is present with a falsy value.
bool on(const Dictionary& options, const char* key)
{
    // Example: {instance_reader: nil} turns the reader off here, while notFalse below would keep
    // it on.
    const Value* v = options.find(Value::symbol(key));
    return !v || v->truthy();
}

// For the class-variable forms: on unless the key holds exactly false.
bool notFalse(const Dictionary& options, const char* key)
{
    // Only false itself turns an operation off; nil or a missing key leaves it on.
    const Value* v = options.find(Value::symbol(key));
    return !v || !v->isFalse();
}

// Objects, lists and dictionaries can hold instance variables; any other value yields nullptr, and
// the readers then fall back to the class's value.
const runtime::InstanceVariables* fieldsOf(const Value& v)
{
    if (v.isObject())
        return &v.asObject().fields();
    if (v.isList())
        return v.asList().fields();
    if (v.isDictionary())
        return v.asDictionary().fields();
    return nullptr;
}

void setField(const Value& v, Symbol ivar, const Value& value) { v.send("instance_variable_set", { Value(ivar), value }); }

std::string checkedName(const Value& name)
{
    // Example: "timeout_1" and "_x" pass, while "1x", "x?" and "a-b" raise NameError.
    static const Regex pattern("\\A[_A-Za-z]\\w*\\z");
    std::string text = name.isSymbol() ? name.asSymbol().name() : name.toText();
    if (!pattern.search(text))
        throw runtime::NameError("invalid attribute name", name);
    return text;
}

} // namespace

void class_attribute(Class& c, const std::vector<std::string>& names, const Dictionary& options)
{
    // Both flags also need instance_accessor, so instance_accessor: false removes the instance
    // reader, query and writer together.
    bool reader = on(options, "instance_accessor") && on(options, "instance_reader");
    bool writer = on(options, "instance_accessor") && on(options, "instance_writer");
    Class& meta = c.singletonClass();
    for (const std::string& text : names) {
        Symbol name(text), query(text + "?"), setter(text + "="), ivar("@" + text);
        // Declaring writes nil to this class's own slot, so redeclaring after A.x = 1 makes A.x
        // nil again, while a subclass that assigned its own value keeps it.
        c.setSlot(name, Value());
        // Example: with A.x = 1 and subclass B never assigned, B.x finds A's slot and answers 1;
        // B.x = 2 fills B's slot and A.x stays 1.
        meta.define(name, [name](const Call& call) {
            call.expectArguments(0);
            return call.selfAs<Class>().findSlot(name).value_or(Value());
        });
        meta.define(query, [name](const Call& call) {
            call.expectArguments(0);
            // Goes through the public reader, so a redefined reader decides the query's answer.
            return Value(call.self.publicSend(name).truthy());
        });
        meta.define(setter, [name, ivar](const Call& call) {
            call.expectArguments(1);
            Class& target = call.selfAs<Class>();
            // The slot written is the receiver's own, never the declaring class's.
            target.setSlot(name, call.args[0]);
            // One object's singleton class: that object reads the value from now on,
            // unless it holds its own.
            if (target.isSingleton() && !target.ownMethod(name)) {
                // Defined once per singleton class; later assignments only change the slot this
                // reader falls back to.
                target.define(name, [name, ivar](const Call& call) {
                    call.expectArguments(0);
                    if (auto* fields = fieldsOf(call.self); fields && fields->has(ivar))
                        return fields->get(ivar);
                    return Runtime::instance().singletonClassOf(call.self).self().send(name);
                });
            }
            return call.args[0];
        });
        if (reader) {
            // An instance's own @name wins once set, even when nil, because presence is checked
            // and not the value; without it the instance's class is asked through its public
            // reader.
            c.define(name, [name, ivar](const Call& call) {
                call.expectArguments(0);
                if (auto* fields = fieldsOf(call.self); fields && fields->has(ivar))
                    return fields->get(ivar);
                return call.self.classOf().self().publicSend(name);
            });
            c.define(query, [name](const Call& call) {
                call.expectArguments(0);
                return Value(call.self.send(name).truthy());
            });
        }
        if (writer) {
            // Writes only the instance's @name, which then shadows the class value for that
            // instance; the class slot is unchanged.
            c.define(setter, [ivar](const Call& call) {
                call.expectArguments(1);
                setField(call.self, ivar, call.args[0]);
                return call.args[0];
            });
        }
    }
}

namespace {

// The module whose class variable an instance operation reads: the declaring one
// (mattr), or the instance's class (cattr).
using Owner = std::function<Module&(const Value& self)>;

void declareReaders(Module& m, const std::vector<Value>& names, const Dictionary& options, const Owner& owner)
{
    // Uses notFalse, so instance_reader: nil still defines the instance reader.
    bool instance = notFalse(options, "instance_reader") && notFalse(options, "instance_accessor");
    for (auto& n : names) {
        std::string text = checkedName(n);
        Symbol name(text), variable("@@" + text);
        // An existing value is kept, so redeclaring does not reset the variable.
        if (!m.hasClassVariable(variable))
            m.setClassVariable(variable, Value());
        // The class-level reader reads the variable through the receiving module, while instance
        // readers go through owner.
        m.defineClassMethod(name, [variable](const Call& call) {
            call.expectArguments(0);
            return call.selfAs<Module>().classVariable(variable);
        });
        if (instance) {
            m.define(name, [variable, owner](const Call& call) {
                call.expectArguments(0);
                return owner(call.self).classVariable(variable);
            });
        }
    }
}

void declareWriters(Module& m, const std::vector<Value>& names, const Dictionary& options, const Owner& owner, bool create,
    const Value& block)
{
    bool instance = notFalse(options, "instance_writer") && notFalse(options, "instance_accessor");
    for (auto& n : names) {
        std::string text = checkedName(n);
        Symbol setter(text + "="), variable("@@" + text);
        // mattr_writer passes create as false, so mattr_accessor depends on mattr_reader running
        // first to create the variable.
        if (create && !m.hasClassVariable(variable))
            m.setClassVariable(variable, Value());
        m.defineClassMethod(setter, [variable](const Call& call) {
            call.expectArguments(1);
            call.selfAs<Module>().setClassVariable(variable, call.args[0]);
            return call.args[0];
        });
        if (instance) {
            m.define(setter, [variable, owner](const Call& call) {
                call.expectArguments(1);
                owner(call.self).setClassVariable(variable, call.args[0]);
                return call.args[0];
            });
        }
        // The block is called with no arguments once per name, and its value is assigned through
        // the class-level setter just defined.
        if (!block.isNil())
            m.self().send(setter, { block.call() });
    }
}

Owner instanceClass()
{
    // For cattr the module is the instance's class, so an instance of a subclass goes through the
    // subclass.
    return [](const Value& self) -> Module& { return self.classOf(); };
}

Owner declaring(Module& m)
{
    // For mattr every instance goes through the module that made the declaration.
    return [&m](const Value&) -> Module& { return m; };
}

} // namespace

void cattr_reader(Class& c, const std::vector<Value>& names, const Dictionary& options)
{
    declareReaders(c, names, options, instanceClass());
}

void cattr_writer(Class& c, const std::vector<Value>& names, const Dictionary& options, const Value& block)
{
    declareWriters(c, names, options, instanceClass(), true, block);
}

void mattr_reader(Module& m, const std::vector<Value>& names, const Dictionary& options)
{
    declareReaders(m, names, options, declaring(m));
}

void mattr_writer(Module& m, const std::vector<Value>& names, const Dictionary& options)
{
    declareWriters(m, names, options, declaring(m), false, Value());
}

namespace {

// The names and the options table of a declaration.
struct Declaration {
    std::vector<Value> names;
    std::shared_ptr<Dictionary> options;
    Value namesList() const { return Value(std::make_shared<List>(names)); }
};

Declaration declaration(const Call& call)
{
    // The arguments are copied so the options can be split off; whatever extract_options_bang
    // leaves in the list becomes the names.
    List list(std::vector<Value>(call.args.begin(), call.args.end()));
    auto options = extract_options_bang(list);
    return { list.items(), options };
}

} // namespace

void registerClassAttributes(Runtime& rt)
{
    Class& cls = rt.classNamed("Class");
    Class& module = rt.classNamed("Module");
    cls.define("class_attribute", [](const Call& call) {
        auto d = declaration(call);
        std::vector<std::string> names;
        // Unlike the cattr and mattr forms, these names get no checkedName pattern check.
        for (auto& n : d.names)
            names.push_back(n.isSymbol() ? n.asSymbol().name() : n.toText());
        class_attribute(call.selfAs<Class>(), names, *d.options);
        return d.namesList();
    });
    cls.define("cattr_reader", [](const Call& call) {
        auto d = declaration(call);
        cattr_reader(call.selfAs<Class>(), d.names, *d.options);
        return d.namesList();
    });
    cls.define("cattr_writer", [](const Call& call) {
        auto d = declaration(call);
        cattr_writer(call.selfAs<Class>(), d.names, *d.options, call.block);
        return d.namesList();
    });
    // Reader and writer share the options; the block goes only to the writer, which runs after the
    // reader has created the variable as nil, so the block's value replaces that nil.
    cls.define("cattr_accessor", [](const Call& call) {
        auto d = declaration(call);
        cattr_reader(call.selfAs<Class>(), d.names, *d.options);
        cattr_writer(call.selfAs<Class>(), d.names, *d.options, call.block);
        return d.namesList();
    });
    cls.define("singleton_class?", [](const Call& call) {
        call.expectArguments(0);
        return Value(call.selfAs<Class>().isSingleton());
    }, Visibility::Private);
    module.define("mattr_reader", [](const Call& call) {
        auto d = declaration(call);
        mattr_reader(call.selfAs<Module>(), d.names, *d.options);
        return d.namesList();
    });
    module.define("mattr_writer", [](const Call& call) {
        auto d = declaration(call);
        mattr_writer(call.selfAs<Module>(), d.names, *d.options);
        return d.namesList();
    });
    module.define("mattr_accessor", [](const Call& call) {
        auto d = declaration(call);
        mattr_reader(call.selfAs<Module>(), d.names, *d.options);
        mattr_writer(call.selfAs<Module>(), d.names, *d.options);
        return d.namesList();
    });
}

} // namespace qw::support
