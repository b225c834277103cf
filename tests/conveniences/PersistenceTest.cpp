/*
 * Tests Persistence, a store that keeps its entries in UserDefaults under keys made of an
 * identifier, an underscore and the entry name. Each test gets a fresh defaults file in a
 * temporary folder named after the process. The tests check that writes reach the file at once,
 * that changing a fetched value leaves the stored one alone, and that merge writes nothing when
 * any value cannot be stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "lib/conveniences/Persistence.h"
#include "runtime/ArgumentError.h"
#include "runtime/Dictionary.h"

using qw::conveniences::Persistence;
using qw::platform::UserDefaults;
using qw::runtime::Value;
namespace fs = std::filesystem;

namespace {

class PersistenceStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("qw-persistence-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path file() const { return folder / "defaults.json"; }

    fs::path folder;
};

} // namespace

TEST_F(PersistenceStore, EntriesLiveUnderTheIdentifier)
{
    UserDefaults defaults(file());
    defaults.set_value("other", 1);
    defaults.set_value("app.idx", 2);
    // "other" and "app.idx" are written first to show which outside keys all picks up.
    Persistence store(defaults, "app.id");
    EXPECT_EQ(store.storage_key(Value::symbol("volume")), "app.id_volume");
    EXPECT_TRUE(store.set(Value::symbol("volume"), 5));
    EXPECT_EQ(store.get("volume"), Value(5));
    EXPECT_EQ(defaults.value("app.id_volume"), Value(5));
    EXPECT_EQ(store.get("never"), Value());

    store.set("name", "Ann");
    Value name = store.get("name");
    // Editing the fetched text leaves the stored value unchanged.
    name.mutableText() += "e";
    EXPECT_EQ(store.get("name"), Value("Ann"));

    // all lists prefixed entries by their short names. It includes "app.idx" under its full name
    // and leaves "other" out.
    EXPECT_EQ(store.all(), Value::dictionary({{"app.idx", 2}, {"volume", 5}, {"name", "Ann"}}));
    EXPECT_EQ(store.remove("volume"), Value(5));
    EXPECT_EQ(store.get("volume"), Value());
    // remove answers the old value, then nil once the entry is gone.
    EXPECT_EQ(store.remove("volume"), Value());
    // Everything was written through.
    EXPECT_EQ(UserDefaults(file()).value("app.id_name"), Value("Ann"));
}

TEST_F(PersistenceStore, MergeWritesAllOrNothing)
{
    UserDefaults defaults(file());
    Persistence store(defaults, "app.id");
    EXPECT_TRUE(store.merge({{Value::symbol("a"), 1}, {Value::symbol("b"), "two"}}));
    EXPECT_EQ(store.all(), Value::dictionary({{"a", 1}, {"b", "two"}}));
    try {
        // c is NaN. The error names the full storage key, and neither a nor b takes its new value.
        store.merge({{"a", 10}, {"c", Value(std::nan(""))}, {"b", "zwei"}});
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_NE(std::string(e.message()).find("\"app.id_c\""), std::string::npos) << e.message();
    }
    EXPECT_THROW(store.set("when", Value(qw::runtime::Time())), qw::runtime::ArgumentError);
    EXPECT_EQ(store.all(), Value::dictionary({{"a", 1}, {"b", "two"}}));
    UserDefaults reread(file());
    EXPECT_EQ(Persistence(reread, "app.id").all(), Value::dictionary({{"a", 1}, {"b", "two"}}));
    // An empty merge succeeds.
    EXPECT_TRUE(store.merge({}));
}
