#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Module.h"
#include "runtime/Value.h"

namespace qw::runtime {

// The object model's registry: every class and module, the constants by qualified name,
// and dispatch by name.
//
// Registration. Each library has one function `qw::<library>::registerLibrary()` that
// defines its classes and registers its methods by name. It first calls the registration
// of the libraries it builds on, and runs its own body only once, so start-up (and a test
// that needs a library's names) just calls the top one, and registrations happen in layer
// order: runtime, platform, support, conveniences, model, web, layout, app. Registering a
// name again on the same class replaces the earlier method: a later library's definition
// wins. The runtime's own classes and methods exist as soon as `Runtime::instance()` is
// first used.
//
// Classes. The built-in values have the classes NilClass, TrueClass, FalseClass, Integer
// and Float (under Numeric), String, Symbol, Array, Hash, Range, Time and Proc; objects have
// BasicObject > Object and their own; classes are instances of Class, modules of Module.
// The errors are Exception > StandardError > ArgumentError, NameError > NoMethodError,
// TypeError, IndexError > KeyError, ZeroDivisionError, RuntimeError, RangeError; and
// Exception > SystemStackError.
//
// Singleton classes. Every class and module has one for its class-level operations
// (whose superclass is the superclass's singleton class); any other object gets one on
// demand, owned by the object, whose superclass is the object's class. Values that are
// not objects have none.
//
// Hooks. The runtime sends `inherited` to the superclass when a class is made,
// `append_features` and then `included` to a module when it is included, and `extended`
// to a module when it extends an object. Their defaults are private methods (the default
// `append_features` is what includes), so an override can call `super`. Hooks run after
// the runtime's lock is released, and not while the runtime makes its own classes.
//
// Blocks run with another self (`instance_exec`, `class_eval`, `define_method`…) receive
// that self as their first argument, then the call's arguments: blocks are C++ closures
// with no hidden self. Code given as text cannot run (there is no interpreter).
//
// Dispatch. `send` looks the name up along the receiver's class chain; when nothing
// answers it calls the receiver's `method_missing` with the name (a symbol) before the
// arguments, whose base version raises NoMethodError with the message
// "undefined method `NAME' for RECEIVER:CLASS": RECEIVER is the receiver's `inspect`
// text when it is at most 65 characters long, otherwise its default text
// "#<CLASS:0x…>"; CLASS is the receiver's class name ("undefined method `foo' for
// nil:NilClass", "undefined method `bar' for 5:Integer"). A public call of a private
// or protected method raises NoMethodError "private method `NAME' called for
// RECEIVER:CLASS" (or "protected method …"). `respondsTo` answers for public and
// protected methods, then asks `respond_to_missing?` (name, include-private).
//
// Threads: definitions take a write lock; lookups are served from a per-thread cache that
// any definition invalidates, so the HTTP threads may dispatch too.
class Runtime {
public:
    static Runtime& instance();

    // Defines a class under a qualified name ("A::B", A must exist) or reopens it. A new
    // class's superclass defaults to Object; reopening with another superclass raises
    // TypeError "superclass mismatch for class B".
    Class& defineClass(std::string_view qualifiedName, Class* superclass = nullptr);
    Module& defineModule(std::string_view qualifiedName);
    // A class nobody can name (`Class.new`). TypeError "can't make subclass of Class" or
    // "can't make subclass of singleton class" for such a superclass.
    Class& anonymousClass(Class* superclass = nullptr);
    // A module nobody can name (`Module.new`); a constant names it later.
    Module& anonymousModule();

    // The singleton class of an object, made when first asked for (a change: lookups
    // refresh). TypeError "can't define singleton" for a value that is not an object.
    Class& singletonClassOf(const Value& v);
    // `extend`: adds the module's methods to the object's singleton class, then sends the
    // module `extended` with the object. TypeError "wrong argument type Class (expected
    // Module)" for a class.
    void extend(const Value& object, Module& m);

    // Constants by path from the top ("A::B", a leading "::" is allowed).
    std::optional<Value> constant(std::string_view path) const;
    // The same, raising NameError "uninitialized constant A::B" (carrying the missing
    // name) or "wrong constant name x".
    Value resolveConstant(std::string_view path) const;
    void setConstant(std::string_view path, Value v);
    // The class or module named by the path; NameError or TypeError when it is not one.
    Class& classNamed(std::string_view path) const;
    Module& moduleNamed(std::string_view path) const;

    Class& objectClass() const { return *object_; }
    // The class of a value (what `class` answers) and the class whose methods answer it.
    Class& classOf(const Value& v) const;
    Class& dispatchClassOf(const Value& v) const;

    Value send(const Value& receiver, Symbol name, Args args, const Value& block, bool publicOnly = false) const;
    bool respondsTo(const Value& receiver, Symbol name, bool includePrivate = false) const;
    // The receiver part of the NoMethodError message ("nil:NilClass").
    std::string describeReceiver(const Value& receiver) const;

    // Raises the C++ error type that stands for a built-in error class or its nearest
    // built-in ancestor (see Exception::raise).
    [[noreturn]] void raise(Class& errorClass, std::string message) const;

    // Internal to the object model: the lock and generation that guard method tables.
    std::shared_mutex& structureMutex() const { return mutex_; }
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    void changed() { generation_.fetch_add(1, std::memory_order_acq_rel); }

private:
    friend class Module;
    friend class Class;
    friend class Call;
    friend class Object;
    // The runtime while it is being made (before instance() can answer) and after.
    static Runtime& current() { return *current_; }
    static Runtime* current_;

    Runtime();
    void bootstrap();
    void registerBaseMethods();
    void registerReflectionMethods();
    void checkSuperclass(const Class& superclass) const;
    // Sends a hook with one argument, unless the runtime is still making its own classes.
    void runHook(const Value& receiver, Symbol hook, const Value& argument) const;
    void includeModule(Module& base, Module& m);
    Class& makeClass(std::string name, Class* superclass);
    Module& makeModule(std::string name);
    Module& containerOf(std::string_view qualifiedName, std::string_view& simpleName);

    mutable std::shared_mutex mutex_;
    std::atomic<std::uint64_t> generation_ { 1 };
    std::vector<std::shared_ptr<Module>> all_;
    Class* basicObject_ = nullptr;
    Class* object_ = nullptr;
    Class* module_ = nullptr;
    Class* class_ = nullptr;
    Class* kindClasses_[13] = {};
    std::unordered_map<const Class*, std::function<void(Class&, std::string)>> raisers_;
    std::vector<std::shared_ptr<const Method>> replaced_;  // kept: a running call may still use one
    const Method* baseMethodMissing_ = nullptr;
    const Method* baseRespondToMissing_ = nullptr;
    bool booted_ = false;
};

// The runtime's registration (see above): makes sure its classes and methods exist.
void registerLibrary();

// The class named by the path, as a value (see Runtime::classNamed).
inline Value classNamed(std::string_view path) { return Runtime::instance().classNamed(path).self(); }

}
