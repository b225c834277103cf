/*
 * Keeps each module's method table, include list, constants and class variables, read under the
 * runtime's mutex held shared and written under it held unique. Method and constant lookups walk
 * ancestorsLocked: the module first, then its includes latest first, then the superclass's chain.
 * A replaced or removed method entry is moved into the runtime's replaced_ list rather than
 * dropped, and changed() is called after each method or include change. Errors whose message calls
 * inspect are thrown only after the lock is released.
 */
#include "runtime/Module.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_set>

#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

namespace {

// Accepts "@@" followed by a letter, "_" or a byte of 0x80 or above, then letters, digits, "_" or
// such bytes; "@@" alone and "@@1x" fail.
void checkClassVariableName(Symbol name)
{
    const std::string& text = name.name();
    bool valid = text.size() > 2 && text.starts_with("@@");
    if (valid) {
        auto c = static_cast<unsigned char>(text[2]);
        valid = std::isalpha(c) || c == '_' || c >= 0x80;
    }
    for (std::size_t i = 3; valid && i < text.size(); ++i) {
        auto d = static_cast<unsigned char>(text[i]);
        valid = std::isalnum(d) || d == '_' || d >= 0x80;
    }
    if (!valid)
        throw NameError("'" + text + "' is not allowed as a class variable name", Value(name));
}

}

Module::Module(Key, Class* moduleClass, std::string name, bool isClass)
    : Object(moduleClass)
    , name_(std::move(name))
    , isClass_(isClass)
{
}

// The caller holds the unique lock. The old entry stays alive in replaced_, so a raw Method
// pointer handed out earlier by ownMethod still points at a live entry.
void Module::replaceEntryLocked(Symbol name, std::shared_ptr<const Method> entry)
{
    auto& runtime = Runtime::current();
    // For a new name operator[] makes an empty slot, so nothing is pushed to replaced_.
    auto& slot = methods_[name];
    if (slot)
        runtime.replaced_.push_back(std::move(slot));
    slot = std::move(entry);
    runtime.changed();
}

// Answers the first entry found along the chain, so an undef marker in a nearer module hides a
// definition further along; callers check undefined().
std::shared_ptr<const Method> Module::lookupLocked(Symbol name) const
{
    for (Module* m : ancestorsLocked()) {
        if (auto it = m->methods_.find(name); it != m->methods_.end())
            return it->second;
    }
    return nullptr;
}

// The message calls inspect, which is why callers reach this only after leaving their locked
// block.
void Module::raiseUndefinedMethod(Symbol name) const
{
    throw NameError("undefined method `" + name.name() + "' for " + (isClass_ ? "class" : "module") + " `" + inspect() + "'",
        Value(name));
}

// The new entry is its own body owner, so super in its body goes on after this module.
void Module::define(Symbol name, MethodFunction fn, Visibility visibility)
{
    std::unique_lock lock(Runtime::current().mutex_);
    replaceEntryLocked(name, std::make_shared<const Method>(name, std::move(fn), visibility, this));
}

void Module::defineClassMethod(Symbol name, MethodFunction fn, Visibility visibility)
{
    singletonClass().define(name, std::move(fn), visibility);
}

void Module::setVisibility(Symbol name, Visibility visibility)
{
    {
        std::unique_lock lock(Runtime::current().mutex_);
        // The whole chain is searched, so changing an inherited method's visibility copies it into
        // this module, keeping bodyOwner and bodyName; the ancestor's entry is untouched. An equal
        // visibility writes nothing.
        auto found = lookupLocked(name);
        if (found && !found->undefined()) {
            if (found->visibility != visibility)
                replaceEntryLocked(name, std::make_shared<const Method>(name, found->function, visibility, this, found->bodyOwner, found->bodyName));
            return;
        }
    }
    // Messages are made without the lock: an inspect text may dispatch.
    raiseUndefinedMethod(name);
}

const Method* Module::ownMethod(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    auto it = methods_.find(name);
    // An undef marker counts as no method here, unlike ownEntry, which answers it.
    return it == methods_.end() || it->second->undefined() ? nullptr : it->second.get();
}

std::shared_ptr<const Method> Module::ownEntry(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : it->second;
}

std::optional<Visibility> Module::methodVisibility(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    auto found = lookupLocked(name);
    if (!found || found->undefined())
        return std::nullopt;
    return found->visibility;
}

void Module::aliasMethod(Symbol newName, Symbol oldName)
{
    {
        std::unique_lock lock(Runtime::current().mutex_);
        // Example: aliasing greet to hello, where hello is defined in an ancestor, stores a copy
        // under greet in this module whose bodyName is still hello.
        auto found = lookupLocked(oldName);
        if (found && !found->undefined()) {
            replaceEntryLocked(newName,
                std::make_shared<const Method>(newName, found->function, found->visibility, this, found->bodyOwner, found->bodyName));
            return;
        }
    }
    raiseUndefinedMethod(oldName);
}

void Module::removeMethod(Symbol name)
{
    {
        auto& runtime = Runtime::current();
        std::unique_lock lock(runtime.mutex_);
        auto it = methods_.find(name);
        // Only this module's own table is searched, and an undef marker counts as no definition,
        // so removing one raises. Erasing the slot lets an ancestor's method answer again.
        if (it != methods_.end() && !it->second->undefined()) {
            runtime.replaced_.push_back(std::move(it->second));
            methods_.erase(it);
            runtime.changed();
            return;
        }
    }
    throw NameError("method `" + name.name() + "' not defined in " + inspect(), Value(name));
}

void Module::undefMethod(Symbol name)
{
    {
        std::unique_lock lock(Runtime::current().mutex_);
        auto found = lookupLocked(name);
        if (found && !found->undefined()) {
            // The marker goes into this module even when the method comes from an ancestor, so
            // lookups from here and below stop at it while the ancestor keeps its method.
            replaceEntryLocked(name, std::make_shared<const Method>(name, MethodFunction(), Visibility::Public, this));
            return;
        }
    }
    raiseUndefinedMethod(name);
}

std::vector<Symbol> Module::instanceMethods(bool inherited) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    std::vector<Symbol> names;
    std::unordered_set<Symbol> seen;
    std::vector<Module*> chain = inherited ? ancestorsLocked() : std::vector<Module*> { const_cast<Module*>(this) };
    for (Module* m : chain) {
        std::vector<const Method*> entries;
        for (auto& [name, method] : m->methods_)
            entries.push_back(method.get());
        // Sorting by name fixes the order within each module despite the unordered map; modules
        // still come in ancestor order.
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->name.name() < b->name.name(); });
        for (const Method* method : entries) {
            // The nearest entry decides: a private method or an undef marker hides the
            // name of the modules further along.
            if (seen.insert(method->name).second && !method->undefined() && method->visibility != Visibility::Private)
                names.push_back(method->name);
        }
    }
    return names;
}

void Module::include(Module& m)
{
    if (m.isClass_)
        throw TypeError("wrong argument type Class (expected Module)");
    Runtime::current().includeModule(*this, m);
}

void Module::appendFeatures(Module& base)
{
    {
        auto& runtime = Runtime::current();
        std::unique_lock lock(runtime.mutex_);
        // A module already in base's chain makes this a silent no-op.
        auto theirs = base.ancestorsLocked();
        if (std::find(theirs.begin(), theirs.end(), this) != theirs.end())
            return;
        auto mine = ancestorsLocked();
        // If base is already among this module's ancestors, adding this module to base would form
        // a loop, so ArgumentError is thrown once the lock is released.
        if (std::find(mine.begin(), mine.end(), &base) == mine.end()) {
            // Appended last, and ancestorsLocked walks includes_ backwards, so the newest include
            // is searched first.
            base.includes_.push_back(this);
            runtime.changed();
            return;
        }
    }
    throw ArgumentError("cyclic include detected");
}

std::vector<Module*> Module::ancestors() const
{
    std::shared_lock lock(Runtime::current().mutex_);
    return ancestorsLocked();
}

// Example: class C with superclass B includes M, then N; if B's chain is [B, X], C's is [C, N and
// N's includes, M and M's includes, B, X]. A module already in the superclass's chain is skipped
// in the include part, so it appears once, at its superclass position.
std::vector<Module*> Module::ancestorsLocked() const
{
    std::vector<Module*> inherited;
    if (isClass_) {
        if (auto* super = static_cast<const Class*>(this)->superclass())
            inherited = super->ancestorsLocked();
    }
    auto present = [&](Module* m, const std::vector<Module*>& list) { return std::find(list.begin(), list.end(), m) != list.end(); };
    std::vector<Module*> result { const_cast<Module*>(this) };
    for (auto it = includes_.rbegin(); it != includes_.rend(); ++it) {
        for (Module* m : (*it)->ancestorsLocked()) {
            if (!present(m, result) && !present(m, inherited))
                result.push_back(m);
        }
    }
    result.insert(result.end(), inherited.begin(), inherited.end());
    return result;
}

bool Module::hasAncestor(const Module& m) const
{
    auto chain = ancestors();
    return std::find(chain.begin(), chain.end(), &m) != chain.end();
}

std::optional<bool> Module::isBelow(const Module& other, bool orSame) const
{
    // The same module answers orSame: A < A is false, A <= A is true.
    if (this == &other)
        return orSame;
    if (hasAncestor(other))
        return true;
    if (other.hasAncestor(*this))
        return false;
    return std::nullopt;
}

void Module::setConstant(std::string_view name, Value v)
{
    auto& runtime = Runtime::current();
    std::unique_lock lock(runtime.mutex_);
    Symbol key(name);
    // An anonymous module takes its name from the first constant it is assigned to: just the
    // constant's name under the Object class, otherwise this module's name, "::" and the
    // constant's name, as in "Outer::Inner".
    if (auto* named = dynamic_cast<Module*>(v.objectPointer().get()); named && named->name_.empty()) {
        bool top = this == &runtime.objectClass();
        named->name_ = top ? std::string(name) : name_ + "::" + std::string(name);
    }
    // Reassigning keeps the first definition's place in constantOrder_.
    if (!constants_.contains(key))
        constantOrder_.push_back(key);
    constants_[key] = std::move(v);
}

std::optional<Value> Module::constant(std::string_view name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    Symbol key(name);
    for (Module* m : ancestorsLocked()) {
        if (auto it = m->constants_.find(key); it != m->constants_.end())
            return it->second;
    }
    return std::nullopt;
}

Value Module::removeConstant(std::string_view name)
{
    Symbol key(name);
    {
        std::unique_lock lock(Runtime::current().mutex_);
        if (auto it = constants_.find(key); it != constants_.end()) {
            Value removed = std::move(it->second);
            constants_.erase(it);
            // The key is always in constantOrder_ when it is in constants_, since setConstant adds
            // both and this removes both.
            constantOrder_.erase(std::find(constantOrder_.begin(), constantOrder_.end(), key));
            return removed;
        }
    }
    throw NameError("constant " + inspect() + "::" + std::string(name) + " not defined", Value(key));
}

Value Module::classVariable(Symbol name) const
{
    checkClassVariableName(name);
    {
        std::shared_lock lock(Runtime::current().mutex_);
        for (Module* m : ancestorsLocked()) {
            if (auto it = m->classVariables_.find(name); it != m->classVariables_.end())
                return it->second;
        }
    }
    // Thrown after the shared lock ends, since the message calls inspect.
    throw NameError("uninitialized class variable " + name.name() + " in " + inspect(), Value(name));
}

void Module::setClassVariable(Symbol name, Value v)
{
    checkClassVariableName(name);
    {
        std::unique_lock lock(Runtime::current().mutex_);
        // A write goes to the nearest ancestor that already has the variable, so a subclass
        // assigning @@x updates the superclass's; otherwise the variable is created in this
        // module.
        Module* owner = this;
        for (Module* m : ancestorsLocked()) {
            if (m->classVariables_.contains(name)) {
                owner = m;
                break;
            }
        }
        std::swap(owner->classVariables_[name], v);
    }
    // v holds the replaced value, released outside the lock.
}

bool Module::hasClassVariable(Symbol name) const
{
    checkClassVariableName(name);
    std::shared_lock lock(Runtime::current().mutex_);
    for (Module* m : ancestorsLocked()) {
        if (m->classVariables_.contains(name))
            return true;
    }
    return false;
}

// An anonymous module prints as its default text, "#<", its class and its address, closed with
// ">".
std::string Module::inspect() const { return name_.empty() ? defaultText() + ">" : name_; }

std::shared_ptr<Object> Module::duplicate() const { throw TypeError("can't dup " + inspect()); }

}
