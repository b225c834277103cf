/*
 * Tests archiving in-memory record classes to files: serialize_to_file writes a class's records
 * into the user's Documents folder and deserialize_from_file reads them back, appending to the
 * class's list. The fixture points HOME and XDG_CONFIG_HOME into a fresh temporary folder, so
 * every test resolves its own Documents folder and its files start absent. The tests check that
 * value kinds survive the round trip, the schema version rules and the migrate hook, how file
 * names are resolved and confined, that a corrupt file or a failed write changes nothing, and that
 * association columns are left out of the archive.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/ArrayPersistence.h"
#include "lib/model/ModelClass.h"
#include "lib/model/Record.h"
#include "runtime/ArgumentError.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Exception.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/Time.h"

using namespace qw::model;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

using qw::runtime::sym;

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates missing parent folders first, so a file such as config/user-dirs.dirs can be placed
// before anything else has made its folder.
void write_file(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every test has its own home, and so its own Documents folder.
class ArrayPersistenceTest : public ::testing::Test {
protected:
    // folder_ is declared before home_ and config_, so it is built first and its path exists when
    // the environment variables are set to it.
    ArrayPersistenceTest()
        : home_("HOME", folder_.path().string())
        , config_("XDG_CONFIG_HOME", (folder_ / "config").string())
    {
    }

    // An in-memory class of every value kind the archive keeps.
    qw::runtime::Class& card_class(const char* name)
    {
        if (auto existing = qw::runtime::Runtime::instance().constant(name))
            return existing->as<qw::runtime::Class>();
        auto& cls = ArrayModelAdapter::define(name);
        // One column of each kind the archive keeps, plus kind with a default of plain to show how
        // a default and an archived nil interact.
        ModelClass::of(cls).columns({ Value::dictionary({ { sym("title"), sym("string") }, { sym("pages"), sym("integer") },
            { sym("ratio"), sym("float") }, { sym("due"), sym("time") }, { sym("tags"), sym("array") },
            { sym("extra"), sym("hash") },
            { sym("kind"), Value::dictionary({ { sym("type"), sym("string") }, { sym("default"), "plain" } }) } }) });
        return cls;
    }

    // The Documents folder expected while no user-dirs.dirs file names another one.
    std::filesystem::path documents() const { return folder_ / "Documents"; }

    TempFolder folder_;
    ScopedEnvironment home_;
    ScopedEnvironment config_;
};

// Builds and saves a record; a failed save is reported without ending the test.
Value save(qw::runtime::Class& cls, Value attributes)
{
    Value record = cls.self().send("new", { attributes });
    EXPECT_TRUE(record.send("save").truthy());
    return record;
}

} // namespace

TEST_F(ArrayPersistenceTest, RecordsRoundTripWithTheKindsOfTheirValues)
{
    auto& cls = card_class("ArchivedCard");
    // A UTC time with nanoseconds, so the round trip must keep both the full precision and the UTC
    // kind.
    const Time due = Time::from_nanoseconds(1'700'000'000'123'456'789, Time::Kind::Utc);
    // The tags list mixes a symbol, a string, an integer and a float, so the archive must tell
    // each kind apart on reading.
    save(cls, Value::dictionary({ { sym("title"), "first" }, { sym("pages"), 3 }, { sym("ratio"), 2.0 }, { sym("due"), due },
        { sym("tags"), Value::list({ sym("a"), "a", 1, 1.5 }) }, { sym("extra"), Value::dictionary({ { sym("k"), Value() } }) } }));
    Value second = save(cls, Value::dictionary({ { sym("title"), "second" } }));
    // Setting kind to nil overrides the plain default, so the archive holds an explicit nil for
    // it.
    second.send("kind=", { Value() });
    // A relative name with a folder is placed under Documents, and the cards folder is created.
    cls.self().send("serialize_to_file", { "cards/deck.archive" });
    ASSERT_TRUE(std::filesystem::exists(documents() / "cards" / "deck.archive"));

    cls.self().send("delete_all");
    // Loading answers the class itself.
    EXPECT_EQ(cls.self().send("deserialize_from_file"), cls.self());
    Value records = cls.self().send("all");
    ASSERT_EQ(records.asList().size(), 2U);
    Value first = records.asList()[0];

    EXPECT_EQ(first.send("id"), Value(1));
    EXPECT_TRUE(first.send("pages").isInteger());
    EXPECT_TRUE(first.send("ratio").isFloat());
    EXPECT_TRUE(first.send("due").eql(Value(due)));
    EXPECT_TRUE(first.send("due").asTime().is_utc());
    EXPECT_EQ(first.send("tags").inspect(), "[:a, \"a\", 1, 1.5]");
    EXPECT_EQ(first.send("extra").inspect(), Value::dictionary({ { sym("k"), Value() } }).inspect());
    EXPECT_FALSE(first.as<Record>().new_record());
    // Loaded records count as stored and unchanged, so a save would not insert them again as new.
    EXPECT_FALSE(first.as<Record>().dirty());
    // A column absent from the archive is set to nil, not to its default.
    EXPECT_TRUE(records.asList()[1].send("pages").isNil());
    EXPECT_TRUE(records.asList()[1].send("kind").isNil());

    // Loading again appends, and the counter stays past the highest loaded id.
    cls.self().send("deserialize_from_file");
    EXPECT_EQ(cls.self().send("count"), Value(4));
    // After loading ids 1 and 2 twice the counter is 3: it follows the highest id loaded, not the
    // number of records.
    EXPECT_EQ(cls.self().send("new").send("id"), Value(3));
}

TEST_F(ArrayPersistenceTest, SchemaVersionsAndMigration)
{
    auto& cls = card_class("VersionedCard");
    int migrations = 0;
    // Counts the calls loading makes to a migrate class method.
    cls.defineClassMethod("migrate", [&](const qw::runtime::Call&) {
        ++migrations;
        return Value();
    });
    cls.self().send("serialize_to_file", { "versioned" });
    cls.self().send("deserialize_from_file");
    // The first load, with no schema version set, calls migrate once.
    EXPECT_EQ(migrations, 1);
    // An accepted version is answered back as given; the last accepted one, 10.4, stays in force.
    for (const char* passing : { "1.0.0", "10.4" })
        EXPECT_EQ(cls.self().send("schema_version", { passing }), Value(passing));
    struct Case {
        Value version;
        const char* message;
    };
    // Each rejected version raises an ArgumentError that is also a VersionNumberError and leaves
    // the version as it was, as the check after the loop shows.
    for (const Case& c : std::vector<Case> { { "1.0b", "version number string must contain only numbers and periods" },
             { "1\n0", "version number string must contain only numbers and periods" },
             { "", "version number string must contain only numbers and periods" },
             { 1, "version number must be a string" } }) {
        try {
            cls.self().send("schema_version", { c.version });
            ADD_FAILURE() << c.version.inspect();
        } catch (const qw::runtime::ArgumentError& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_TRUE(error.isA("ModelLayer::ArrayModelAdapter::VersionNumberError"));
        }
    }
    EXPECT_EQ(cls.self().send("schema_version"), Value("10.4"));
    // A load under version 10.4 calls migrate; the later load under 1.0.0 does not, so the count
    // stays at 2.
    cls.self().send("deserialize_from_file");
    EXPECT_EQ(migrations, 2);
    cls.self().send("schema_version", { "1.0.0" });
    cls.self().send("deserialize_from_file");
    EXPECT_EQ(migrations, 2);
}

TEST_F(ArrayPersistenceTest, FileNamesAndTheDocumentsFolder)
{
    auto& cls = card_class("NamedCard");
    // Loading a missing file answers false but remembers the name, which the next
    // serialize_to_file without a name uses.
    EXPECT_EQ(cls.self().send("deserialize_from_file", { "missing" }), Value(false));
    cls.self().send("serialize_to_file");  // the remembered name
    EXPECT_TRUE(std::filesystem::exists(documents() / "missing"));
    // A leading slash is dropped, so the name stays inside Documents.
    EXPECT_EQ(cls.self().send("documents_file", { "/a/b" }), Value((documents() / "a/b").string()));
    // A name that climbs out of Documents is refused before anything is written.
    EXPECT_THROW(cls.self().send("serialize_to_file", { "../outside" }), qw::runtime::ArgumentError);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "outside"));

    // The user-dirs.dirs file is written only now, so the Documents folder is looked up again on
    // each call; $HOME in it is expanded to the test's home.
    write_file(folder_ / "config" / "user-dirs.dirs", "# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    cls.self().send("serialize_to_file", { "here" });
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Docs" / "here"));
}

// A file that cannot be read loads nothing: the list, the counter and the file stay as
// they were, the notifications are on, and the error names the path and the fault.
TEST_F(ArrayPersistenceTest, CorruptFilesLoadNothing)
{
    auto& cls = card_class("CorruptCard");
    save(cls, Value::dictionary({ { sym("title"), "kept" } }));
    cls.self().send("serialize_to_file", { "good" });
    const std::string good = read_file(documents() / "good");
    // Start of an archive document up to its root value, and a card object in that format, used to
    // build files that parse but do not load.
    const std::string header = "{\"format\": \"quindleway-keyed-archive\", \"version\": 1, \"root\": ";
    const std::string card = "{\"$object\": {\"class\": \"CorruptCard\", \"entries\": {\"title\": \"loaded\"}}}";
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    // Half of a good file, an empty file, a root that is a symbol rather than a list, a good card
    // followed by an object of class String, and a good card followed by one whose pages value is
    // a list; the last two show that one bad entry keeps even the good card from loading.
    for (const Case& c : std::vector<Case> {
             { "truncated", good.substr(0, good.size() / 2), "not a JSON document" },
             { "empty", "", "not a JSON document" },
             { "wrong root", header + "{\"$symbol\": \"x\"}}", "no implicit conversion" },
             { "unknown class", header + "[" + card + ", {\"$object\": {\"class\": \"String\", \"entries\": {}}}]}", "cannot be read" },
             { "bad value", header + "[" + card + ", {\"$object\": {\"class\": \"CorruptCard\", \"entries\": {\"pages\": [1]}}}]}", "undefined method" },
         }) {
        write_file(documents() / c.name, c.text);
        try {
            cls.self().send("deserialize_from_file", { c.name });
            ADD_FAILURE() << c.name;
        } catch (const qw::runtime::Exception& error) {
            EXPECT_TRUE(error.isA("ModelLayer::PersistFileError")) << c.name;
            const std::string message = error.what();
            // The message starts with the fixed prefix and the full path, then carries the fault
            // text.
            EXPECT_EQ(message.rfind("Error when reading the data: " + (documents() / c.name).string() + ": ", 0), 0U) << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        }
        // After each failure the class still has its one record, the counter is still 2,
        // notifications are on and the file is unchanged.
        EXPECT_EQ(cls.self().send("count"), Value(1)) << c.name;
        EXPECT_EQ(ArrayModelAdapter::of(cls).next_id(), 2) << c.name;
        EXPECT_TRUE(ModelClass::of(cls).issue_notifications()) << c.name;
        EXPECT_EQ(read_file(documents() / c.name), c.text) << c.name;
    }
}

TEST_F(ArrayPersistenceTest, AFailedWriteLeavesTheOldFile)
{
    auto& cls = card_class("UnwrittenCard");
    save(cls, Value::dictionary({ { sym("title"), "old" } }));
    cls.self().send("serialize_to_file", { "kept" });
    const std::string before = read_file(documents() / "kept");
    save(cls, Value::dictionary({ { sym("title"), "new" } }));
    // Replaces the global writer with one that fails as a full disk would; only non-fatal checks
    // stand between here and the reset below.
    ArrayPersistence::set_writer([](const std::filesystem::path& path, std::string_view) {
        throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "cannot write " + path.string());
    });
    try {
        cls.self().send("serialize_to_file");
        ADD_FAILURE() << "no error";
    } catch (const qw::runtime::Exception& error) {
        EXPECT_TRUE(error.isA("ModelLayer::PersistFileError"));
        EXPECT_EQ(std::string(error.what()).rfind("Error when writing data: cannot write ", 0), 0U) << error.what();
    }
    // An empty function restores the default writer for later tests.
    ArrayPersistence::set_writer({});
    // The file still holds the first archive byte for byte, without the second record.
    EXPECT_EQ(read_file(documents() / "kept"), before);
}

// Association columns are neither written nor read, a has_one's too.
TEST_F(ArrayPersistenceTest, AClassWithAHasOneIsArchived)
{
    auto& rt = qw::runtime::Runtime::instance();
    if (!rt.constant("Cabinet")) {
        auto& cabinet = ModelClass::of(ArrayModelAdapter::define("Cabinet"));
        auto& drawer = ModelClass::of(ArrayModelAdapter::define("Drawer"));
        cabinet.columns({ Value::dictionary({ { sym("name"), sym("string") } }) });
        cabinet.has_one(sym("drawer"));
        drawer.columns({ Value::dictionary({ { sym("size"), sym("integer") } }) });
        drawer.belongs_to(sym("cabinet"));
    }
    auto& cabinets = rt.classNamed("Cabinet");
    Value cabinet = save(cabinets, Value::dictionary({ { sym("name"), "oak" } }));
    cabinet.send("drawer").send("create", { Value::dictionary({ { sym("size"), 3 } }) });
    cabinets.self().send("serialize_to_file", { "cabinets" });
    // The word drawer appears nowhere in the written file, so the has_one is not archived.
    EXPECT_EQ(read_file(documents() / "cabinets").find("drawer"), std::string::npos);
    cabinets.self().send("delete_all");
    cabinets.self().send("deserialize_from_file");
    ASSERT_EQ(cabinets.self().send("count"), Value(1));
    // The drawer was never deleted, since delete_all touched only cabinets, and the reloaded
    // cabinet keeps id 1, so the has_one finds the drawer again through its cabinet_id.
    EXPECT_EQ(cabinets.self().send("first").send("drawer").send("first").send("size"), Value(3));
}
