/*
 * Keeps the observers of an object's announced key paths in one list of registrations, created
 * with the first and freed with the last, so an unobserved object holds only a null pointer. An
 * observer is either an object, held weakly and told by the message
 * observeValueForKeyPath:ofObject:change:context:, or a callback known by its id; KeyValueObserver
 * owns one callback registration and removes it when destroyed or reassigned. An announcement
 * builds the change only once a registration that is still present and alive matches.
 */
#include "platform/foundation/KeyValueObservable.h"

#include <algorithm>
#include <utility>

#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Object.h"

namespace qw::platform {

using runtime::Value;

KeyValueObservable::~KeyValueObservable() = default;

void KeyValueObservable::check_announced(std::string_view key_path) const
{
    // announces() decides which key paths may be observed; any other raises ArgumentError naming
    // the object's runtime class when it is a runtime object.
    if (announces(key_path))
        return;
    std::string name = "object";
    if (auto* object = dynamic_cast<const runtime::Object*>(this))
        name = object->objectClass().name();
    throw runtime::ArgumentError(name + " does not announce changes of the key path \"" + std::string(key_path) + "\"");
}

void KeyValueObservable::add_observer(const Value& observer, std::string_view key_path, int options, Value context)
{
    check_announced(key_path);
    // Kept as a weak pointer in the registration, so an observer that has gone is swept at the
    // next announcement instead of being kept alive.
    auto object = observer.objectPointer();
    if (!object)
        throw runtime::ArgumentError("an observer must be an object, not " + observer.inspect());
    if (!registrations_)
        registrations_ = std::make_unique<std::vector<Registration>>();
    // Registrations by name carry no callback; each takes the next id from next_id_.
    registrations_->push_back({next_id_++, std::string(key_path), options, true, object, std::move(context), {}});
}

bool KeyValueObservable::remove_observer(const Value& observer, std::string_view key_path)
{
    if (!registrations_)
        return false;
    auto object = observer.objectPointer();
    auto& list = *registrations_;
    // Searches from the end, so an observer added twice for one key path needs two removals, the
    // later registration going first; std::next(it).base() is the forward iterator to the same
    // element.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->by_name && it->key_path == key_path && it->observer.lock() == object) {
            list.erase(std::next(it).base());
            if (list.empty())
                registrations_.reset();
            return true;
        }
    }
    return false;
}

KeyValueObservable::RegistrationId KeyValueObservable::add_callback(std::string_view key_path, Callback callback,
                                                                    int options)
{
    check_announced(key_path);
    if (!registrations_)
        registrations_ = std::make_unique<std::vector<Registration>>();
    RegistrationId id = next_id_++;
    registrations_->push_back({id, std::string(key_path), options, false, {}, Value(), std::move(callback)});
    return id;
}

bool KeyValueObservable::remove_callback(RegistrationId id)
{
    if (!registrations_)
        return false;
    auto& list = *registrations_;
    // Ids are taken from a counter that only grows, so at most one registration matches.
    auto found = std::find_if(list.begin(), list.end(), [id](const Registration& r) { return r.id == id; });
    if (found == list.end())
        return false;
    list.erase(found);
    if (list.empty())
        registrations_.reset();
    return true;
}

bool KeyValueObservable::is_observed(std::string_view key_path) const
{
    // Counts both kinds, including by-name registrations whose observer has gone but that no
    // announcement has swept yet.
    return registrations_ && std::any_of(registrations_->begin(), registrations_->end(),
                                         [key_path](const Registration& r) { return r.key_path == key_path; });
}

void KeyValueObservable::announce_setting(std::string_view key_path, const std::function<Value()>& old_value,
                                          const std::function<Value()>& new_value)
{
    // With no registrations nothing is announced, so the value functions are never called for an
    // unobserved object.
    if (registrations_)
        announce(key_path, KeyValueChange::setting, old_value, new_value, nullptr);
}

void KeyValueObservable::announce_collection(std::string_view key_path, KeyValueChange kind,
                                             const std::function<Value()>& old_values,
                                             const std::function<Value()>& new_values,
                                             std::vector<std::int64_t> indexes)
{
    if (!registrations_)
        return;
    // Indexes are reported in ascending order whatever order the caller used: {4, 1} becomes [1,
    // 4]; duplicates stay.
    std::sort(indexes.begin(), indexes.end());
    announce(key_path, kind, old_values, new_values, &indexes);
}

void KeyValueObservable::announce(std::string_view key_path, KeyValueChange kind,
                                  const std::function<Value()>& old_value, const std::function<Value()>& new_value,
                                  const std::vector<std::int64_t>* indexes)
{
    // Observers may remove registrations (theirs or others') while being told: work on a
    // copy, and skip what has gone meanwhile.
    std::vector<Registration> matching;
    // Callers call this only while registrations_ is set; dead by-name observers are swept before
    // matching.
    auto& list = *registrations_;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Registration& r) { return r.by_name && r.observer.expired(); }),
               list.end());
    for (const auto& r : list)
        if (r.key_path == key_path)
            matching.push_back(r);
    if (matching.empty())
        return;

    Value oldV, newV, indexList;
    bool made = false;
    // make runs at most once, and only when some registration is still there to be told, so old
    // and new values are never computed if every match has been removed meanwhile.
    auto make = [&] {
        if (made)
            return;
        made = true;
        oldV = old_value ? old_value() : Value();
        newV = new_value ? new_value() : Value();
        if (indexes) {
            indexList = Value::list();
            for (auto i : *indexes)
                indexList.asList().push(Value(i));
        }
    };
    Value object = announcing_object();
    for (const auto& r : matching) {
        // Skips a registration removed by an earlier observer of this same announcement;
        // registrations_ may even have been reset to null by then.
        bool still = registrations_ && std::any_of(registrations_->begin(), registrations_->end(),
                                                   [&r](const Registration& x) { return x.id == r.id; });
        if (!still)
            continue;
        std::shared_ptr<runtime::Object> observer;
        if (r.by_name && !(observer = r.observer.lock()))
            continue;
        make();
        // The kind goes in as its int value; new and old are added only when the options ask for
        // them, the indexes for every collection change.
        Value change = Value::dictionary({{Value(change_kind_key), Value(static_cast<int>(kind))}});
        if (r.options & observe_new)
            change.asDictionary().set(Value(change_new_key), newV);
        if (r.options & observe_old)
            change.asDictionary().set(Value(change_old_key), oldV);
        if (indexes)
            change.asDictionary().set(Value(change_indexes_key), indexList);
        // The observer stays alive through the send because the locked shared_ptr is held.
        if (r.by_name)
            Value(observer).send(runtime::Symbol("observeValueForKeyPath:ofObject:change:context:"),
                                 {Value(r.key_path), object, change, r.context});
        else
            r.callback(r.key_path, change);
    }
}

KeyValueObserver::KeyValueObserver(const std::shared_ptr<runtime::Object>& object, std::string_view key_path,
                                   KeyValueObservable::Callback callback, int options)
    : object_(object)
{
    // A null object, or one that announces nothing, raises ArgumentError naming "nil" or its
    // class.
    auto* observable = dynamic_cast<KeyValueObservable*>(object.get());
    if (!observable)
        throw runtime::ArgumentError((object ? object->objectClass().name() : std::string("nil")) +
                                     " does not announce changes of the key path \"" + std::string(key_path) + "\"");
    id_ = observable->add_callback(key_path, std::move(callback), options);
}

KeyValueObserver::KeyValueObserver(KeyValueObserver&& other) noexcept
    : object_(std::move(other.object_)), id_(std::exchange(other.id_, 0))
{
}

KeyValueObserver& KeyValueObserver::operator=(KeyValueObserver&& other) noexcept
{
    if (this != &other) {
        // The registration held so far is removed before the other's is taken over.
        reset();
        object_ = std::move(other.object_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

KeyValueObserver::~KeyValueObserver()
{
    reset();
}

void KeyValueObserver::reset()
{
    // When the object has gone, its registrations went with it, so there is nothing to remove.
    if (auto object = object_.lock())
        if (auto* observable = dynamic_cast<KeyValueObservable*>(object.get()))
            observable->remove_callback(id_);
    object_.reset();
    id_ = 0;
}

} // namespace qw::platform
