#pragma once

#include <functional>
#include <memory>

#include "runtime/Module.h"

namespace qw::runtime {

// A class of the object model: a module with a superclass, whose instances answer the
// methods along its ancestors. Lookup goes through a per-thread cache, so dispatch by
// name is one hash lookup once warm.
class Class : public Module {
public:
    using Allocator = std::function<std::shared_ptr<Object>(Class&)>;

    Class* superclass() const { return superclass_; }
    // The class itself or one of its subclasses (`<=`); also true for included modules.
    bool isSubclassOf(const Module& other) const { return hasAncestor(other); }
    // The object of a singleton class (the class or module whose class-level operations
    // it holds), or null for an ordinary class.
    Module* attached() const { return attached_; }

    // The method that answers name for instances of this class, or null.
    const Method* findMethod(Symbol name) const;

    // `new`: allocates an instance (a plain Object unless an allocator was set here or
    // above) and sends it `initialize` with the arguments.
    Value newInstance(Args args = {}, const Value& block = Value());
    Value newInstance(std::initializer_list<Value> args, const Value& block = Value())
    {
        return newInstance(Args(args.begin(), args.size()), block);
    }
    void setAllocator(Allocator allocator) { allocator_ = std::move(allocator); }

    std::string inspect() const override;

    Class(Key, Class* classClass, std::string name, Class* superclass);

private:
    friend class Runtime;

    Class* superclass_ = nullptr;
    Module* attached_ = nullptr;
    Allocator allocator_;
};

}
