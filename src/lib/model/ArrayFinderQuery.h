#pragma once

#include <functional>
#include <optional>

#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

// The chainable query of the in-memory adapter (ModelLayer::ArrayFinderQuery): a list of
// records and the field that the next comparison reads. Each comparison narrows the list
// to the records whose value of that field passes it, and answers the query; `where`/`and`
// switch the field, so conditions combine as a conjunction. A query built over a class's
// stored list holds that very list until its first narrowing or sorting, which replaces it
// with a new list; the records themselves stay shared with the store.
//
// Texts are compared in their underscore form unless the options say `case_sensitive`
// (without options the comparison folds; options without that entry do not). A value
// that cannot be ordered against the query value raises ArgumentError "comparison of X
// with Y failed" and leaves the list as it was.
class ArrayFinderQuery : public runtime::Object {
public:
    using Predicate = std::function<bool(const runtime::Value& query_value, const runtime::Value& record_value)>;

    explicit ArrayFinderQuery(runtime::Value collection = runtime::Value(), runtime::Value field_name = runtime::Value());
    static std::shared_ptr<ArrayFinderQuery> make(runtime::Value collection, runtime::Value field_name = runtime::Value());

    const runtime::Value& field_name() const { return field_name_; }
    void set_field_name(runtime::Value field) { field_name_ = std::move(field); }
    const runtime::Value& related_object() const { return related_object_; }
    runtime::Class* klass() const { return klass_; }

    // Sets the field of the next comparison (`and:`, `where`).
    ArrayFinderQuery& where(runtime::Value field);
    // Makes the query an association query: the parent record and the class to build.
    ArrayFinderQuery& belongs_to(runtime::Value parent, runtime::Class* klass = nullptr);

    // Keep the records whose value equals, differs from, is greater than, less than, at
    // least or at most the query value.
    ArrayFinderQuery& eq(const runtime::Value& value, const runtime::Value& options = runtime::Value());
    ArrayFinderQuery& ne(const runtime::Value& value, const runtime::Value& options = runtime::Value());
    ArrayFinderQuery& gt(const runtime::Value& value, const runtime::Value& options = runtime::Value());
    ArrayFinderQuery& lt(const runtime::Value& value, const runtime::Value& options = runtime::Value());
    ArrayFinderQuery& gte(const runtime::Value& value, const runtime::Value& options = runtime::Value());
    ArrayFinderQuery& lte(const runtime::Value& value, const runtime::Value& options = runtime::Value());
    // Keeps the records whose text value the pattern matches anywhere (a line break counts
    // as any character), ignoring case unless `case_sensitive`. The pattern is used as it
    // stands; a value that is not text never matches. ArgumentError for a bad pattern,
    // TypeError for one that is no text.
    ArrayFinderQuery& contain(const runtime::Value& pattern, const runtime::Value& options = runtime::Value());
    // Keeps the records whose value is a member of the list; answers that new list.
    runtime::Value in(const runtime::Value& values);
    ArrayFinderQuery& do_comparison(const runtime::Value& value, const runtime::Value& options, const Predicate& predicate);
    // A text in its underscore form when `case_sensitive` is exactly false; else as it is.
    static runtime::Value translate_case(const runtime::Value& value, const runtime::Value& case_sensitive);

    // Sorts ascending by the field, or by the block (two records to a number).
    ArrayFinderQuery& order(const runtime::Value& field, const runtime::Value& block = runtime::Value());

    // Without a count the first (last) record or nil; with one a list of up to n records.
    runtime::Value first(std::optional<std::int64_t> count = std::nullopt);
    runtime::Value last(std::optional<std::int64_t> count = std::nullopt);
    // The list itself (an empty list when the query holds none).
    runtime::Value to_a();
    std::int64_t count() const;
    void each(const std::function<void(const runtime::Value&)>& block);

    // A new related record carrying the parent's id in the parent's foreign key; not
    // saved. ArgumentError "Creating on a relation requires the parent be saved first."
    // without a parent.
    runtime::Value build(const runtime::Value& attributes = runtime::Value());
    // The same, saved; answered whatever the save answered.
    runtime::Value create(const runtime::Value& attributes = runtime::Value());
    // Points the record at the parent and saves it; when that save fails, saves the parent
    // and answers its result.
    runtime::Value push(const runtime::Value& record);

    std::string inspect() const override;

    static void register_class();

private:
    std::string foreign_key() const;
    void require_parent() const;

    runtime::Value field_name_;
    runtime::Value collection_;
    runtime::Value related_object_;
    runtime::Class* klass_ = nullptr;
};

} // namespace qw::model
