#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/InstanceVariables.h"
#include "runtime/Value.h"

namespace qw::runtime {

// An instance of a class of the object model. C++ types that name-based callers reach
// (views, records, layouts…) derive from Object, passing their class to the constructor;
// typed code calls their C++ members directly, and the class's registered methods let
// others `send` to them. Objects are always owned by std::shared_ptr (make them with
// std::make_shared), so that a method can hand `self()` on.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();  // an instance of the class Object
    explicit Object(Class& c) : class_(&c) { }
    // A copy keeps the class and the fields, not the singleton class.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The object's class (what `class` answers).
    Class& objectClass() const { return *class_; }
    // The class whose methods answer for this object: its own class, or its singleton
    // class once it has one (every class and module has one for its class-level
    // operations; other objects get one on demand, see Runtime::singletonClassOf).
    Class& dispatchClass() const { return singleton_ ? *singleton_ : *class_; }
    // The singleton class if the object has one yet.
    Class* singletonClassIfAny() const { return singleton_; }
    Value self() const;

    // Instance variables by name, including the "@", in the order of first assignment.
    // Reading one that was never set answers nil.
    const Value& instanceVariable(Symbol name) const { return ivars_.get(name); }
    // NameError "'NAME' is not allowed as an instance variable name" unless the name is
    // "@" followed by a letter or "_".
    void setInstanceVariable(Symbol name, Value v) { ivars_.set(name, std::move(v)); }
    bool hasInstanceVariable(Symbol name) const { return ivars_.has(name); }
    const std::vector<std::pair<Symbol, Value>>& instanceVariables() const { return ivars_.entries(); }
    InstanceVariables& fields() { return ivars_; }

    // Overridable behaviour that Value and the base methods use. A type that overrides
    // `equals` overrides `hashCode` to match, so that equal objects find the same key.
    virtual bool equals(const Object& other) const { return this == &other; }
    virtual std::size_t hashCode() const;
    // "#<Foo:0x00005581c2a0b2f0 @a=1, @b=\"x\">" and "#<Foo:0x00005581c2a0b2f0>".
    virtual std::string inspect() const;
    virtual std::string toText() const;
    // A shallow copy keeping the class and the instance variables. C++ subclasses that
    // can be copied override it; the others raise TypeError "can't dup Foo".
    virtual std::shared_ptr<Object> duplicate() const;

    // Shorthands for self().send(...).
    Value send(Symbol name, std::initializer_list<Value> args = {}, const Value& block = Value()) const;
    bool respondsTo(Symbol name, bool includePrivate = false) const;

protected:
    explicit Object(Class* c) : class_(c) { }  // for classes made before the class Class
    std::string defaultText() const;

private:
    friend class Runtime;
    friend class Module;

    Class* class_;
    Class* singleton_ = nullptr;
    // The singleton class made on demand for this object, which it owns. (The singleton
    // classes of named classes and modules live as long as the runtime instead.)
    std::shared_ptr<Class> ownSingleton_;
    InstanceVariables ivars_;
};

}
