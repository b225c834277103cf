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

    // `alias_method`: copies the method that the chain has for oldName into this module
    // under newName, visibility included; the copy's `super` goes on as the original's.
    // NameError as setVisibility words it when nothing answers oldName.
    void aliasMethod(Symbol newName, Symbol oldName);
    // `remove_method`: removes this module's own definition, so that an inherited one
    // answers again. NameError "method `x' not defined in Foo" when there is none.
    void removeMethod(Symbol name);
    // `undef_method`: from now on nothing answers the name for this module and below,
    // until it is defined here again. NameError as setVisibility words it when nothing
    // answers the name.
    void undefMethod(Symbol name);
    // The public and protected method names of the chain (or of this module only), each
    // once, nearest first.
    std::vector<Symbol> instanceMethods(bool inherited = true) const;

    // Includes a module: sends it `append_features` with this module, then `included`
    // (both hooks, every time, also for a module already in the chain). TypeError
    // "wrong argument type Class (expected Module)" for a class.
    void include(Module& m);
    // What the default `append_features` does: adds this module to base's chain, unless
    // it is there already. ArgumentError "cyclic include detected".
    void appendFeatures(Module& base);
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
    // Removes a constant of this module and answers its value (a removed module keeps its
    // name); NameError "constant Foo::X not defined" when there is none.
    Value removeConstant(std::string_view name);

    // `<` and `<=`: whether this module is below other (or the same), false when other is
    // below this one, nothing when they are unrelated.
    std::optional<bool> isBelow(const Module& other, bool orSame) const;

    // Class variables ("@@x"), shared by the module, its subclasses and the classes that
    // include it: a read finds the first module along the ancestors that has one; a write
    // goes to that module, or to this one when none has it. NameError
    // "uninitialized class variable @@x in Foo" for a read of one never set, and
    // "'x' is not allowed as a class variable name" for a name that is not "@@" followed
    // by a letter or "_" and word characters.
    Value classVariable(Symbol name) const;
    void setClassVariable(Symbol name, Value v);
    bool hasClassVariable(Symbol name) const;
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
    friend class Call;

    std::vector<Module*> ancestorsLocked() const;  // with the runtime's lock held
    // The first entry of the chain for name (an undef marker included), with the lock held.
    std::shared_ptr<const Method> lookupLocked(Symbol name) const;
    // This module's own entry for name, an undef marker included.
    std::shared_ptr<const Method> ownEntry(Symbol name) const;
    void replaceEntryLocked(Symbol name, std::shared_ptr<const Method> entry);
    [[noreturn]] void raiseUndefinedMethod(Symbol name) const;

    std::string name_;
    bool isClass_;
    std::unordered_map<Symbol, std::shared_ptr<const Method>> methods_;
    std::vector<Module*> includes_;
    std::unordered_map<Symbol, Value> constants_;
    std::vector<Symbol> constantOrder_;
    std::unordered_map<Symbol, Value> classVariables_;
};

}
