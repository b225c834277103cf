/*
 * Holds the program's settings dictionary and its key/value rows, and keeps the settings as an
 * archive under "op" in the user defaults. restore reads that archive through initWithCoder, which
 * puts defaults back into any time setting that is missing or out of range; otherwise a new object
 * starts from default_settings. saveSetting changes one setting, republishes the immutable
 * snapshot that other threads read and writes the archive, undoing the change when the write
 * fails. The choices table maps pop-up positions to stored values for saveSettingFromDropDown,
 * settingForDropDown and initDropDown.
 */
#include "app/day/Op.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <random>
#include <system_error>

#include "app/day/AnalyticsUploader.h"
#include "app/day/KeyVal.h"
#include "lib/model/Record.h"
#include "platform/foundation/Log.h"
#include "platform/controls/PopUpButton.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/LoginItem.h"
#include "runtime/ArgumentError.h"

namespace qw::app {

using runtime::Value;

namespace {

using qw::runtime::sym;

// Turns plain integers into values, so the pop-up tables can list their numbers briefly.
std::vector<Value> numbers(std::initializer_list<int> list)
{
    return std::vector<Value>(list.begin(), list.end());
}

// Shared by idle and auto; each label sits at the position of its value, so 0 reads "Never" and 60
// reads "1 Hour".
const std::vector<std::string> minute_labels { "Never", "5 Minutes", "10 Minutes", "15 Minutes", "30 Minutes", "45 Minutes",
    "1 Hour" };

// The settings of a new object, in the order it stores them.
Value default_settings()
{
    // Minutes for idle, auto and distracted_appear; the day end is 11:00 pm, as hour 11, minute 0
    // and "pm"; walkthrough 0 is the page reached so far.
    return Value::dictionary({
        { "idle", 15 },
        { "auto", 0 },
        { "startup", true },
        { "dayend_hour", 11 },
        { "dayend_minute", 0 },
        { "dayend_ampm", "pm" },
        { "distracted_appear", 2 },
        { "canTrack", true },
        { "walkthrough", 0 },
    });
}

// Any finite number from zero up passes, with or without a fraction; negative values, NaN,
// infinities and non-numbers fail.
bool minutes(const Value& value)
{
    return value.isNumber() && std::isfinite(value.asFloat()) && value.asFloat() >= 0;
}

// Both ends are included and only integer values pass: for 1..12, 12 passes while 0 and 13 fail.
bool whole_number_in(const Value& value, std::int64_t low, std::int64_t high)
{
    return value.isInteger() && value.asInteger() >= low && value.asInteger() <= high;
}

// The settings that only decide how the program reads time, and what each may hold. A
// restored archive without one of them, or with one of another kind, gets its default:
// a missing day end would otherwise end every day at midnight. The settings that carry a
// choice of the person (consent, start at login, the walkthrough reached) stay as stored.
struct TimeSetting {
    const char* key;
    // Whether a stored value may stay; false makes initWithCoder put the default in its place.
    bool (*valid)(const Value&);
};
// dayend_minute accepts any minute of the hour, wider than its pop-up's four values; unlistedLabel
// shows such a value.
const TimeSetting time_settings[] {
    { "idle", minutes },
    { "auto", minutes },
    { "dayend_hour", [](const Value& value) { return whole_number_in(value, 1, 12); } },
    { "dayend_minute", [](const Value& value) { return whole_number_in(value, 0, 59); } },
    { "dayend_ampm", [](const Value& value) { return value == Value("am") || value == Value("pm"); } },
    { "distracted_appear", minutes },
};

// Every row whose key column equals the key; callers take the first one or count them.
model::SQLScope rows_of_key(std::string_view key)
{
    return KeyVal::model().where({ Value::dictionary({ { sym("key"), Value(key) } }) });
}

} // namespace

// Built once at the first call; in each entry values and labels are parallel, so position i of the
// pop-up stores values[i] and shows labels[i].
const std::vector<Op::Choice>& Op::choices()
{
    static const std::vector<Choice> table {
        { "idle", numbers({ 0, 5, 10, 15, 30, 45, 60 }), minute_labels },
        { "auto", numbers({ 0, 5, 10, 15, 30, 45, 60 }), minute_labels },
        { "distracted_appear", numbers({ 0, 2, 4, 6, 8, 10, 12, 20, 30, 45 }),
            { "Never", "2 Minutes", "4 Minutes", "6 Minutes", "8 Minutes", "10 Minutes", "12 minutes", "20 minutes",
                "30 minutes", "45 minutes" } },
        { "startup", { true, false }, { "Yes", "No" } },
        { "canTrack", { true, false }, { "Yes", "No" } },
        { "dayend_hour", numbers({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }),
            { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12" } },
        { "dayend_minute", numbers({ 0, 15, 30, 45 }), { "00", "15", "30", "45" } },
        { "dayend_ampm", { "am", "pm" }, { "am", "pm" } },
    };
    return table;
}

const Op::Choice& Op::choice(std::string_view key)
{
    for (const auto& entry : choices()) {
        if (entry.key == key)
            return entry;
    }
    throw runtime::ArgumentError("no pop-up for the setting " + std::string(key));
}

// A null pointer falls back to the standard user defaults, so defaults_ is never null after
// construction.
Op::Op(platform::UserDefaults* defaults)
    : defaults_(defaults ? defaults : &platform::UserDefaults::standard())
    , settings_(default_settings())
    , events_(Value::list())
    , uploader_(AnalyticsUploader::program_default())
{
    // Makes the first snapshot at once, so settings_snapshot has a value as soon as the object
    // exists.
    publish_snapshot();
    // Runs on every construction, restored objects included, since initWithCoder builds through
    // this constructor.
    initDistractingSites();
}

Op::~Op() = default;

std::shared_ptr<Op> Op::restore(platform::UserDefaults* defaults)
{
    platform::UserDefaults& store = defaults ? *defaults : platform::UserDefaults::standard();
    // Nil when nothing was ever stored; that case goes straight to a new object without a log
    // line.
    Value archive = store.value("op");
    if (!archive.isNil()) {
        if (auto restored = initWithCoder(archive, &store))
            return restored;
        // The unreadable archive stays in the store until the new object's first save writes over
        // it.
        platform::Log::write("The stored settings could not be read; starting with the default settings");
    }
    return std::make_shared<Op>(&store);
}

std::shared_ptr<Op> Op::initWithCoder(const Value& archive, platform::UserDefaults* defaults)
{
    const Value* settings = nullptr;
    // Only a dictionary whose "class" is "Op" and whose "settings" is itself a dictionary counts
    // as an archive.
    if (archive.isDictionary()) {
        const Value* kind = archive.asDictionary().find("class");
        if (kind && *kind == Value("Op"))
            settings = archive.asDictionary().find("settings");
    }
    if (!settings || !settings->isDictionary()) {
        platform::Log::write(
            "The archive under \"op\" is not an archive of the settings: " + platform::Log::excerpt(archive.inspect()));
        return nullptr;
    }
    // The constructor publishes a snapshot of the defaults and makes the distracting-sites row if
    // needed; the stored settings then replace the defaults wholesale.
    auto op = std::make_shared<Op>(defaults);
    // A deep copy, so later changes through saveSetting never reach the caller's archive value.
    op->settings_ = settings->deepCopy();
    const Value defaults_of_new = default_settings();
    // For example, a stored dayend_hour of 13 fails its range check, is logged and becomes 11; a
    // missing idle becomes 15.
    for (const auto& [key, valid] : time_settings) {
        const Value* stored = op->settings_.asDictionary().find(Value(key));
        // Keys outside time_settings, such as startup, canTrack and walkthrough, are not checked
        // here and stay missing when the archive lacks them.
        if (stored && valid(*stored))
            continue;
        const Value fallback = defaults_of_new.asDictionary().fetch(Value(key));
        platform::Log::write(std::string("The stored setting \"") + key + "\" is "
            + (stored ? platform::Log::excerpt(stored->inspect()) + ", not one it can hold" : std::string("missing"))
            + "; it is read as " + fallback.inspect());
        op->settings_.asDictionary().set(Value(key), fallback);
    }
    // Needed because settings_ was replaced after the constructor's snapshot; without it other
    // threads would keep reading the defaults.
    op->publish_snapshot();
    // isTrue holds only for a true value; a false or missing startup leaves the login item as it
    // is.
    if (op->setting("startup").isTrue())
        setLoginLaunch(true);
    return op;
}

Value Op::encodeWithCoder() const
{
    return Value::dictionary({ { "class", "Op" }, { "settings", settings_ } });
}

bool Op::save()
{
    try {
        // set_value answers whether the write succeeded; a value the store refuses raises
        // invalid_argument, which becomes a logged false.
        return defaults_->set_value("op", encodeWithCoder());
    } catch (const std::invalid_argument& refused) {
        platform::Log::write(std::string("The settings could not be stored: ") + refused.what());
        return false;
    }
}

Value Op::setting(std::string_view key) const
{
    const Value* found = settings_.asDictionary().find(Value(key));
    return found ? *found : Value();
}

std::shared_ptr<const Value> Op::settings_snapshot() const
{
    // The lock guards only the pointer; the value behind it is const and replaced rather than
    // changed, so readers may keep it after the lock is released.
    std::lock_guard lock(snapshot_mutex_);
    return snapshot_;
}

void Op::publish_snapshot()
{
    // The deep copy is made before taking the lock, so readers wait only for the pointer swap.
    auto copy = std::make_shared<const Value>(settings_.deepCopy());
    std::lock_guard lock(snapshot_mutex_);
    snapshot_ = std::move(copy);
}

bool Op::saveSetting(std::string_view key, const Value& value)
{
    auto& settings = settings_.asDictionary();
    const Value* found = settings.find(Value(key));
    // Remembers whether the key existed at all, so a failed write can erase a key that was new
    // rather than leave it behind.
    const std::optional<Value> before = found ? std::optional<Value>(*found) : std::nullopt;
    // The login item switches before the value is stored and is switched back below if the write
    // fails.
    if (key == "startup")
        setLoginLaunch(value);
    settings.set(Value(key), value);
    publish_snapshot();
    if (save())
        return true;
    // The program goes on with what is stored, not with a choice that a restart would
    // silently undo.
    if (before)
        settings.set(Value(key), *before);
    else
        settings.erase(Value(key));
    // With no stored startup before, value_or gives nil, which switches the login item off.
    if (key == "startup")
        setLoginLaunch(before.value_or(Value()));
    // Publishes the restored settings and writes them again, so archive, object and snapshot agree
    // whenever this second write succeeds.
    publish_snapshot();
    save();
    return false;
}

std::string Op::saveFailureReason() const
{
    const std::error_code error = defaults_ ? defaults_->last_write_error() : std::error_code();
    // A full disk and the permission and file-kind errors get fixed wording; no recorded error at
    // all also reads as a file that cannot be written.
    if (error == std::errc::no_space_on_device)
        return "the disk is full";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted
        || error == std::errc::read_only_file_system || error == std::errc::is_a_directory
        || error == std::errc::not_a_directory)
        return "the settings file cannot be written";
    if (!error)
        return "the settings file cannot be written";
    // Any other error uses the system's message with its first letter lowered to fit mid-sentence:
    // "Input/output error" becomes "input/output error".
    std::string message = error.message();
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

bool Op::saveSettingFromDropDown(std::string_view key, std::int64_t position)
{
    const Choice& entry = choice(key);
    // The item that shows a stored value outside the list keeps that value.
    if (position == static_cast<std::int64_t>(entry.values.size()) && unlistedLabel(key))
        return true;
    // For dayend_minute's four values, position 4 passes above only while unlistedLabel has a
    // value; -1 or 5 always throws before anything changes.
    if (position < 0 || position >= static_cast<std::int64_t>(entry.values.size()))
        throw runtime::ArgumentError("no position " + std::to_string(position) + " in the pop-up of " + std::string(key));
    return saveSetting(key, entry.values[static_cast<std::size_t>(position)]);
}

std::int64_t Op::settingForDropDown(std::string_view key) const
{
    const Choice& entry = choice(key);
    const Value current = setting(key);
    std::int64_t selected = 0;
    // The loop does not stop at a match, so the last equal value wins; an unmatched value such as
    // idle 7 selects position 0, "Never".
    for (std::size_t i = 0; i < entry.values.size(); ++i) {
        if (entry.values[i] == current)
            selected = static_cast<std::int64_t>(i);
    }
    return selected;
}

std::optional<std::string> Op::unlistedLabel(std::string_view key) const
{
    // Only dayend_minute gets an extra item; every other key answers nothing.
    if (key != "dayend_minute")
        return std::nullopt;
    const Value current = setting(key);
    // Out-of-range or non-integer minutes get no extra item; the pop-up then selects position 0
    // through settingForDropDown.
    if (!whole_number_in(current, 0, 59))
        return std::nullopt;
    for (const Value& listed : choice(key).values) {
        if (listed == current)
            return std::nullopt;
    }
    const std::int64_t minute = current.asInteger();
    // Two digits, as in the listed labels: 7 gives "07", 59 gives "59".
    return std::string(1, static_cast<char>('0' + minute / 10)) + static_cast<char>('0' + minute % 10);
}

void Op::initDropDown(std::string_view key, platform::PopUpButton& popup, const std::shared_ptr<runtime::Object>& target) const
{
    const Choice& entry = choice(key);
    // Clears the pop-up first, so calling this again does not duplicate items.
    popup.removeAllItems();
    popup.addItemsWithTitles(entry.labels);
    if (const auto label = unlistedLabel(key)) {
        popup.addItemWithTitle(*label);
        // The extra item comes right after the labels, so its index equals the label count: 4 for
        // dayend_minute, the position saveSettingFromDropDown treats as keeping the stored value.
        popup.selectItemAtIndex(entry.labels.size());
    } else {
        popup.selectItemAtIndex(static_cast<std::size_t>(settingForDropDown(key)));
    }
    if (target) {
        popup.setTarget(target);
        popup.setAction(std::string(key) + "_action");
    }
}

void Op::setLoginLaunch(const Value& flag)
{
    platform::LoginItem::set_enabled(flag.truthy());
}

bool Op::hasntSeenWalkthrough(std::int64_t number_of_sections) const
{
    // A missing or non-numeric walkthrough value counts as not seen.
    const Value reached = setting("walkthrough");
    if (!reached.isNumber())
        return true;
    // Compared against the last section's index: with 5 sections, reached 3 answers true and 4
    // answers false.
    return reached.asFloat() < static_cast<double>(number_of_sections - 1);
}

Value Op::getVal(std::string_view key) const
{
    // With several rows for one key, only the first one found counts.
    const Value row = rows_of_key(key).first();
    if (row.isNil())
        return Value();
    return row.as<model::Record>().get_attr("val");
}

Value Op::setVal(std::string_view key, const Value& value)
{
    Value row = rows_of_key(key).first();
    // A missing row is created with the key; on both paths the value is then set and saved.
    if (row.isNil()) {
        row = KeyVal::model().create_record();
        row.as<model::Record>().set_attr("key", Value(key));
    }
    auto& record = row.as<model::Record>();
    record.set_attr("val", value);
    record.save();
    return row;
}

std::string Op::id()
{
    // Cached after the first call, so the rows are read at most once per object.
    if (ident_)
        return *ident_;
    Value stored = getVal("op_id");
    std::string text;
    if (stored.isNil()) {
        // Eight letters a..z from random_device, stored under op_id so that later runs read the
        // same identifier.
        std::random_device entropy;
        std::uniform_int_distribution<int> letter(0, 25);
        for (int i = 0; i < 8; ++i)
            text += static_cast<char>('a' + letter(entropy));
        setVal("op_id", Value(text));
    } else {
        text = stored.toText();
    }
    // A stored text longer than eight characters is cut to its first eight; a shorter one is kept
    // whole.
    ident_ = text.substr(0, 8);
    return *ident_;
}

void Op::initDistractingSites()
{
    // An existing row, edited or not, is kept; only its absence brings in the default list.
    if (rows_of_key("distracting_sites").count() > 0)
        return;
    Value row = KeyVal::model().create_record(
        Value::dictionary({ { sym("key"), "distracting_sites" }, { sym("val"), Value(default_distracting_sites) } }));
    row.as<model::Record>().save();
}

} // namespace qw::app
