#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

#include "runtime/Module.h"

namespace qw::runtime {

// A class of the object model: a module with a superclass, whose instances answer the
// methods along its ancestors. Lookup goes through a per-thread cache, so dispatch by
// name is one hash lookup once warm.
class Class : public Module {
public:
    using Allocator = std::function<std::shared_ptr<Object>(Class&)>;

    ~Class() override;

    Class* superclass() const { return superclass_; }
    // The class itself or one of its subclasses (`<=`); also true for included modules.
    bool isSubclassOf(const Module& other) const { return hasAncestor(other); }
    // Whether this is the singleton class of one object (a class's or module's class-level
    // operations, or one object's own).
    bool isSingleton() const { return singletonClass_; }
    // The object of a singleton class, or null for an ordinary class (and for the
    // singleton class of an object that is gone).
    Object* attached() const { return attached_; }

    // The method that answers name for instances of this class, or null (also where an
    // `undef_method` marker hides the name).
    const Method* findMethod(Symbol name) const;

    // `new`: allocates an instance (a plain Object unless an allocator was set here or
    // above) and sends it `initialize` with the arguments.
    Value newInstance(Args args = {}, const Value& block = Value());
    Value newInstance(std::initializer_list<Value> args, const Value& block = Value())
    {
        return newInstance(Args(args.begin(), args.size()), block);
    }
    void setAllocator(Allocator allocator) { allocator_ = std::move(allocator); }

    // Per-class attribute slots: values kept by the class itself, not instance variables
    // and not methods. Writing one releases the value it replaces and leaves every method
    // table (and so every dispatch cache) alone.
    void setSlot(Symbol name, Value value);
    // The class's own slot.
    std::optional<Value> slot(Symbol name) const;
    // The slot of this class or the nearest superclass that has one (for an object's
    // singleton class, the object's class comes next).
    std::optional<Value> findSlot(Symbol name) const;

    std::string inspect() const override;

    Class(Key, Class* classClass, std::string name, Class* superclass);

private:
    friend class Runtime;
    friend class Object;

    Class* superclass_ = nullptr;
    Object* attached_ = nullptr;
    bool singletonClass_ = false;
    Allocator allocator_;
    std::unordered_map<Symbol, Value> slots_;
};

}
