/*
 * Checks that Bundle resolves resource names to files under a single resources folder, and that
 * the main bundle answers for the build's resources and information keys. The first test builds a
 * temporary folder, checks lookups against it and removes it again. The second relies on the
 * build's own resources and sends the same questions through the runtime by class name, expecting
 * the direct calls and the message sends to agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

using qw::platform::Bundle;
using qw::runtime::Value;

TEST(Bundle, FindsResourcesInItsOneFolder)
{
    // The extra "qw-bundle-test" level gives bundleURL a parent of the test's own, and remove_all
    // on that parent clears everything the test made.
    auto dir = std::filesystem::temp_directory_path() / "qw-bundle-test" / "resources";
    std::filesystem::create_directories(dir / "images");
    std::ofstream(dir / "float.css") << "p {}";
    std::ofstream(dir / "images" / "MenuIcon.svg") << "<svg/>";
    Bundle bundle(dir);

    EXPECT_EQ(bundle.pathForResource("float", "css"), dir / "float.css");
    EXPECT_EQ(bundle.pathForResource("float", "js"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("missing", "css"), std::nullopt);
    // With an empty type the name is expected to carry its own extension.
    EXPECT_EQ(bundle.pathForResource("float.css", ""), dir / "float.css");
    // The requested type need not match: asking for png in images is expected to find the svg
    // file.
    EXPECT_EQ(bundle.pathForResource("MenuIcon", "png", "images"), dir / "images" / "MenuIcon.svg");
    // A name that climbs out with ".." is refused, even though this one would lead back into the
    // same folder.
    EXPECT_EQ(bundle.pathForResource("../resources/float", "css"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("", "css"), std::nullopt);
    // bundleURL is expected to be a file URL for the folder above resources, ending in a slash.
    EXPECT_EQ(bundle.bundleURL(), "file://" + dir.parent_path().string() + "/");
    std::filesystem::remove_all(dir.parent_path());
}

TEST(Bundle, TheMainBundleHoldsTheBuildsResourcesAndTheInformationKeys)
{
    Bundle& main = Bundle::mainBundle();
    EXPECT_EQ(main.resourcePath().filename(), "resources");
    EXPECT_TRUE(main.pathForResource("float", "css").has_value());
    EXPECT_TRUE(main.pathForResource("Hamburger", "svg", "images").has_value());
    EXPECT_TRUE(main.pathForResource("MenuIcon", "png", "images").has_value());
    EXPECT_EQ(main.bundleIdentifier(), "quindleway.Quindleway");
    EXPECT_EQ(main.objectForInfoDictionaryKey("CFBundleName"), Value("Quindleway"));
    EXPECT_EQ(main.objectForInfoDictionaryKey("CFBundleDisplayName"), Value("Quindleway"));
    EXPECT_TRUE(main.objectForInfoDictionaryKey("CFBundleVersion").isText());
    EXPECT_TRUE(main.objectForInfoDictionaryKey("NoSuchKey").isNil());

    // By name, as the program's libraries ask.
    Value bundle = qw::runtime::Runtime::instance().classNamed("NSBundle").send("mainBundle");
    Value info = bundle.send("infoDictionary");
    EXPECT_EQ(info.asDictionary().get(Value("CFBundleIdentifier")), Value("quindleway.Quindleway"));
    EXPECT_EQ(bundle.send("objectForInfoDictionaryKey:", {Value("CFBundleVersion")}),
              main.objectForInfoDictionaryKey("CFBundleVersion"));
    EXPECT_EQ(bundle.send("resourcePath"), Value(main.resourcePath().string()));
    EXPECT_EQ(bundle.send("bundleURL"), Value(main.bundleURL()));
    // Through the runtime a missing resource answers nil and a found one answers its path as text.
    EXPECT_TRUE(bundle.send("pathForResource:ofType:", {Value("nothing"), Value("css")}).isNil());
    EXPECT_EQ(bundle.send("pathForResource:ofType:", {Value("float"), Value("css")}),
              Value(main.pathForResource("float", "css")->string()));
}
