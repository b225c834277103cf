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
// TypeError, IndexError > KeyError, ZeroDivisionError, RuntimeError, RangeError.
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
    // A class nobody can name (`Class.new`).
    Class& anonymousClass(Class* superclass = nullptr);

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
    // The runtime while it is being made (before instance() can answer) and after.
    static Runtime& current() { return *current_; }
    static Runtime* current_;

    Runtime();
    void bootstrap();
    void registerBaseMethods();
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
};

// The runtime's registration (see above): makes sure its classes and methods exist.
void registerLibrary();

}
