#pragma once

#include <memory>
#include <string>

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class Column;
class SQLScope;

// One JOIN clause of a query scope: the table of an associated class (the joined class)
// joined to the scope's table (the joining class) along one association column declared
// on the joining class. Everything derived is worked out again for each text, from the
// column, the joining class and the options ({outer:, on:, conditions:}), so a change of
// the options shows in the next text.
//
//   has_many comments of posts:  INNER JOIN "comments" ON ("comments"."post_id" = "posts"."id")
//   belongs_to post of comments: INNER JOIN "posts" ON ("posts"."id" = "comments"."post_id")
class Join {
public:
    // An absent or false options value gives an empty dictionary.
    Join(std::shared_ptr<Column> column, runtime::Class& joining_class, runtime::Value options = runtime::Value());

    const std::shared_ptr<Column>& column() const { return column_; }
    runtime::Class& joining_class() const { return *joining_class_; }
    const runtime::Value& options() const { return options_; }

    // The associated class. RuntimeError for a polymorphic belongs_to and for a column
    // that is no association.
    runtime::Class& joined_class() const;
    std::string joined_table_name() const;
    std::string joining_table_name() const;
    // A belongs_to column joins the associated table's `id` to its own foreign key; a
    // has_many or has_one column joins the inverse's foreign key to the joining table's
    // `id`. RuntimeError, naming the column and the associated class, when the associated
    // class declares no inverse.
    std::string joined_table_key() const;
    std::string joining_table_key() const;
    std::string joined_table_type() const;

    // "LEFT OUTER JOIN" when the `outer` option is true, else "INNER JOIN".
    std::string type() const;
    // The `on` option when true, else the built ON text.
    std::string on_str() const;
    // The key condition, then for a polymorphic column the type condition, then the
    // conditions on the joined table, joined with " AND ".
    std::string build_on_str() const;
    std::string to_sql_str() const;

    // A copy of the scope that selects the joined table's columns (its associations have
    // none), qualified by that table.
    SQLScope select(const SQLScope& scope) const;

private:
    runtime::Value option(const char* name) const;
    std::shared_ptr<Column> inverse() const;

    std::shared_ptr<Column> column_;
    runtime::Class* joining_class_;
    runtime::Value options_;
};

} // namespace qw::model
