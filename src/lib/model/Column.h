#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Class;
class Object;
}

namespace qw::model {

// One declared column or association of a record class: its name, the class that
// declared it, its type and its options. The options dictionary is shared: table
// creation marks NOT NULL and the key flags in it.
class Column {
public:
    // The option names that have readers.
    static constexpr std::string_view option_names[] = { "as", "conditions", "default", "dependent", "foreign_key",
        "inverse_of", "joined_class_name", "polymorphic", "symbolize", "through" };

    // Takes the `class` entry out of `options` (that very dictionary) as the associated
    // class. RuntimeError "columns need a type declared." without a type.
    Column(runtime::Class* owner, runtime::Symbol name, runtime::Value type, runtime::Value options);

    runtime::Symbol name() const { return name_; }
    runtime::Class* owner() const { return owner_; }
    const runtime::Value& type() const { return type_; }
    // Whether the type is the symbol of that name.
    bool is(std::string_view type) const;
    bool is_association() const { return association_; }
    // An association or one of its generated key columns: values are kept as given.
    bool is_relation() const { return relation_; }
    // The name as text.
    const std::string& name_text() const { return name_text_; }
    const runtime::Value& options() const { return options_; }
    // The option of that name, nil when not given.
    runtime::Value option(std::string_view name) const;
    bool symbolize() const { return symbolize_; }
    runtime::Value default_value() const;
    // The name of the column's writer ("name=").
    runtime::Symbol writer() const { return writer_; }

    std::string class_name() const;
    runtime::Symbol primary_key() const { return runtime::Symbol("id"); }
    std::string foreign_name() const;
    runtime::Symbol foreign_key() const;
    runtime::Symbol foreign_polymorphic_type() const;
    // The associated record class, looked up by name once and kept. RuntimeError for a
    // polymorphic belongs_to and for a column that is no association; NameError for a
    // name that names no class.
    runtime::Class& classify();
    // The class named by the `class` option given as text (TypeError when `classify`
    // gives a class).
    runtime::Class& class_const_get();
    // The class of the association named by the `through` option.
    runtime::Class& through_class();
    // The name of the associated class's association back to the owner: the `as` option,
    // else `inverse_of`, else for a belongs_to the associated class's column named after
    // the owner (singular, then plural), else the owner's name singular and underscored.
    // RuntimeError naming both classes when a belongs_to finds no such column.
    runtime::Symbol inverse_name();
    // That association's descriptor on the associated class, or null.
    std::shared_ptr<Column> inverse_column();
    runtime::Symbol inverse_foreign_key();

    // The descriptor's object in the object model while one exists (see ColumnObject).
    std::weak_ptr<runtime::Object>& object() { return object_; }

private:
    runtime::Class* owner_;
    runtime::Symbol name_;
    runtime::Value type_;
    runtime::Value options_;
    runtime::Value associated_;
    runtime::Symbol writer_ { "=" };
    bool symbolize_ = false;
    bool association_ = false;
    bool relation_ = false;
    std::string name_text_;
    std::weak_ptr<runtime::Object> object_;
};

} // namespace qw::model
