/*
 * Checks UserDefaults, a JSON settings store that writes each change through to its file. It
 * covers kinds and key order across a reread, rules for removal and invalid numbers, how unusable
 * or unreadable files are moved aside, and failed writes. It also covers the standard location and
 * storing runtime Values. The fixture gives each process its own temporary folder and installs a
 * FakeClock, so the moved-aside file names carry a fixed timestamp the tests can spell out.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/EnvironmentVariable.h"
#include "platform/foundation/FakeClock.h"
#include "platform/foundation/UserDefaults.h"

namespace fs = std::filesystem;
using namespace qw::platform;

namespace {

// clock_ is declared before installed_, so the fake clock exists before it is installed and is
// uninstalled before it is destroyed.
class UserDefaultsTest : public ::testing::Test {
protected:
    // The folder is named after the process id and emptied first, so a run is not affected by
    // leftovers from an earlier one.
    UserDefaultsTest()
        : folder_(fs::temp_directory_path() / ("qw-defaults-" + std::to_string(getpid())))
        , installed_(clock_)
    {
        fs::remove_all(folder_);
        file_ = folder_ / "Quindleway" / "defaults.json";
    }
    ~UserDefaultsTest() override { fs::remove_all(folder_); }

    // Creates the settings folder if needed and writes the contents byte for byte, invalid UTF-8
    // included.
    void write_file(const std::string& contents)
    {
        fs::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << contents;
    }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path folder_;
    fs::path file_;
    FakeClock clock_;
    ClockInstallation installed_;
};

} // namespace

TEST_F(UserDefaultsTest, KindsAndKeyOrderSurviveARoundTripThroughTheFile)
{
    // "large" is 2^53 + 1, which a double cannot hold exactly, so it survives only if integers are
    // kept as integers; "op" checks that nested key order is kept.
    const std::vector<std::pair<std::string, Json::Value>> entries = {
        {"zeta", true},
        {"off", false},
        {"count", 42},
        {"negative", -7},
        {"large", std::int64_t{9007199254740993}},
        {"whole float", 1.0},
        {"fraction", 0.1},
        {"text", "100% \"quoted\" – ünïcode\n"},
        {"list", Json::parse(R"([1, 1.0, "1", [true, null], {}])")},
        {"op", Json::parse(R"({"zebra": 1, "auto": null, "apple": {"y": 2.5, "b": [false]}})")},
    };
    {
        // Each defaults object is destroyed before the file is reread, so the reread sees only
        // what reached the disk.
        UserDefaults defaults(file_);
        for (const auto& [key, value] : entries)
            EXPECT_TRUE(defaults.set(key, value)) << key;
    }
    UserDefaults reread(file_);
    std::vector<std::string> expected_keys;
    for (const auto& [key, value] : entries) {
        expected_keys.push_back(key);
        auto stored = reread.get(key);
        ASSERT_TRUE(stored) << key;
        // Compared as text, so that 1 and 1.0 or key orders cannot pass for each other.
        EXPECT_EQ(Json::write(*stored), Json::write(value)) << key;
    }
    EXPECT_EQ(reread.keys(), expected_keys);
    EXPECT_TRUE(reread.get("whole float")->is_number_float());
    EXPECT_TRUE(reread.get("count")->is_number_integer());
}

TEST_F(UserDefaultsTest, ChangesAreWrittenThroughAndKeepPositions)
{
    UserDefaults defaults(file_);
    EXPECT_EQ(defaults.get("missing"), std::nullopt);
    defaults.set("a", 1);
    defaults.set("b", 2);
    defaults.set("c", 3);
    // Setting 1.0 over 1 counts as a change, and the file ends up with the float.
    defaults.set("a", 1.0);  // same number, other kind: stored and written
    EXPECT_TRUE(defaults.remove("b"));
    // Removing a key that was never set still reports success, and setting null removes the key.
    EXPECT_TRUE(defaults.remove("never there"));
    EXPECT_TRUE(defaults.set("c", nullptr));
    defaults.set("d", "x");
    // Parsing and writing the file again gives a compact form, which shows both the values and the
    // order left after the changes.
    EXPECT_EQ(Json::write(Json::parse(read(file_))), R"({"a":1.0,"d":"x"})");
    EXPECT_EQ(UserDefaults(file_).keys(), (std::vector<std::string>{"a", "d"}));

    // Non-finite numbers are refused with invalid_argument even when nested in an array, and
    // nothing is stored.
    EXPECT_THROW(defaults.set("nan", std::nan("")), std::invalid_argument);
    EXPECT_THROW(defaults.set("deep", Json::Value::array({1, std::numeric_limits<double>::infinity()})),
                 std::invalid_argument);
    EXPECT_FALSE(defaults.contains("nan"));
}

TEST_F(UserDefaultsTest, UnusableFileIsMovedAsideAndTheDefaultsStartEmpty)
{
    // The last is a settings entry nested so deep that reading it would overflow the stack.
    const std::string cases[] = {"{\"a\": 1,", "", "[1, 2]", "\"text\"", "\xff\xfe{}",
                                 "{\"op\":" + std::string(15000, '[') + std::string(15000, ']') + "}"};
    for (const std::string& contents : cases) {
        write_file(contents);
        LogCapture log;
        UserDefaults defaults(file_);
        EXPECT_TRUE(defaults.keys().empty()) << contents.substr(0, 40);
        EXPECT_FALSE(fs::exists(file_)) << contents.substr(0, 40);
        // The file is renamed with this suffix, so the original bytes can be recovered from the
        // renamed file.
        const fs::path aside = file_.string() + ".corrupt-20240101T000000Z";
        EXPECT_EQ(read(aside), contents);
        EXPECT_TRUE(log.contains("were moved to " + aside.string())) << contents.substr(0, 40);

        // Once the bad file is moved aside, a new set writes a fresh file that reads back.
        EXPECT_TRUE(defaults.set("fresh", 1));
        EXPECT_EQ(UserDefaults(file_).get("fresh"), std::optional<Json::Value>(1));
        fs::remove(file_);
        fs::remove(aside);
    }
}

TEST_F(UserDefaultsTest, RepeatedCorruptionKeepsEveryEarlierCopy)
{
    LogCapture log;
    write_file("first");
    UserDefaults one(file_);
    write_file("second");
    UserDefaults two(file_);
    // The second bad file finds the first name taken and gets a "-1" suffix, so the earlier copy
    // is kept.
    EXPECT_EQ(read(file_.string() + ".corrupt-20240101T000000Z"), "first");
    EXPECT_EQ(read(file_.string() + ".corrupt-20240101T000000Z-1"), "second");
}

TEST_F(UserDefaultsTest, AFolderInTheFilesPlaceIsMovedAsideToo)
{
    fs::create_directories(file_);
    LogCapture log;
    UserDefaults defaults(file_);
    EXPECT_TRUE(fs::is_directory(file_.string() + ".corrupt-20240101T000000Z"));
    EXPECT_TRUE(defaults.set("k", "v"));
}

TEST_F(UserDefaultsTest, FailedWriteIsLoggedAndKeepsTheValueInMemory)
{
    // A plain file named like the settings folder makes directory creation fail, so every write
    // fails.
    fs::create_directories(folder_);
    std::ofstream(folder_ / "Quindleway") << "a file where the folder should be";
    LogCapture log;
    UserDefaults defaults(file_);
    // set returns false but keeps the value in memory, and synchronize reports the same failure.
    EXPECT_FALSE(defaults.set("k", 1));
    EXPECT_EQ(defaults.get("k"), std::optional<Json::Value>(1));
    EXPECT_TRUE(log.contains("User defaults were not saved"));
    EXPECT_FALSE(defaults.synchronize());
}

TEST(UserDefaultsLocation, IsTheQuindlewayFolderOfTheConfigHome)
{
    // The path is built from XDG_CONFIG_HOME for as long as the EnvironmentVariable object keeps
    // it set.
    EnvironmentVariable config("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(UserDefaults::standard_path(), fs::path("/somewhere/config/Quindleway/defaults.json"));
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAside)
{
    write_file(R"({"kept": true})");
    fs::permissions(file_, fs::perms::none);
    // Some users, root for example, can read a file with no permissions, and the test is skipped
    // for them.
    if (std::ifstream(file_).good())
        GTEST_SKIP() << "this user reads files whatever their permissions";
    LogCapture log;
    UserDefaults defaults(file_);
    EXPECT_TRUE(defaults.keys().empty());
    EXPECT_TRUE(fs::exists(file_.string() + ".corrupt-20240101T000000Z"));
    EXPECT_TRUE(log.contains("it cannot be read"));
}

TEST_F(UserDefaultsTest, ObjectModelValuesKeepTheirKinds)
{
    using qw::runtime::Value;
    // set_value converts runtime Values. The symbol key "auto" and the symbol value "plan" come
    // back as strings, as the inspected output shows.
    const Value op = Value::dictionary({
        {Value("idle"), Value(300)},
        {Value::symbol("auto"), Value()},
        {Value("ratio"), Value(2.0)},
        {Value("sites"), Value::list({Value("a.example"), Value(true), Value::list({})})},
    });
    {
        UserDefaults defaults(file_);
        EXPECT_TRUE(defaults.set_value("op", op));
        EXPECT_TRUE(defaults.set_value("name", Value::symbol("plan")));
    }
    UserDefaults reread(file_);
    EXPECT_EQ(reread.value("op").inspect(), R"({"idle" => 300, "auto" => nil, "ratio" => 2.0, "sites" => ["a.example", true, []]})");
    EXPECT_EQ(reread.value("name").inspect(), R"("plan")");
    EXPECT_TRUE(reread.value("missing").isNil());
    // Setting nil removes the key, just as setting null does for JSON values.
    EXPECT_TRUE(reread.set_value("name", Value()));
    EXPECT_FALSE(reread.contains("name"));

    const Value looped = Value::list({Value(1)});
    looped.asList().push(looped);
    Value deep = Value::list({});
    // Wrapping the empty list 600 times gives 601 levels, which is over the 512-level limit.
    for (int i = 0; i < 600; ++i)
        deep = Value::list({deep});
    // Each refused value must throw invalid_argument whose message starts with the given text; an
    // integer dictionary key is refused because it cannot become a JSON object key.
    const std::pair<Value, std::string> refused[] = {
        {Value::range(Value(1), Value(2)), "cannot store 1..2"},
        {Value::block([](qw::runtime::Args) { return Value(); }), "cannot store "},
        {Value(std::nan("")), "cannot store the float NaN"},
        {Value::dictionary({{Value(1), Value("integer key")}}), "cannot store the dictionary key 1"},
        {looped, "cannot store a list or dictionary that contains itself"},
        {deep, "cannot store lists and dictionaries nested more than 512 levels deep"},
    };
    for (const auto& [value, message] : refused) {
        try {
            reread.set_value("bad", value);
            ADD_FAILURE() << message;
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(message)) << error.what();
        }
    }
    EXPECT_FALSE(reread.contains("bad"));
    // The list is emptied so it no longer refers to itself.
    looped.asList().items().clear();
}
