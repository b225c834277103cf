#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "lib/model/Column.h"
#include "lib/model/SQLScope.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Class;
struct Method;
}

namespace qw::model {

class SQLDBAdapter;

// The class side of a record type: its columns in declaration order, its table, its
// validation rules and its notification switch, with the class-level operations of the
// record mixin, the SQL model adapter and the validation mixin. One per record class,
// made at its first use; a subclass starts from a copy of its parent's columns (its own
// table of them: what it declares does not reach the parent) and no rules.
class ModelClass {
public:
    // Defines (or reopens) a record class: includes ModelLayer::Model, then
    // ModelLayer::DBHModelAdapter, then ModelLayer::Validatable, which gives it the `id`
    // column and the hook operations.
    static runtime::Class& define(std::string_view name, runtime::Class* superclass = nullptr);
    // Defines (or reopens) a class with the record mixin alone: the record mixin's
    // class-level operations, the `id` column and the hook operations. A storage adapter's
    // own `define` adds its mixin and its class-level operations after it.
    static runtime::Class& define_record(std::string_view name, runtime::Class* superclass = nullptr);
    // The same for a class that exists already, named or not.
    static void make_record(runtime::Class& record_class);
    // Includes ModelLayer::Validatable with its class-level `validate` and hooks.
    static void define_validation_operations(runtime::Class& record_class);
    // The class side of a record class.
    static ModelClass& of(runtime::Class& record_class);
    static ModelClass& of(const runtime::Value& record_class);

    runtime::Class& record_class() const { return *class_; }

    // What keeps the records: SQL tables (the SQL adapter) or the class's in-memory list.
    enum class Storage { none, sql, memory };
    Storage storage() const { return storage_; }
    void set_storage(Storage storage) { storage_ = storage; }

    // Declarations: a dictionary of name to type or to {type:, default:, ...}, or names
    // of string columns. See the record mixin's `columns`.
    void columns(runtime::Args args);
    void columns(std::initializer_list<runtime::Value> args) { columns(runtime::Args(args.begin(), args.size())); }
    void add_field(runtime::Symbol name, runtime::Value type, runtime::Value options = runtime::Value());
    // Association columns: ArgumentError "arguments to has_many must be a symbol or
    // string." (has_one alike) for a name of another kind. A belongs_to adds its key
    // columns (the type first for a polymorphic one).
    void has_many(const runtime::Value& name, const runtime::Value& options = runtime::Value());
    void has_one(const runtime::Value& name, const runtime::Value& options = runtime::Value());
    void belongs_to(const runtime::Value& name, const runtime::Value& options = runtime::Value());
    bool has_associations() const { return family().has_associations_; }
    std::vector<runtime::Symbol> column_names() const;
    const std::vector<std::shared_ptr<Column>>& column_list() const { return family().columns_; }
    std::shared_ptr<Column> column(runtime::Symbol name) const;
    runtime::Value default_value(runtime::Symbol name) const;
    // False for a name that is no column.
    bool relation_column(runtime::Symbol name) const;
    // The columns whose type is one of the association kinds, in column order; with a kind
    // ("has_many", "has_one", "belongs_to"), only those of that kind.
    std::vector<std::shared_ptr<Column>> association_columns(std::string_view kind = {}) const;
    // The first column, in column order, whose `as` option is the given column's name.
    std::shared_ptr<Column> column_as(const Column& given) const;
    // Whether the method is a column writer that this class generated.
    bool is_generated_writer(const runtime::Method* method) const;

    // The change notification switch; bulk_update turns it off for its block and
    // restores it however the block ends.
    bool issue_notifications() const { return family().issue_notifications_; }
    void set_issue_notifications(bool on) { family().issue_notifications_ = on; }
    bool bulk_update(const std::function<void()>& block);

    // Validation rules: field and its dictionary of validation types.
    void validate(const runtime::Value& field, const runtime::Value& types);
    const std::vector<std::pair<runtime::Symbol, runtime::Value>>& validations() const { return validations_; }

    // Records.
    runtime::Value create_record(const runtime::Value& attributes = runtime::Value());
    runtime::Value read(const runtime::Value& attributes);

    // Persistence.
    std::string table_name();
    void set_table_name(std::string name) { table_name_ = std::move(name); }
    bool table_exists();
    void create_table(const runtime::Value& options = runtime::Value());
    // RuntimeError for a class that keeps its records in memory.
    std::shared_ptr<SQLDBAdapter> db_adapter() const;
    runtime::Value transaction(const std::function<runtime::Value()>& work);

    SQLScope unscoped();
    // The scope every class-level query starts from: the unscoped one, limited to the
    // class's own rows for a subclass in a single-table family.
    SQLScope default_scope();
    SQLScope where(std::initializer_list<runtime::Value> clauses) { return default_scope().where(clauses); }
    SQLScope order(const runtime::Value& spec) { return default_scope().order(spec); }
    SQLScope limit(const runtime::Value& count) { return default_scope().limit(count); }
    runtime::Value all() { return default_scope().all().to_a(); }
    runtime::Value first() { return default_scope().first(); }
    runtime::Value last() { return default_scope().last(); }
    std::int64_t count() { return default_scope().count(); }
    bool empty() { return count() == 0; }
    runtime::Value find_by_id(const runtime::Value& id);
    // One number: the record of that id or nil. Anything else: the scope `where` makes.
    std::variant<runtime::Value, SQLScope> find(runtime::Args args);
    // The adapter's `all` collection as a list: the table's records, or the in-memory list.
    runtime::Value all_records();
    // Calls the block with each record of `all_records` in order.
    void each(const std::function<void(const runtime::Value&)>& block);
    // A record made with the attributes and saved; answered whether or not it was saved.
    runtime::Value create(const runtime::Value& attributes = runtime::Value());
    // The same, raising ModelLayer::RecordNotSaved when the save answered false.
    runtime::Value create_bang(const runtime::Value& attributes = runtime::Value());
    // Destroys every record, looked up again by id, without change notifications.
    void destroy_all();
    // The name of a record class as an association key: WorkSession gives work_session.
    static runtime::Symbol foreign_association(const runtime::Class& record_class);
    bool delete_all() { return default_scope().delete_all(); }

    // The rows of a scope's statement as attribute dictionaries (declared columns read
    // back from their stored form) and as records. RuntimeError "Empty response from DB"
    // when the statement failed.
    runtime::Value do_select_attrs(const SQLScope& scope);
    runtime::Value do_select(const SQLScope& scope);

    // Single-table inheritance: the family's base (the class that included
    // ModelLayer::Inheritance), or null. A subclass shares the base's table, columns and
    // notification switch.
    ModelClass* inheritance_base() const { return sti_base_; }
    void make_inheritance_base();

private:
    explicit ModelClass(runtime::Class& record_class);
    // The class whose columns and switch this one uses: its base in a single-table family.
    ModelClass& family() { return family_ ? *family_ : *this; }
    const ModelClass& family() const { return family_ ? *family_ : *this; }
    // The class that `inheritance_type` names, checked to be of this class's family.
    runtime::Class& class_for_row(const runtime::Value& attributes);
    void define_association_methods(const std::shared_ptr<Column>& column);

    runtime::Class* class_;
    std::vector<std::shared_ptr<Column>> columns_;
    std::vector<const runtime::Method*> generated_writers_;
    std::vector<std::pair<runtime::Symbol, runtime::Value>> validations_;
    std::optional<std::string> table_name_;
    bool issue_notifications_ = true;
    bool has_associations_ = false;
    Storage storage_ = Storage::none;
    ModelClass* family_ = nullptr;
    ModelClass* sti_base_ = nullptr;
};

} // namespace qw::model
