/*
 * Runs timed work sessions on the main thread. Settings live as JSON in one key_vals row and are
 * merged over the defaults. start() checks the duration, saves an active session record and arms a
 * one-second tick. The tick updates the menu title, sends at most one reminder and writes progress
 * each whole minute. end() marks the session quit or finished and saves it. Failed writes are kept
 * and retried every second by one retry timer, with one last try before quitting. Every change to
 * the settings or the active session is followed by publish(), so snapshot() readers see an
 * immutable copy.
 */
#include "app/activity/WorkSessionController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

#include "app/activity/ProcessOperations.h"
#include "app/activity/SimpleTimer.h"
#include "app/activity/SystemSounds.h"
#include "app/day/KeyVal.h"
#include "app/day/RecordSupport.h"
#include "app/day/SaveFailure.h"
#include "app/day/WorkSession.h"
#include "lib/conveniences/DateText.h"
#include "lib/conveniences/Json.h"
#include "lib/model/Casts.h"
#include "lib/model/DBHAdapter.h"
#include "lib/model/Record.h"
#include "lib/model/Store.h"
#include "platform/controls/PopUpButton.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ScopeGuard.h"
#include "runtime/ArgumentError.h"

namespace qw::app {

using runtime::Value;

namespace {

// Key of the key_vals row that holds the settings JSON; only the first row with it is read or
// written.
constexpr const char* settings_key = "work_sesh_settings";

using qw::runtime::sym;

model::SQLScope settings_rows()
{
    return KeyVal::model().where({ Value::dictionary({ { sym("key"), settings_key } }) });
}

model::Record& record(const Value& value)
{
    return value.as<model::Record>();
}

// Runs one step of the tick; a failure is logged and the other steps still run.
void guarded(const char* step, const std::function<void()>& work)
{
    // Only std::exception is caught; anything else still leaves the tick.
    try {
        work();
    } catch (const std::exception& error) {
        platform::Log::write(std::string("work sessions: ") + step + " failed: " + error.what());
    }
}

// A setting read as a number: numbers as they are, texts by their leading digits.
std::int64_t setting_number(const Value& settings, const char* key)
{
    // Non-dictionary settings read as 0, which checkNotification treats as no reminder.
    if (!settings.isDictionary())
        return 0;
    return integer_value(settings.asDictionary().get(Value(key)));
}

// The duration's whole minutes (numbers as they are, texts by their leading digits); a
// number too large for an integer counts as the largest of its sign, not as none.
std::int64_t duration_minutes(const Value& duration)
{
    // Any other kind of value counts as 0 minutes.
    if (!duration.isNumber() && !duration.isText())
        return 0;
    try {
        return model::Casts::cast_to_integer(duration).asInteger();
    } catch (const runtime::ArgumentError&) {
        // A text counts as negative when a '-' comes before its first digit.
        // "-99999999999999999999" gives the minimum. A text with no '-' has find() at npos, which
        // is never smaller, so it gives the maximum.
        const bool negative = duration.isNumber() ? duration.asFloat() < 0
                                                  : duration.asText().find('-') < duration.asText().find_first_of("0123456789");
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
}

bool digit_at(const std::string& text, std::size_t at)
{
    // The bounds check comes first, so a position past the end is no digit; the unsigned char cast
    // keeps isdigit defined for bytes above 127.
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
}

// Where a duration's number starts: past leading blanks and one sign.
std::size_t after_blanks_and_sign(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Only one sign is skipped: in "--5" the number would start at the second '-'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i;
}

// Whether a duration names a fraction of a minute: a number with one, or a text whose
// leading digits go on after a decimal point or comma ("1.5", "12,5 min"). Such a text
// would otherwise be cut to its whole minutes without a word.
bool has_fraction(const Value& duration)
{
    if (duration.isNumber())
        return duration.asFloat() != std::floor(duration.asFloat());
    if (!duration.isText())
        return false;
    // Read as the whole minutes are: blanks, a sign, digits (an underscore between two).
    const std::string& text = duration.asText();
    auto digit = [&](std::size_t at) { return digit_at(text, at); };
    std::size_t i = after_blanks_and_sign(text);
    const std::size_t digits = i;
    // An underscore is passed only between two digits: "1_000.5" reaches the '.', while "1__0"
    // stops at the first '_'.
    while (digit(i) || (i > digits && i < text.size() && text[i] == '_' && digit(i - 1) && digit(i + 1)))
        ++i;
    // "12,5 min" stops at the ',' with a digit after it, so it is true. "5." is false. ".5" is
    // false because no digit came before the point; start() refuses it as under a minute first.
    return i > digits && i < text.size() && (text[i] == '.' || text[i] == ',') && digit(i + 1);
}

// Whether a duration is empty: nothing, or a text of blanks only.
bool is_blank(const Value& duration)
{
    if (duration.isNil())
        return true;
    if (!duration.isText())
        return false;
    const std::string& text = duration.asText();
    // An empty text is blank too, since all_of over nothing is true.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Whether a duration names a number of minutes: a number, or a text that starts (after
// blanks and a sign) with a digit or with a decimal point or comma before one (".5").
// What follows the number is read past, as the whole minutes are ("45 min").
bool names_number(const Value& duration)
{
    if (duration.isNumber())
        return true;
    if (!duration.isText())
        return false;
    const std::string& text = duration.asText();
    const std::size_t i = after_blanks_and_sign(text);
    // " 45 min" and "-.5" name numbers; "abc" and "." do not.
    return digit_at(text, i) || (i < text.size() && (text[i] == '.' || text[i] == ',') && digit_at(text, i + 1));
}

bool is_named_sound(const Value& sound)
{
    if (!sound.isText())
        return false;
    // Only text entries can match, so the 0 ("None") entry never plays a sound.
    for (const Value& value : WorkSessionController::values("sound"))
        if (value.isText() && value.asText() == sound.asText())
            return true;
    return false;
}

} // namespace

const std::vector<std::pair<std::string, std::vector<Value>>>& WorkSessionController::values()
{
    // Each list lines up index for index with the labels of the same key in options(); a pop-up
    // position is an index into both.
    static const std::vector<std::pair<std::string, std::vector<Value>>> table {
        { "notify", { 0, 5, 10 } },
        { "block", { 1, 0 } },
        { "sound", { 0, "ding", "bowl", "happy", "epic" } },
    };
    return table;
}

const std::vector<std::pair<std::string, std::vector<std::string>>>& WorkSessionController::options()
{
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table {
        { "notify", { "No", "5 Minutes Before", "10 Minutes Before" } },
        { "block", { "Yes", "No" } },
        { "sound", { "None", "Ding", "Bowl", "Happy", "Epic" } },
    };
    return table;
}

const std::vector<Value>& WorkSessionController::values(std::string_view key)
{
    for (const auto& [name, list] : values())
        if (name == key)
            return list;
    // An unknown key throws rather than answering an empty list.
    throw runtime::ArgumentError("no pop-up for the setting " + std::string(key));
}

Value WorkSessionController::default_settings()
{
    // Stored settings are laid over these, so a key missing from the stored JSON keeps its
    // default.
    return Value::dictionary({ { "notify", 5 }, { "block", 1 }, { "sound", "ding" }, { "duration", 25 } });
}

// settings_ starts as the defaults, so if loadSettings throws a usable dictionary still remains.
// Leftover active sessions are closed first, and each step's failure is logged without stopping
// the next.
WorkSessionController::WorkSessionController() : settings_(default_settings())
{
    try {
        endLeftoverSessions();
    } catch (const std::exception& error) {
        platform::Log::write(std::string("work sessions: cannot close the sessions left running: ") + error.what());
    }
    try {
        loadSettings();
    } catch (const std::exception& error) {
        platform::Log::write(std::string("work sessions: cannot read the settings, using the defaults: ") + error.what());
    }
    publish();
    updateMenuitem();
}

WorkSessionController::~WorkSessionController()
{
    // Both timers capture this, so they are cancelled before the object goes.
    tick_.cancel();
    retry_.cancel();
}

const Value& WorkSessionController::setTask(const Value& task)
{
    task_ = task;
    return task_;
}

Value WorkSessionController::loadSettings()
{
    // With no stored row the settings stay as they are, and nil is returned.
    const Value row = settings_rows().first();
    if (row.isNil())
        return Value();
    const Value text = record(row).get_attr("val");
    Value stored;
    try {
        // A value that is not text reads as nil, which leaves the defaults in place without a log
        // line.
        stored = text.isText() ? conveniences::Json::parse(text) : Value();
    } catch (const std::exception& error) {
        platform::Log::write(std::string("work sessions: the stored settings are not JSON (") + error.what()
            + "); using the defaults");
    }
    Value merged = default_settings();
    if (stored.isDictionary()) {
        // Stored keys override the defaults; keys not among the defaults are kept too.
        for (const auto& entry : stored.asDictionary())
            merged.asDictionary().set(entry.key, entry.value);
    } else if (!stored.isNil()) {
        platform::Log::write("work sessions: the stored settings are not an object; using the defaults");
    }
    settings_ = merged;
    publish();
    // The answer is the stored object itself, not the merged one, or nil.
    return stored.isDictionary() ? stored : Value();
}

bool WorkSessionController::writeSettings(std::string& why)
{
    Value row;
    try {
        // The JSON is built before the row is touched, so a failed encode changes nothing. A row
        // is created only when none exists.
        const std::string json = conveniences::Json::generate(settings_);
        row = settings_rows().first();
        if (row.isNil()) {
            row = KeyVal::model().create_record();
            record(row).set_attr("key", settings_key);
        }
        record(row).set_attr("val", json);
    } catch (const std::exception& error) {
        why = saveFailureReason(&error);
        return false;
    }
    return writeRecord(row, why);
}

bool WorkSessionController::writeRecord(const Value& row, std::string& why)
{
    try {
        // A save that answers false and one that throws both leave a reason in why.
        if (record(row).save())
            return true;
        why = saveFailureReason();
    } catch (const std::exception& error) {
        why = saveFailureReason(&error);
    }
    return false;
}

bool WorkSessionController::save()
{
    std::string why;
    // Success also clears a failure left from earlier.
    settings_unsaved_ = !writeSettings(why);
    if (!settings_unsaved_)
        return true;
    last_failure_ = why;
    platform::Log::write("work sessions: the settings could not be saved (" + why + "); trying again every second");
    // keepTrying arms a retry only when none is pending.
    keepTrying();
    return false;
}

bool WorkSessionController::saveSession(const Value& session)
{
    if (!session.isObject())
        return false;
    std::string why;
    const bool saved = writeRecord(session, why);
    // Matched with identical(), so a session that fails twice is kept only once and is dropped
    // from the list once it saves.
    auto kept = std::find_if(unsaved_sessions_.begin(), unsaved_sessions_.end(), [&](const Value& v) { return v.identical(session); });
    if (saved) {
        if (kept != unsaved_sessions_.end())
            unsaved_sessions_.erase(kept);
        return true;
    }
    last_failure_ = why;
    platform::Log::write("work sessions: a session could not be saved (" + why + "); trying again every second");
    if (kept == unsaved_sessions_.end())
        unsaved_sessions_.push_back(session);
    keepTrying();
    return false;
}

bool WorkSessionController::unsaved(const Value& session) const
{
    return std::any_of(unsaved_sessions_.begin(), unsaved_sessions_.end(), [&](const Value& v) { return v.identical(session); });
}

std::string WorkSessionController::lostByQuitting() const
{
    std::string lost;
    // With two failed sessions and unsaved settings this reads "2 work sessions that ended could
    // not be saved and will be lost. Changes to the work-session settings could not be saved and
    // will be lost."
    if (unsaved_sessions_.size() == 1)
        lost = "A work session that ended could not be saved and will be lost.";
    else if (!unsaved_sessions_.empty())
        lost = std::to_string(unsaved_sessions_.size()) + " work sessions that ended could not be saved and will be lost.";
    if (settings_unsaved_)
        lost += std::string(lost.empty() ? "" : " ") + "Changes to the work-session settings could not be saved and will be lost.";
    return lost;
}

bool WorkSessionController::saveBeforeQuitting()
{
    // For a moment after a write met another program's lock, the database's writes give up
    // at once instead of waiting for it; this try has no later one, and waits as a first does.
    std::optional<model::DBHAdapter::LockWait> wait;
    auto store = model::Store::singleton();
    if (auto adapter = store ? std::dynamic_pointer_cast<model::DBHAdapter>(store->db_adapter()) : nullptr)
        wait.emplace(*adapter);
    std::string why;
    bool refused = false;
    // After the first refused write the rest are kept without trying, and the settings are skipped
    // as well.
    std::erase_if(unsaved_sessions_, [&](const Value& session) {
        if (refused)
            return false;
        refused = !writeRecord(session, why);
        return !refused;
    });
    if (settings_unsaved_ && !refused)
        settings_unsaved_ = !writeSettings(why);
    if (!settings_unsaved_ && unsaved_sessions_.empty()) {
        unsaved_log_.succeeded();
        return true;
    }
    std::string lost;
    // Worked example: "1 ended session and the settings".
    if (!unsaved_sessions_.empty())
        lost = std::to_string(unsaved_sessions_.size()) + (unsaved_sessions_.size() == 1 ? " ended session" : " ended sessions");
    if (settings_unsaved_)
        lost += std::string(lost.empty() ? "" : " and ") + "the settings";
    platform::Log::write("work sessions: quitting with " + lost + " not saved (" + why + "): lost");
    return false;
}

void WorkSessionController::keepTrying()
{
    if (!retry_.is_valid())
        retry_ = waitSecondsAnd(1, [this] { retryUnsaved(); });
}

void WorkSessionController::retryUnsaved()
{
    std::string why;
    // Unlike the quit path, every write is tried in each pass whatever failed before it.
    if (settings_unsaved_)
        settings_unsaved_ = !writeSettings(why);
    std::erase_if(unsaved_sessions_, [&](const Value& session) { return writeRecord(session, why); });
    if (!settings_unsaved_ && unsaved_sessions_.empty()) {
        unsaved_log_.succeeded();
        return;
    }
    unsaved_log_.failed(why);
    // Re-arms itself until everything is saved; the log helper hears each outcome.
    retry_ = waitSecondsAnd(1, [this] { retryUnsaved(); });
}

Value WorkSessionController::duration() const
{
    // A typed duration that has not yet started a session wins over the stored one.
    if (typed_duration_)
        return *typed_duration_;
    return settings_.isDictionary() ? settings_.asDictionary().get(Value("duration")) : Value();
}

bool WorkSessionController::saveSetting(std::string_view key, const Value& value)
{
    // settings_ is only ever a dictionary here, set from the defaults or a merge over them.
    // Publishing comes before saving, so readers see the change even if the write fails and goes
    // to the retry path.
    settings_.asDictionary().set(Value(key), value);
    publish();
    return save();
}

bool WorkSessionController::saveSettingFromDropDown(std::string_view key, std::int64_t index)
{
    const auto& list = values(key);
    // An index outside the list throws, so the table is never read out of range.
    if (index < 0 || index >= static_cast<std::int64_t>(list.size()))
        throw runtime::ArgumentError("no position " + std::to_string(index) + " in the pop-up of " + std::string(key));
    return saveSetting(key, list[static_cast<std::size_t>(index)]);
}

std::optional<std::int64_t> WorkSessionController::settingForDropDown(std::string_view key) const
{
    if (!settings_.isDictionary())
        return std::nullopt;
    const Value* stored = settings_.asDictionary().find(Value(key));
    const auto& list = values(key);
    // A missing key or a value matching no entry gives position 0. A stored notify of 10 gives 2.
    std::int64_t found = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (stored && list[i] == *stored)
            found = static_cast<std::int64_t>(i);
    // nullopt only when settings_ is not a dictionary.
    return found;
}

void WorkSessionController::initDropDown(std::string_view key, platform::PopUpButton& popUp, const Value& target) const
{
    const std::vector<std::string>* labels = nullptr;
    for (const auto& [name, list] : options())
        if (name == key)
            labels = &list;
    if (!labels)
        throw runtime::ArgumentError("no pop-up for the setting " + std::string(key));
    popUp.addItemsWithTitles(*labels);
    if (auto position = settingForDropDown(key))
        popUp.selectItemAtIndex(static_cast<std::size_t>(*position));
    if (target.isObject()) {
        popUp.setTarget(target.objectPointer());
        // The action is named after the key, e.g. "sound_action".
        popUp.setAction(std::string(key) + "_action");
    }
}

WorkSessionController::StartResult WorkSessionController::start()
{
    // The checks run in a fixed order. "1.5" names a number and has 1 whole minute, so it is
    // refused as not whole. "0.5" has 0 minutes, so it is refused as too short before the fraction
    // check.
    if (active_session_.truthy()) {
        platform::Log::write("work sessions: not started, a session is already running");
        return { StartRefusal::session_running };
    }
    if (!task_.isObject()) {
        platform::Log::write("work sessions: not started, no task is chosen");
        return { StartRefusal::no_task };
    }
    const Value duration = this->duration();
    if (is_blank(duration)) {
        platform::Log::write("work sessions: not started, the duration is empty");
        return { StartRefusal::duration_empty };
    }
    if (!names_number(duration)) {
        platform::Log::write("work sessions: not started, the duration \"" + platform::Log::excerpt(duration.toText())
            + "\" is not a number");
        return { StartRefusal::duration_not_number };
    }
    // Oversized values saturate instead of wrapping, so they fail the longest_minutes check.
    const std::int64_t minutes = duration_minutes(duration);
    if (minutes < 1) {
        platform::Log::write("work sessions: not started, the duration \"" + platform::Log::excerpt(duration.toText())
            + "\" is not at least one minute");
        return { StartRefusal::duration_too_short };
    }
    if (has_fraction(duration)) {
        platform::Log::write("work sessions: not started, the duration \"" + platform::Log::excerpt(duration.toText())
            + "\" is not a whole number of minutes");
        return { StartRefusal::duration_not_whole };
    }
    if (minutes > longest_minutes) {
        platform::Log::write("work sessions: not started, the duration \"" + platform::Log::excerpt(duration.toText())
            + "\" is longer than any session can be");
        return { StartRefusal::duration_too_long };
    }
    auto& settings = settings_.asDictionary();
    auto& task = record(task_);
    Value session = WorkSession::model().create_record();
    auto& fields = record(session);
    // Timing uses the Clock's elapsed seconds, while the stored stamp is wall time in ISO 8601.
    const double started = platform::Clock::current().elapsed_seconds();
    fields.set_attr("stamp", conveniences::string_with_format(runtime::Time::now(), runtime::Symbol("iso8601")));
    fields.set_attr("timer_duration", minutes);
    fields.set_attr("notify", settings.get(Value("notify")));
    // The sound is copied into the session and read back at end(); the reminder reads the current
    // settings instead.
    fields.set_attr("sound", settings.get(Value("sound")));
    fields.set_attr("block_distracting", settings.get(Value("block")));
    fields.set_attr("status", "active");
    fields.set_attr("task_id", task.get_attr("id"));
    fields.set_attr("task", task.get_attr("task"));
    std::string why;
    // Nothing becomes active when the first write fails, and this record is not queued for a
    // retry.
    if (!writeRecord(session, why)) {
        platform::Log::write("work sessions: not started, the session could not be saved (" + why + ")");
        return { StartRefusal::not_saved, why };
    }
    active_session_ = session;
    started_at_ = started;
    // written_seconds_ at 0 makes the first progress write happen at the first whole minute.
    written_seconds_ = 0;
    notified_ = false;
    publish();
    arm();
    guarded("the menu-bar title", [this] { updateMenuitem(); });
    // The duration that started a session is the one remembered for the next.
    typed_duration_.reset();
    // Saved only when the remembered duration changes; a failed save goes to the retry path.
    if (settings.get(Value("duration")) != duration) {
        settings.set(Value("duration"), duration);
        save();
    }
    return {};
}

bool WorkSessionController::end()
{
    if (!active_session_.truthy())
        return false;
    const Value session = active_session_;
    auto& fields = record(session);
    // Computed before started_at_ is cleared, and capped at the planned length.
    fields.set_attr("completed_duration", completed_seconds());
    finished_session_ = session;
    // A 25-minute session ended at 24:59 is "quit"; at 25:00 or later it is "finished" and plays
    // its sound.
    if (secondsRemaining() > 0) {
        fields.set_attr("status", "quit");
    } else {
        fields.set_attr("status", "finished");
        const Value sound = fields.get_attr("sound");
        if (is_named_sound(sound))
            playSound(sound);
    }
    // false marks no session, as the truthy() checks read it.
    active_session_ = false;
    started_at_.reset();
    notified_ = false;
    tick_.cancel();
    publish();
    guarded("the menu-bar title", [this] { updateMenuitem(); });
    // The session is saved last, after the state is cleared. A failed write is queued for retry
    // and the end still stands.
    saveSession(session);
    return true;
}

double WorkSessionController::elapsed_seconds() const
{
    if (!started_at_)
        return 0;
    // A clock reading before the start counts as 0, not negative.
    return std::max(0.0, platform::Clock::current().elapsed_seconds() - *started_at_);
}

std::int64_t WorkSessionController::completed_seconds() const
{
    if (!active_session_.truthy())
        return 0;
    // Elapsed seconds are truncated, then capped at the planned length: 1530.9 s of a 25-minute
    // session gives 1500.
    const std::int64_t planned = integer_value(record(active_session_).get_attr("timer_duration")) * 60;
    return std::min(static_cast<std::int64_t>(elapsed_seconds()), planned);
}

double WorkSessionController::secondsRemaining() const
{
    if (!active_session_.truthy())
        return 0;
    const double planned = static_cast<double>(integer_value(record(active_session_).get_attr("timer_duration"))) * 60;
    // Goes negative once the planned time has passed; end() only asks whether it is above 0.
    return planned - elapsed_seconds();
}

double WorkSessionController::percentComplete() const
{
    if (!active_session_.truthy())
        return 0;
    const double planned = static_cast<double>(integer_value(record(active_session_).get_attr("timer_duration"))) * 60;
    // planned is at least 60, since start() refuses less than a minute. A 25-minute session 300 s
    // in gives 0.2, and the value passes 1 after overtime.
    return (planned - secondsRemaining()) / planned;
}

std::string WorkSessionController::timerString() const
{
    return timerString(secondsRemaining());
}

std::string WorkSessionController::timerString(double seconds)
{
    std::string text;
    auto two_digits = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds > 0) {
        // 125.7 s gives "02m 05s". Exactly 60 s gives "01m " with no seconds part. 0 or less gives
        // "".
        text += two_digits(static_cast<std::int64_t>(std::floor(seconds / 60))) + "m ";
        seconds = std::fmod(seconds, 60.0);
    }
    if (seconds > 0)
        text += two_digits(static_cast<std::int64_t>(std::floor(seconds))) + "s";
    return text;
}

void WorkSessionController::playSound(const Value& sound)
{
    SystemSounds::play_system_sound(sound);
}

std::string WorkSessionController::menuTitle() const
{
    if (!active_session_.truthy())
        return "";
    // Rounded up: 24 min 1 s left shows "Session: 25m", and 0.5 s left shows "1m".
    const auto minutes = static_cast<std::int64_t>(std::ceil(secondsRemaining() / 60));
    return "Session: " + std::to_string(minutes) + "m";
}

void WorkSessionController::updateMenuitem()
{
    // Does nothing until a title callback is set.
    if (set_menu_title_)
        set_menu_title_(menuTitle());
}

void WorkSessionController::arm()
{
    // A one-shot timer; each tick arms the next.
    tick_ = waitSecondsAnd(1, [this] { tick(); });
}

void WorkSessionController::tick()
{
    // Only a running session needs the tick: without one it would wake the program every
    // second for nothing. end() stops it as well.
    platform::ScopeGuard rearm([this] {
        if (active_session_.truthy())
            arm();
    });
    // Each step is guarded separately, so a failing title update does not stop the reminder or the
    // progress write.
    guarded("the menu-bar title", [this] { updateMenuitem(); });
    guarded("the reminder", [this] { checkNotification(); });
    guarded("recording the session's progress", [this] { recordProgress(); });
}

void WorkSessionController::recordProgress()
{
    if (!active_session_.truthy())
        return;
    const auto completed = completed_seconds();
    // At most one write per whole minute: with 120 written, 179 s is skipped and 180 s is written.
    if (completed / 60 <= written_seconds_ / 60)
        return;
    auto& fields = record(active_session_);
    fields.set_attr("completed_duration", completed);
    // A failed write (another program holding the database, a full disk) is tried again
    // at the next tick, and logged once.
    try {
        if (fields.save()) {
            // The mark advances only on success, so the next tick tries again.
            written_seconds_ = completed;
            progress_log_.succeeded();
        } else {
            progress_log_.failed(saveFailureReason());
        }
    } catch (const std::exception& error) {
        progress_log_.failed(saveFailureReason(&error));
    }
}

void WorkSessionController::checkNotification()
{
    if (!active_session_.truthy() || notified_)
        return;
    // With notify 5, the first tick with under 300 s left sends it. notified_ limits it to one per
    // session.
    const std::int64_t notify = setting_number(settings_, "notify");
    if (notify <= 0 || !(secondsRemaining() < static_cast<double>(notify) * 60))
        return;
    notified_ = true;
    noti("Your Work Session ends in " + std::to_string(notify) + " minutes.", "Quindleway", std::string("Got it"));
}

void WorkSessionController::publish()
{
    auto snapshot = std::make_shared<Snapshot>();
    if (settings_.isDictionary()) {
        const Value block = settings_.asDictionary().get(Value("block"));
        // Only a positive number blocks; the text "1" would not.
        snapshot->blocks = block.isNumber() && block.asFloat() > 0;
    }
    if (active_session_.truthy()) {
        const auto& fields = record(active_session_);
        snapshot->active = Snapshot::Session { integer_value(fields.get_attr("id")), fields.get_attr("task").toText(),
            integer_value(fields.get_attr("timer_duration")), fields.get_attr("stamp").toText() };
    }
    // Built outside the lock so the lock covers only the swap. The old snapshot is released after
    // the lock is dropped, and readers still holding it keep a consistent view.
    std::shared_ptr<const Snapshot> published = std::move(snapshot);
    std::lock_guard lock(snapshot_mutex_);
    snapshot_.swap(published);
}

std::shared_ptr<const WorkSessionController::Snapshot> WorkSessionController::snapshot() const
{
    std::lock_guard lock(snapshot_mutex_);
    // Hands out a shared copy of the pointer under the lock.
    return snapshot_;
}

int WorkSessionController::endLeftoverSessions()
{
    int ended = 0;
    // Every record still marked active, which this run did not start.
    const Value sessions
        = WorkSession::model().where({ Value::dictionary({ { sym("status"), "active" } }) }).all().to_a();
    for (const Value& session : sessions.asList()) {
        // Only what the session wrote while it ran counts: the time since its stamp may
        // include hours in which the program was not running.
        auto& fields = record(session);
        // The stored completed_duration is kept, rewritten as an integer.
        fields.set_attr("completed_duration", integer_value(fields.get_attr("completed_duration")));
        fields.set_attr("status", "quit");
        // A refused save is logged and not counted. A throw leaves the loop, and the constructor
        // logs it.
        if (fields.save())
            ++ended;
        else
            platform::Log::write("work sessions: a session left running could not be closed");
    }
    return ended;
}

} // namespace qw::app
