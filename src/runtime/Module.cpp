#include "runtime/Module.h"

#include <algorithm>
#include <mutex>

#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::runtime {

Module::Module(Key, Class* moduleClass, std::string name, bool isClass)
    : Object(moduleClass)
    , name_(std::move(name))
    , isClass_(isClass)
{
}

void Module::define(Symbol name, MethodFunction fn, Visibility visibility)
{
    auto& runtime = Runtime::current();
    std::unique_lock lock(runtime.mutex_);
    auto& slot = methods_[name];
    if (slot)
        runtime.replaced_.push_back(std::move(slot));
    slot = std::make_shared<const Method>(Method { name, std::move(fn), visibility, this });
    runtime.changed();
}

void Module::defineClassMethod(Symbol name, MethodFunction fn, Visibility visibility)
{
    singletonClass().define(name, std::move(fn), visibility);
}

void Module::setVisibility(Symbol name, Visibility visibility)
{
    auto& runtime = Runtime::current();
    std::unique_lock lock(runtime.mutex_);
    std::shared_ptr<const Method> found;
    for (Module* m : ancestorsLocked()) {
        if (auto it = m->methods_.find(name); it != m->methods_.end()) {
            found = it->second;
            break;
        }
    }
    if (!found)
        throw NameError("undefined method `" + name.name() + "' for " + (isClass_ ? "class" : "module") + " `" + inspect() + "'",
            Value(name));
    if (found->visibility == visibility)
        return;
    auto& slot = methods_[name];
    if (slot)
        runtime.replaced_.push_back(std::move(slot));
    slot = std::make_shared<const Method>(Method { name, found->function, visibility, this });
    runtime.changed();
}

const Method* Module::ownMethod(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : it->second.get();
}

std::optional<Visibility> Module::methodVisibility(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    for (Module* m : ancestorsLocked()) {
        if (auto it = m->methods_.find(name); it != m->methods_.end())
            return it->second->visibility;
    }
    return std::nullopt;
}

void Module::include(Module& m)
{
    if (m.isClass_)
        throw TypeError("wrong argument type Class (expected Module)");
    auto& runtime = Runtime::current();
    std::unique_lock lock(runtime.mutex_);
    auto mine = ancestorsLocked();
    if (std::find(mine.begin(), mine.end(), &m) != mine.end())
        return;
    auto theirs = m.ancestorsLocked();
    if (std::find(theirs.begin(), theirs.end(), this) != theirs.end())
        throw ArgumentError("cyclic include detected");
    includes_.push_back(&m);
    runtime.changed();
}

std::vector<Module*> Module::ancestors() const
{
    std::shared_lock lock(Runtime::current().mutex_);
    return ancestorsLocked();
}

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

void Module::setConstant(std::string_view name, Value v)
{
    auto& runtime = Runtime::current();
    std::unique_lock lock(runtime.mutex_);
    Symbol key(name);
    if (auto* named = dynamic_cast<Module*>(v.objectPointer().get()); named && named->name_.empty()) {
        bool top = this == &runtime.objectClass();
        named->name_ = top ? std::string(name) : name_ + "::" + std::string(name);
    }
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

std::string Module::inspect() const { return name_.empty() ? defaultText() + ">" : name_; }

std::shared_ptr<Object> Module::duplicate() const { throw TypeError("can't dup " + inspect()); }

}
