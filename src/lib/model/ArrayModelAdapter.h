#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class Record;

// The in-memory storage of record classes (ModelLayer::ArrayModelAdapter): every saved
// record of a class sits in one ordered list held for that class (the record objects
// themselves), and each record gets its id from the class's counter when it is built.
// Every class has its own list and counter, subclasses too. Nothing here speaks SQL: such
// a class raises RuntimeError when asked for its table or database adapter.
class ArrayModelAdapter {
public:
    // Defines (or reopens) a record class that keeps its records in memory: the record
    // mixin, then this adapter, then, when asked, the validations.
    static runtime::Class& define(std::string_view name, runtime::Class* superclass = nullptr, bool validations = false);
    // What including ModelLayer::ArrayModelAdapter into a class does (its `included` hook
    // calls this): the class, made a record class first when it is none, gets its own
    // list and counter and the adapter's class-level operations, then the mixin.
    static void include_into(runtime::Class& record_class);
    // The in-memory storage of a class; ArgumentError for a class that keeps its records
    // elsewhere.
    static ArrayModelAdapter& of(runtime::Class& record_class);
    static bool stores(const runtime::Class& record_class);

    runtime::Class& record_class() const { return *class_; }

    // The live list: what is appended to it is stored.
    const runtime::Value& collection() const { return collection_; }
    // Appends a record (`insert`, `<<`); answers the list.
    const runtime::Value& insert(const runtime::Value& record);
    std::int64_t length() const;
    // Deletes every stored record (their delete hooks run, without change notifications)
    // and sets the counter back to 1.
    void delete_all();
    // A number: the first record of that id (its integer part), or nil. A name: a query on
    // that field over the stored list. A block (when given): a query over the records for
    // which it answers true.
    runtime::Value find(const runtime::Value& argument, const runtime::Value& block = runtime::Value());
    // The first record whose id equals the given one (a text never equals an integer id).
    runtime::Value find_by_id(const runtime::Value& id);
    // A query over all stored records, sorted by the field or the block.
    runtime::Value order(const runtime::Value& field, const runtime::Value& block = runtime::Value());

    std::int64_t next_id() const { return next_id_; }
    void reset_next_id() { next_id_ = 1; }
    void set_next_id(std::int64_t id) { next_id_ = id; }
    // The counter becomes the larger of itself and the id (as an integer), plus one.
    void increment_next_id(const runtime::Value& id);
    // Gives the construction options an id from the counter when they carry none, and
    // moves the counter on.
    void assign_id(const runtime::Value& options);

    // The record operations behind the mixin's save and delete.
    void do_insert(const runtime::Value& record);
    // Removes this very record object from the list (a record that is not in it removes
    // nothing) and posts the "delete" notification.
    void do_delete(Record& record);
    // Appends the record as stored: neither new nor dirty; no hooks, no notification.
    void add_to_store(const runtime::Value& record);

    // The schema version and file of the persistence file.
    const runtime::Value& schema_version() const { return schema_version_; }
    void set_schema_version(const runtime::Value& version);
    const std::string& file_name() const { return file_name_; }
    void set_file_name(std::string name) { file_name_ = std::move(name); }

    // Registers the mixin's operations; part of the model layer's registration.
    static void register_module();

    explicit ArrayModelAdapter(runtime::Class& record_class);

private:
    runtime::Class* class_;
    runtime::Value collection_;
    std::int64_t next_id_ = 1;
    runtime::Value schema_version_;
    std::string file_name_;
};

} // namespace qw::model
