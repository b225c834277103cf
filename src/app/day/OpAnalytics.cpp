// The analytics side of the settings object: the event queue and its upload.
#include "app/day/Op.h"

#include "app/day/AnalyticsUploader.h"
#include "lib/conveniences/DateText.h"
#include "lib/conveniences/Json.h"
#include "platform/foundation/Log.h"
#include "runtime/Time.h"

namespace qw::app {

using runtime::Value;

bool Op::analyticsConfigured() const
{
    // Both an uploader and an address are needed; otherwise track queues nothing.
    return uploader_ && uploader_->has_address();
}

const Value& Op::track(const std::string& name, Value properties)
{
    // Nothing could ever send it: an always-on program would only grow.
    if (!analyticsConfigured())
        return events_;
    // Anything but a dictionary, nil included, is replaced by an empty one, so user_id always has
    // a place.
    if (!properties.isDictionary())
        properties = Value::dictionary();
    // id() may create and store the installation identifier the first time it runs.
    properties.asDictionary().set(Value::symbol("user_id"), Value(id()));
    const std::string stamp = conveniences::string_with_format(runtime::Time::now(), runtime::Symbol("iso8601"));
    events_.asList().push(Value::dictionary({
        { "name", Value(name) },
        { "properties", properties },
        { "meta", Value::dictionary({ { "timestamp", Value(stamp) } }) },
    }));
    auto& queue = events_.asList().items();
    // Keeps only the newest max_queued_events: at 1001 queued, the oldest one is erased and
    // dropped_events_ grows by 1.
    if (queue.size() > max_queued_events) {
        const auto excess = queue.size() - max_queued_events;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(excess));
        dropped_events_ += excess;
    }
    return events_;
}

std::string Op::batchBody(const Value& events)
{
    Value batch = Value::dictionary();
    // Groups events by name into one list each, in queue order: two "open" events give {"open":
    // [first, second]}.
    for (const Value& event : events.asList()) {
        auto& entries = event.asDictionary();
        const Value name = entries.fetch("name");
        Value* list = batch.asDictionary().find(name);
        if (!list) {
            batch.asDictionary().set(name, Value::list());
            list = batch.asDictionary().find(name);
        }
        Value entry = Value::dictionary({ { "meta", entries.fetch("meta") } });
        // Properties are left out when missing, nil or false.
        if (const Value* properties = entries.find("properties"); properties && properties->truthy())
            entry.asDictionary().set("properties", *properties);
        list->asList().push(entry);
    }
    return conveniences::Json::generate(batch);
}

void Op::flushEvents()
{
    if (dropped_events_ > 0)
        platform::Log::write("analytics: the queue was full; its " + std::to_string(dropped_events_)
            + " oldest events were dropped to keep the newest " + std::to_string(max_queued_events));
    dropped_events_ = 0;
    // The queue is taken and replaced before the body is built, so it is empty afterwards even
    // when there is no uploader to send to.
    Value queued = events_;
    events_ = Value::list();
    const std::string body = batchBody(queued);
    if (uploader_)
        uploader_->send(body);
}

void Op::setUploader(std::shared_ptr<AnalyticsUploader> uploader)
{
    uploader_ = std::move(uploader);
}

} // namespace qw::app
