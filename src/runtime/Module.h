#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Method.h"
#include "runtime/Object.h"

namespace qw::runtime {

// A module of the object model: a method table, the modules it includes (in order; a
// later include takes precedence) and its constants. Modules and classes are made by the
// Runtime and live as long as the program.
class Module : public Object {
public:
    // The qualified name ("A::B"); empty for an anonymous module.
    const std::string& name() const { return name_; }
    bool isClass() const { return isClass_; }

    // Registers a method under a name that keeps the program's punctuation ("setTitle:",
    // "title=", "table_exists?"). A later registration of the name replaces this one.
    void define(Symbol name, MethodFunction fn, Visibility visibility = Visibility::Public);
    // A class-level operation (`Foo.bar`), inherited by subclasses.
    void defineClassMethod(Symbol name, MethodFunction fn, Visibility visibility = Visibility::Public);
    // Changes the visibility of a method defined here or above (NameError when there is none).
    void setVisibility(Symbol name, Visibility visibility);
    // The method registered in this module itself, or null.
    const Method* ownMethod(Symbol name) const;
    // The visibility of the method that the module's chain has for name, if any.
    std::optional<Visibility> methodVisibility(Symbol name) const;

    // Includes a module; including one that is already in the chain does nothing.
    void include(Module& m);
    const std::vector<Module*>& includedModules() const { return includes_; }
    // This module, then the included modules (latest first), then for a class its
    // superclass's ancestors: the order in which methods are looked up.
    std::vector<Module*> ancestors() const;
    bool hasAncestor(const Module& m) const;

    // Constants defined in this module (in order of definition), by simple name.
    void setConstant(std::string_view name, Value v);
    // The constant of this module or, for a class, of its ancestors.
    std::optional<Value> constant(std::string_view name) const;
    const std::vector<Symbol>& constantNames() const { return constantOrder_; }

    // The class whose methods are this module's class-level operations.
    Class& singletonClass() const { return dispatchClass(); }

    std::string inspect() const override;
    std::string toText() const override { return inspect(); }
    std::shared_ptr<Object> duplicate() const override;

    // Made only by the Runtime.
    class Key {
        Key() = default;
        friend class Runtime;
    };
    Module(Key, Class* moduleClass, std::string name, bool isClass);

private:
    friend class Runtime;
    friend class Class;

    std::vector<Module*> ancestorsLocked() const;  // with the runtime's lock held

    std::string name_;
    bool isClass_;
    std::unordered_map<Symbol, std::shared_ptr<const Method>> methods_;
    std::vector<Module*> includes_;
    std::unordered_map<Symbol, Value> constants_;
    std::vector<Symbol> constantOrder_;
};

}
