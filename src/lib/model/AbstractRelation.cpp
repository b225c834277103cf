#include "lib/model/AbstractRelation.h"

#include "lib/model/Column.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/Dictionary.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Symbol;
using runtime::Value;

namespace {

thread_local int inverse_depth = 0;

}

AbstractRelation::InverseScope::InverseScope() { ++inverse_depth; }
AbstractRelation::InverseScope::~InverseScope() { --inverse_depth; }
bool AbstractRelation::InverseScope::active() { return inverse_depth > 0; }

AbstractRelation::AbstractRelation(runtime::Class& relation_class, Record& owner, std::shared_ptr<Column> column,
    runtime::Class* associated_class, ScopeMaker scope)
    : runtime::Object(relation_class)
    , owner_(owner.weak_from_this())
    , column_(std::move(column))
    , associated_class_(associated_class)
    , scope_(std::move(scope))
    , loaded_(owner.new_record())
{
}

Value AbstractRelation::owner() const
{
    auto owner = owner_.lock();
    return owner ? Value(owner) : Value();
}

Record& AbstractRelation::owner_record() const
{
    auto owner = owner_.lock();
    if (!owner)
        throw runtime::RuntimeError("the record that held the " + column_->name_text() + " association is gone");
    return static_cast<Record&>(*owner);
}

Symbol AbstractRelation::column_name() const
{
    return column_->name();
}

SQLScope& AbstractRelation::scoped()
{
    if (!scoped_)
        scoped_ = scope_ ? scope_() : SQLScope::null_scope();
    return *scoped_;
}

Value AbstractRelation::unload()
{
    scoped_.reset();
    loaded_ = false;
    return false;
}

void AbstractRelation::maybe_reload()
{
    if (!loaded_)
        reload();
}

Value AbstractRelation::build_from_instance(const Value& record)
{
    Value owner_value = owner();
    // A record built for a belongs_to is the owner's own: the owner points at it.
    if (column_->is("belongs_to")) {
        owner_value.send("set_belongs_to_attr", { ColumnObject::wrap(column_), record });
        return record;
    }
    InverseScope inverse;
    if (column_->option("polymorphic").truthy())
        record.send("set_polymorphic_attr", { column_->option("as"), owner_value });
    else
        record.send("set_belongs_to_attr", { ColumnObject::wrap(column_->inverse_column()), owner_value });
    return record;
}

void AbstractRelation::set_inverse_association(const Value& record)
{
    if (!record.isObject())
        return;
    Record* associated = dynamic_cast<Record*>(&record.asObject());
    if (!associated)
        return;
    Symbol inverse_name = column_->inverse_name();
    auto inverse = associated->model().column(inverse_name);
    if (!inverse)
        inverse = associated->model().column(Symbol(support::pluralize(inverse_name.name())));
    if (!inverse)
        return;
    InverseScope scope;
    Value owner_value = owner();
    Value inverse_value = ColumnObject::wrap(inverse);
    if (inverse->is("belongs_to")) {
        if (inverse->option("polymorphic").truthy())
            record.send("set_polymorphic_attr", { inverse_value, owner_value });
        else
            record.send("set_belongs_to_attr",
                { inverse_value, owner_value, Value::dictionary({ { Value::symbol("set_inverse"), false } }) });
    } else if (inverse->is("has_one")) {
        record.send("set_has_one_attr", { inverse_value, owner_value });
    } else if (inverse->is("has_many")) {
        record.send("push_has_many_attr", { inverse_value, owner_value });
    }
}

} // namespace qw::model
