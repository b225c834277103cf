/*
 * Keeps the single associated record of a belongs_to or has_one relation. A record is normally
 * held strongly. While an InverseScope is active it is held weakly, so the link does not keep the
 * record alive, and `instance` treats a vanished weak record as unloaded and reads it again by
 * key. `loaded_` tells the base class's `maybe_reload` whether the held value can be used as is.
 * `reload` first tries to reach the record through a loaded `through` association, then falls back
 * to the first row of the relation's scope.
 */
#include "lib/model/InstanceRelation.h"

#include "lib/model/Column.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::model {

using runtime::Call;
using runtime::Value;

namespace {

runtime::Class& instance_relation_class()
{
    return runtime::Runtime::instance().classNamed("ModelLayer::InstanceRelation");
}

// Only an explicit false `set_inverse` entry turns inverse setting off. Missing options, a
// non-dictionary value or a missing key keep it on.
bool inverse_wanted(const Value& options)
{
    if (!options.isDictionary())
        return true;
    const Value* found = options.asDictionary().find(Value::symbol("set_inverse"));
    return !(found && found->isFalse());
}

}

InstanceRelation::InstanceRelation(Record& owner, std::shared_ptr<Column> column, runtime::Class* associated_class,
    ScopeMaker scope, Value record)
    : AbstractRelation(instance_relation_class(), owner, std::move(column), associated_class, std::move(scope))
{
    // A record given at construction counts as loaded, so no query runs for it.
    if (!record.isNil()) {
        hold(record);
        loaded_ = true;
    }
}

Value InstanceRelation::current() const
{
    // A weakly held record that has gone answers nil here, not a stale value.
    if (!weak_)
        return instance_;
    auto held = weak_instance_.lock();
    return held ? Value(held) : Value();
}

void InstanceRelation::hold(const Value& record)
{
    // Only an object is held weakly. Nil or another value is always stored strongly, and the
    // unused slot is cleared so that exactly one slot is in use.
    if (record.isObject() && InverseScope::active()) {
        weak_ = true;
        weak_instance_ = record.objectPointer();
        instance_ = Value();
    } else {
        weak_ = false;
        weak_instance_.reset();
        instance_ = record;
    }
}

Value InstanceRelation::instance()
{
    if (weak_ && weak_instance_.expired()) {
        // The record held as an inverse link is gone: read it again by key.
        weak_ = false;
        // Dropping the cached scope and the loaded flag makes `maybe_reload` query again.
        scoped_.reset();
        loaded_ = false;
    }
    maybe_reload();
    return current();
}

Value InstanceRelation::loaded_instance() const
{
    return loaded_ ? current() : Value();
}

void InstanceRelation::set_instance(const Value& record, const Value& options)
{
    hold(record);
    // A nil record only clears the instance; there is nothing to give an inverse.
    if (!record.isNil() && inverse_wanted(options))
        set_inverse_association(record);
    // The owner reloads its relations that go through this column only after the new record is
    // held. `loaded_` is set last, so it stays true even if those reloads changed it.
    owner_record().self().send("reload_through_relations", { ColumnObject::wrap(column_) });
    loaded_ = true;
}

Value InstanceRelation::build(const Value& attributes)
{
    // Non-dictionary attributes are replaced by an empty dictionary. `build_from_instance`, from
    // the base class, ties the new record to the owner before it is held.
    Value record = associated_class_->self().send("new", { attributes.isDictionary() ? attributes : Value::dictionary() });
    build_from_instance(record);
    hold(record);
    loaded_ = true;
    return record;
}

Value InstanceRelation::unload()
{
    // The base class clears its own state first, then the held record is dropped in either slot.
    AbstractRelation::unload();
    hold(Value());
    return Value();
}

Value InstanceRelation::reload()
{
    // Without its owner the relation cannot tell which record is its own.
    owner_record();
    hold(Value());
    // With `through`, the record is read from the through relation's own instance. This is tried
    // only when that relation is already loaded and is an InstanceRelation, so no extra query
    // runs. The attribute read on the through record is named after the associated class, for
    // example `author` for Blog::Author.
    Value through = column_->option("through");
    if (through.truthy()) {
        Record& owner = owner_record();
        Value through_relation = owner.self().send("relation", { through });
        if (auto* relation = through_relation.isObject() ? dynamic_cast<AbstractRelation*>(&through_relation.asObject()) : nullptr;
            relation && relation->loaded()) {
            Value through_record;
            if (auto* one = dynamic_cast<InstanceRelation*>(relation))
                through_record = one->loaded_instance();
            if (!through_record.isNil() && associated_class_) {
                runtime::Symbol name = ModelClass::foreign_association(*associated_class_);
                if (through_record.respondsTo(name))
                    hold(through_record.send(name));
            }
        }
    }
    // When no through record gave a value, the first row of this relation's scope is used. This
    // also covers relations without `through`.
    if (current().isNil())
        hold(scoped().first());
    loaded_ = true;
    return current();
}

// Exposes the relation's operations by name. `loaded` maps to `loaded_instance` and never queries,
// and both setter names answer true.
void InstanceRelation::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& abstract = rt.classNamed("ModelLayer::AbstractRelation");
    auto& c = rt.defineClass("ModelLayer::InstanceRelation", &abstract);
    auto self = [](const Call& call) -> InstanceRelation& { return call.selfAs<InstanceRelation>(); };
    c.define("instance", [self](const Call& call) { return self(call).instance(); });
    c.define("loaded", [self](const Call& call) { return self(call).loaded_instance(); });
    for (const char* name : { "set_instance", "instance=" }) {
        c.define(name, [self](const Call& call) {
            call.expectArguments(1, 2);
            self(call).set_instance(call.args[0], call.args.size() > 1 ? call.args[1] : Value());
            return Value(true);
        });
    }
    c.define("build", [self](const Call& call) { return self(call).build(call.args.empty() ? Value() : call.args[0]); });
}

} // namespace qw::model
