#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lib/model/SQLScope.h"
#include "runtime/Object.h"
#include "runtime/Symbol.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class Column;
class Record;

// What stands behind one association of one record (its owner): the scope that finds the
// associated records, loaded on first read and kept until reloaded or unloaded. The owner
// holds its relations and they hold the associated records; the owner itself is held
// weakly. A link that a relation sets as the inverse of another (the associated record's
// own association back to the owner) is weak too: it does not keep the owner alive, and
// once the owner is gone it reads as unloaded and loads by key.
class AbstractRelation : public runtime::Object {
public:
    using ScopeMaker = std::function<SQLScope()>;

    AbstractRelation(runtime::Class& relation_class, Record& owner, std::shared_ptr<Column> column,
        runtime::Class* associated_class, ScopeMaker scope);

    // The owner, nil once it is gone.
    runtime::Value owner() const;
    const std::shared_ptr<Column>& column() const { return column_; }
    runtime::Class* associated_class() const { return associated_class_; }
    runtime::Symbol column_name() const;
    bool loaded() const { return loaded_; }
    // The scope in use, made once (until `unload`).
    SQLScope& scoped();

    // Forgets the scope and the loaded records.
    virtual runtime::Value unload();
    // Loads the records again. RuntimeError once the owner is gone: the relation can no
    // longer tell which records are its own.
    virtual runtime::Value reload() = 0;

    // What a description of the relation lists: column_name and loaded?, count when
    // loaded, then the relation's fields (as "@name").
    std::vector<runtime::Symbol> keys_for_to_s() const;

    // Defines ModelLayer::AbstractRelation and its operations; part of the model layer's
    // registration, before the two kinds of relation.
    static void register_class();

    // While one lives, the links that relations set are inverse links (held weakly).
    class InverseScope {
    public:
        InverseScope();
        ~InverseScope();
        InverseScope(const InverseScope&) = delete;
        InverseScope& operator=(const InverseScope&) = delete;
        static bool active();
    };

protected:
    // The field that holds the loaded records ("@collection", "@instance").
    virtual const char* records_field() const = 0;

    void maybe_reload();
    // Ties a record built for the owner to it (its association back to the owner).
    runtime::Value build_from_instance(const runtime::Value& record);
    // Sets the record's association back to the owner.
    void set_inverse_association(const runtime::Value& record);
    // The owner as a record; RuntimeError once it is gone.
    Record& owner_record() const;

    std::weak_ptr<runtime::Object> owner_;
    std::shared_ptr<Column> column_;
    runtime::Class* associated_class_;
    ScopeMaker scope_;
    std::optional<SQLScope> scoped_;
    bool loaded_ = false;
};

} // namespace qw::model
