/*
 * Exercises WorkSessionController against a fixture database, a virtual run loop and fake
 * notification and sound services. Each test saves a task, picks settings and starts a session,
 * then advances loop_ to drive the once-a-second tick. It then checks the menu-bar titles, the
 * delivered notifications, the played sounds and the rows in work_sessions and key_vals. Settings
 * are one JSON row under a fixed key in key_vals, read when a controller is built. A session is a
 * row whose status goes from active to quit or finished.
 */
#include <chrono>
#include <string>
#include <vector>

#include "app/activity/SystemSounds.h"
#include "app/activity/WorkSessionController.h"
#include "app/day/DayModelFixture.h"
#include "app/day/KeyVal.h"
#include "app/day/Task.h"
#include "app/day/WorkSession.h"
#include "common/FakeSystemSoundService.h"
#include "common/FakeUserNotificationCenter.h"
#include "common/LogCapture.h"
#include "lib/conveniences/DateText.h"
#include "platform/controls/PopUpButton.h"
#include "runtime/ArgumentError.h"
#include "runtime/Runtime.h"

using namespace qw::testing;
using namespace std::chrono_literals;
using qw::app::WorkSessionController;
using qw::runtime::Value;

namespace {

class WorkSessionControllerTest : public DayModelFixture {
protected:
    WorkSessionControllerTest()
    {
        // The database must be open before any task, setting or session record is saved.
        open_database();
        // install hands back the service it replaces; the pointer is kept so the destructor can
        // put it back and no fake outlives the test.
        previous_notifications_ = qw::platform::UserNotificationCenter::install(&notifications_);
        previous_sounds_ = qw::platform::SystemSoundService::install(&sounds_);
        // Reset both here and in the destructor, so every test starts from the same SystemSounds
        // state whatever an earlier test played.
        qw::app::SystemSounds::reset();
    }
    ~WorkSessionControllerTest() override
    {
        qw::platform::UserNotificationCenter::install(previous_notifications_);
        qw::platform::SystemSoundService::install(previous_sounds_);
        qw::app::SystemSounds::reset();
    }

    // start() needs a saved task record, so the helper saves the task before returning its record
    // as a Value.
    Value saved_task(const char* text)
    {
        qw::app::Task task = qw::app::Task::make(Value::dictionary({ { sym("task"), text } }));
        task.save();
        return task.record();
    }

    // Writes raw JSON text, even broken text, under the settings key before a controller is built.
    // Each call creates a new row, so a test that stores twice empties key_vals in between.
    void store_settings(const std::string& json)
    {
        Value row = qw::app::KeyVal::model().create_record(
            Value::dictionary({ { sym("key"), "work_sesh_settings" }, { sym("val"), json } }));
        row.as<qw::model::Record>().save();
    }

    // A session saved as an earlier run leaves it: "active", stamped `ago` before now.
    void leftover_session(std::chrono::seconds ago, int minutes)
    {
        // Time minus a double is a shift in seconds, so the stamp lies `ago` before the virtual
        // now, in the iso8601 text a saved session carries.
        const auto stamp = qw::conveniences::string_with_format(
            qw::runtime::Time::now() - static_cast<double>(ago.count()), qw::runtime::Symbol("iso8601"));
        // No completed_duration is given, like a run that stopped before its first minute of
        // progress was written.
        Value row = qw::app::WorkSession::model().create_record(Value::dictionary({ { sym("task"), "Old" },
            { sym("stamp"), stamp }, { sym("timer_duration"), minutes }, { sym("status"), "active" } }));
        row.as<qw::model::Record>().save();
    }

    static std::string text_of(const Value& session, const char* field)
    {
        // Attributes are read as text, so numbers compare as strings; for example, timer_duration
        // compares as "25".
        return session.as<qw::model::Record>().get_attr(field).toText();
    }

    // The fakes only record: delivered notifications and played sounds are listed for the tests to
    // inspect.
    qw::platform::FakeUserNotificationCenter notifications_;
    qw::platform::FakeSystemSoundService sounds_;
    qw::platform::UserNotificationCenter* previous_notifications_ = nullptr;
    qw::platform::SystemSoundService* previous_sounds_ = nullptr;
};

} // namespace

TEST(WorkSessionTimerTextTest, RemainingSecondsAsMinutesAndSeconds)
{
    // Whole minutes print as "25m " with a trailing space and no seconds. Otherwise minutes and
    // seconds print as two digits each, with the fraction dropped: 1499.5 s gives 24m 59s. Zero or
    // less gives an empty string, and minutes are not capped, so 6000 s gives "100m ".
    const struct {
        double seconds;
        const char* text;
    } cases[] = { { 1500, "25m " }, { 1499.5, "24m 59s" }, { 65.3, "01m 05s" }, { 30, "00m 30s" }, { 0.4, "00m 00s" },
        { 6000, "100m " }, { 0, "" }, { -12, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(WorkSessionController::timerString(c.seconds), c.text) << c.seconds;
}

TEST_F(WorkSessionControllerTest, ASessionCountsDownOnTheMenuBarAndRemindsOnce)
{
    WorkSessionController sessions;
    std::vector<std::string> titles;
    sessions.setMenuBar([&](const std::string& title) { titles.push_back(title); });
    sessions.setTask(saved_task("Write the report"));
    EXPECT_EQ(sessions.percentComplete(), 0);
    // With no stored settings the session takes the default length of 25 minutes.
    ASSERT_TRUE(sessions.start());

    EXPECT_EQ(text_of(sessions.activeSession(), "status"), "active");
    EXPECT_EQ(text_of(sessions.activeSession(), "timer_duration"), "25");
    EXPECT_EQ(text_of(sessions.activeSession(), "task"), "Write the report");
    EXPECT_EQ(sessions.timerString(), "25m ");

    // After 1 s, 1499 s are left: timerString shows 24m 59s, while the title shows whole minutes
    // as 25m.
    loop_.advance(1s);
    EXPECT_EQ(titles.back(), "Session: 25m");
    EXPECT_EQ(sessions.timerString(), "24m 59s");

    loop_.advance(179s);
    // percentComplete is a fraction: 180 of 1500 seconds gives 0.12.
    EXPECT_DOUBLE_EQ(sessions.percentComplete(), 0.12);
    EXPECT_TRUE(notifications_.delivered.empty());

    // The default reminder comes at the first tick under five minutes left, once.
    loop_.advance(std::chrono::seconds(20 * 60 - 180 + 1));
    // 1 + 179 + 1021 = 1201 s have run, leaving 299 s, which is the first tick under the 300 s
    // notice.
    ASSERT_EQ(notifications_.delivered.size(), 1u);
    EXPECT_EQ(notifications_.delivered[0].informative_text, "Your Work Session ends in 5 minutes.");
    EXPECT_EQ(notifications_.delivered[0].title, "Quindleway");
    EXPECT_EQ(notifications_.delivered[0].action_button_title, std::optional<std::string>("Got it"));
    EXPECT_EQ(titles.back(), "Session: 5m");
    // A further minute under the notice sends nothing more, so the reminder fires once per
    // session.
    loop_.advance(60s);
    EXPECT_EQ(notifications_.delivered.size(), 1u);

    // Past the planned end the title goes on counting, and after the end it is empty.
    loop_.advance(5min);  // 61 seconds past the planned end
    // At 1561 s, 61 s past the planned 1500, the title counts below zero.
    EXPECT_EQ(titles.back(), "Session: -1m");
    // end() clears the title; the tick after it still shows it empty.
    EXPECT_TRUE(sessions.end());
    loop_.advance(1s);
    EXPECT_EQ(titles.back(), "");
}

TEST_F(WorkSessionControllerTest, EndingEarlyIsQuitWithoutSoundAndOnTimeIsFinishedWithIt)
{
    WorkSessionController sessions;
    sessions.setTask(saved_task("Read"));
    ASSERT_TRUE(sessions.start());
    loop_.advance(10min);
    EXPECT_TRUE(sessions.end());
    // Ending at 600 of 1500 s marks the session quit and keeps the 600 seconds it ran.
    EXPECT_EQ(text_of(sessions.finishedSession(), "status"), "quit");
    EXPECT_EQ(text_of(sessions.finishedSession(), "completed_duration"), "600");
    EXPECT_FALSE(sessions.activeSession().truthy());
    // A quit session plays no sound, even though the default setting is "ding".
    EXPECT_TRUE(sounds_.played.empty());
    // With no session running, end() reports false.
    EXPECT_FALSE(sessions.end());

    // A finished session plays the sound named in its settings as a .wav file.
    ASSERT_TRUE(sessions.saveSetting("sound", "bowl"));
    ASSERT_TRUE(sessions.start());
    loop_.advance(25min);
    EXPECT_TRUE(sessions.end());
    EXPECT_EQ(text_of(sessions.finishedSession(), "status"), "finished");
    EXPECT_EQ(text_of(sessions.finishedSession(), "completed_duration"), "1500");
    ASSERT_EQ(sounds_.played.size(), 1u);
    EXPECT_EQ(sounds_.played[0].filename(), "bowl.wav");
    // Each session keeps its own row, in the order they ran.
    EXPECT_EQ(column_of("SELECT status FROM work_sessions ORDER BY id"), (std::vector<std::string> { "quit", "finished" }));

    // The none value plays nothing.
    ASSERT_TRUE(sessions.saveSettingFromDropDown("sound", 0));
    // Index 0 of the sound pop-up is "None", stored as 0.
    ASSERT_TRUE(sessions.start());
    loop_.advance(26min);
    EXPECT_TRUE(sessions.end());
    EXPECT_EQ(text_of(sessions.finishedSession(), "sound"), "0");
    EXPECT_EQ(sounds_.played.size(), 1u);
}

// The clock set an hour either way 20 s into a three-minute session: the session runs
// on by elapsed time, keeps its wall-clock stamp, and never earns more than it ran.
TEST_F(WorkSessionControllerTest, SettingTheClockNeitherEndsFreezesNorLengthensASession)
{
    // The same session is run twice, once with the wall clock jumped forward an hour and once
    // back.
    for (const int jump : { 3600, -3600 }) {
        WorkSessionController sessions;
        std::vector<std::string> titles;
        sessions.setMenuBar([&](const std::string& title) { titles.push_back(title); });
        ASSERT_TRUE(sessions.saveSetting("duration", 3));
        sessions.setTask(saved_task("Focus"));
        // The virtual time does not move before start(), so this text matches the stamp the
        // session writes.
        const std::string started = qw::conveniences::string_with_format(qw::runtime::Time::now(), qw::runtime::Symbol("iso8601"));
        ASSERT_TRUE(sessions.start());
        loop_.advance(20s);
        // Only the wall clock moves; loop_ keeps counting the elapsed time the session is timed
        // by.
        clock_->set(clock_->now() + std::chrono::seconds(jump));
        loop_.advance(4s);
        // 24 s of 180 s have run: 156 s are left, 2m 36s, and the title rounds them to 3m.
        EXPECT_EQ(sessions.timerString(), "02m 36s") << jump;
        EXPECT_EQ(titles.back(), "Session: 3m") << jump;
        loop_.advance(60s);
        // 84 s have run, so 96 s are left, whatever the wall clock says.
        EXPECT_EQ(sessions.timerString(), "01m 36s") << jump << ": the countdown moves on";
        EXPECT_EQ(text_of(sessions.activeSession(), "stamp"), started) << jump;
        // At 60 s of elapsed time the running row holds its minute's progress.
        EXPECT_EQ(column_of("SELECT completed_duration FROM work_sessions WHERE status = 'active'"),
            (std::vector<std::string> { "60" })) << jump << ": the minute's progress, by elapsed time";
        // Ended late: the session earns its planned length, not the time past its end.
        loop_.advance(200s);
        // 284 s have run against 180 planned: the session is finished, yet it is credited with
        // only 180 s.
        EXPECT_TRUE(sessions.end());
        EXPECT_EQ(text_of(sessions.finishedSession(), "status"), "finished") << jump;
        EXPECT_EQ(text_of(sessions.finishedSession(), "completed_duration"), "180") << jump;
        EXPECT_EQ(text_of(sessions.finishedSession(), "stamp"), started) << jump;
    }
}

TEST_F(WorkSessionControllerTest, StartNeedsATaskAMinuteAndASavedRecord)
{
    using Refusal = WorkSessionController::StartRefusal;
    // LogCapture collects the log, so each refusal can be matched with the reason it wrote.
    qw::platform::LogCapture log;
    WorkSessionController sessions;
    // start() returns a result that tests true on success and carries a refusal reason otherwise.
    EXPECT_EQ(sessions.start().refusal, Refusal::no_task);
    EXPECT_TRUE(log.contains("no task is chosen"));

    sessions.setTask(saved_task("Plan"));
    // " 0.9" and ".5" are refused as too short rather than as not whole, and the huge negative
    // number is refused as too short rather than too long.
    for (const char* duration : { "0", "-5", " 0.9", ".5", "-99999999999999999999999" }) {
        ASSERT_TRUE(sessions.saveSetting("duration", duration));
        EXPECT_EQ(sessions.start().refusal, Refusal::duration_too_short) << duration;
    }
    EXPECT_TRUE(log.contains("is not at least one minute"));
    // An empty duration, and one that is no number, are told apart from a number too small.
    for (const Value& duration : { Value(""), Value(" \t "), Value() }) {
        ASSERT_TRUE(sessions.saveSetting("duration", duration));
        EXPECT_EQ(sessions.start().refusal, Refusal::duration_empty) << duration.inspect();
    }
    EXPECT_TRUE(log.contains("the duration is empty"));
    // A bool is not read as a number, and neither is a lone sign or dot.
    for (const Value& duration : { Value("abc"), Value("min 5"), Value("-"), Value("- 5"), Value("."), Value(true) }) {
        ASSERT_TRUE(sessions.saveSetting("duration", duration));
        EXPECT_EQ(sessions.start().refusal, Refusal::duration_not_number) << duration.inspect();
    }
    EXPECT_TRUE(log.contains("\"abc\" is not a number"));
    // A fraction of a minute is not cut to the whole minutes without a word.
    for (const char* duration : { "1.5", " 12,5 min", "+2.0", "1_0.25" }) {
        ASSERT_TRUE(sessions.saveSetting("duration", duration));
        EXPECT_EQ(sessions.start().refusal, Refusal::duration_not_whole) << duration;
    }
    ASSERT_TRUE(sessions.saveSetting("duration", 2.5));
    EXPECT_EQ(sessions.start().refusal, Refusal::duration_not_whole);
    EXPECT_TRUE(log.contains("is not a whole number of minutes"));
    // Beyond 10^12 minutes no session is real, and its seconds would no longer be exact.
    for (const char* duration : { "1000000000001", "10000000000000", "99999999999999999999999" }) {
        ASSERT_TRUE(sessions.saveSetting("duration", duration));
        EXPECT_EQ(sessions.start().refusal, Refusal::duration_too_long) << duration;
    }
    EXPECT_TRUE(log.contains("is longer than any session can be"));

    // A task without text cannot be saved into the session: nothing starts.
    ASSERT_TRUE(sessions.saveSetting("duration", "30"));
    // The task is made but never saved, so the session row cannot be saved either.
    qw::app::Task empty = qw::app::Task::make(Value::dictionary({ { sym("task"), "" } }));
    sessions.setTask(empty.record());
    EXPECT_EQ(sessions.start().refusal, Refusal::not_saved);
    EXPECT_TRUE(log.contains("could not be saved"));
    EXPECT_FALSE(sessions.activeSession().truthy());
    // No half-written row is left by a refused start.
    EXPECT_EQ(column_of("SELECT count(*) FROM work_sessions"), (std::vector<std::string> { "0" }));

    const struct {
        const char* typed;
        const char* minutes;
    } readings[] = { { " 45 min", "45" }, { "12. min", "12" }, { "1_0", "10" }, { "30", "30" }, { "1000000000000", "1000000000000" } };
    sessions.setTask(saved_task("Plan"));
    for (const auto& r : readings) {
        ASSERT_TRUE(sessions.saveSetting("duration", r.typed));
        ASSERT_TRUE(sessions.start()) << r.typed;
        EXPECT_EQ(text_of(sessions.activeSession(), "timer_duration"), r.minutes);
        // Starting again while it runs changes nothing.
        const Value running = sessions.activeSession();
        // A second start while one runs is refused, and the running session object stays the same
        // one.
        EXPECT_EQ(sessions.start().refusal, Refusal::session_running);
        EXPECT_TRUE(sessions.activeSession().identical(running));
        // Ending the session lets the next reading start a fresh one.
        sessions.end();
    }
}

TEST_F(WorkSessionControllerTest, NoReminderWhenNotifyIsNo)
{
    WorkSessionController sessions;
    sessions.setTask(saved_task("Focus"));
    // Index 0 of the notify pop-up is "No". The one-minute session is under the five-minute
    // notice, so without this it would remind at its first tick.
    ASSERT_TRUE(sessions.saveSettingFromDropDown("notify", 0));
    ASSERT_TRUE(sessions.saveSetting("duration", 1));
    ASSERT_TRUE(sessions.start());
    loop_.advance(3min);
    EXPECT_TRUE(notifications_.delivered.empty());
}

TEST_F(WorkSessionControllerTest, StoredSettingsSelectTheirPopUpsAndTheNextSessionsLength)
{
    // notify 10 is row 2 and sound "bowl" is row 2. block 0 is row 1, because the rows are "Yes"
    // then "No". The duration stored as the string "40" is read as 40 minutes.
    store_settings(R"({"notify":10,"block":0,"sound":"bowl","duration":"40"})");
    WorkSessionController sessions;
    EXPECT_EQ(sessions.settingForDropDown("notify"), 2);
    EXPECT_EQ(sessions.settingForDropDown("block"), 1);
    EXPECT_EQ(sessions.settingForDropDown("sound"), 2);
    EXPECT_FALSE(sessions.snapshot()->blocks);
    sessions.setTask(saved_task("Draft"));
    ASSERT_TRUE(sessions.start());
    EXPECT_EQ(text_of(sessions.activeSession(), "timer_duration"), "40");
    EXPECT_EQ(sessions.snapshot()->active->timer_duration, 40);
}

TEST_F(WorkSessionControllerTest, AnOldSoundValueShowsNoneAndPlaysNothing)
{
    // A number such as 1 is in no sound row, so the pop-up shows None and the finished session
    // plays nothing.
    store_settings(R"({"notify":5,"block":1,"sound":1,"duration":1})");
    WorkSessionController sessions;
    EXPECT_EQ(sessions.settingForDropDown("sound"), 0);
    sessions.setTask(saved_task("Old"));
    ASSERT_TRUE(sessions.start());
    loop_.advance(61s);
    sessions.end();
    EXPECT_EQ(text_of(sessions.finishedSession(), "status"), "finished");
    EXPECT_TRUE(sounds_.played.empty());
}

TEST_F(WorkSessionControllerTest, CorruptOrPartialSettingsFallBackToTheDefaults)
{
    {
        // The scope drops the first controller and its log capture before the second case.
        qw::platform::LogCapture log;
        store_settings("{not json");
        WorkSessionController sessions;
        EXPECT_EQ(sessions.settings(), WorkSessionController::default_settings());
        EXPECT_EQ(sessions.settings().asDictionary().get(Value("sound")), Value("ding"));
        EXPECT_TRUE(log.contains("not JSON"));
    }
    // Clears the corrupt row so the partial JSON below is the only settings row.
    qw::app::KeyVal::model().delete_all();
    // Keys missing from the stored JSON take their default values; for example, duration becomes
    // 25.
    store_settings(R"({"notify":10})");
    WorkSessionController sessions;
    EXPECT_EQ(sessions.settings().asDictionary().get(Value("notify")), Value(10));
    EXPECT_EQ(sessions.settings().asDictionary().get(Value("duration")), Value(25));
}

TEST_F(WorkSessionControllerTest, TheFirstSettingMakesTheRowAndLaterOnesRewriteIt)
{
    WorkSessionController sessions;
    // With no settings row yet, loadSettings gives nil.
    EXPECT_TRUE(sessions.loadSettings().isNil());
    ASSERT_TRUE(sessions.saveSettingFromDropDown("block", 1));
    ASSERT_TRUE(sessions.saveSetting("duration", "50"));
    // notify has three rows, so index 3 throws, and the stored row keeps its earlier values. The
    // written JSON shows defaults for notify and sound, block 0 from index 1, and duration kept as
    // the string "50".
    EXPECT_THROW(sessions.saveSettingFromDropDown("notify", 3), qw::runtime::ArgumentError);
    EXPECT_EQ(column_of("SELECT val FROM key_vals WHERE key = 'work_sesh_settings'"),
        (std::vector<std::string> { R"({"notify":5,"block":0,"sound":"ding","duration":"50"})" }));
}

TEST_F(WorkSessionControllerTest, ASessionLeftRunningKeepsTheMinutesItWroteAndNoMore)
{
    {
        // The scope ends without end(), as a program that stops with a session still running.
        WorkSessionController quit_early;
        quit_early.setTask(saved_task("Left"));
        ASSERT_TRUE(quit_early.start());
        // Once a minute the running session writes its completed seconds, and only those.
        loop_.advance(59s);
        // Before the first full minute no progress has been written.
        EXPECT_EQ(column_of("SELECT ifnull(completed_duration, 'none') FROM work_sessions"),
            (std::vector<std::string> { "none" }));
        loop_.advance(1s);
        EXPECT_EQ(column_of("SELECT completed_duration FROM work_sessions"), (std::vector<std::string> { "60" }));
        // At 210 s the last write was at the 180 s mark, so the extra 30 s are not kept.
        loop_.advance(2min + 30s);
        EXPECT_EQ(column_of("SELECT status || ' ' || completed_duration FROM work_sessions"),
            (std::vector<std::string> { "active 180" }));
        // The program stops here without ending it.
    }
    // A session of an older run that never wrote its progress.
    leftover_session(10min, 25);
    // Two hours on, both planned ends are long past, yet neither session is counted as finished.
    clock_->advance(2h);

    // Building a controller closes every session left active: the first keeps its 180 written
    // seconds, and the old one gets 0.
    WorkSessionController relaunched;
    EXPECT_FALSE(relaunched.activeSession().truthy());
    EXPECT_EQ(column_of("SELECT status || ' ' || completed_duration FROM work_sessions ORDER BY id"),
        (std::vector<std::string> { "quit 180", "quit 0" }));
}

TEST_F(WorkSessionControllerTest, AFailingTitleDoesNotSilenceTheReminder)
{
    qw::platform::LogCapture log;
    WorkSessionController sessions;
    // Every title throws, yet the tick goes on and the reminder is still sent.
    sessions.setMenuBar([](const std::string&) { throw std::runtime_error("menu bar gone"); });
    sessions.setTask(saved_task("Short"));
    // A two-minute session is already under the five-minute notice, so the reminder is due at the
    // first tick.
    ASSERT_TRUE(sessions.saveSetting("duration", 2));  // under the default five minutes' notice
    ASSERT_TRUE(sessions.start());
    loop_.advance(1s);
    EXPECT_EQ(notifications_.delivered.size(), 1u);
    EXPECT_TRUE(log.contains("menu bar gone"));
    loop_.advance(60s);
    // Progress is still written at the minute mark despite the failing titles.
    EXPECT_EQ(column_of("SELECT completed_duration FROM work_sessions"), (std::vector<std::string> { "60" }));
}

TEST_F(WorkSessionControllerTest, RefreshingTheTitleArmsNoSecondChain)
{
    WorkSessionController sessions;
    sessions.setTask(saved_task("Focus"));
    ASSERT_TRUE(sessions.start());
    int titles = 0;
    // The menu bar is set after start(), so only the titles below are counted.
    sessions.setMenuBar([&](const std::string&) { ++titles; });
    // Each updateMenuitem call sets a title but arms no timer of its own.
    for (int i = 0; i < 3; ++i)
        sessions.updateMenuitem();
    EXPECT_EQ(titles, 3);
    EXPECT_EQ(loop_.scheduled_timer_count(), 1u);
    loop_.advance(10s);
    // Ten ticks add ten titles to the three: 13.
    EXPECT_EQ(titles, 13);
    EXPECT_EQ(loop_.scheduled_timer_count(), 1u);
}

TEST_F(WorkSessionControllerTest, TheChainGoesOnAfterAFailingStep)
{
    qw::platform::LogCapture log;
    WorkSessionController sessions;
    sessions.setTask(saved_task("Focus"));
    int calls = 0;
    sessions.setMenuBar([&](const std::string&) {
        if (++calls == 3)
            throw std::runtime_error("menu bar gone");
    });
    // The third call, at the second tick, throws.
    ASSERT_TRUE(sessions.start());  // the first title
    loop_.advance(5s);
    // Six calls are the starting title plus five ticks, so the chain did not stop at the failing
    // one.
    EXPECT_EQ(calls, 6);
    EXPECT_TRUE(log.contains("menu bar gone"));
    EXPECT_EQ(loop_.scheduled_timer_count(), 1u);
}

TEST_F(WorkSessionControllerTest, APopUpIsFilledWithTheLabelsAndShowsTheStoredValue)
{
    // block 7 matches no row, so the first row is shown while 7 stays stored.
    store_settings(R"({"notify":10,"block":7,"sound":"bowl","duration":25})");
    WorkSessionController sessions;
    auto target = std::make_shared<qw::runtime::Object>(qw::runtime::Runtime::instance().objectClass());
    const struct {
        const char* key;
        std::vector<std::string> labels;
        std::size_t selected;
    } cases[] = {
        { "notify", { "No", "5 Minutes Before", "10 Minutes Before" }, 2 },
        { "block", { "Yes", "No" }, 0 },  // 7 is in no row: the first is shown, 7 stays stored
        { "sound", { "None", "Ding", "Bowl", "Happy", "Epic" }, 2 },
    };
    for (const auto& c : cases) {
        qw::platform::PopUpButton popUp;
        sessions.initDropDown(c.key, popUp, Value(target));
        EXPECT_EQ(popUp.itemTitles(), c.labels) << c.key;
        EXPECT_EQ(popUp.indexOfSelectedItem(), c.selected) << c.key;
        // The action is the key followed by "_action", sent to the given target.
        EXPECT_EQ(popUp.action(), std::string(c.key) + "_action");
        EXPECT_EQ(popUp.target(), target);
    }
    EXPECT_EQ(sessions.settings().asDictionary().get(Value("block")), Value(7));
    qw::platform::PopUpButton plain;
    // Without a target, no action is set.
    sessions.initDropDown("sound", plain);
    EXPECT_EQ(plain.action(), "");
    // A key with no pop-up rows throws ArgumentError.
    EXPECT_THROW(sessions.initDropDown("idle", plain), qw::runtime::ArgumentError);
}

TEST_F(WorkSessionControllerTest, TheTickRunsOnlyWhileASessionRuns)
{
    // Without a session nothing wakes the program: no timer, no title, however long it waits.
    leftover_session(3min, 25);
    WorkSessionController sessions;
    EXPECT_FALSE(sessions.activeSession().truthy()) << "a stored running session is closed at the start";
    std::vector<std::string> titles;
    sessions.setMenuBar([&](const std::string& title) { titles.push_back(title); });
    sessions.setTask(saved_task("Focus"));
    auto idle_for_a_minute = [&](const char* when) {
        const auto seen = titles.size();
        // No timer is scheduled and a minute brings no title.
        EXPECT_EQ(loop_.scheduled_timer_count(), 0u) << when;
        loop_.advance(60s);
        EXPECT_EQ(titles.size(), seen) << when;
    };
    idle_for_a_minute("after the start of the program");

    // Each way a session ends stops its tick; the next session ticks again.
    const struct {
        const char* name;
        std::chrono::seconds runs;
        const char* status;
    } endings[] = { { "stopped early", 90s, "quit" }, { "ended at its time", 25min, "finished" } };
    for (const auto& ending : endings) {
        ASSERT_TRUE(sessions.start()) << ending.name;
        // start() sets the first title at once, before any tick.
        EXPECT_EQ(titles.back(), "Session: 25m") << ending.name;
        EXPECT_EQ(loop_.scheduled_timer_count(), 1u) << ending.name;
        const auto before = titles.size();
        loop_.advance(ending.runs);
        // The tick sets one title a second: 90 s give 90 titles.
        EXPECT_EQ(titles.size() - before, static_cast<std::size_t>(ending.runs.count())) << ending.name;
        ASSERT_TRUE(sessions.end()) << ending.name;
        EXPECT_EQ(text_of(sessions.finishedSession(), "status"), ending.status) << ending.name;
        // end() clears the title at once.
        EXPECT_EQ(titles.back(), "") << ending.name;
        // After either kind of ending, no timer stays scheduled.
        idle_for_a_minute(ending.name);
    }
}
