/*
 * Checks how Op keeps its settings: the defaults and pop-up tables of a new object, the mapping
 * between pop-up positions and stored values, the archive under "op" in user defaults and its
 * restore, and the checks each setting gets on restore. It also covers the login item that startup
 * switches and the key-value rows that hold the identifier. Changes through saveSetting or a
 * pop-up position are written to user defaults at once and mirrored in settings_snapshot. Restore
 * reads them back without merging defaults, except for the settings that decide how time is read.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "app/day/DayModelFixture.h"
#include "app/day/Op.h"
#include "common/LogCapture.h"
#include "platform/controls/PopUpButton.h"
#include "platform/services/LoginItem.h"
#include "runtime/ArgumentError.h"

using namespace qw::testing;
using qw::app::Op;
using qw::runtime::Value;

namespace {

// The key-value tests read and write rows, so the tables are created first.
class OpSettingsTest : public DayModelFixture {
protected:
    OpSettingsTest() { open_database(); }
};

// Keys come back in the dictionary's own order, so tests can check ordering as well as content.
std::vector<std::string> keys_of(const Value& dictionary)
{
    std::vector<std::string> keys;
    for (const auto& entry : dictionary.asDictionary())
        keys.push_back(entry.key.asText());
    return keys;
}

} // namespace

TEST_F(OpSettingsTest, ANewObjectHoldsTheDefaultsAndThePopUpTables)
{
    Op op(&defaults_);
    // Settings keep this insertion order, which differs from the order of the pop-up tables below.
    EXPECT_EQ(keys_of(op.settings()), (std::vector<std::string> { "idle", "auto", "startup", "dayend_hour", "dayend_minute",
                                          "dayend_ampm", "distracted_appear", "canTrack", "walkthrough" }));
    EXPECT_EQ(op.setting("dayend_ampm"), Value("pm"));
    EXPECT_TRUE(op.setting("nothing").isNil());
    EXPECT_EQ(op.dontShowUntil(), 0.0);
    EXPECT_TRUE(op.events().asList().empty());

    std::vector<std::string> order;
    // Each pop-up table has one label per value, and a position indexes both.
    for (const auto& choice : Op::choices()) {
        order.push_back(choice.key);
        EXPECT_EQ(choice.values.size(), choice.labels.size()) << choice.key;
    }
    EXPECT_EQ(order, (std::vector<std::string> { "idle", "auto", "distracted_appear", "startup", "canTrack", "dayend_hour",
                         "dayend_minute", "dayend_ampm" }));
    EXPECT_EQ(Op::choice("distracted_appear").labels[6], "12 minutes");
    EXPECT_EQ(Op::choice("idle").labels[6], "1 Hour");

    // Default settings mapped to positions: idle's 15 is at 3, and "pm" is at 1 with "am" at 0.
    const std::vector<std::pair<const char*, std::int64_t>> selected { { "idle", 3 }, { "auto", 0 }, { "startup", 0 },
        { "dayend_hour", 10 }, { "dayend_minute", 0 }, { "dayend_ampm", 1 }, { "distracted_appear", 1 }, { "canTrack", 0 } };
    for (const auto& [key, position] : selected)
        EXPECT_EQ(op.settingForDropDown(key), position) << key;
    // Nothing is archived until a setting changes.
    EXPECT_FALSE(defaults_.contains("op"));
}

TEST_F(OpSettingsTest, PopUpPositionsStoreTheirValuesAndRefusePositionsOutsideThePopUp)
{
    Op op(&defaults_);
    // Position 7 stores 20 and position 9 stores 45. Reading back maps the stored value to its
    // position.
    op.saveSettingFromDropDown("distracted_appear", 7);
    EXPECT_EQ(op.setting("distracted_appear"), Value(20));
    op.saveSettingFromDropDown("distracted_appear", 9);
    EXPECT_EQ(op.setting("distracted_appear"), Value(45));
    EXPECT_EQ(op.settingForDropDown("distracted_appear"), 9);
    op.saveSettingFromDropDown("dayend_ampm", 0);
    EXPECT_EQ(op.setting("dayend_ampm"), Value("am"));

    // Positions past the end of idle's table, or below zero, throw ArgumentError and leave the
    // value at 15. walkthrough has no pop-up, so asking for its position throws.
    EXPECT_THROW(op.saveSettingFromDropDown("idle", 7), qw::runtime::ArgumentError);
    EXPECT_THROW(op.saveSettingFromDropDown("idle", -1), qw::runtime::ArgumentError);
    EXPECT_EQ(op.setting("idle"), Value(15));
    EXPECT_THROW(op.settingForDropDown("walkthrough"), qw::runtime::ArgumentError);

    // A value outside the list selects the first position and stays stored.
    op.saveSetting("idle", 7);
    // 7 is not in idle's list, so the pop-up shows position 0 while the stored 7 stays.
    EXPECT_EQ(op.settingForDropDown("idle"), 0);
    EXPECT_EQ(op.setting("idle"), Value(7));

    // Every change is written through, and the other threads' copy follows it.
    EXPECT_EQ(defaults_.value("op").asDictionary().fetch("settings").asDictionary().fetch("idle"), Value(7));
    // settings_snapshot is the copy other threads read, and it follows each change.
    EXPECT_EQ(op.settings_snapshot()->asDictionary().fetch("idle"), Value(7));
}

TEST_F(OpSettingsTest, TheArchiveRoundTripsKindsAndOrderWithoutMergingDefaults)
{
    {
        // The object goes out of scope before the file is read again, so what is restored comes
        // from disk.
        Op op(&defaults_);
        op.saveSetting("walkthrough", 3);
        op.saveSetting("canTrack", false);
        op.saveSetting("dayend_minute", 30);
    }
    // A second UserDefaults on the same path reads the file afresh rather than the fixture's
    // object in memory.
    qw::platform::UserDefaults reread(defaults_.path());
    auto restored = Op::restore(&reread);
    // The restored settings and the encoded archive match what was stored exactly: false stays
    // false, 3 stays a number, and idle stays first.
    EXPECT_EQ(restored->settings(), reread.value("op").asDictionary().fetch("settings"));
    EXPECT_EQ(restored->encodeWithCoder(), reread.value("op"));
    EXPECT_EQ(restored->setting("walkthrough"), Value(3));
    EXPECT_TRUE(restored->setting("canTrack").isFalse());
    EXPECT_EQ(keys_of(restored->settings()).front(), "idle");
    // The do-not-show time is not part of the archive and starts at 0.
    EXPECT_EQ(restored->dontShowUntil(), 0.0);
    // With walkthrough at 3, hasntSeenWalkthrough(5) is true; after 4 is stored it is false.
    EXPECT_TRUE(restored->hasntSeenWalkthrough(5));
    restored->saveSetting("walkthrough", 4);
    EXPECT_FALSE(restored->hasntSeenWalkthrough(5));

    // A choice missing from the archive stays missing; only the settings that decide how
    // time is read take their defaults.
    defaults_.set_value("op", Value::dictionary({ { "class", "Op" }, { "settings", Value::dictionary({ { "idle", 30 } }) } }));
    // Only idle is stored. auto, the three day-end settings and distracted_appear are added after
    // it, while canTrack, startup and walkthrough stay nil. The stored 30 is position 4 of idle's
    // table.
    auto partial = Op::restore(&defaults_);
    EXPECT_EQ(keys_of(partial->settings()), (std::vector<std::string> { "idle", "auto", "dayend_hour", "dayend_minute",
                                                 "dayend_ampm", "distracted_appear" }));
    EXPECT_TRUE(partial->setting("canTrack").isNil());
    EXPECT_TRUE(partial->setting("startup").isNil());
    EXPECT_TRUE(partial->setting("walkthrough").isNil());
    EXPECT_EQ(partial->settingForDropDown("idle"), 4);
}

TEST_F(OpSettingsTest, SettingsThatDecideHowTimeIsReadTakeTheirDefaultWhenMissingOrOfAnotherKind)
{
    struct Case {
        const char* key;
        Value stored; // nil: the key is left out of the archive
        Value read;
        bool logged;
    };
    // What gets replaced: dayend_hour "9", 13, 0 and 9.5 become 11, while 12 is kept.
    // dayend_minute 60 is replaced, while 59 is kept. dayend_ampm keeps only lowercase "am" or
    // "pm". idle -5 and "ten" are replaced, while 7 is kept. auto and distracted_appear reject a
    // list and true, but keep 2.5 and 0.
    const std::vector<Case> cases {
        { "dayend_hour", Value(), 11, true },
        { "dayend_minute", Value(), 0, true },
        { "dayend_ampm", Value(), "pm", true },
        { "idle", Value(), 15, true },
        { "auto", Value(), 0, true },
        { "distracted_appear", Value(), 2, true },
        { "dayend_hour", "9", 11, true },
        { "dayend_hour", 13, 11, true },
        { "dayend_hour", 0, 11, true },
        { "dayend_hour", 9.5, 11, true },
        { "dayend_minute", 60, 0, true },
        { "dayend_ampm", "PM", "pm", true },
        { "dayend_ampm", false, "pm", true },
        { "idle", -5, 15, true },
        { "idle", "ten", 15, true },
        { "auto", Value::list(), 0, true },
        { "distracted_appear", true, 2, true },
        // What each may hold stays as stored, also where the pop-up does not list it.
        { "dayend_hour", 12, 12, false },
        { "dayend_minute", 59, 59, false },
        { "dayend_ampm", "am", "am", false },
        { "idle", 7, 7, false },
        { "auto", 2.5, 2.5, false },
        { "distracted_appear", 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored.inspect());
        // Every case stores canTrack as false, so the checks below can show the restored object
        // keeps the stored value instead of the default.
        Value settings = Value::dictionary({ { "canTrack", false } });
        if (!c.stored.isNil())
            settings.asDictionary().set(Value(c.key), c.stored);
        defaults_.set_value("op", Value::dictionary({ { "class", "Op" }, { "settings", settings } }));
        // A new capture per case means only this restore's log lines are counted.
        qw::platform::LogCapture log;
        auto op = Op::restore(&defaults_);
        EXPECT_EQ(op->setting(c.key), c.read);
        EXPECT_EQ(op->settings_snapshot()->asDictionary().fetch(Value(c.key)), c.read);
        // Each replacement is logged exactly once under this prefix; a kept value logs nothing.
        const std::string entry = std::string("The stored setting \"") + c.key + "\" is ";
        std::size_t times = 0;
        for (const auto& line : log.entries())
            times += line.find(entry) != std::string::npos;
        EXPECT_EQ(times, c.logged ? 1u : 0u) << (log.entries().empty() ? "" : log.entries().front());
        // The choices of the person are not merged in, and the file is not rewritten.
        EXPECT_TRUE(op->setting("canTrack").isFalse());
        EXPECT_TRUE(op->setting("startup").isNil());
        EXPECT_EQ(defaults_.value("op").asDictionary().fetch("settings"), settings);
    }
    // No case stores startup, so restoring never creates the login item.
    EXPECT_FALSE(std::filesystem::exists(qw::platform::LoginItem::entry_path()));
}

TEST_F(OpSettingsTest, AStoredMinuteThePopUpDoesNotListShowsAsItIsAndStaysStored)
{
    defaults_.set_value("op",
        Value::dictionary({ { "class", "Op" }, { "settings", Value::dictionary({ { "dayend_minute", 59 } }) } }));
    auto op = Op::restore(&defaults_);
    // A stored 59 is not among 00, 15, 30 and 45, so it is added to the pop-up as a fifth item and
    // selected.
    qw::platform::PopUpButton popup(qw::platform::Rect { 0, 0, 60, 25 });
    op->initDropDown("dayend_minute", popup);
    EXPECT_EQ(popup.itemTitles(), (std::vector<std::string> { "00", "15", "30", "45", "59" }));
    EXPECT_EQ(popup.titleOfSelectedItem(), "59");
    // Position 4 exists only while the unlisted value is stored. Once 15 is chosen, the rebuilt
    // pop-up has four items and position 4 throws.
    op->saveSettingFromDropDown("dayend_minute", 4); // picking it again keeps it
    EXPECT_EQ(op->setting("dayend_minute"), Value(59));
    op->saveSettingFromDropDown("dayend_minute", 1);
    EXPECT_EQ(op->setting("dayend_minute"), Value(15));
    op->initDropDown("dayend_minute", popup);
    EXPECT_EQ(popup.itemTitles(), (std::vector<std::string> { "00", "15", "30", "45" }));
    EXPECT_EQ(popup.titleOfSelectedItem(), "15");
    EXPECT_THROW(op->saveSettingFromDropDown("dayend_minute", 4), qw::runtime::ArgumentError);
    // unlistedLabel gives the two-digit text for a minute outside the list, so 7 becomes "07". It
    // gives nothing for idle, whose stored 15 is listed.
    op->saveSetting("dayend_minute", 7);
    EXPECT_EQ(op->unlistedLabel("dayend_minute"), "07");
    EXPECT_EQ(op->unlistedLabel("idle"), std::nullopt);
}

TEST_F(OpSettingsTest, AnUnreadableArchiveStartsANewObjectAndIsLogged)
{
    // A number, a string, a dictionary of another class, settings held as a list, and a dictionary
    // without settings are all unreadable. Restore still returns an object with the default idle
    // of 15 and logs the failure.
    for (Value archive : { Value(42), Value("op"), Value::dictionary({ { "class", "Other" }, { "settings", Value::dictionary() } }),
             Value::dictionary({ { "class", "Op" }, { "settings", Value::list() } }), Value::dictionary({ { "class", "Op" } }) }) {
        SCOPED_TRACE(archive.inspect());
        defaults_.set_value("op", archive);
        qw::platform::LogCapture log;
        auto op = Op::restore(&defaults_);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->setting("idle"), Value(15));
        EXPECT_TRUE(log.contains("The stored settings could not be read"));
    }

    // A huge stored value is logged by its first 200 characters and its length.
    defaults_.set_value("op", Value("é" + std::string(2'000'000, 'x')));
    qw::platform::LogCapture log;
    ASSERT_TRUE(Op::restore(&defaults_));
    const std::string expected = "The archive under \"op\" is not an archive of the settings: \"é"
        + std::string(198, 'x') + "… (2000003 characters)";
    EXPECT_TRUE(log.contains(expected)) << log.entries().front().substr(0, 300);
    for (const auto& entry : log.entries())
        EXPECT_LT(entry.size(), 400u);
}

TEST_F(OpSettingsTest, StartupSwitchesTheLoginItem)
{
    const auto entry = qw::platform::LoginItem::entry_path();
    // The entry path follows the XDG_CONFIG_HOME the fixture sets, under its temporary folder.
    EXPECT_EQ(entry, folder_.path() / "config" / "autostart" / "quindleway.desktop");
    Op op(&defaults_);
    EXPECT_FALSE(std::filesystem::exists(entry));  // a new object leaves it alone
    // Storing false leaves no entry, true writes it, and nil removes it again.
    op.saveSetting("startup", false);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(op.setting("startup").isFalse());
    op.saveSetting("startup", true);
    EXPECT_TRUE(std::filesystem::exists(entry));
    op.saveSetting("startup", Value());
    EXPECT_FALSE(std::filesystem::exists(entry));

    // A restored object whose startup is true switches it on.
    op.saveSetting("startup", true);
    // The file is removed by hand so that only restore can bring it back.
    std::filesystem::remove(entry);
    Op::restore(&defaults_);
    EXPECT_TRUE(std::filesystem::exists(entry));
    // The Exec line wraps the path in double quotes and escapes each inner quote, as the literal
    // shows.
    EXPECT_EQ(qw::platform::LoginItem::entry_text("/opt/q \"w\"/bin"),
        "[Desktop Entry]\nType=Application\nName=Quindleway\nExec=\"/opt/q \\\\\"w\\\\\"/bin\"\nTerminal=false\n"
        "X-GNOME-Autostart-enabled=true\n");
}

TEST_F(OpSettingsTest, KeyValueRowsTheIdentifierAndTheDistractingSites)
{
    Op op(&defaults_);
    // With no row the default list is returned. Calling setVal twice updates a single row, and the
    // value reads back as the text "2".
    EXPECT_EQ(op.getVal("distracting_sites"), Value(std::string(Op::default_distracting_sites)));
    EXPECT_TRUE(op.getVal("missing").isNil());
    op.setVal("askedForAnalytics", 1);
    op.setVal("askedForAnalytics", 2);
    EXPECT_EQ(op.getVal("askedForAnalytics"), Value("2"));
    EXPECT_EQ(column_of("SELECT count(*) FROM key_vals WHERE key = 'askedForAnalytics'"), (std::vector<std::string> { "1" }));

    // The identifier is eight lowercase letters, and it is stored under op_id.
    const std::string id = op.id();
    EXPECT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_EQ(column_of("SELECT val FROM key_vals WHERE key = 'op_id'"), (std::vector<std::string> { id }));
    column_of("DELETE FROM key_vals WHERE key = 'op_id'");
    EXPECT_EQ(op.id(), id);  // kept in memory
    // A new Op reads a stored op_id and keeps its first eight letters, so "zyxwvutsrq" becomes
    // "zyxwvuts".
    op.setVal("op_id", "zyxwvutsrq");
    EXPECT_EQ(Op(&defaults_).id(), "zyxwvuts");

    // An emptied list stays empty: the default comes back only when no row exists.
    op.setVal("distracting_sites", "");
    Op again(&defaults_);
    EXPECT_EQ(again.getVal("distracting_sites"), Value(""));
    EXPECT_EQ(column_of("SELECT count(*) FROM key_vals WHERE key = 'distracting_sites'"), (std::vector<std::string> { "1" }));
}
