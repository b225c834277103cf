#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/Object.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::model {

class CollectionRelation;
class InstanceRelation;
class ModelClass;

// A record: its attribute table (column values cast on assignment), its new, dirty and
// deleted state, its own hooks and its validation messages. The operations of the record
// mixins are registered by name on their modules; the typed calls below that go by name
// (`save`, `delete_record`, `destroy`, `valid`) reach the operation that the mixin order
// makes the record answer.
class Record : public runtime::Object {
public:
    explicit Record(runtime::Class& record_class);

    ModelClass& model() const { return *model_; }

    // Typed front ends, dispatched by name.
    bool save(const runtime::Value& options = runtime::Value());
    runtime::Value delete_record(const runtime::Value& options = runtime::Value());
    runtime::Value destroy(const runtime::Value& options = runtime::Value());
    bool valid();
    runtime::Value get_attr(runtime::Symbol name) const;
    runtime::Value set_attr(runtime::Symbol name, const runtime::Value& value);

    // The record mixin's own operations.
    void initialize(const runtime::Value& options);
    runtime::Value get_stored(runtime::Symbol name) const;  // `_get_attr`
    runtime::Value set_stored(runtime::Symbol name, const runtime::Value& value);  // `_set_attr`
    runtime::Value read_attribute(runtime::Symbol key) const;
    const runtime::Value& attributes() const { return data_; }
    void assign_attributes(const runtime::Value& attributes);

    bool new_record() const { return new_record_; }
    bool dirty() const { return dirty_; }
    bool deleted() const { return deleted_; }
    void set_new_record(bool on) { new_record_ = on; }
    void set_dirty(bool on) { dirty_ = on; }
    runtime::Value id() const;

    // The record mixin's save, delete and destroy steps (reached by `super`).
    runtime::Value save_without_transaction(const runtime::Value& options);
    runtime::Value model_delete(const runtime::Value& options);
    runtime::Value model_destroy(const runtime::Value& options);
    // Before hook, body, after hook of an action; see the record mixin.
    runtime::Value call_hooks(runtime::Symbol action, const std::function<runtime::Value()>& body);
    runtime::Value process_hook(runtime::Symbol name);
    // Writes the current time through the writer of that field when the record has one.
    runtime::Value set_auto_date_field(const std::string& field);
    void add_hook(runtime::Symbol name, runtime::Value block);
    // The hooks registered under a name, in the order added.
    runtime::Value hooks(runtime::Symbol name) const;
    // The mark for destruction (`_destroy`), read by `destroy?`.
    runtime::Value& destroy_mark() { return destroy_mark_; }
    void issue_notification(const runtime::Value& info);

    // The relation of an association (built at its first use and kept): ArgumentError
    // when the name is no association of that kind. SQL record classes only.
    CollectionRelation& has_many(runtime::Symbol name);
    InstanceRelation& belongs_to(runtime::Symbol name);
    InstanceRelation& has_one(runtime::Symbol name);
    // The relations built so far, by column name.
    std::unordered_map<runtime::Symbol, runtime::Value>& relations() { return relations_; }

    // Validation state.
    runtime::Value& messages() { return messages_; }
    runtime::Value& outcome() { return outcome_; }

    // A deep copy of the record's attributes and flags, as a record of its class that
    // nothing stores (a savepoint).
    std::shared_ptr<Record> snapshot() const;

    std::string object_identifier() const;
    std::string model_identifier() const;
    std::string to_s() const;

    bool equals(const runtime::Object& other) const override;
    std::size_t hashCode() const override;
    std::string inspect() const override { return object_identifier(); }
    std::string toText() const override { return object_identifier(); }

private:
    ModelClass* model_;
    runtime::Value data_;
    bool new_record_ = true;
    bool dirty_ = true;
    bool deleted_ = false;
    std::unordered_map<runtime::Symbol, std::vector<runtime::Value>> hooks_;
    runtime::Value messages_;
    runtime::Value outcome_;
    runtime::Value destroy_mark_;
    std::unordered_map<runtime::Symbol, runtime::Value> relations_;
};

} // namespace qw::model
