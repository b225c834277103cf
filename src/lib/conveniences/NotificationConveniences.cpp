/*
 * Block observers added through BlockObservers are recorded in a vector beside the notification
 * centre, so unobserve removes only observers this list added. The defaults helpers turn any key
 * value into text before reading or writing. observe records an id only after the centre accepts
 * the block, and unobserve checks the record before it asks the centre.
 */
#include "lib/conveniences/NotificationConveniences.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/ArgumentError.h"

namespace qw::conveniences {

BlockObservers::ObserverId BlockObservers::observe(std::optional<std::string> name, runtime::Value object,
                                                   platform::NotificationCenter::Block block)
{
    if (!block)
        throw runtime::ArgumentError("no block given");
    // The id is pushed only after add_observer returns, so a throwing add leaves the list
    // unchanged.
    ObserverId id = center_.add_observer(std::move(name), std::move(object), std::move(block));
    observers_.push_back(id);
    return id;
}

std::optional<BlockObservers::ObserverId> BlockObservers::unobserve(ObserverId observer)
{
    auto found = std::find(observers_.begin(), observers_.end(), observer);
    // An id this list never recorded answers nothing, and the centre is not asked to remove it.
    if (found == observers_.end())
        return std::nullopt;
    center_.remove_observer(observer);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
    return observer;
}

void BlockObservers::post(std::string_view name, runtime::Value object, runtime::Value user_info)
{
    center_.post(name, std::move(object), std::move(user_info));
}

runtime::Value defaults_get(const platform::UserDefaults& defaults, const runtime::Value& key)
{
    return defaults.value(key.toText());
}

bool defaults_set(platform::UserDefaults& defaults, const runtime::Value& key, const runtime::Value& value)
{
    std::string text = key.toText();
    try {
        return defaults.set_value(text, value);
    } catch (const std::invalid_argument& e) {
        throw runtime::ArgumentError(std::string(e.what()) + " under the key \"" + text + "\"");
    }
}

} // namespace qw::conveniences
