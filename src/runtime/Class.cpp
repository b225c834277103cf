#include "runtime/Class.h"

#include <mutex>
#include <unordered_map>

#include "runtime/Runtime.h"

namespace qw::runtime {

namespace {

struct CacheKey {
    const Class* c;
    std::uint32_t name;
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& k) const
    {
        return std::hash<std::uintptr_t>()(reinterpret_cast<std::uintptr_t>(k.c) ^ (std::uintptr_t(k.name) * 0x9e3779b97f4a7c15ULL));
    }
};

// Method lookups of this thread, valid while no class or module has changed.
struct DispatchCache {
    std::uint64_t generation = 0;
    std::unordered_map<CacheKey, const Method*, CacheKeyHash> methods;
};

thread_local DispatchCache cache;

}

Class::Class(Key key, Class* classClass, std::string name, Class* superclass)
    : Module(key, classClass, std::move(name), true)
    , superclass_(superclass)
{
}

const Method* Class::findMethod(Symbol name) const
{
    auto& runtime = Runtime::current();
    auto generation = runtime.generation();
    if (cache.generation != generation) {
        cache.methods.clear();
        cache.generation = generation;
    }
    CacheKey key { this, name.id() };
    if (auto it = cache.methods.find(key); it != cache.methods.end())
        return it->second;
    const Method* found = nullptr;
    {
        std::shared_lock lock(runtime.mutex_);
        for (Module* m : ancestorsLocked()) {
            if (auto it = m->methods_.find(name); it != m->methods_.end()) {
                found = it->second.get();
                break;
            }
        }
    }
    cache.methods.emplace(key, found);
    return found;
}

Value Class::newInstance(Args args, const Value& block)
{
    std::shared_ptr<Object> object;
    for (Class* c = this; c; c = c->superclass_) {
        if (c->allocator_) {
            object = c->allocator_(*this);
            break;
        }
    }
    if (!object)
        object = std::make_shared<Object>(*this);
    Value instance(object);
    static const Symbol initialize("initialize");
    instance.send(initialize, args, block);
    return instance;
}

std::string Class::inspect() const
{
    if (attached_)
        return "#<Class:" + attached_->inspect() + ">";
    return Module::inspect();
}

}
