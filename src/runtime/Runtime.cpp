/*
 * Builds and holds the object model. The constructor bootstraps BasicObject, Object, Module and
 * Class, defines the built-in value and error classes, registers the base and reflection methods,
 * and only then sets booted_, which enables hooks. Classes and modules are made together with
 * their singleton class under the write lock, owned by all_, and each creation bumps the
 * generation. Constant paths are split on "::" and resolved from Object. send dispatches through
 * the receiver's dispatch class and falls back to method_missing, while raise maps an error class
 * to a C++ exception through raisers_.
 */
#include "runtime/Runtime.h"

#include <cstdio>
#include <mutex>

#include "runtime/ArgumentError.h"
#include "runtime/IndexError.h"
#include "runtime/KeyError.h"
#include "runtime/NoMethodError.h"
#include "runtime/RangeError.h"
#include "runtime/RuntimeError.h"
#include "runtime/StackGuard.h"
#include "runtime/SystemStackError.h"
#include "runtime/TypeError.h"
#include "runtime/ZeroDivisionError.h"

namespace qw::runtime {

// Set inside the constructor before bootstrap, so code run during construction can reach the
// runtime before instance() has returned.
Runtime* Runtime::current_ = nullptr;

namespace {

// The first byte must be ASCII A–Z, and every byte must be alphanumeric, an underscore or 0x80 or
// above. "Foo_1" passes; "foo" and a name starting with a multibyte letter fail.
bool validConstantName(std::string_view name)
{
    if (name.empty())
        return false;
    auto first = static_cast<unsigned char>(name[0]);
    if (!(first >= 'A' && first <= 'Z'))
        return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (!(std::isalnum(c) || c == '_' || c >= 0x80))
            return false;
    }
    return true;
}

// "::A::B" gives ["A", "B"], "A" gives ["A"], "" gives [""] and "A::" gives ["A", ""]. There is
// always at least one piece, and empty pieces are rejected later by validConstantName.
std::vector<std::string_view> splitPath(std::string_view path)
{
    std::vector<std::string_view> pieces;
    if (path.starts_with("::"))
        path.remove_prefix(2);
    while (true) {
        auto at = path.find("::");
        pieces.push_back(path.substr(0, at));
        if (at == std::string_view::npos)
            break;
        path.remove_prefix(at + 2);
    }
    return pieces;
}

Module* moduleOf(const Value& v) { return dynamic_cast<Module*>(v.objectPointer().get()); }

// Constants under Object get no prefix; in module A, "Inner" is named "A::Inner".
std::string constantPrefix(const Module& scope, const Runtime& runtime)
{
    return &scope == &runtime.objectClass() ? "" : scope.name() + "::";
}

}

Runtime& Runtime::instance()
{
    static Runtime* runtime = new Runtime;  // never destroyed: classes outlive static destructors
    return *runtime;
}

void registerLibrary() { Runtime::instance(); }

Runtime::Runtime()
{
    // booted_ is set last, so runHook and includeModule skip hooks for every class made during
    // construction.
    current_ = this;
    bootstrap();
    registerBaseMethods();
    registerReflectionMethods();
    booted_ = true;
}

// The singleton class's superclass is the superclass's singleton class, or Class for a root class,
// so class-level methods are inherited along the same chain. all_ owns both objects; everything
// else holds raw pointers. changed() bumps the generation so the per-thread lookup caches refresh.
Class& Runtime::makeClass(std::string name, Class* superclass)
{
    std::unique_lock lock(mutex_);
    auto c = std::make_shared<Class>(Module::Key(), class_, std::move(name), superclass);
    auto meta = std::make_shared<Class>(Module::Key(), class_, std::string(), superclass ? superclass->singleton_ : class_);
    meta->attached_ = c.get();
    meta->singletonClass_ = true;
    c->singleton_ = meta.get();
    all_.push_back(c);
    all_.push_back(meta);
    // While bootstrap makes the first four classes, class_ is still null; bootstrap patches those
    // pointers afterwards.
    changed();
    return *c;
}

Module& Runtime::makeModule(std::string name)
{
    std::unique_lock lock(mutex_);
    auto m = std::make_shared<Module>(Module::Key(), module_, std::move(name), false);
    // A module's singleton class inherits from Module, so module-level operations come from
    // Module.
    auto meta = std::make_shared<Class>(Module::Key(), class_, std::string(), module_);
    meta->attached_ = m.get();
    meta->singletonClass_ = true;
    m->singleton_ = meta.get();
    all_.push_back(m);
    all_.push_back(meta);
    changed();
    return *m;
}

void Runtime::bootstrap()
{
    // BasicObject, Object, Module and Class refer to each other: make them first, then
    // give each its class and its singleton class.
    basicObject_ = &makeClass("BasicObject", nullptr);
    object_ = &makeClass("Object", basicObject_);
    module_ = &makeClass("Module", object_);
    class_ = &makeClass("Class", module_);
    for (Class* c : { basicObject_, object_, module_, class_ }) {
        // These were null when makeClass ran, because Class itself did not exist yet.
        c->class_ = class_;
        c->singleton_->class_ = class_;
    }
    // BasicObject's singleton class was made with superclass class_, which was still null at that
    // time; this completes the chain that ends at Class.
    basicObject_->singleton_->superclass_ = class_;
    for (Class* c : { basicObject_, object_, module_, class_ })
        object_->setConstant(c->name(), c->self());

    // Defined before booted_ is set, so none of these sends `inherited`. kindClasses_ is indexed
    // by Value::Kind, and the Object kind maps to Object itself.
    auto& numeric = defineClass("Numeric");
    kindClasses_[int(Value::Kind::Nil)] = &defineClass("NilClass");
    kindClasses_[int(Value::Kind::True)] = &defineClass("TrueClass");
    kindClasses_[int(Value::Kind::False)] = &defineClass("FalseClass");
    kindClasses_[int(Value::Kind::Integer)] = &defineClass("Integer", &numeric);
    kindClasses_[int(Value::Kind::Float)] = &defineClass("Float", &numeric);
    kindClasses_[int(Value::Kind::Text)] = &defineClass("String");
    kindClasses_[int(Value::Kind::Symbol)] = &defineClass("Symbol");
    kindClasses_[int(Value::Kind::List)] = &defineClass("Array");
    kindClasses_[int(Value::Kind::Dictionary)] = &defineClass("Hash");
    kindClasses_[int(Value::Kind::Range)] = &defineClass("Range");
    kindClasses_[int(Value::Kind::Time)] = &defineClass("Time");
    kindClasses_[int(Value::Kind::Object)] = object_;
    kindClasses_[int(Value::Kind::Block)] = &defineClass("Proc");

    // The superclass is looked up by name, so a parent error class must be registered before its
    // children, as the order below follows.
    auto error = [this](const char* name, const char* super, auto thrower) {
        Class& c = defineClass(name, super ? &classNamed(super) : nullptr);
        raisers_[&c] = thrower;
    };
    error("Exception", nullptr, [](Class& c, std::string m) { throw Exception(c, std::move(m)); });
    error("StandardError", "Exception", [](Class& c, std::string m) { throw StandardError(c, std::move(m)); });
    error("ArgumentError", "StandardError", [](Class& c, std::string m) { throw ArgumentError(c, std::move(m)); });
    error("NameError", "StandardError", [](Class& c, std::string m) { throw NameError(c, std::move(m)); });
    error("NoMethodError", "NameError", [](Class& c, std::string m) { throw NoMethodError(c, std::move(m)); });
    error("TypeError", "StandardError", [](Class& c, std::string m) { throw TypeError(c, std::move(m)); });
    error("IndexError", "StandardError", [](Class& c, std::string m) { throw IndexError(c, std::move(m)); });
    error("KeyError", "IndexError", [](Class& c, std::string m) { throw KeyError(c, std::move(m)); });
    error("ZeroDivisionError", "StandardError", [](Class& c, std::string m) { throw ZeroDivisionError(c, std::move(m)); });
    error("RuntimeError", "StandardError", [](Class& c, std::string m) { throw RuntimeError(c, std::move(m)); });
    error("RangeError", "StandardError", [](Class& c, std::string m) { throw RangeError(c, std::move(m)); });
    error("SystemStackError", "Exception", [](Class& c, std::string m) { throw SystemStackError(c, std::move(m)); });
}

Module& Runtime::containerOf(std::string_view qualifiedName, std::string_view& simpleName)
{
    if (qualifiedName.starts_with("::"))
        qualifiedName.remove_prefix(2);
    auto at = qualifiedName.rfind("::");
    simpleName = at == std::string_view::npos ? qualifiedName : qualifiedName.substr(at + 2);
    if (!validConstantName(simpleName))
        throw NameError("wrong constant name " + std::string(simpleName), Value(Symbol(simpleName)));
    if (at == std::string_view::npos)
        return *object_;
    return moduleNamed(qualifiedName.substr(0, at));
}

Class& Runtime::defineClass(std::string_view qualifiedName, Class* superclass)
{
    std::string_view simple;
    Module& container = containerOf(qualifiedName, simple);
    std::optional<Value> existing;
    {
        std::shared_lock lock(mutex_);
        if (auto it = container.constants_.find(Symbol(simple)); it != container.constants_.end())
            existing = it->second;
    }
    if (existing) {
        auto* c = dynamic_cast<Class*>(existing->objectPointer().get());
        if (!c)
            throw TypeError(std::string(simple) + " is not a class");
        // Reopening without a superclass accepts any existing one; only an explicit, different
        // superclass raises the mismatch.
        if (superclass && c->superclass_ != superclass)
            throw TypeError("superclass mismatch for class " + std::string(simple));
        return *c;
    }
    Class& super = superclass ? *superclass : *object_;
    checkSuperclass(super);
    Class& c = makeClass(constantPrefix(container, *this) + std::string(simple), &super);
    // The constant is set before `inherited` runs, so the hook already sees the class under its
    // name.
    container.setConstant(simple, c.self());
    static const Symbol inherited("inherited");
    runHook(super.self(), inherited, c.self());
    return c;
}

Module& Runtime::defineModule(std::string_view qualifiedName)
{
    std::string_view simple;
    Module& container = containerOf(qualifiedName, simple);
    std::optional<Value> existing;
    {
        std::shared_lock lock(mutex_);
        if (auto it = container.constants_.find(Symbol(simple)); it != container.constants_.end())
            existing = it->second;
    }
    if (existing) {
        auto* m = moduleOf(*existing);
        // Classes are Modules, so an existing class is explicitly rejected here.
        if (!m || m->isClass())
            throw TypeError(std::string(simple) + " is not a module");
        return *m;
    }
    Module& m = makeModule(constantPrefix(container, *this) + std::string(simple));
    container.setConstant(simple, m.self());
    return m;
}

Class& Runtime::anonymousClass(Class* superclass)
{
    Class& super = superclass ? *superclass : *object_;
    checkSuperclass(super);
    Class& c = makeClass(std::string(), &super);
    static const Symbol inherited("inherited");
    runHook(super.self(), inherited, c.self());
    return c;
}

Module& Runtime::anonymousModule() { return makeModule(std::string()); }

void Runtime::checkSuperclass(const Class& superclass) const
{
    // Both errors are raised before anything is made, so a rejected superclass leaves no class
    // behind.
    if (superclass.isSingleton())
        throw TypeError("can't make subclass of singleton class");
    if (&superclass == class_)
        throw TypeError("can't make subclass of Class");
}

void Runtime::runHook(const Value& receiver, Symbol hook, const Value& argument) const
{
    if (!booted_)
        return;
    // The argument array lives on this stack frame, so Args stays valid for the whole send.
    Value args[] = { argument };
    send(receiver, hook, Args(args), Value());
}

void Runtime::includeModule(Module& base, Module& m)
{
    if (!booted_) {
        // During bootstrap no hook can run, so the default inclusion is applied directly.
        m.appendFeatures(base);
        return;
    }
    static const Symbol appendFeatures("append_features");
    static const Symbol included("included");
    // `append_features` goes first, so an override that does not call `super` prevents the
    // inclusion, and `included` still follows.
    runHook(m.self(), appendFeatures, base.self());
    runHook(m.self(), included, base.self());
}

Class& Runtime::singletonClassOf(const Value& v)
{
    if (!v.isObject())
        throw TypeError("can't define singleton");
    Object& object = v.asObject();
    // The check and the creation happen under one write lock, so concurrent callers all get the
    // same singleton class. Classes and modules already have theirs from makeClass and return
    // early.
    std::unique_lock lock(mutex_);
    if (object.singleton_)
        return *object.singleton_;
    // The singleton class of an object that is not a class has a singleton class of its
    // own as well, so that it inherits the class-level operations of the object's class.
    Class* super = object.class_;
    auto singleton = std::make_shared<Class>(Module::Key(), class_, std::string(), super);
    singleton->attached_ = &object;
    singleton->singletonClass_ = true;
    // For an instance of Foo, the singleton's own singleton class inherits from Foo's singleton
    // class; the object owns both through ownSingleton_.
    if (super->singleton_) {
        auto meta = std::make_shared<Class>(Module::Key(), class_, std::string(), super->singleton_);
        meta->attached_ = singleton.get();
        meta->singletonClass_ = true;
        singleton->singleton_ = meta.get();
        singleton->ownSingleton_ = std::move(meta);
    }
    object.singleton_ = singleton.get();
    object.ownSingleton_ = std::move(singleton);
    changed();
    return *object.singleton_;
}

void Runtime::extend(const Value& object, Module& m)
{
    if (m.isClass())
        throw TypeError("wrong argument type Class (expected Module)");
    // Inclusion into the singleton class calls appendFeatures directly, not the `append_features`
    // hook; only `extended` is sent.
    m.appendFeatures(singletonClassOf(object));
    static const Symbol extended("extended");
    runHook(m.self(), extended, object);
}

std::optional<Value> Runtime::constant(std::string_view path) const
{
    Module* scope = object_;
    auto pieces = splitPath(path);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!validConstantName(pieces[i]))
            return std::nullopt;
        auto v = scope->constant(pieces[i]);
        if (!v || i + 1 == pieces.size())
            return v;
        scope = moduleOf(*v);
        if (!scope)
            return std::nullopt;
    }
    return std::nullopt;
}

Value Runtime::resolveConstant(std::string_view path) const
{
    Module* scope = object_;
    auto pieces = splitPath(path);
    // The loop has no end condition because splitPath always yields at least one piece and the
    // last one returns.
    for (std::size_t i = 0;; ++i) {
        std::string piece(pieces[i]);
        if (!validConstantName(piece))
            throw NameError("wrong constant name " + piece, Value(Symbol(piece)));
        auto v = scope->constant(piece);
        if (!v)
            throw NameError("uninitialized constant " + constantPrefix(*scope, *this) + piece, Value(Symbol(piece)));
        if (i + 1 == pieces.size())
            return *v;
        scope = moduleOf(*v);
        if (!scope)
            throw TypeError(v->inspect() + " is not a class/module");
    }
}

void Runtime::setConstant(std::string_view path, Value v)
{
    std::string_view simple;
    // The container must already exist; an invalid last name raises NameError.
    containerOf(path, simple).setConstant(simple, std::move(v));
}

Class& Runtime::classNamed(std::string_view path) const
{
    Value v = resolveConstant(path);
    auto* c = dynamic_cast<Class*>(v.objectPointer().get());
    if (!c)
        throw TypeError(std::string(path) + " is not a class");
    return *c;
}

Module& Runtime::moduleNamed(std::string_view path) const
{
    Value v = resolveConstant(path);
    auto* m = moduleOf(v);
    if (!m)
        throw TypeError(std::string(path) + " is not a class/module");
    return *m;
}

Class& Runtime::classOf(const Value& v) const
{
    // Objects report their own class; lists and dictionaries may carry a subclass; every other
    // kind uses the kind table.
    switch (v.kind()) {
    case Value::Kind::Object: return v.asObject().objectClass();
    case Value::Kind::List:
        if (auto* c = v.asList().subclass())
            return *c;
        break;
    case Value::Kind::Dictionary:
        if (auto* c = v.asDictionary().subclass())
            return *c;
        break;
    default: break;
    }
    return *kindClasses_[int(v.kind())];
}

Class& Runtime::dispatchClassOf(const Value& v) const
{
    // An object's dispatch class can differ from its class, while non-objects dispatch through the
    // class itself.
    if (v.isObject())
        return v.asObject().dispatchClass();
    return classOf(v);
}

Value Runtime::send(const Value& receiver, Symbol name, Args args, const Value& block, bool publicOnly) const
{
    // The guard lives for the whole dispatch, including the called method.
    DispatchGuard guard;
    Class& c = dispatchClassOf(receiver);
    if (const Method* m = c.findMethod(name)) {
        if (publicOnly && m->visibility != Visibility::Public) {
            throw NoMethodError(std::string(m->visibility == Visibility::Private ? "private" : "protected") + " method `"
                    + name.name() + "' called for " + describeReceiver(receiver),
                Value(name));
        }
        return m->function(Call(receiver, args, block, *m, c));
    }
    static const Symbol methodMissing("method_missing");
    const Method* missing = c.findMethod(methodMissing);
    // The base method_missing counts as absent, so the error is raised here with the message built
    // from describeReceiver.
    if (!missing || missing == baseMethodMissing_)
        throw NoMethodError("undefined method `" + name.name() + "' for " + describeReceiver(receiver), Value(name));
    std::vector<Value> withName;
    withName.reserve(args.size() + 1);
    // The name comes first, so send(x, :foo, [1, 2]) becomes method_missing(:foo, 1, 2).
    withName.emplace_back(name);
    withName.insert(withName.end(), args.begin(), args.end());
    return missing->function(Call(receiver, Args(withName), block, *missing, c));
}

bool Runtime::respondsTo(const Value& receiver, Symbol name, bool includePrivate) const
{
    Class& c = dispatchClassOf(receiver);
    // Protected methods count as responding; private ones count only when includePrivate is set.
    if (const Method* m = c.findMethod(name))
        return includePrivate || m->visibility != Visibility::Private;
    static const Symbol respondToMissing("respond_to_missing?");
    const Method* missing = c.findMethod(respondToMissing);
    if (!missing || missing == baseRespondToMissing_)
        return false;
    Value args[] = { Value(name), Value(includePrivate) };
    return missing->function(Call(receiver, Args(args), Value(), *missing, c)).truthy();
}

std::string Runtime::describeReceiver(const Value& receiver) const
{
    // While inspect is running, a nested call (for example, from an error raised inside inspect)
    // skips inspect and falls back to the default text, which prevents endless recursion.
    thread_local int depth = 0;
    Class& c = classOf(receiver);
    std::string text;
    if (depth == 0) {
        ++depth;
        try {
            text = receiver.inspect();
        } catch (...) {
            // An inspect that throws is treated like empty text and gets the default form.
            text.clear();
        }
        --depth;
    }
    if (text.empty() || text.size() > 65) {
        char buf[32];
        // Identity 255 on a Foo gives "#<Foo:0x00000000000000ff>", and the full result is
        // "#<Foo:0x00000000000000ff>:Foo". Text of 66 or more characters also falls back to this
        // form.
        std::snprintf(buf, sizeof buf, ":0x%016zx>", receiver.identity());
        text = "#<" + c.inspect() + buf;
    }
    return text + ":" + c.inspect();
}

void Runtime::raise(Class& errorClass, std::string message) const
{
    // Walks up to the nearest built-in ancestor and passes the original class on: for a subclass
    // MyError of KeyError, KeyError is thrown carrying MyError.
    for (Class* c = &errorClass; c; c = c->superclass_) {
        if (auto it = raisers_.find(c); it != raisers_.end()) {
            it->second(errorClass, std::move(message));
            break;
        }
    }
    // Reached only when no ancestor has a raiser, for example a class outside Exception.
    throw TypeError("exception class/object expected");
}

}
