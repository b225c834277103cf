/*
 * Tests the foundation pieces: clock installation, log excerpts and capture, XDG file locations,
 * folder creation, constexpr colours, JSON ordering and limits, and atomic file writes. Tests that
 * touch the file system take a folder from fresh_folder and remove it at their end, and
 * contents_of reads files back for comparison.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/ClockInstallation.h"
#include "platform/foundation/EnvironmentVariable.h"
#include "platform/foundation/FakeClock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemClock.h"
#include "platform/graphics/Colour.h"
#include "runtime/Time.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using namespace qw::platform;

namespace {

fs::path fresh_folder(const std::string& name)
{
    // The process id keeps test processes running at the same time apart, and remove_all first
    // clears anything left by an earlier run that did not finish.
    fs::path folder = fs::temp_directory_path() / ("qw-platform-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string contents_of(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(Clock, InstalledFakeClockIsWhatTimeNowReads)
{
    // Starting at 1,700,000,000 s plus 250 ms, Time::now reads 1'700'000'000'250'000'000 ns;
    // advancing 1500 ms moves it to 1'700'000'001'750'000'000.
    FakeClock clock(1'700'000'000s + 250ms);
    {
        ClockInstallation installed(clock);
        EXPECT_EQ(&Clock::current(), &clock);
        EXPECT_EQ(qw::runtime::Time::now().nanoseconds_since_epoch(), 1'700'000'000'250'000'000);
        clock.advance(1500ms);
        EXPECT_EQ(qw::runtime::Time::now().nanoseconds_since_epoch(), 1'700'000'001'750'000'000);
    }
    // Once the installation's scope ends, the current clock is expected to be the shared system
    // clock again.
    EXPECT_EQ(&Clock::current(), &SystemClock::shared());
    // Back on the system clock: some time after this code was written.
    EXPECT_GT(qw::runtime::Time::now().nanoseconds_since_epoch(), 1'700'000'000'000'000'000);
}

TEST(Log, ExcerptsShowTheFirst200CharactersAndTheLength)
{
    EXPECT_EQ(Log::excerpt("short"), "short");
    EXPECT_EQ(Log::excerpt(std::string(200, 'x')), std::string(200, 'x'));
    // At 201 characters the first 200 are kept, followed by an ellipsis and the full length.
    EXPECT_EQ(Log::excerpt(std::string(201, 'x')), std::string(200, 'x') + "… (201 characters)");
    // Characters, not bytes: no sequence is cut.
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "é";
    // Each "é" takes two bytes in UTF-8, so 300 of them are 600 bytes, and the first 200
    // characters are the first 400 bytes.
    EXPECT_EQ(Log::excerpt(accents), accents.substr(0, 400) + "… (300 characters)");
}

TEST(Log, EntriesAreWrittenVerbatimToTheInstalledSink)
{
    LogCapture capture;
    // The entry holds percent signs, braces and a newline, so any formatting applied to it would
    // show up as a difference.
    Log::write("ExecSQL: SELECT '100%s' {}\nExecSQLResult: 1");
    ASSERT_EQ(capture.entries().size(), 1u);
    EXPECT_EQ(capture.entries()[0], "ExecSQL: SELECT '100%s' {}\nExecSQLResult: 1");
    {
        // While the inner capture lives it takes the entries; after it ends, writes reach the
        // outer capture again, which never sees "inner".
        LogCapture inner;
        Log::write("inner");
        EXPECT_TRUE(inner.contains("inner"));
    }
    Log::write("outer again");
    EXPECT_EQ(capture.entries().size(), 2u);
    EXPECT_FALSE(capture.contains("inner"));
}

TEST(FileLocations, FollowTheXdgVariablesWithHomeDefaults)
{
    struct Case {
        std::optional<std::string> data, config;
        fs::path expected_data, expected_config;
    };
    // The rows cover both set, both unset, both empty and both relative; only absolute values are
    // followed, and every other row falls back to folders under HOME.
    const Case cases[] = {
        {"/x/data", "/x/config", "/x/data", "/x/config"},
        {std::nullopt, std::nullopt, "/home/someone/.local/share", "/home/someone/.config"},
        {"", "", "/home/someone/.local/share", "/home/someone/.config"},
        {"relative/data", "relative/config", "/home/someone/.local/share", "/home/someone/.config"},
    };
    // HOME is fixed for the whole loop so the fallbacks are known, and each iteration's variables
    // are restored as it ends.
    EnvironmentVariable home("HOME", "/home/someone");
    for (const Case& c : cases) {
        EnvironmentVariable data("XDG_DATA_HOME", c.data);
        EnvironmentVariable config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(FileLocations::application_support(), c.expected_data) << c.data.value_or("(unset)");
        EXPECT_EQ(FileLocations::config_home(), c.expected_config) << c.config.value_or("(unset)");
    }
}

TEST(FileLocations, CreateFolderMakesParentsAndReportsFailure)
{
    const fs::path root = fresh_folder("locations");
    std::error_code error;
    EXPECT_TRUE(FileLocations::create_folder(root / "a" / "b" / "c", error));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(FileLocations::create_folder(root / "a" / "b" / "c", error)) << "already there";

    std::ofstream(root / "file") << "x";
    // A regular file in the place of the folder, or in the middle of the path, makes the call
    // answer false and set error.
    EXPECT_FALSE(FileLocations::create_folder(root / "file", error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(FileLocations::create_folder(root / "file" / "below", error));
    EXPECT_TRUE(error);
    fs::remove_all(root);
}

TEST(Colour, IsAConstexprValueWithSpaceAndAlpha)
{
    constexpr Colour highlight = Colour::from_bytes(249, 248, 244);
    static_assert(highlight.alpha() == 1.0);
    static_assert(highlight.space() == Colour::Space::Calibrated);
    // Equal components in different spaces compare unequal, so the space takes part in comparison.
    static_assert(Colour::device(0, 0, 0, 0.1) != Colour(0, 0, 0, 0.1));
    static_assert(Colour(0.2, 0.4, 0.6).with_alpha(0.5) == Colour(0.2, 0.4, 0.6, 0.5));
    // 249/255 ≈ 0.9765, 248/255 ≈ 0.9725 and 244/255 ≈ 0.9569.
    EXPECT_NEAR(highlight.red(), 0.9765, 1e-4);
    EXPECT_NEAR(highlight.green(), 0.9725, 1e-4);
    EXPECT_NEAR(highlight.blue(), 0.9569, 1e-4);
    EXPECT_EQ(Colour::from_bytes(134, 144, 121, 1.0, Colour::Space::Device).space(), Colour::Space::Device);
}

TEST(Json, KeepsKeyOrderThroughReadAndWrite)
{
    // The keys are out of alphabetical order, so the round trip shows whether their order is kept;
    // a newly added key is expected at the end.
    const std::string text = R"({"zebra":1,"apple":[true,null,2.5],"mango":{"b":"x","a":"é"}})";
    Json::Value value = Json::parse(text);
    EXPECT_EQ(Json::write(value), text);
    value["banana"] = 3;
    EXPECT_EQ(Json::write(value), R"({"zebra":1,"apple":[true,null,2.5],"mango":{"b":"x","a":"é"},"banana":3})");
    // The second argument indents by two spaces per level, as the expected text shows.
    EXPECT_EQ(Json::write(Json::parse("[1]"), 2), "[\n  1\n]");
}

TEST(Json, BadInputIsReportedNotFatal)
{
    EXPECT_THROW(Json::parse("{\"a\": }"), Json::ParseError);
    EXPECT_THROW(Json::parse("[1] trailing"), Json::ParseError);
    EXPECT_EQ(Json::try_parse("nope"), std::nullopt);
    EXPECT_EQ(Json::try_parse(" 7 "), std::optional<Json::Value>(7));
    // The byte 0xff is not valid UTF-8, and writing is expected to put the replacement character,
    // bytes EF BF BD, in its place.
    EXPECT_EQ(Json::write(Json::Value(std::string("a\xff" "b"))), "\"a\xef\xbf\xbd" "b\"");
    EXPECT_THROW(Json::read_file("/nonexistent/qw.json"), std::system_error);

    // Nesting is read to 512 levels and refused beyond, for arrays and objects alike.
    auto nested = [](std::size_t depth, const char* open, const char* close) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i)
            text += open;
        for (std::size_t i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // 512 levels parse and 513 throw; the object case nests 600 levels under an outer key.
    EXPECT_NO_THROW(Json::parse(nested(512, "[", "]")));
    EXPECT_THROW(Json::parse(nested(513, "[", "]")), Json::ParseError);
    EXPECT_THROW(Json::parse("{\"op\":" + nested(600, "{\"a\":", "}") + "1}"), Json::ParseError);
    // try_parse reports the same depth failure as nullopt instead of throwing.
    EXPECT_EQ(Json::try_parse(nested(513, "[", "]")), std::nullopt);
}

TEST(AtomicFile, ReplacesContentsAndLeavesNothingBehind)
{
    const fs::path root = fresh_folder("atomic");
    const fs::path file = root / "defaults.json";
    AtomicFile::write(file, "first");
    AtomicFile::write(file, "second, longer than the first");
    EXPECT_EQ(contents_of(file), "second, longer than the first");
    // After two writes the folder holds only defaults.json, so no temporary file remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

    // A missing parent folder is not created; the write throws instead.
    EXPECT_THROW(AtomicFile::write(root / "missing" / "x.json", "x"), std::system_error);
    // A folder in the file's place cannot be replaced; the folder stays and no temporary is left.
    fs::create_directories(root / "taken");
    EXPECT_THROW(AtomicFile::write(root / "taken", "x"), std::system_error);
    EXPECT_TRUE(fs::is_directory(root / "taken"));
    // Two entries remain: the written file and the taken folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
    fs::remove_all(root);
}
