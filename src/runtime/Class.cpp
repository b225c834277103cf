#include "runtime/Class.h"

#include <mutex>
#include <array>

#include "runtime/Runtime.h"

namespace qw::runtime {

namespace {

// Method lookups of this thread, valid while no class or module has changed: a
// direct-mapped table, so a warm lookup is one hash and one comparison.
struct DispatchCache {
    struct Entry {
        const Class* c = nullptr;
        std::uint32_t name = 0;
        const Method* method = nullptr;
    };
    static constexpr std::size_t size = 1024;

    std::uint64_t generation = 0;
    std::array<Entry, size> entries {};

    static std::size_t slot(const Class* c, std::uint32_t name)
    {
        auto h = (reinterpret_cast<std::uintptr_t>(c) >> 4) ^ (std::uintptr_t(name) * 0x9e3779b97f4a7c15ULL);
        return (h ^ (h >> 29)) & (size - 1);
    }
};

thread_local DispatchCache cache;

}

Class::Class(Key key, Class* classClass, std::string name, Class* superclass)
    : Module(key, classClass, std::move(name), true)
    , superclass_(superclass)
{
}

// Only the singleton classes of objects are ever freed. A lookup cached for this address
// must not answer for a class made there later.
Class::~Class() { Runtime::current().changed(); }

const Method* Class::findMethod(Symbol name) const
{
    auto& runtime = Runtime::current();
    auto generation = runtime.generation();
    if (cache.generation != generation) {
        cache.entries.fill({});
        cache.generation = generation;
    }
    auto& entry = cache.entries[DispatchCache::slot(this, name.id())];
    if (entry.c == this && entry.name == name.id())
        return entry.method;
    const Method* found = nullptr;
    {
        std::shared_lock lock(runtime.mutex_);
        for (Module* m : ancestorsLocked()) {
            if (auto it = m->methods_.find(name); it != m->methods_.end()) {
                if (!it->second->undefined())
                    found = it->second.get();
                break;
            }
        }
    }
    entry = { this, name.id(), found };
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

void Class::setSlot(Symbol name, Value value)
{
    {
        std::unique_lock lock(Runtime::current().mutex_);
        std::swap(slots_[name], value);
    }
    // value now holds the replaced one, released here, outside the lock: its destructor
    // may reach the runtime.
}

std::optional<Value> Class::slot(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    if (auto it = slots_.find(name); it != slots_.end())
        return it->second;
    return std::nullopt;
}

std::optional<Value> Class::findSlot(Symbol name) const
{
    std::shared_lock lock(Runtime::current().mutex_);
    for (const Class* c = this; c; c = c->superclass_) {
        if (c->slots_.empty())
            continue;
        if (auto it = c->slots_.find(name); it != c->slots_.end())
            return it->second;
    }
    return std::nullopt;
}

std::string Class::inspect() const
{
    if (attached_)
        return "#<Class:" + attached_->inspect() + ">";
    return Module::inspect();
}

}
