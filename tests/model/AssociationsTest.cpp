/*
 * Tests associations between database-backed model classes stored in SQLite: declarations of
 * has_many, belongs_to, has_one, polymorphic and through associations, the exact SQL of joins and
 * relation scopes, and what saving, validating and destroying an owner does to its associated
 * records. Each test gets a temporary XDG_DATA_HOME, a DBHAdapter on associations.db and tables
 * created for Post, Comment, Author and Note. SqliteTrace records the statements sent on the
 * adapter's connection, and first_column reads the database file directly, so tests check both the
 * SQL issued and the rows that result. The last tests reach the runtime's Join, relation and
 * RelationArray objects by message name.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "SqliteTrace.h"
#include "TempFolder.h"
#include "common/SqlColumn.h"
#include "lib/model/CollectionRelation.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/InstanceRelation.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/NoMethodError.h"
#include "runtime/RuntimeError.h"
#include "runtime/TypeError.h"

using namespace qw::model;
using namespace std::chrono_literals;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

// Shorthand for a runtime dictionary built from key and value pairs.
Value dict(std::initializer_list<std::pair<Value, Value>> entries)
{
    return Value::dictionary(entries);
}

// Posts with comments by authors, and notes on anything.
void declare_classes()
{
    auto& rt = qw::runtime::Runtime::instance();
    if (rt.constant("Post"))
        return;
    auto& post = ModelClass::of(ModelClass::define("Post"));
    auto& comment = ModelClass::of(ModelClass::define("Comment"));
    auto& author = ModelClass::of(ModelClass::define("Author"));
    auto& note = ModelClass::of(ModelClass::define("Note"));
    post.columns({ dict({ { sym("title"), sym("string") } }) });
    post.has_many(sym("comments"), dict({ { sym("dependent"), sym("destroy") } }));
    post.has_many(sym("notes"), dict({ { sym("as"), sym("notable") }, { sym("polymorphic"), true } }));
    post.has_many(sym("authors"), dict({ { sym("through"), sym("comments") } }));
    comment.columns({ dict({ { sym("body"), sym("string") } }) });
    comment.belongs_to(sym("post"));
    comment.belongs_to(sym("author"));
    comment.validate(sym("body"), dict({ { sym("presence"), true } }));
    author.columns({ dict({ { sym("name"), sym("string") } }) });
    author.has_many(sym("comments"));
    note.columns({ dict({ { sym("text"), sym("string") } }) });
    note.belongs_to(sym("notable"), dict({ { sym("polymorphic"), true } }));
}

// Model class of the runtime class with the given name.
ModelClass& model(const char* name)
{
    return ModelClass::of(qw::runtime::Runtime::instance().classNamed(name));
}

// A typed handle on a post record, as the program's record types wrap theirs.
class Post {
public:
    // create_record builds the record without storing it; the tests call save to store it.
    static Post make(const char* title) { return Post(model("Post").create_record(dict({ { sym("title"), title } }))); }
    explicit Post(Value record) : record_(std::move(record)) { }
    Record& stored() const { return record_.as<Record>(); }
    // The comments relation, reached through the stored record on each call.
    CollectionRelation& comments() const { return stored().has_many("comments"); }
    bool save() { return stored().save(); }
    const Value& record() const { return record_; }

private:
    Value record_;
};

class AssociationsTest : public ::testing::Test {
protected:
    // Member order matters: folder_ and data_home_ are built first, so XDG_DATA_HOME points at the
    // new folder before the adapter is created; the tables are then created for each test.
    AssociationsTest()
        : data_home_("XDG_DATA_HOME", folder_.path().string())
        , adapter_(DBHAdapter::create("associations.db",
              dict({ { sym("logger"), false }, { sym("ns_log"), false } }), 100ms))
    {
        declare_classes();
        for (const char* name : { "Post", "Comment", "Author", "Note" })
            model(name).create_table();
    }

    // Reads the first column of a query run on the database file itself, apart from the model
    // layer.
    std::vector<std::string> column_of(const std::string& sql) { return qw::testing::first_column(adapter_->db_path(), sql); }
    // Keeps, in order, the traced statements that begin with the prefix.
    std::vector<std::string> traced(const std::vector<std::string>& statements, const char* prefix)
    {
        std::vector<std::string> found;
        for (const auto& s : statements) {
            if (s.rfind(prefix, 0) == 0)
                found.push_back(s);
        }
        return found;
    }

    TempFolder folder_;
    ScopedEnvironment data_home_;
    std::shared_ptr<DBHAdapter> adapter_;
};

} // namespace

// The SQL of joins and relation scopes, each also run on the file.
TEST_F(AssociationsTest, JoinsAndRelationScopesWriteTheirSql)
{
    Post post = Post::make("first");
    ASSERT_TRUE(post.save());
    // The post's id as text, spliced into the relation cases: a has_many relation filters on the
    // owner's id, a through relation joins comments and filters there, and an unsaved owner, with
    // no id, gets LIMIT 0 and so no rows.
    const std::string id = post.record().send("id").toText();
    struct Case {
        std::string name;
        SQLScope scope;
        std::string sql;
    };
    // The has_many join, comments.post_id against posts.id, shared by several expected statements.
    const std::string comments_on = "INNER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\")";
    // Scopes start from unscoped, so no default scope adds clauses. A belongs_to join compares the
    // keys the other way round, outer makes a LEFT OUTER JOIN, conditions are ANDed into the ON
    // clause, on replaces the ON clause, a nested map chains a second join off comments, a
    // polymorphic join adds the owner's type name, and a plain string is inserted as it stands.
    std::vector<Case> cases {
        { "has_many", model("Post").unscoped().joins({ sym("comments") }),
            "SELECT \"posts\".* FROM \"posts\" " + comments_on + ";" },
        { "belongs_to", model("Comment").unscoped().joins({ sym("post") }),
            "SELECT \"comments\".* FROM \"comments\" INNER JOIN \"posts\" ON (\"posts\".\"id\" = \"comments\".\"post_id\");" },
        { "outer", model("Post").unscoped().joins({ dict({ { sym("comments"), dict({ { sym("outer"), true } }) } }) }),
            "SELECT \"posts\".* FROM \"posts\" LEFT OUTER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\");" },
        { "conditions",
            model("Post").unscoped().joins({ dict({ { sym("comments"), dict({ { sym("conditions"), dict({ { sym("body"), "x" } }) } }) } }) }),
            "SELECT \"posts\".* FROM \"posts\" INNER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\" AND \"comments\".\"body\" = 'x');" },
        { "raw on", model("Post").unscoped().joins({ dict({ { sym("comments"), dict({ { sym("on"), "1 = 1" } }) } }) }),
            "SELECT \"posts\".* FROM \"posts\" INNER JOIN \"comments\" ON (1 = 1);" },
        { "nested", model("Post").unscoped().joins({ dict({ { sym("comments"), sym("author") } }) }),
            "SELECT \"posts\".* FROM \"posts\" " + comments_on
                + " INNER JOIN \"authors\" ON (\"authors\".\"id\" = \"comments\".\"author_id\");" },
        { "polymorphic", model("Post").unscoped().joins({ sym("notes") }),
            "SELECT \"posts\".* FROM \"posts\" INNER JOIN \"notes\" ON (\"notes\".\"notable_id\" = \"posts\".\"id\" AND \"notes\".\"notable_type\" = 'Post');" },
        { "raw text", model("Post").unscoped().joins({ "CROSS JOIN \"authors\"" }).where({ dict({ { sym("title"), "first" } }) }),
            "SELECT \"posts\".* FROM \"posts\" CROSS JOIN \"authors\" WHERE (\"posts\".\"title\" = 'first');" },
        { "has_many relation", post.comments().scoped(),
            "SELECT \"comments\".* FROM \"comments\" WHERE (\"comments\".\"post_id\" = " + id + ");" },
        { "through relation", post.stored().has_many("authors").scoped(),
            "SELECT \"authors\".* FROM \"authors\" INNER JOIN \"comments\" ON (\"comments\".\"author_id\" = \"authors\".\"id\") WHERE (\"comments\".\"post_id\" = " + id + ");" },
        { "polymorphic relation", post.stored().has_many("notes").scoped(),
            "SELECT \"notes\".* FROM \"notes\" WHERE (\"notes\".\"notable_type\" = 'Post') AND (\"notes\".\"notable_id\" = " + id + ");" },
        { "unsaved owner", Post::make("new").comments().scoped(), "SELECT \"comments\".* FROM \"comments\" LIMIT 0;" },
    };
    // Each scope's SQL is compared as text, then counted and loaded so that SQLite must accept it.
    for (Case& c : cases) {
        EXPECT_EQ(c.scope.to_sql(), c.sql) << c.name;
        EXPECT_NO_THROW(c.scope.count()) << c.name;
        EXPECT_NO_THROW(c.scope.to_a()) << c.name;
    }

    try {
        // Joining a plain column raises, naming the column and the class.
        model("Post").unscoped().joins({ sym("title") });
        ADD_FAILURE() << "no error";
    } catch (const qw::runtime::RuntimeError& error) {
        EXPECT_STREQ(error.what(), "cannot join title to Post: Post declares no association of that name");
    }
    // By name, from the class and from a scope.
    Value by_name = model("Post").record_class().self().send("joins", { sym("comments") }).send("where", { dict({ { sym("title"), "first" } }) });
    EXPECT_EQ(by_name.send("to_sql"), Value("SELECT \"posts\".* FROM \"posts\" " + comments_on + " WHERE (\"posts\".\"title\" = 'first');"));
    EXPECT_EQ(by_name.send("count"), Value(0));
    try {
        // Author's has_many comments was declared without options, and its join must still build
        // without raising.
        model("Author").unscoped().joins({ sym("comments") }).to_sql();
        SUCCEED();
    } catch (...) {
        ADD_FAILURE() << "an author's comments have their inverse";
    }
}

TEST_F(AssociationsTest, APostWithBuiltCommentsIsSavedInOneTransaction)
{
    Post post = Post::make("hello");
    Value author = model("Author").create_record(dict({ { sym("name"), "ann" } }));
    // Built comments stay in memory until the post is saved, yet count already sees both.
    Value first = post.comments().build(dict({ { sym("body"), "one" } }));
    // The first comment is tied to an author that is itself not yet stored.
    first.send("author=", { author });
    post.comments().build(dict({ { sym("body"), "two" } }));
    EXPECT_EQ(post.comments().count(), 2);

    SqliteTrace trace(adapter_->db());
    ASSERT_TRUE(post.save());
    const std::string last_id = "SELECT last_insert_rowid() AS id";
    // One exclusive transaction: the post first, then the author the first comment belongs to,
    // then each comment with the new post and author ids, each insert followed by a read of its
    // row id; the second comment has no author, so its author_id is NULL.
    EXPECT_EQ(trace.statements(), (std::vector<std::string> {
        "begin exclusive transaction",
        "INSERT INTO \"posts\" (\"title\") VALUES ('hello');", last_id,
        "INSERT INTO \"authors\" (\"name\") VALUES ('ann');", last_id,
        "INSERT INTO \"comments\" (\"body\", \"post_id\", \"author_id\") VALUES ('one', 1, 1);", last_id,
        "INSERT INTO \"comments\" (\"body\", \"post_id\", \"author_id\") VALUES ('two', 1, NULL);", last_id,
        "commit transaction" }));

    const std::string id = post.record().send("id").toText();
    EXPECT_EQ(column_of("SELECT body FROM comments WHERE post_id = " + id + " ORDER BY id"), (std::vector<std::string> { "one", "two" }));
    EXPECT_EQ(column_of("SELECT name FROM authors"), (std::vector<std::string> { "ann" }));
    EXPECT_EQ(first.send("author_id"), author.send("id"));
    EXPECT_FALSE(first.as<Record>().new_record());

    // Read back: the collection loads once and counts in memory.
    Post read(model("Post").find_by_id(post.record().send("id")));
    trace.clear();
    // Two counts issue a single SELECT: the collection is loaded on first use and counted in
    // memory afterwards.
    EXPECT_EQ(read.comments().count(), 2);
    EXPECT_EQ(read.comments().count(), 2);
    EXPECT_EQ(traced(trace.statements(), "SELECT").size(), 1U);
    Value loaded = read.comments().first();
    // The loaded comment's post is either the very owner instance or a record equal to it.
    EXPECT_TRUE(loaded.send("post").identical(read.record()) || loaded.send("post") == read.record());
    EXPECT_EQ(loaded.send("author").send("name"), Value("ann"));
    EXPECT_EQ(read.stored().has_many("authors").count(), 1);
    EXPECT_EQ(read.record().send("loaded_comments").asList().size(), 2U);
    // Using the comments relation leaves the notes relation unloaded.
    EXPECT_TRUE(read.record().send("notes_relation").as<CollectionRelation>().loaded() == false);

    // A destroy reaches each comment once.
    trace.clear();
    read.stored().destroy();
    // dependent destroy deletes each comment with its own statement, then the post once.
    EXPECT_EQ(traced(trace.statements(), "DELETE FROM \"comments\"").size(), 2U);
    EXPECT_EQ(traced(trace.statements(), "DELETE FROM \"posts\"").size(), 1U);
    EXPECT_TRUE(column_of("SELECT id FROM comments").empty());
}

// A comment that cannot be saved fails its post's save: nothing is stored, and every
// record of the save is new again without an id.
TEST_F(AssociationsTest, AnInvalidCommentFailsThePostsSaveAndNothingIsStored)
{
    Post post = Post::make("draft");
    Value good = post.comments().build(dict({ { sym("body"), "fine" } }));
    Value bad = post.comments().build();
    // The second comment has no body, so validation fails and the whole save is undone.
    EXPECT_FALSE(post.save());
    EXPECT_TRUE(column_of("SELECT id FROM posts").empty());
    EXPECT_TRUE(column_of("SELECT id FROM comments").empty());
    // Every record of the failed save is put back to new and dirty with no id, so a later save
    // inserts it afresh.
    for (const Value& record : { post.record(), good, bad }) {
        EXPECT_TRUE(record.as<Record>().new_record());
        EXPECT_TRUE(record.as<Record>().dirty());
        EXPECT_TRUE(record.send("id").isNil());
    }

    bad.send("body=", { "fixed" });
    // Once the body is filled the same three records save.
    ASSERT_TRUE(post.save());

    // A second adapter is opened on the same file before the post is read back.
    auto fresh = DBHAdapter::create("associations.db", dict({ { sym("logger"), false }, { sym("ns_log"), false } }), 100ms);
    Post read(model("Post").find_by_id(post.record().send("id")));
    std::vector<std::string> bodies;
    read.comments().each([&](const Value& comment) { bodies.push_back(comment.send("body").asText()); });
    // Comments come back in the order they were built.
    EXPECT_EQ(bodies, (std::vector<std::string> { "fine", "fixed" }));
}

TEST_F(AssociationsTest, OwnersReadAndSetTheirKeys)
{
    Post post = Post::make("owner");
    ASSERT_TRUE(post.save());
    Value note = model("Note").create_record(dict({ { sym("text"), "n" } }));
    // Assigning an owner to the polymorphic notable sets notable_type to the owner's class name as
    // well as its id.
    note.send("notable=", { post.record() });
    EXPECT_EQ(note.send("notable_type"), Value("Post"));
    ASSERT_TRUE(note.as<Record>().save());
    Value read = model("Note").first();
    EXPECT_EQ(read.send("notable").send("title"), Value("owner"));
    // get_polymorphic_attr answers a list whose second item is the owner's id.
    EXPECT_EQ(read.send("get_polymorphic_attr", { sym("notable") }).asList()[1], post.record().send("id"));
    EXPECT_EQ(post.stored().has_many("notes").count(), 1);

    // A nil owner clears the type and the key.
    read.send("notable=", { Value() });
    EXPECT_TRUE(read.send("notable_type").isNil());
    EXPECT_TRUE(read.send("notable_id").isNil());

    // A built owner stays the instance: the relation counts as loaded.
    Value saved = model("Comment").create_record(dict({ { sym("body"), "c" } }));
    ASSERT_TRUE(saved.as<Record>().save());
    Value comment = model("Comment").find_by_id(saved.send("id"));
    // A comment read back from the table has not loaded its post yet.
    InstanceRelation& owner = comment.as<Record>().belongs_to("post");
    EXPECT_FALSE(owner.loaded());
    Value built = owner.build(dict({ { sym("title"), "built" } }));
    EXPECT_TRUE(owner.instance().identical(built));
    // Saving the comment saves the built post first and copies its new id into post_id.
    ASSERT_TRUE(comment.as<Record>().save());
    EXPECT_FALSE(built.as<Record>().new_record());
    EXPECT_EQ(comment.send("post_id"), built.send("id"));

    // Setting an absent owner clears the key.
    comment.send("post=", { Value() });
    EXPECT_TRUE(comment.send("post_id").isNil());
    EXPECT_TRUE(comment.send("post").isNil());
}

TEST_F(AssociationsTest, DeclarationsAndWrongKinds)
{
    auto& comment = model("Comment");
    // Column names list each association next to its key column, in declaration order; a
    // polymorphic belongs_to adds its type column before its id column.
    std::vector<Symbol> names = comment.column_names();
    EXPECT_EQ(names, (std::vector<Symbol> { "id", "body", "post", "post_id", "author", "author_id" }));
    std::vector<Symbol> note_names = model("Note").column_names();
    EXPECT_EQ(note_names, (std::vector<Symbol> { "id", "text", "notable", "notable_type", "notable_id" }));
    try {
        // Association names must be symbols or strings; a number is refused.
        model("Post").has_many(3);
        ADD_FAILURE() << "no error";
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "arguments to has_many must be a symbol or string.");
    }
    EXPECT_THROW(model("Post").has_one(Value(1.5)), qw::runtime::ArgumentError);
    Value post = Post::make("kinds").record();
    try {
        // Asking for an association through the wrong kind of accessor raises, naming both kinds.
        post.as<Record>().belongs_to("comments");
        ADD_FAILURE() << "no error";
    } catch (const qw::runtime::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "comments of Post is a has_many association, not belongs_to");
    }
    // A plain column is no association at all.
    EXPECT_THROW(post.as<Record>().has_many("title"), qw::runtime::ArgumentError);
    // Adding a comment that is already there adds nothing.
    Post typed(post);
    Value c = typed.comments().build(dict({ { sym("body"), "x" } }));
    // Pushing a record the relation already holds leaves one entry, the same instance.
    post.send("comments").send("<<", { c });
    EXPECT_EQ(typed.comments().count(), 1);
    EXPECT_TRUE(post.send("loaded_comments").asList()[0].identical(c));
}

// A comment marked for destruction is destroyed after its post's save, once.
TEST_F(AssociationsTest, MarkedRecordsAreDestroyedOnceAfterTheSave)
{
    Post post = Post::make("marked");
    Value comment = post.comments().build(dict({ { sym("body"), "gone" } }));
    ASSERT_TRUE(post.save());
    // Marking with _destroy= true schedules the comment for destruction on the post's next save.
    comment.send("_destroy=", { true });
    SqliteTrace trace(adapter_->db());
    ASSERT_TRUE(post.save());
    EXPECT_EQ(traced(trace.statements(), "DELETE FROM \"comments\"").size(), 1U);
    EXPECT_EQ(post.comments().count(), 0);
    trace.clear();
    // A third save issues no DELETE: the destroyed comment is gone from the collection.
    ASSERT_TRUE(post.save());
    EXPECT_TRUE(traced(trace.statements(), "DELETE").empty());
}

// An owner whose only column is its id, as one that declares nothing but a has_one, is
// stored with the table's defaults; a later save has nothing to write and succeeds.
TEST_F(AssociationsTest, AnOwnerWithOnlyAnIdIsStored)
{
    auto& rt = qw::runtime::Runtime::instance();
    if (!rt.constant("Cupboard")) {
        auto& shelf = ModelClass::of(ModelClass::define("Cupboard"));
        auto& label = ModelClass::of(ModelClass::define("Sticker"));
        // Cupboard declares only a has_one, so its table has no column but id.
        shelf.has_one(sym("sticker"));
        label.columns({ dict({ { sym("text"), sym("string") } }) });
        label.belongs_to(sym("cupboard"));
    }
    model("Cupboard").create_table();
    model("Sticker").create_table();

    Value shelf = model("Cupboard").create_record(dict({}));
    SqliteTrace trace(adapter_->db());
    ASSERT_TRUE(shelf.as<Record>().save());
    // With no column to write, the insert falls back to the table's defaults.
    EXPECT_EQ(traced(trace.statements(), "INSERT"), (std::vector<std::string> { "INSERT INTO \"cupboards\" DEFAULT VALUES;" }));
    EXPECT_EQ(shelf.send("id"), Value(1));
    EXPECT_FALSE(shelf.as<Record>().new_record());
    trace.clear();
    ASSERT_TRUE(shelf.as<Record>().save());
    // A second save of the unchanged cupboard issues no UPDATE and still succeeds.
    EXPECT_TRUE(traced(trace.statements(), "UPDATE").empty());
    EXPECT_EQ(column_of("SELECT id FROM cupboards"), (std::vector<std::string> { "1" }));

    // With its has_one built, both rows are stored in one save.
    Value other = model("Cupboard").create_record(dict({}));
    Value label = other.as<Record>().has_one("sticker").build(dict({ { sym("text"), "jam" } }));
    ASSERT_TRUE(other.as<Record>().save());
    // The sticker is stored with the second cupboard's id, 2.
    EXPECT_EQ(column_of("SELECT cupboard_id FROM stickers WHERE text = 'jam'"), (std::vector<std::string> { "2" }));
}

// A relation kept after its owner is gone cannot find its records: a read that would
// load them raises instead of answering none.
TEST_F(AssociationsTest, ARelationWhoseOwnerIsGoneRaises)
{
    Post post = Post::make("kept");
    post.comments().build(dict({ { sym("body"), "one" } }));
    ASSERT_TRUE(post.save());
    Value relation;
    {
        Post read(model("Post").find_by_id(post.record().send("id")));
        // The relation is kept outside the block, while the typed handle, and with it the owner
        // record, ends at the block's close.
        relation = read.record().send("comments_relation");
    }
    // The relation was never loaded, so every read would need the owner it no longer has.
    ASSERT_FALSE(relation.send("loaded?").truthy());
    for (const char* name : { "to_a", "count", "first", "reload" })
        EXPECT_THROW(relation.send(name), qw::runtime::RuntimeError) << name;
    EXPECT_THROW(relation.send("build", { dict({}) }), qw::runtime::RuntimeError);
    EXPECT_FALSE(relation.send("loaded?").truthy());
    // Once the owner is gone the relation answers nil for it.
    EXPECT_TRUE(relation.send("owner").isNil());
}

// A join made by name from a column and a joining class answers its parts and texts.
TEST_F(AssociationsTest, JoinsByName)
{
    auto& rt = qw::runtime::Runtime::instance();
    Value join_class = rt.classNamed("ModelLayer::Join").self();
    Value post = rt.classNamed("Post").self();
    Value comment = rt.classNamed("Comment").self();
    Value comments = post.send("column", { sym("comments") });
    Value notes = post.send("column", { sym("notes") });
    Value post_column = comment.send("column", { sym("post") });
    Value options = dict({});
    // A Join is built from an association column, the joining class and an options map; the
    // belongs_to one is given no options and the polymorphic one nil.
    Value has_many = join_class.send("new", { comments, post, options });
    Value belongs_to = join_class.send("new", { post_column, comment });
    Value polymorphic = join_class.send("new", { notes, post, Value() });
    struct Case {
        const char* name;
        Value join;
        Value expected;
    };
    // For has_many the joined table is comments keyed on post_id; for belongs_to the keys swap;
    // the type column is named from the association, comments_type for plain comments and
    // notable_type for the polymorphic notes.
    const Case cases[] = {
        { "joined_class", has_many, rt.classNamed("Comment").self() },
        { "joined_table_name", has_many, Value("comments") },
        { "joining_table_name", has_many, Value("posts") },
        { "joined_table_key", has_many, sym("post_id") },
        { "joining_table_key", has_many, sym("id") },
        { "joined_table_type", has_many, sym("comments_type") },
        { "joined_class", belongs_to, post },
        { "joined_table_key", belongs_to, sym("id") },
        { "joining_table_key", belongs_to, sym("post_id") },
        { "joined_table_type", polymorphic, sym("notable_type") },
        { "type", belongs_to, Value("INNER JOIN") },
        { "to_sql_str", has_many, Value("INNER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\")") },
        { "build_on_str", polymorphic, Value("\"notes\".\"notable_id\" = \"posts\".\"id\" AND \"notes\".\"notable_type\" = 'Post'") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.join.send(c.name), c.expected) << c.name;
    EXPECT_EQ(has_many.send("options"), options);
    EXPECT_EQ(has_many.send("column"), comments);
    EXPECT_EQ(has_many.send("joining_class"), post);

    // Its options are read again for every text.
    options.asDictionary().set(sym("outer"), 1);
    options.asDictionary().set(sym("conditions"), dict({ { sym("body"), "x" } }));
    EXPECT_EQ(has_many.send("to_sql_str"),
        Value("LEFT OUTER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\" AND \"comments\".\"body\" = 'x')"));
    options.asDictionary().set(sym("on"), "1 = 1");
    // on_str answers the raw on text once it is set.
    EXPECT_EQ(has_many.send("on_str"), Value("1 = 1"));

    // A copy of a scope that selects the joined table's columns.
    Value scope = post.send("joins", { sym("comments") });
    // select answers a copy of the scope whose columns are the joined table's, each aliased as
    // table_column; the original scope is unchanged.
    Value selected = has_many.send("select", { scope });
    EXPECT_EQ(selected.send("to_sql").asText(), std::string("SELECT \"comments\".\"id\" AS \"comments_id\", \"comments\".\"body\" AS \"comments_body\", "
                                              "\"comments\".\"post_id\" AS \"comments_post_id\", \"comments\".\"author_id\" AS \"comments_author_id\" "
                                              "FROM \"posts\" INNER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\");"));
    EXPECT_EQ(scope.send("to_sql"), Value("SELECT \"posts\".* FROM \"posts\" INNER JOIN \"comments\" ON (\"comments\".\"post_id\" = \"posts\".\"id\");"));

    // A polymorphic belongs_to has no one class to join; a plain column is no association.
    Value notable = rt.classNamed("Note").self().send("column", { sym("notable") });
    // A polymorphic belongs_to has no single class to join, so its SQL raises.
    EXPECT_THROW(join_class.send("new", { notable, rt.classNamed("Note").self() }).send("to_sql_str"), qw::runtime::RuntimeError);
    EXPECT_THROW(join_class.send("new", { post.send("column", { sym("title") }), post }).send("joined_class"), qw::runtime::RuntimeError);
    // A string where a column is expected is a TypeError, raised at construction.
    EXPECT_THROW(join_class.send("new", { "comments", post }), qw::runtime::TypeError);
}

// The relations' own operations by name, private ones included.
TEST_F(AssociationsTest, RelationOperationsByName)
{
    Post post = Post::make("by name");
    ASSERT_TRUE(post.save());
    Value owner = model("Post").find_by_id(post.record().send("id"));
    // The owner is read back from the table so that its comments relation starts unloaded.
    Value relation = owner.send("comments_relation");
    auto keys = [](const Value& list) {
        std::vector<std::string> names;
        for (const Value& key : list.asList())
            names.push_back(key.asSymbol().name());
        return names;
    };
    // The keys shown before loading: two derived values and the relation's instance variables.
    EXPECT_EQ(keys(relation.send("keys_for_to_s")), (std::vector<std::string> { "column_name", "loaded?", "@owner", "@column",
        "@associated_class", "@scope", "@loaded", "@collection" }));
    // Each private operation responds only when private methods are asked for, and public_send
    // refuses it.
    for (const char* name : { "maybe_reload", "build_from_instance", "set_inverse_association", "collection" }) {
        EXPECT_FALSE(relation.respondsTo(name)) << name;
        EXPECT_TRUE(relation.respondsTo(name, true)) << name;
        EXPECT_THROW(relation.send("public_send", { sym(name) }), qw::runtime::NoMethodError) << name;
    }
    EXPECT_EQ(relation.send("scoped").send("to_sql"), Value("SELECT \"comments\".* FROM \"comments\" WHERE (\"comments\".\"post_id\" = "
                                                              + owner.send("id").toText() + ");"));
    // __send__ reaches the private maybe_reload, which loads the relation; loading adds count and
    // @_scope to the shown keys.
    relation.send("__send__", { sym("maybe_reload") });
    EXPECT_TRUE(relation.send("loaded?").truthy());
    EXPECT_EQ(keys(relation.send("keys_for_to_s")), (std::vector<std::string> { "column_name", "loaded?", "count", "@owner", "@column",
        "@associated_class", "@scope", "@_scope", "@loaded", "@collection" }));
    EXPECT_EQ(relation.send("__send__", { sym("collection") }).asList().size(), 0u);

    // A record tied to the owner by the private operations, as build and push tie theirs.
    Value comment = model("Comment").create_record(dict({ { sym("body"), "tied" } }));
    // build_from_instance answers the record it is given and ties it to the owner.
    EXPECT_TRUE(relation.send("__send__", { sym("build_from_instance"), comment }).identical(comment));
    EXPECT_TRUE(comment.send("post").identical(owner));
    Value other = model("Comment").create_record(dict({ { sym("body"), "inverse" } }));
    relation.send("__send__", { sym("set_inverse_association"), other });
    EXPECT_TRUE(other.send("post").identical(owner));

    // A list of the relation built at class level adds through the relation.
    Value array_class = qw::runtime::Runtime::instance().classNamed("ModelLayer::CollectionRelation::RelationArray").self();
    // build with only a relation gives an empty RelationArray.
    Value empty = array_class.send("build", { relation });
    EXPECT_TRUE(empty.asList().empty());
    EXPECT_EQ(empty.send("class"), array_class);
    // << on it adds through the relation, so the relation counts one comment while the array
    // itself stays empty.
    empty.send("<<", { comment });
    EXPECT_EQ(relation.send("count"), Value(1));
    EXPECT_TRUE(empty.asList().empty());
    Value holding = array_class.send("build", { relation, Value::list({ comment, other }) });
    EXPECT_EQ(holding.asList().size(), 2u);
    // push is not available on a RelationArray; collection_push appends to the array directly.
    EXPECT_THROW(holding.send("push", { comment }), qw::runtime::NoMethodError);
    holding.send("collection_push", { comment });
    EXPECT_EQ(holding.asList().size(), 3u);
    // build needs a relation as its first argument: an owner record or no argument is refused.
    EXPECT_THROW(array_class.send("build", { owner }), qw::runtime::ArgumentError);
    EXPECT_THROW(array_class.send("build"), qw::runtime::ArgumentError);
}
