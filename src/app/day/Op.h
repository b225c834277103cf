#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/model/SQLScope.h"
#include "runtime/Time.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Object;
}

namespace qw::platform {
class PopUpButton;
class UserDefaults;
}

namespace qw::app {

class AnalyticsUploader;

// The program's settings-and-operations object: the user's settings with their pop-up
// tables and their archive in the user defaults, the key/value rows, the day queries,
// the day end, the do-not-show time, the statistics text and the analytics queue.
//
// One lives in the process for its whole run (Globals::op). Everything runs on the main
// thread, except the do-not-show time (`dontShowFor`, `dontShowUntil`, `dontShowNow`,
// under a lock of its own) and
// `settings_snapshot` (an immutable copy), which the local endpoint's threads use.
class Op {
public:
    // A pop-up setting: its key, the values that can be stored and their labels, by position.
    struct Choice {
        std::string key;
        std::vector<runtime::Value> values;
        std::vector<std::string> labels;
    };
    // In the order idle, auto, distracted_appear, startup, canTrack, dayend_hour,
    // dayend_minute, dayend_ampm.
    static const std::vector<Choice>& choices();
    // The choice of a key; ArgumentError "no pop-up for the setting KEY" for another key.
    static const Choice& choice(std::string_view key);

    // The default list of `distracting_sites`.
    static constexpr std::string_view default_distracting_sites
        = "facebook.com,twitter.com,instagram.com,reddit.com,youtube.com,news.ycombinator.com,cnn.com,linkedin.com,amazon.com";

    // A new object with the default settings, an empty queue and no do-not-show time;
    // creates the `distracting_sites` row when there is none. Archives go to `defaults`
    // (the standard user defaults unless given), which must outlive the object.
    explicit Op(platform::UserDefaults* defaults = nullptr);
    ~Op();
    Op(const Op&) = delete;
    Op& operator=(const Op&) = delete;

    // The object stored under "op" in the user defaults, or a new one when there is none.
    // An archive that cannot be read is logged and replaced by a new object.
    static std::shared_ptr<Op> restore(platform::UserDefaults* defaults = nullptr);
    // An object from an archive as `encodeWithCoder` writes it: its settings replace the
    // defaults as they stand (a key missing from the archive reads as absent), except that
    // a setting that only decides how time is read (idle, auto, the day end,
    // distracted_appear) takes its default when it is missing or cannot be one, logged
    // once; when `startup` is true the login item is switched on. Nothing for an archive that is not
    // one (it is logged).
    static std::shared_ptr<Op> initWithCoder(const runtime::Value& archive, platform::UserDefaults* defaults = nullptr);
    // {"class" => "Op", "settings" => the settings}.
    runtime::Value encodeWithCoder() const;
    // Writes the archive under "op"; answers whether it was written.
    bool save();

    // Settings (text keys). The dictionary is the object's own: change it only through
    // saveSetting.
    const runtime::Value& settings() const { return settings_; }
    runtime::Value setting(std::string_view key) const;
    // A copy of the settings made at the last change, for other threads.
    std::shared_ptr<const runtime::Value> settings_snapshot() const;
    // Stores one setting (any key) and writes the archive; "startup" also switches the
    // login item first. When the archive cannot be written the setting (and the login
    // item) goes back to the stored value and the answer is false (see saveFailureReason).
    bool saveSetting(std::string_view key, const runtime::Value& value);
    // saveSetting with the value at that position of the key's pop-up; the position after
    // the list while the key has an unlistedLabel changes nothing (and answers true).
    // ArgumentError, with nothing stored, for a position outside the pop-up or a key
    // without one.
    bool saveSettingFromDropDown(std::string_view key, std::int64_t position);
    // Why the last write of the settings failed, in plain words ("the disk is full").
    std::string saveFailureReason() const;
    // The last position of the pop-up whose value equals the stored one; 0 when none does.
    std::int64_t settingForDropDown(std::string_view key) const;
    // A stored day-end minute that the pop-up does not list (a file written by hand may
    // hold 59) as the pop-up shows it after its own labels: "59". Nothing for other keys and
    // for listed values.
    std::optional<std::string> unlistedLabel(std::string_view key) const;
    // Fills a pop-up with the key's labels in order (replacing what it held), selects the
    // stored value's position (or the item of unlistedLabel, which picking again leaves
    // stored) and, when a target is given, makes it the pop-up's target with the action
    // "<key>_action". ArgumentError for a key without a pop-up.
    void initDropDown(std::string_view key, platform::PopUpButton& popup,
        const std::shared_ptr<runtime::Object>& target = nullptr) const;
    // Switches starting at login on for any value but nil or false.
    static void setLoginLaunch(const runtime::Value& flag);
    // Whether the walkthrough page reached lies before the last of `number_of_sections`.
    bool hasntSeenWalkthrough(std::int64_t number_of_sections) const;

    // Key/value rows.
    // The `val` of the first row of the key, nil when there is none.
    runtime::Value getVal(std::string_view key) const;
    // Updates the first row of the key or creates one; answers the row.
    runtime::Value setVal(std::string_view key, const runtime::Value& value);
    // The installation identifier: eight lower-case letters, made and stored once.
    std::string id();
    void initDistractingSites();

    // Day queries (day texts "yyyy-MM-dd", local time).
    // Tasks of a day (today when none) ascending by order, with that status when given.
    model::SQLScope getTasksForDay(std::optional<std::string> day = std::nullopt,
        std::optional<std::string> status = std::nullopt) const;
    // Tasks of the next calendar day.
    model::SQLScope getTasksForTomorrow() const;
    // Today's day end, seconds since 1970, and its day text.
    double getDayEnd() const;
    std::string getDayEndText() const;
    bool isAtEndOfDay() const;
    // The do-not-show time: the overlay does not appear by itself before it. A time of day
    // (until the day end, judged by the wall clock, so setting the clock past it ends it)
    // replaces whatever was set. A duration (judged by elapsed time, which setting the
    // clock does not move) only ever lengthens the wait: the day end a person chose, or a
    // longer duration, still holds after it. Each answers the wall-clock instant.
    double dontShowUntilTomorrow();
    double dontShowFor(double seconds);
    // As a wall-clock instant, seconds since 1970 (the later of the time of day and a
    // duration's end as read now); 0 when none was set.
    double dontShowUntil() const;
    // Sets it to a wall-clock instant (0: none), dropping any duration.
    void setDontShowUntil(double seconds);
    // Whether the do-not-show time holds now.
    bool dontShowNow() const;
    // Whether the hold "I'm Done for the Day!" set (until the day end) still stands, whatever
    // a duration holds: the overlay will not appear by itself before it has passed.
    bool doneForTheDayHolds() const;
    bool trackAnotherSecondPlanning(const std::string& day, std::int64_t seconds = 1);
    std::string dailyStatsString() const;

    // Today's, tomorrow's and yesterday's day texts: calendar days of the local date,
    // never 86,400 seconds away (on a 25-hour day those land on the same day).
    static std::string today();
    static std::string tomorrow();
    static std::string yesterday();
    // The day text ("yyyy-MM-dd") of a time in local time.
    static std::string dayText(const runtime::Time& time);
    // The same local wall-clock time one calendar day later or earlier.
    static runtime::Time nextDay(const runtime::Time& time);
    static runtime::Time previousDay(const runtime::Time& time);
    // The statistics' duration text: "2 minutes", "1 minute", "60 seconds", "1 second", "0 seconds".
    static std::string durationText(std::int64_t seconds);

    // Analytics.
    // The most events the queue keeps: the newest ones, a new event pushing out the oldest.
    static constexpr std::size_t max_queued_events = 1000;
    // Whether events can go anywhere: the uploader has a service's address. Without one
    // nothing is queued and nobody is asked for consent.
    bool analyticsConfigured() const;
    // Queues an event, when analytics are configured; `properties` (a dictionary, or nil)
    // gains `user_id`. Answers the queue.
    const runtime::Value& track(const std::string& name, runtime::Value properties = runtime::Value());
    // Empties the queue and hands it to the uploader as one batch; does not wait. Events
    // the full queue dropped since the last flush are counted in one log line.
    void flushEvents();
    // Events the full queue dropped since the last flush.
    std::size_t droppedEvents() const { return dropped_events_; }
    const runtime::Value& events() const { return events_; }
    // The JSON text of a batch of events.
    static std::string batchBody(const runtime::Value& events);
    // The uploader of the batches; the program's default address unless replaced.
    void setUploader(std::shared_ptr<AnalyticsUploader> uploader);
    const std::shared_ptr<AnalyticsUploader>& uploader() const { return uploader_; }

private:
    void publish_snapshot();

    platform::UserDefaults* defaults_;
    runtime::Value settings_;
    runtime::Value events_;
    std::size_t dropped_events_ = 0;
    std::optional<std::string> ident_;
    // The do-not-show time: a time of day, seconds since 1970 (0: none), and a duration's
    // end on the elapsed-time clock; the overlay waits while either holds.
    double dontShowUntilLocked() const;
    bool doneForTheDayHoldsLocked() const;
    mutable std::mutex dont_show_mutex_;
    double dont_show_until_ = 0;
    std::optional<double> dont_show_for_until_;
    mutable std::mutex snapshot_mutex_;
    std::shared_ptr<const runtime::Value> snapshot_;
    std::shared_ptr<AnalyticsUploader> uploader_;
};

} // namespace qw::app
