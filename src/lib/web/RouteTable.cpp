/*
 * Keeps the declared routes by method and then by exact path, the named layout blocks and an
 * optional port. A declaration overwrites any earlier entry under the same key, and lookups answer
 * nullptr or an empty map without adding entries.
 */
#include "lib/web/RouteTable.h"

namespace qw::web {

const Route& RouteTable::declare(HttpMethod method, std::string path, Route::Handler handler, RouteOptions options)
{
    // operator[] makes the method's map and the path's entry when they are missing, so the
    // assignment below replaces an earlier route in place.
    Route& route = routes_[method][std::move(path)];
    route = Route { std::move(handler), std::move(options.layout), options.response_type };
    return route;
}

const Route* RouteTable::find(HttpMethod method, std::string_view path) const
{
    auto table = routes_.find(method);
    if (table == routes_.end())
        return nullptr;
    auto route = table->second.find(path);
    return route == table->second.end() ? nullptr : &route->second;
}

const std::map<std::string, Route, std::less<>>& RouteTable::routes(HttpMethod method) const
{
    // Methods never declared answer this one shared empty map, and routes_.find leaves routes_
    // unchanged.
    static const std::map<std::string, Route, std::less<>> none;
    auto table = routes_.find(method);
    return table == routes_.end() ? none : table->second;
}

const RouteTable::Layout& RouteTable::layout(std::string name, Layout block)
{
    Layout& stored = layouts_[std::move(name)];
    stored = std::move(block);
    return stored;
}

const RouteTable::Layout* RouteTable::find_layout(std::string_view name) const
{
    auto layout = layouts_.find(name);
    // A stored empty function counts as no layout.
    return layout == layouts_.end() || !layout->second ? nullptr : &layout->second;
}

std::string RouteTable::content(std::string_view name)
{
    return "%CONTENT-" + std::string(name) + "%";
}

int RouteTable::port(std::optional<int> port)
{
    if (port)
        port_ = port;
    return port_.value_or(default_port);
}

} // namespace qw::web
