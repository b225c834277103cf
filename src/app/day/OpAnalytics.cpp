// The analytics side of the settings object: the event queue and its upload.
#include "app/day/Op.h"

#include "app/day/AnalyticsUploader.h"
#include "lib/conveniences/DateText.h"
#include "lib/conveniences/Json.h"
#include "runtime/Time.h"

namespace qw::app {

using runtime::Value;

const Value& Op::track(const std::string& name, Value properties)
{
    if (!properties.isDictionary())
        properties = Value::dictionary();
    properties.asDictionary().set(Value::symbol("user_id"), Value(id()));
    const std::string stamp = conveniences::string_with_format(runtime::Time::now(), runtime::Symbol("iso8601"));
    events_.asList().push(Value::dictionary({
        { "name", Value(name) },
        { "properties", properties },
        { "meta", Value::dictionary({ { "timestamp", Value(stamp) } }) },
    }));
    return events_;
}

std::string Op::batchBody(const Value& events)
{
    Value batch = Value::dictionary();
    for (const Value& event : events.asList()) {
        auto& entries = event.asDictionary();
        const Value name = entries.fetch("name");
        Value* list = batch.asDictionary().find(name);
        if (!list) {
            batch.asDictionary().set(name, Value::list());
            list = batch.asDictionary().find(name);
        }
        Value entry = Value::dictionary({ { "meta", entries.fetch("meta") } });
        if (const Value* properties = entries.find("properties"); properties && properties->truthy())
            entry.asDictionary().set("properties", *properties);
        list->asList().push(entry);
    }
    return conveniences::Json::generate(batch);
}

void Op::flushEvents()
{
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
