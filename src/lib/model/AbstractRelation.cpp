/*
 * Implements the part shared by association relations: a weak link to the owning record, the
 * column describing the association, a lazily built SQL scope and a loaded flag. Loading is left
 * to subclasses through reload and records_field. build_from_instance and set_inverse_association
 * write the association from an associated record back to the owner; they do so inside an
 * InverseScope, so the setters they call see the link as an inverse one. register_class exposes
 * all of it as ModelLayer::AbstractRelation, with the helpers that subclasses call kept private.
 */
#include "lib/model/AbstractRelation.h"

#include "lib/model/Column.h"
#include "lib/model/ColumnObject.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "lib/model/SQLScopeObject.h"
#include "lib/support/inflection/Inflector.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;
using runtime::Visibility;

namespace {

// A per-thread nesting count: scopes on one thread do not affect another, and nested scopes keep
// it active until the outermost one ends.
thread_local int inverse_depth = 0;

}

AbstractRelation::InverseScope::InverseScope() { ++inverse_depth; }
AbstractRelation::InverseScope::~InverseScope() { --inverse_depth; }
bool AbstractRelation::InverseScope::active() { return inverse_depth > 0; }

// A relation of an unsaved owner starts out loaded, since nothing stored belongs to it yet, so
// maybe_reload does not query for it.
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
    // Locked on each call, so the result turns nil as soon as the owner record is released.
    auto owner = owner_.lock();
    return owner ? Value(owner) : Value();
}

Record& AbstractRelation::owner_record() const
{
    auto owner = owner_.lock();
    if (!owner)
        throw runtime::RuntimeError("the record that held the " + column_->name_text() + " association is gone");
    // The cast holds because the constructor only takes a Record as the owner.
    return static_cast<Record&>(*owner);
}

Symbol AbstractRelation::column_name() const
{
    return column_->name();
}

SQLScope& AbstractRelation::scoped()
{
    // Built on first use; without a scope maker the null scope is used. unload clears it, so the
    // next call runs the maker again.
    if (!scoped_)
        scoped_ = scope_ ? scope_() : SQLScope::null_scope();
    return *scoped_;
}

Value AbstractRelation::unload()
{
    scoped_.reset();
    loaded_ = false;
    // Answers false to the runtime caller.
    return false;
}

void AbstractRelation::maybe_reload()
{
    // Reads go through this so that records are loaded at most once until unload clears the flag.
    if (!loaded_)
        reload();
}

Value AbstractRelation::build_from_instance(const Value& record)
{
    Value owner_value = owner_record().self();
    // A record built for a belongs_to is the owner's own: the owner points at it.
    if (column_->is("belongs_to")) {
        // No InverseScope here: this link is the owner's own, held like any other association of
        // the owner.
        owner_value.send("set_belongs_to_attr", { ColumnObject::wrap(column_), record });
        return record;
    }
    // Everything sent while this lives is an inverse link, so the new record's pointer back to the
    // owner does not keep the owner alive.
    InverseScope inverse;
    // A polymorphic association is set by its `as` option name; otherwise the record's belongs_to
    // column that is the inverse of this one is set.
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
    // Values that are not records are ignored without error.
    Record* associated = dynamic_cast<Record*>(&record.asObject());
    if (!associated)
        return;
    Symbol inverse_name = column_->inverse_name();
    auto inverse = associated->model().column(inverse_name);
    // Falls back to the plural of the inverse name, so a has_many inverse is still found when it
    // is named in plural form.
    if (!inverse)
        inverse = associated->model().column(Symbol(support::pluralize(inverse_name.name())));
    // An associated model without a matching column gets no back link.
    if (!inverse)
        return;
    InverseScope scope;
    Value owner_value = owner_record().self();
    Value inverse_value = ColumnObject::wrap(inverse);
    // A belongs_to inverse is set, a has_one inverse is set, a has_many inverse gets the owner
    // pushed onto it; a column of any other kind is left alone.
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

std::vector<Symbol> AbstractRelation::keys_for_to_s() const
{
    // Order of the listing: the two computed keys first, count only when loaded, then the stored
    // fields, the built scope only when present, and the subclass's records field last.
    std::vector<Symbol> keys { Symbol("column_name"), Symbol("loaded?") };
    if (loaded_)
        keys.emplace_back("count");
    for (const char* field : { "@owner", "@column", "@associated_class", "@scope" })
        keys.emplace_back(field);
    if (scoped_)
        keys.emplace_back("@_scope");
    keys.emplace_back("@loaded");
    keys.emplace_back(records_field());
    return keys;
}

void AbstractRelation::register_class()
{
    auto& rt = runtime::Runtime::instance();
    auto& c = rt.defineClass("ModelLayer::AbstractRelation");
    // Unwraps the receiver; every binding below goes through it.
    auto self = [](const Call& call) -> AbstractRelation& { return call.selfAs<AbstractRelation>(); };
    c.define("loaded?", [self](const Call& call) { return Value(self(call).loaded()); });
    c.define("column_name", [self](const Call& call) { return Value(self(call).column_name()); });
    c.define("owner", [self](const Call& call) { return self(call).owner(); });
    c.define("associated_class", [self](const Call& call) {
        auto* associated = self(call).associated_class();
        return associated ? associated->self() : Value();
    });
    c.define("scoped", [self](const Call& call) { return SQLScopeObject::wrap(self(call).scoped()); });
    c.define("keys_for_to_s", [self](const Call& call) {
        Value keys = Value::list();
        for (Symbol key : self(call).keys_for_to_s())
            keys.asList().push(Value(key));
        return keys;
    });
    c.define("unload", [self](const Call& call) { return self(call).unload(); });
    c.define("reload", [self](const Call& call) { return self(call).reload(); });
    // The private bindings are the helpers that relation subclasses call from runtime code.
    c.define("maybe_reload", [self](const Call& call) {
        self(call).maybe_reload();
        return Value();
    }, Visibility::Private);
    c.define("build_from_instance", [self](const Call& call) {
        call.expectArguments(1);
        return self(call).build_from_instance(call.args[0]);
    }, Visibility::Private);
    c.define("set_inverse_association", [self](const Call& call) {
        call.expectArguments(1);
        self(call).set_inverse_association(call.args[0]);
        return Value();
    }, Visibility::Private);
}

} // namespace qw::model
