#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lib/web/HttpMethod.h"
#include "lib/web/Route.h"

namespace qw::web {

// The routes, layouts and declared port of one server class. A server declares them
// before it starts; while it serves, its handler threads only read the table.
//
// Paths are exact texts: no patterns, no parameters, no case or trailing-slash folding.
class RouteTable {
public:
    using Layout = std::function<std::string()>;

    static constexpr int default_port = 8080;

    // Declares a route; a later declaration of the same method and path replaces the
    // earlier one. A handler may take the request or nothing, and answer a
    // HandlerResult, a text or a JSON value; an empty handler declares a route that
    // answers the not-found page.
    const Route& declare(HttpMethod method, std::string path, Route::Handler handler, RouteOptions options = {});

    template <typename F>
    const Route& get(std::string path, F&& handler, RouteOptions options = {})
    {
        return declare(HttpMethod::get, std::move(path), adapt(std::forward<F>(handler)), std::move(options));
    }
    template <typename F>
    const Route& post(std::string path, F&& handler, RouteOptions options = {})
    {
        return declare(HttpMethod::post, std::move(path), adapt(std::forward<F>(handler)), std::move(options));
    }
    template <typename F>
    const Route& put(std::string path, F&& handler, RouteOptions options = {})
    {
        return declare(HttpMethod::put, std::move(path), adapt(std::forward<F>(handler)), std::move(options));
    }
    template <typename F>
    const Route& patch(std::string path, F&& handler, RouteOptions options = {})
    {
        return declare(HttpMethod::patch, std::move(path), adapt(std::forward<F>(handler)), std::move(options));
    }
    template <typename F>
    const Route& del(std::string path, F&& handler, RouteOptions options = {})
    {
        return declare(HttpMethod::del, std::move(path), adapt(std::forward<F>(handler)), std::move(options));
    }

    // The route of a method and exact path, or nullptr.
    const Route* find(HttpMethod method, std::string_view path) const;
    const std::map<std::string, Route, std::less<>>& routes(HttpMethod method) const;

    // Declares a page frame under a name, replacing an earlier one; the block answers
    // the page, in which content() marks where a route's text goes.
    const Layout& layout(Layout block) { return layout("main", std::move(block)); }
    const Layout& layout(std::string name, Layout block);
    const Layout* find_layout(std::string_view name) const;
    // "%CONTENT-" + name + "%".
    static std::string content(std::string_view name = "main");

    // Stores a given port first; answers the declared port, 8080 when none was declared.
    int port(std::optional<int> port = std::nullopt);
    int port() const { return port_.value_or(default_port); }

private:
    template <typename F>
    static Route::Handler adapt(F&& handler)
    {
        using Fn = std::decay_t<F>;
        if constexpr (std::is_same_v<Fn, std::nullptr_t>) {
            return {};
        } else if constexpr (std::is_invocable_v<Fn&, const Request&>) {
            return [h = Fn(std::forward<F>(handler))](const Request& request) {
                return to_result(h(request));
            };
        } else {
            static_assert(std::is_invocable_v<Fn&>, "a handler takes the request or nothing");
            return [h = Fn(std::forward<F>(handler))](const Request&) { return to_result(h()); };
        }
    }

    template <typename R>
    static HandlerResult to_result(R&& result)
    {
        using T = std::decay_t<R>;
        if constexpr (std::is_same_v<T, HandlerResult>)
            return std::forward<R>(result);
        else if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
            return HandlerResult(std::in_place_index<2>, std::forward<R>(result));
        else if constexpr (std::is_constructible_v<std::string, R>)
            return HandlerResult(std::in_place_index<1>, std::string(std::forward<R>(result)));
        else
            return HandlerResult(std::in_place_index<2>, nlohmann::ordered_json(std::forward<R>(result)));
    }

    std::map<HttpMethod, std::map<std::string, Route, std::less<>>> routes_;
    std::map<std::string, Layout, std::less<>> layouts_;
    std::optional<int> port_;
};

} // namespace qw::web
